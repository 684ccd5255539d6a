#pragma once
// The host console: console variables, notifiers, console lines, cfg files and
// the log. What the console shows is kept in order; what plugins logged is also
// kept on its own, so tests and tools can read exactly the plugin's lines.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bakkesmod/wrappers/cvarwrapper.h"
#include "console_variable.h"

namespace host {

// A cfg file is read up to this size; a real one is a few KiB.
inline constexpr std::size_t kMaxCfgBytes = 1 << 20;
// Problems in a cfg file told one by one; the rest are counted.
inline constexpr int kToldCfgProblems = 10;

class Console final : private VariableWatcher {
  public:
    // Registering a known name gives the existing variable, value untouched.
    CVarWrapper register_variable(hostapi::Owner owner, const std::string& name,
                                  const std::string& default_value, const std::string& description,
                                  VariableRange range, VariableFlags flags = {});
    CVarWrapper find(hostapi::Owner owner, const std::string& name);
    ConsoleVariable* variable(const std::string& name);

    void register_notifier(hostapi::Owner owner, std::string name,
                           std::function<void(std::vector<std::string>)> callback,
                           std::string description, unsigned char permission);
    // What each notifier of `name` was registered with, in order: its
    // description and permission byte, kept as given; this host uses neither.
    std::vector<std::pair<std::string, int>> notifier_registrations(const std::string& name) const;

    // One line typed in the console: `NAME VALUE` sets, `NAME` prints, a
    // notifier name runs the notifier with the line's words; the host's own
    // commands: `help` lists the commands, `cvarlist` every variable with
    // its value.
    void execute(const std::string& line);
    // A line as the user typed it, shown before what it does.
    void echo_input(const std::string& line) { show("] " + line); }
    // Every name the console answers to: its own commands, the notifiers and
    // the variables, sorted.
    std::vector<std::string> command_names() const;
    // Applies `NAME "VALUE" //comment` lines; never writes the file. A file
    // that is not there is no error; one that is not a regular file is not
    // opened.
    void load_cfg(const std::string& path);

    void plugin_log(const std::string& text);
    void host_message(const std::string& text);

    // Drops every callback and notifier of `owner`; its variables stay.
    void withdraw(hostapi::Owner owner);

    const std::vector<std::string>& lines() const { return lines_; }
    const std::vector<std::string>& plugin_lines() const { return plugin_lines_; }
    // Names whose registration the host refuses, to see how a plugin copes
    // with a variable that does not exist.
    std::vector<std::string> refused_names;
    // Called with every console line as it appears.
    std::function<void(const std::string&)> echo;
    // Called after every change of a variable's value, whatever its source.
    std::function<void(const std::string& name, const std::string& value)> on_change;
    // Every registered variable's name, in order.
    std::vector<std::string> variable_names() const;

  private:
    struct Notifier {
        hostapi::Owner owner;
        std::string name;
        std::function<void(std::vector<std::string>)> callback;
        std::string description;
        unsigned char permission;
    };

    void show(const std::string& line);
    void refused(const std::string& message) override { host_message(message); }
    void changed(const std::string& name, const std::string& value) override {
        if (on_change)
            on_change(name, value);
    }

    std::map<std::string, std::unique_ptr<ConsoleVariable>> variables_;
    std::vector<std::shared_ptr<Notifier>> notifiers_;
    std::vector<std::string> lines_;
    std::vector<std::string> plugin_lines_;
};

// Splits a console line into words; a word in double quotes may hold blanks.
std::vector<std::string> split_words(const std::string& line);

}  // namespace host
