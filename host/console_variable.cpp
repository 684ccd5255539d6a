/*
 * Keeps a variable's value as text, parses it for the typed getters, and sends every change after
 * construction through set_text. That checks the range, then the colour form, stores the text,
 * runs the callbacks and last tells the console. The typed setters only format their argument and
 * call it, so the same checks apply to them.
 */
#include "console_variable.h"

#include <cmath>
#include <cstdio>   // std::snprintf
#include <cstdlib>  // std::strtod
#include <utility>  // std::exchange

#include <fmt/format.h>

namespace host {

// strtod skips leading blanks and also accepts forms such as "1e3", "inf" and "nan", so callers
// must expect values that are not finite. "1.5 " gives 1.5, "12abc" nothing.
std::optional<double> parse_number(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin)
        return std::nullopt;
    while (*end == ' ' || *end == '\t')
        ++end;
    // The whole text: a NUL inside ends the C string, not the number.
    if (end != begin + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> parse_hex(std::string_view text) {
    // Eight digits fill 32 bits exactly, so the sum below cannot overflow. "1F" gives 1 * 16 + 15
    // = 31.
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        std::uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

// `#RRGGBBAA` in hexadecimal, or `(r, g, b, a)` in decimals; 0..255 channels.
std::optional<LinearColor> parse_color(const std::string& text) {
    // Nine characters are the '#' and four pairs of digits. Channels are not scaled: "#FF800040"
    // gives 255, 128, 0, 64.
    if (text.size() == 9 && text[0] == '#') {
        float channels[4];
        for (int i = 0; i < 4; ++i) {
            const std::optional<std::uint32_t> value =
                parse_hex(std::string_view(text).substr(1 + 2 * i, 2));
            if (!value)
                return std::nullopt;
            channels[i] = static_cast<float>(*value);
        }
        return LinearColor{channels[0], channels[1], channels[2], channels[3]};
    }
    float r, g, b, a;
    char close = 0;
    // %n is not counted in sscanf's result, so 5 means four floats and one character. `end`
    // includes trailing blanks and must reach the end of the text, which rejects anything after
    // the bracket.
    int end = -1;
    if (std::sscanf(text.c_str(), " ( %f , %f , %f , %f %c %n", &r, &g, &b, &a, &close, &end) ==
            5 &&
        close == ')' && end == static_cast<int>(text.size()))
        return LinearColor{r, g, b, a};
    return std::nullopt;
}

// `is_color_` is worked out from the default once and never changes. It reads `value_`, so it must
// stay declared after it.
ConsoleVariable::ConsoleVariable(VariableWatcher& console, std::string name, std::string value,
                                 std::string description, VariableRange range, VariableFlags flags)
    : console_(console), name_(std::move(name)), value_(std::move(value)),
      description_(std::move(description)), range_(range), flags_(flags),
      is_color_(parse_color(value_).has_value()) {}

// "3.9" reads 3, "-3.9" reads -3, "1e10" reads 2147483647, and text that is no number reads 0. The
// limits are tested before the cast, which is undefined for a double outside int.
int ConsoleVariable::getIntValue() {
    const double value = parse_number(value_).value_or(0.0);
    // Truncates like a cast for values that fit; the rest saturate, NaN reads 0.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

float ConsoleVariable::getFloatValue() {
    return static_cast<float>(parse_number(value_).value_or(0.0));
}

bool ConsoleVariable::getBoolValue() {
    return parse_number(value_).value_or(0.0) != 0.0;
}

LinearColor ConsoleVariable::getColorValue() {
    return parse_color(value_).value_or(LinearColor{});
}

bool ConsoleVariable::set_text(std::string text) {
    // A number inside the range keeps its text as typed; only a clamped one is rewritten. With a
    // minimum of 0.5, "0.2" is stored as "0.5".
    if (range_.has_minimum || range_.has_maximum) {
        const std::optional<double> number = parse_number(text);
        if (!number) {
            console_.refused(fmt::format("{}: \"{}\" is not a number", name_, text));
            return false;
        }
        const double value = *number;
        // NaN is in no range: it becomes the minimum (or the maximum).
        if (range_.has_minimum && !(value >= range_.minimum))
            text = fmt::format("{}", range_.minimum);
        else if (range_.has_maximum && !(value <= range_.maximum))
            text = fmt::format("{}", range_.maximum);
    }
    if (is_color_) {
        const std::optional<LinearColor> color = parse_color(text);
        // sscanf's %f reads "inf" and "nan" too, so a text can parse as a colour and still be
        // refused here.
        if (!color || !std::isfinite(color->R) || !std::isfinite(color->G) ||
            !std::isfinite(color->B) || !std::isfinite(color->A)) {
            console_.refused(
                fmt::format("{}: \"{}\" is not a colour: #RRGGBBAA or (r, g, b, a)", name_, text));
            return false;
        }
    }
    // Stored before the callbacks run, so they read the new value from the variable and get the
    // old one as their argument.
    std::string old = std::exchange(value_, std::move(text));

    // A snapshot: a callback may attach or withdraw callbacks while this runs.
    const auto callbacks = callbacks_;
    for (const auto& callback : callbacks) {
        // The snapshot still holds callbacks withdrawn since it was taken; the flag is what keeps
        // them from running.
        if (!callback->withdrawn)
            callback->function(old, CVarWrapper(this, callback->owner));
    }
    // Reports the value as it stands after the callbacks, one of which may have set another.
    console_.changed(name_, value_);
    return true;
}

void ConsoleVariable::setValue(int value) {
    set_text(std::to_string(value));
}

void ConsoleVariable::setValue(float value) {
    // Fixed notation with six decimals: 0.5 is stored as "0.500000".
    set_text(fmt::format("{:f}", value));
}

void ConsoleVariable::setValue(LinearColor value) {
    set_text(fmt::format("({:f}, {:f}, {:f}, {:f})", value.R, value.G, value.B, value.A));
}

void ConsoleVariable::addOnValueChanged(hostapi::Owner owner,
                                        std::function<void(std::string, CVarWrapper)> callback) {
    // Shared, not copied, so that a flag set by withdraw is seen through a snapshot in set_text.
    callbacks_.push_back(std::make_shared<Callback>(Callback{owner, std::move(callback)}));
}

void ConsoleVariable::withdraw(hostapi::Owner owner) {
    std::erase_if(callbacks_, [owner](const std::shared_ptr<Callback>& callback) {
        if (callback->owner != owner)
            return false;
        callback->withdrawn = true;
        return true;
    });
}

}  // namespace host
