#pragma once
// The colour a picture is drawn over, as the command lines take it.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace command_line {

// --background, declared once for both programs; `description` says what the
// colour is behind in that program.
struct BackgroundOption {
    std::string text;
    CLI::Option* option = nullptr;
};
void add_background_option(CLI::App& app, BackgroundOption& background,
                           const std::string& description);
// The colour --background gave (none when it was not given). False, with the
// reason on `err` for `program` (exit status 2), when it is no colour.
bool read_background(const char* program, const BackgroundOption& background,
                     std::optional<std::uint32_t>& colour, std::ostream& err);

// "transparent", "#RRGGBB" or "#RRGGBBAA", as 0xAARRGGBB; none for anything
// else.
std::optional<std::uint32_t> parse_background(std::string_view text);
// The text parse_background reads back: #RRGGBB when opaque, transparent
// when clear, #RRGGBBAA otherwise.
std::string background_text(std::uint32_t background);

}  // namespace command_line
