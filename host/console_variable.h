#pragma once
// A console variable as the host keeps it: its value is text, and the typed
// getters parse that text on every read.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bakkesmod/wrappers/cvarwrapper.h"

namespace host {

// What a variable tells the console that holds it: a value it refused, and
// every change of its value.
class VariableWatcher {
  public:
    virtual void refused(const std::string& message) = 0;
    virtual void changed(const std::string& name, const std::string& value) = 0;

  protected:
    ~VariableWatcher() = default;
};

struct VariableRange {
    bool has_minimum = false;
    float minimum = 0;
    bool has_maximum = false;
    float maximum = 0;
};

// What a registration asks of the host beyond the value: the variable shows in
// searches of the console, and the host saves it with its own settings.
struct VariableFlags {
    bool searchable = true;
    bool saved_by_host = true;
};

class ConsoleVariable final : public hostapi::CVarBackend {
  public:
    ConsoleVariable(VariableWatcher& console, std::string name, std::string value,
                    std::string description, VariableRange range, VariableFlags flags = {});

    const std::string& name() const { return name_; }
    const std::string& value() const { return value_; }
    const VariableRange& range() const { return range_; }
    const VariableFlags& flags() const { return flags_; }

    // Stores `text` (clamped into the range when it is a number outside it)
    // and runs the value-changed callbacks, also when the value is the same.
    // A ranged variable refuses a text that is no number, and a colour
    // variable (one whose default is a colour) a text that is no colour with
    // four finite channels.
    bool set_text(std::string text);
    void withdraw(hostapi::Owner owner);

    // hostapi::CVarBackend
    std::string getCVarName() override { return name_; }
    std::string getStringValue() override { return value_; }
    std::string getDescription() override { return description_; }
    int getIntValue() override;
    float getFloatValue() override;
    bool getBoolValue() override;
    LinearColor getColorValue() override;
    float GetMinimum() override { return range_.minimum; }
    float GetMaximum() override { return range_.maximum; }
    void setValue(std::string value) override { set_text(std::move(value)); }
    void setValue(int value) override;
    void setValue(float value) override;
    void setValue(LinearColor value) override;
    void addOnValueChanged(hostapi::Owner owner,
                           std::function<void(std::string, CVarWrapper)> callback) override;

  private:
    struct Callback {
        hostapi::Owner owner;
        std::function<void(std::string, CVarWrapper)> function;
        bool withdrawn = false;
    };

    VariableWatcher& console_;
    std::string name_;
    std::string value_;
    std::string description_;
    VariableRange range_;
    VariableFlags flags_;
    bool is_color_;
    std::vector<std::shared_ptr<Callback>> callbacks_;
};

// Text parsing shared by the getters and the console.
std::optional<double> parse_number(const std::string& text);
std::optional<LinearColor> parse_color(const std::string& text);
// `text` whole as hexadecimal digits of either case, at most 8; nullopt for
// anything else, an empty text among them.
std::optional<std::uint32_t> parse_hex(std::string_view text);

}  // namespace host
