#include "command_line.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <sstream>

#include "session_runner.h"

namespace padtrail_host {

namespace {

const char* const kDescription =
    R"(Loads the Padtrail plugin module into a simulated game host, plays a session of
stick input, console commands and frames through it, and writes what a player
would see. Without SESSION a built-in demo runs and writes its pictures to
padtrail-out/ (or --png-dir).)";

const char* const kFooter = R"(
Session scripts, one directive per line; '#' starts a comment, at the start of
a line or after a blank outside double quotes:
  tick N STEER PITCH JUMP   N input ticks of 1/120 s with these stick axes and jump 0|1
  wait SECONDS              time passes without input
  frame N                   N frames
  console LINE              a line typed in the host console
  mode menu|training|offline|online
  match running|ended
  car local|none
  cars N                    cars the input event fires for on each tick
  unload / load             unload the plugin, load it again

Exit status: 0 success, 2 bad arguments or script, 1 any other failure.)";

bool parse_screen(const std::string& text, Vector2& screen) {
    long long w = 0, h = 0;
    char x = 0, extra = 0;
    std::istringstream in(text);
    if (!(in >> w >> x >> h) || (x != 'x' && x != 'X') || (in >> extra) || w < 1 || h < 1 ||
        w > kMaxScreenSide || h > kMaxScreenSide || w * h > kMaxScreenPixels)
        return false;
    screen = {static_cast<int>(w), static_cast<int>(h)};
    return true;
}

}  // namespace

int parse_options(const std::vector<std::string>& args, const std::filesystem::path& default_plugin,
                  Options& options, std::ostream& out, std::ostream& err) {
    CLI::App app(kDescription, "padtrail-host");
    app.footer(kFooter);
    app.set_version_flag("--version", std::string("padtrail-host ") + kVersion);
    app.add_option("SESSION", options.session, "a session script (default: the built-in demo)")
        ->type_name("FILE");
    tools::add_shared_options(app, options, default_plugin.string());
    std::string screen;
    app.add_option("--screen", screen,
                   "the screen size the game reports (default 1920x1080; at most 7680 on a "
                   "side and 7680x4320 in all)")
        ->option_text("WxH");
    app.add_option("--png-dir", options.png_dir, "write every frame as DIR/frame-NNNNNN.png")
        ->option_text("DIR");
    app.add_option("--log", options.log, "write exactly the plugin's log lines")
        ->option_text("FILE");
    app.add_option("--settings-png", options.settings_png,
                   "a picture of the plugin's settings page at the end")
        ->option_text("FILE");
    app.add_option("--settings-text", options.settings_text,
                   "the settings page's text, as Dear ImGui logs it, at the end")
        ->option_text("FILE");

    options.plugin = default_plugin;
    if (const int status = tools::parse_command_line(app, args, out, err, "session script"))
        return status;
    if (!screen.empty() && !parse_screen(screen, options.screen)) {
        err << "padtrail-host: --screen takes WIDTHxHEIGHT, like 1920x1080, at most 7680 on a "
               "side and 7680x4320 in all\n";
        return 2;
    }
    return 0;
}

}  // namespace padtrail_host
