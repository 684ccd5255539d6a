/*
 * Declares command-line options on a CLI11 app, parses the arguments and checks the values that
 * came out, with a refusal written as one line on `err`. The add functions bind options to the
 * caller's own variables, which are filled while parse_command_line runs, so these must still
 * exist then. read_background belongs after the parse, as it reads the text and the count the
 * parse left. default_module picks a path from the program's folder without loading anything;
 * module_present and say_passed_over report on the path finally chosen.
 */
#include "common_options.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <ostream>
#include <sstream>

#include "background_colour.h"
#include "exit_status.h"
#include "printable.h"
#include "program.h"
#include "utf8_path.h"

namespace command_line {

CLI::Option* add_path_option(CLI::App& app, const std::string& name, std::filesystem::path& target,
                             const std::string& description) {
    // The lambda keeps a reference and runs during the parse, so `target` must not move or die
    // before that. Without the option it isn't called, and `target` keeps what the caller put
    // there.
    return app.add_option_function<std::string>(
        name, [&target](const std::string& text) { target = host::path_from_utf8(text); },
        description);
}

CLI::Option* add_path_option(CLI::App& app, const std::string& name,
                             std::optional<std::filesystem::path>& target,
                             const std::string& description) {
    // The optional stays empty when the option is not given, which lets a caller tell that from a
    // path and apply its own default.
    return app.add_option_function<std::string>(
        name, [&target](const std::string& text) { target = host::path_from_utf8(text); },
        description);
}

// The two defaults go into the help text only. Nothing is assigned here, so the caller sets
// `options.plugin` and chooses a data folder itself.
void add_common_options(CLI::App& app, CommonOptions& options, const std::string& default_plugin,
                        const std::string& default_data) {
    add_path_option(app, "--plugin", options.plugin,
                    "the plugin module (default: " + default_plugin + ")")
        ->option_text("PATH");
    add_path_option(app, "--data", options.data,
                    "the host's data folder, holding cfg/Padtrail.cfg (default: " + default_data +
                        ", created when missing)")
        ->option_text("DIR");
    add_path_option(app, "--trace", options.trace,
                    "write every canvas call of every frame as JSON Lines")
        ->option_text("FILE");
}

// The bounds are captured by value, as the check runs long after this call has returned. An empty
// string means the value passes; any other is the error message.
std::function<std::string(const std::string&)> whole_number(long long minimum, long long maximum) {
    return [=](const std::string& text) -> std::string {
        // A minus sign and digits are a number too, only outside the range.
        const std::string digits = text.starts_with("-") ? text.substr(1) : text;
        // At most 18 digits keeps std::stoll from throwing: the largest long long has 19. For
        // "--5" one minus is taken off and the other fails the digit test.
        if (digits.empty() || digits.size() > 18 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return "\"" + messages::printable(text, 60) + "\" is not a number";
        const long long value = std::stoll(text);
        // With a range of 1 to 240, "-5" gets this far and is refused as "-5 is not from 1 to
        // 240", not as no number.
        if (value < minimum || value > maximum)
            return fmt::format("{} is not from {} to {}", value, minimum, maximum);
        return "";
    };
}

bool parse_size(const std::string& text, Vector2 smallest, int largest_side, long long largest_area,
                Vector2& size) {
    long long w = 0, h = 0;
    char x = 0, extra = 0;
    std::istringstream in(text);
    // The order matters: both sides are held to `largest_side`, an int, before they are
    // multiplied, so the product fits a long long. Reading `extra` has to fail, which refuses
    // "1920x1080p". The area is a bound of its own: with the 8K limits 7680x7680 passes each side,
    // but its 58982400 pixels exceed 33177600.
    if (!(in >> w >> x >> h) || (x != 'x' && x != 'X') || (in >> extra) || w < smallest.X ||
        h < smallest.Y || w > largest_side || h > largest_side || w * h > largest_area)
        return false;
    size = {static_cast<int>(w), static_cast<int>(h)};
    return true;
}

bool module_present(const char* program, const std::filesystem::path& plugin, std::ostream& err) {
    std::error_code error;
    // The error_code overload doesn't throw: a path that cannot be examined counts as no module.
    if (std::filesystem::is_regular_file(plugin, error))
        return true;
    err << program << ": no plugin module at " << messages::printable(plugin.string())
        << " (build it, or name it with --plugin)\n";
    return false;
}

const char* default_module_name() {
#ifdef _WIN32
    return "Padtrail.dll";
#else
    return "Padtrail.so";
#endif
}

std::filesystem::path default_module(const std::filesystem::path& program_folder,
                                     std::string* passed_over) {
    const std::filesystem::path beside = program_folder / default_module_name();
    // lexically_normal folds the path as text, without looking at the disk, so messages show it
    // without detours.
    const std::filesystem::path installed =
        (program_folder / PADTRAIL_INSTALLED_MODULE_FOLDER / default_module_name())
            .lexically_normal();
    std::error_code error;
    if (std::filesystem::is_regular_file(beside, error)) {
        // Its code would run as whoever starts the program.
        const std::string planted = platform::writable_by_others(beside);
        if (planted.empty())
            return beside;
        // The installed path is returned without a look at whether it exists; module_present
        // reports it if it doesn't. `passed_over` is written in this case alone.
        if (passed_over)
            *passed_over = fmt::format("not loading {}: {}; loading the installed one "
                                       "(--plugin loads it all the same)",
                                       messages::printable(beside.string()), planted);
        return installed;
    }
    if (std::filesystem::is_regular_file(installed, error))
        return installed;
    // Neither is a file: the path beside the program is the one a later message will name.
    return beside;
}

void say_passed_over(const char* program, const std::filesystem::path& plugin,
                     const std::filesystem::path& default_plugin, const std::string& passed_over,
                     std::ostream& err) {
    // A --plugin that names another module makes the notice pointless, so it is left out.
    if (!passed_over.empty() && plugin == default_plugin)
        err << program << ": " << passed_over << "\n";
}

namespace {

// What an option's value is, for "--trace needs a file name".
std::string value_noun(const CLI::Option& option) {
    // A positional has a type name ("SESSION FILE"), not an option text.
    const std::string text =
        option.get_option_text().empty() ? option.get_type_name() : option.get_option_text();
    // These words are the option texts and type names given where options are declared; a new one
    // not listed here, such as COLOUR, reads "a value".
    if (text == "FILE" || text == "SESSION")
        return "a file name";
    if (text == "DIR")
        return "a folder name";
    if (text == "PATH")
        return "a path";
    return "a value";
}

// An empty value names no file: `--trace=` or `--trace ""` would otherwise
// write where nobody asked (CLI11 takes the next word for `--trace=`).
bool refuse_empty_values(CLI::App& app, const std::vector<std::string>& args, std::ostream& err) {
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        // Only a name with nothing after its first equals sign counts: "--trace=" matches,
        // "--trace=a=" has a value and doesn't.
        if (!arg.starts_with("--") || !arg.ends_with("=") || arg.find('=') != arg.size() - 1)
            continue;
        const std::string name = arg.substr(0, arg.size() - 1);
        // An unknown name is left for the parse to report.
        if (const CLI::Option* option = app.get_option_no_throw(name)) {
            err << app.get_name() << ": " << messages::printable(name) << " needs "
                << value_noun(*option) << "\n";
            return false;
        }
    }
    return true;
}

}  // namespace

int parse_command_line(CLI::App& app, const std::vector<std::string>& args, std::ostream& out,
                       std::ostream& err, const char* positional) {
    const std::string program = app.get_name();
    // Leftover words then collect in remaining() instead of throwing, so the last loop can word
    // the message itself.
    app.allow_extras();
    // A path that starts with a slash is a path, also on Windows.
    app.allow_windows_style_options(false);
    // This has to look at the raw words before the parse, which would already have joined the next
    // word to the option.
    if (!refuse_empty_values(app, args, err))
        return command_line::kExitUsage;
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // as CLI11 takes them
    try {
        // CLI11's exceptions here derive from ParseError, so its handler must stay last or it
        // would swallow help and version too.
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return -1;
    } catch (const CLI::CallForVersion& version) {
        out << version.what() << "\n";
        return -1;
    } catch (const CLI::ConversionError& error) {
        // CLI11 says "Could not convert: --fps = abc".
        std::string what = error.what();
        // The example becomes `--fps: "abc" is not a number`. A message of another shape is passed
        // on as CLI11 worded it.
        const std::size_t colon = what.find(": "), equals = what.find(" = ");
        if (colon != std::string::npos && equals != std::string::npos && equals > colon)
            what = what.substr(colon + 2, equals - colon - 2) + ": \"" + what.substr(equals + 3) +
                   "\" is not a number";
        err << program << ": " << messages::printable(what) << " (see --help)\n";
        return command_line::kExitUsage;
    } catch (const CLI::ArgumentMismatch& error) {
        // CLI11 says "--trace: At Most 1 required but received 2".
        std::string what = error.what();
        const std::string mark = ": At Most 1 required but received ";
        const std::size_t at = what.find(mark);
        // The example becomes "--trace is given 2 times: once at most".
        if (at != std::string::npos)
            what = what.substr(0, at) + " is given " + what.substr(at + mark.size()) +
                   " times: once at most";
        err << program << ": " << messages::printable(what) << " (see --help)\n";
        return command_line::kExitUsage;
    } catch (const CLI::ParseError& error) {
        err << program << ": " << messages::printable(error.what()) << " (see --help)\n";
        return command_line::kExitUsage;
    }
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& value : option->results()) {
            // A minimum of 0 marks a flag, which needs no value. An empty word given separately,
            // as in `--trace ""`, is caught here.
            if (value.empty() && option->get_expected_min() > 0) {
                err << program << ": " << option->get_name() << " needs " << value_noun(*option)
                    << "\n";
                return command_line::kExitUsage;
            }
            // `--trace --log` is an option forgotten, not a file called --log.
            // A positional word that looks like an option came after `--`,
            // which ends the options: it is the file it names.
            const std::string word = value.substr(0, value.find('='));
            // Only names the app knows are refused, so "-5" remains a value unless an option is
            // called that. The cut at the equals sign makes "--log=x" count as --log.
            if (option->get_expected_min() > 0 && !option->get_positional() &&
                word.starts_with("-") && app.get_option_no_throw(word)) {
                err << program << ": " << option->get_name() << " needs " << value_noun(*option)
                    << ", not the option " << messages::printable(word) << " (./"
                    << messages::printable(value) << " names a file so called)\n";
                return command_line::kExitUsage;
            }
        }
    }
    for (const std::string& extra : app.remaining()) {
        if (extra == "--")
            continue;  // CLI11 keeps the mark that ended the options
        // A lone "-" is treated as a positional word. The first leftover ends the run, so one is
        // reported at a time.
        if (extra.starts_with("-") && extra != "-")
            err << program << ": unknown option " << messages::printable(extra)
                << " (see --help)\n";
        else if (positional)
            err << program << ": one " << positional << " at most, got \""
                << messages::printable(extra) << "\" too\n";
        else
            err << program << ": unexpected argument \"" << messages::printable(extra)
                << "\" (see --help)\n";
        return command_line::kExitUsage;
    }
    return 0;
}

void add_background_option(CLI::App& app, BackgroundOption& background,
                           const std::string& description) {
    // `background` must stay in place until the parse writes its text, and the app, which owns the
    // option, must outlive read_background.
    background.option =
        app.add_option("--background", background.text, description)->option_text("COLOUR");
}

bool read_background(const char* program, const BackgroundOption& background,
                     std::optional<std::uint32_t>& colour, std::ostream& err) {
    // The count, not the text, tells whether the option was given; `colour` is then left as it
    // was.
    if (background.option->count() == 0)
        return true;
    colour = parse_background(background.text);
    if (!colour)
        err << program << ": --background takes transparent, #RRGGBB or #RRGGBBAA, like #00FF00\n";
    // "transparent" parses to 0, which is still a colour: the test is for a value, not for
    // non-zero.
    return colour.has_value();
}

}  // namespace command_line
