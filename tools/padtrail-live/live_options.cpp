/*
 * Turns the command line into an Options for the live window. Each switch is registered on a CLI11
 * parser, bound either to a field of Options or to a local string; one parse then fills them all,
 * and the locals are checked and converted afterwards. Checks that fail stop at the first one,
 * with a message on err and the usage status. The data folder is settled between the parse and
 * those checks, since it depends on which switches were given.
 */
#include "live_options.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <ostream>

#include "exit_status.h"
#include "console_variable.h"
#include "background_colour.h"
#include "data_folder.h"
#include "key_table.h"

namespace padtrail_live {

namespace {

// Heads the --help text. F1 and O are typed out here, so moving either key means editing this text
// too.
const char* const kDescription =
    R"(The Padtrail plugin live in a window: the real module loaded into the simulated
host, driven by a game controller, the keyboard or the mouse at 120 input ticks
a second. F1 shows the keys; O turns the window into an overlay to keep beside
the game (the view alone, borderless, above the other windows).)";

// The same numbers are promised for run() in live_app.h; change them together.
const char* const kExitStatuses =
    R"(Exit status: 0 success, 2 bad arguments, 1 any other failure (no display, no
usable OpenGL, no module).)";

}  // namespace

// Returns 0 when the caller may go on, otherwise the status to exit with. Fields are written as
// parsing proceeds, so after a nonzero return options may be half filled and is not to be used.
int parse_options(const std::vector<std::string>& args, const std::filesystem::path& default_plugin,
                  Options& options, std::ostream& out, std::ostream& err) {
    CLI::App app(kDescription, "padtrail-live");
    app.footer("\n" + keys_help_paragraph() + "\n\n" + kExitStatuses);
    app.set_version_flag("--version", std::string("padtrail-live ") + PADTRAIL_VERSION);
    // Looked up before the parse because the help text shows it as the default. Empty is no error
    // yet: it matters only if neither --data nor --replay is given.
    const std::filesystem::path user_data = outputs::user_data_folder();
    command_line::add_common_options(app, options, default_plugin.string(),
                                     user_data.empty() ? "none: no home folder"
                                                       : user_data.string());
    // CLI11 keeps a reference to this string and writes to it during the parse, so it must outlive
    // the parse and says nothing before it. The same holds for axes, serve and background below.
    std::string size;
    app.add_option("--size", size,
                   "the window's size, and the screen size the plugin sees "
                   "when it loads (default 1280x720)")
        ->option_text("WxH");
    // The cap in the help text belongs to the default alone; a rate given here may be anything
    // from 1 to 1000.
    app.add_option("--fps", options.fps,
                   fmt::format("frames a second, paced by the clock (default: the display's "
                               "refresh rate, at most {})",
                               kMostFpsByDefault))
        ->option_text("N")
        ->check(command_line::whole_number(1, 1000));
    command_line::add_path_option(app, "--record", options.record,
                                  "write what is played as a padtrail-host session script")
        ->option_text("FILE");
    command_line::add_path_option(app, "--replay", options.replay,
                                  "play a session script in real time")
        ->option_text("SESSION");
    auto* screenshot =
        command_line::add_path_option(app, "--screenshot", options.screenshot,
                                      "after --frames frames, write the window as a PNG and exit")
            ->option_text("FILE");
    auto* frames = app.add_option("--frames", options.frames, "frames before the screenshot")
                       ->option_text("N")
                       ->check(command_line::whole_number(1, 1000000));
    // Each needs the other, so --frames 60 alone is refused just as --screenshot alone is: one
    // says when, the other where to.
    screenshot->needs(frames);
    frames->needs(screenshot);
    app.add_flag("--stats", options.stats, "print frame-time figures on stderr at exit");
    app.add_option("--controller", options.controller,
                   "the controller to use, and to keep using: its index in --list-controllers "
                   "or a part of its name (default: the one chosen last, with C or this; else "
                   "the first game controller, else the first joystick)")
        ->option_text("N|NAME");
    app.add_option("--jump-button", options.jump_button,
                   "the button that jumps, by SDL's number (a game controller's: 0 is the "
                   "south button, 1 east, 2 west, 3 north; a plain joystick's own) for this "
                   "session (default: the one J bound for the controller, else 0)")
        ->option_text("N")
        ->check(command_line::whole_number(0, 255));
    std::string axes;
    auto* axes_option =
        app.add_option("--axes", axes,
                       "a plain joystick's axes for the stick (one SDL does not map as a game "
                       "controller; default 0,1); a minus sign turns one round, as in 0,-1")
            ->option_text("X,Y");
    app.add_flag("--list-controllers", options.list_controllers,
                 "print the controllers SDL sees (index, name, GUID, game controller or plain "
                 "joystick) and exit");
    app.add_flag("--settings-window", options.settings_window,
                 "open the plugin's settings window at start (F2)");
    app.add_flag("--legend", options.legend, "open the colour legend at start (F11)");
    // The flag can only ask for the overlay. False means the window starts as it was left, which
    // may still be the overlay.
    app.add_flag("--overlay", options.overlay,
                 "start as the overlay: the view alone in a borderless window above the "
                 "others (O toggles; without this flag it starts as it was left)");
    std::string serve;
    auto* serve_option =
        app.add_option("--serve", serve,
                       "serve a page that shows the view over transparency, for a capture "
                       "program's browser source, on 127.0.0.1 unless an address is given (then "
                       "its address carries a token)")
            ->option_text("[ADDRESS:]PORT");
    command_line::BackgroundOption background;
    command_line::add_background_option(app, background,
                                        "the colour behind the view, for a capture program to key "
                                        "out (default #202428); transparent or #RRGGBBAA: "
                                        "screenshots are the view over it, with alpha");

    // Goes in before the parse; assigned afterwards, it would overwrite a plugin path the parse
    // had stored.
    options.plugin = default_plugin;
    if (const int status = command_line::parse_command_line(app, args, out, err))
        return status;
    // A replay draws what was recorded: on a data folder of its own (made by
    // the window), so the player's saved settings neither change it nor are
    // changed by it.
    if (!options.data && !options.replay) {
        if (user_data.empty()) {
            err << "padtrail-live: no folder to keep the settings in: HOME is not set (or not "
                   "absolute) and the user database names no home folder; name one with "
                   "--data DIR\n";
            return command_line::kExitUsage;
        }
        // With --replay and no --data this is skipped, and options.data stays unset as the sign
        // that a folder of its own is wanted.
        options.data = user_data;
    }
    // Kept apart from the size itself, since --size 1280x720 equals the default yet is still a
    // request.
    options.size_given = !size.empty();
    if (!size.empty() &&
        !command_line::parse_size(size, kSmallestWindow, command_line::kMaxScreenSide,
                                  command_line::kMaxScreenPixels, options.size)) {
        err << fmt::format("padtrail-live: --size takes WIDTHxHEIGHT from 320x240 to {}x{}, like "
                           "1280x720\n",
                           command_line::kMaxScreenSide, command_line::kMaxScreenShortSide);
        return command_line::kExitUsage;
    }
    // Asks whether the option was typed, not what it holds. Without it options.axes keeps its
    // default; 2,-3 means axes 2 and 3 with the second turned round.
    if (axes_option->count() > 0 && !parse_axes(axes, options.axes)) {
        err << "padtrail-live: --axes takes two axis numbers from 0 to 255, like 0,1 or 2,-3\n";
        return command_line::kExitUsage;
    }
    if (serve_option->count() > 0) {
        // Parsed into a local first, so options.serve is set only by a good address and otherwise
        // still reads as no server asked for.
        ServeAddress address;
        if (!parse_serve_address(serve, address)) {
            err << "padtrail-live: --serve takes [ADDRESS:]PORT, like 8080 or 0.0.0.0:8080, "
                   "with a port from 0 (any free one) to 65535\n";
            return command_line::kExitUsage;
        }
        options.serve = address;
    }
    // Runs whether or not a background was given, unlike the checks above, and is handed err and
    // the program's name, so no message is added here.
    if (!command_line::read_background("padtrail-live", background, options.background, err))
        return command_line::kExitUsage;
    return 0;
}

}  // namespace padtrail_live
