#pragma once
// The command-line options every program over the host library shares, and
// one way to parse a command line: the same rules, messages and exit statuses
// in each program.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "bakkesmod/wrappers/wrapperstructs.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace command_line {

struct CommonOptions {
    std::filesystem::path plugin;
    std::optional<std::filesystem::path> data;  // each program has its own default
    std::optional<std::filesystem::path> trace;
};

// --plugin, --data and --trace. `default_plugin` and `default_data` are
// shown in the help.
void add_common_options(CLI::App& app, CommonOptions& options, const std::string& default_plugin,
                        const std::string& default_data);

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

// An option whose value is a path, read as UTF-8 text (utf8_path.h).
CLI::Option* add_path_option(CLI::App& app, const std::string& name, std::filesystem::path& target,
                             const std::string& description);
CLI::Option* add_path_option(CLI::App& app, const std::string& name,
                             std::optional<std::filesystem::path>& target,
                             const std::string& description);

// A check for an option that takes a whole number from `minimum` to
// `maximum`: "--fps: "abc" is not a number".
std::function<std::string(const std::string&)> whole_number(long long minimum, long long maximum);

// WIDTHxHEIGHT (or WIDTHXHEIGHT) within the bounds given. False when the text
// is no such size or lies outside them.
bool parse_size(const std::string& text, Vector2 smallest, int largest_side, long long largest_area,
                Vector2& size);

// The largest screen a session or a window may ask for: 8K, in either
// orientation.
inline constexpr int kMaxScreenSide = 7680;
inline constexpr int kMaxScreenShortSide = 4320;
inline constexpr long long kMaxScreenPixels = 1LL * kMaxScreenSide * kMaxScreenShortSide;

// Whether the plugin module is a file; when not, says so on `err` for
// `program` (exit status 1).
bool module_present(const char* program, const std::filesystem::path& plugin, std::ostream& err);

// The module's file name on this system.
const char* default_module_name();

// The module a program loads without --plugin: the one beside the program (a
// build tree, the Windows zip), else the installed one, found from the
// program's folder as the install placed them, so a moved install still finds
// it. The first that is a file; the one beside the program when neither is.
// One beside the program that another user could have put there (the
// program's folder shared) is passed over, with why in `passed_over`.
std::filesystem::path default_module(const std::filesystem::path& program_folder,
                                     std::string* passed_over = nullptr);

// Says on `err` why the module beside the program was passed over, when the
// default module is the one `plugin` names.
void say_passed_over(const char* program, const std::filesystem::path& plugin,
                     const std::filesystem::path& default_plugin, const std::string& passed_over,
                     std::ostream& err);

// Parses `args` (without the program name). 0 to go on; -1 when --help or
// --version answered on `out`; otherwise the exit status (2), with the reason
// on `err`. Arguments left over are named: an unknown option as unknown, a
// positional beyond the one `positional` names as one too many. Echoed input
// is made printable.
int parse_command_line(CLI::App& app, const std::vector<std::string>& args, std::ostream& out,
                       std::ostream& err, const char* positional = nullptr);

}  // namespace command_line
