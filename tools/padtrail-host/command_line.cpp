/*
 * Turns the arguments into an Options that the rest of the program can use without checking sizes
 * again. CLI11 parses into the options and a few local texts; those texts are then checked by
 * hand, the screen size before the crop, because the crop is measured against it. Each refusal
 * writes its reason to `err` and returns the usage status.
 */
#include "command_line.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <ostream>
#include <sstream>

#include "background_colour.h"
#include "exit_status.h"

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

// Reads X,Y,WIDTH,HEIGHT and sets `crop` only when the whole text is good. X and Y may be
// negative, as a region may start left of or above the screen; whether it touches the screen at
// all is left to parse_options.
bool parse_crop(const std::string& text, pictures::Crop& crop) {
    // Read as long long so that the product of the two sides cannot overflow; each side has passed
    // its own limit before they are multiplied.
    long long x = 0, y = 0, w = 0, h = 0;
    char c1 = 0, c2 = 0, c3 = 0, extra = 0;
    std::istringstream in(text);
    // Reading into `extra` must fail: "1,2,3,4x" is refused for its last character. The stream
    // skips blanks, so "1, 2, 3, 4" passes. The limits on x and y also keep the casts to int
    // below, and later sums such as x + width, in range.
    if (!(in >> x >> c1 >> y >> c2 >> w >> c3 >> h) || c1 != ',' || c2 != ',' || c3 != ',' ||
        (in >> extra) || w < 1 || h < 1 || w > kMaxScreenSide || h > kMaxScreenSide ||
        w * h > kMaxScreenPixels || x < -kMaxScreenSide || x > kMaxScreenSide ||
        y < -kMaxScreenSide || y > kMaxScreenSide)
        return false;
    crop = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
    return true;
}

}  // namespace

// `options` may be partly filled in when the result is not 0, so a caller should use it only after
// a 0.
int parse_options(const std::vector<std::string>& args, const std::filesystem::path& default_plugin,
                  Options& options, std::ostream& out, std::ostream& err) {
    CLI::App app(kDescription, "padtrail-host");
    app.footer(kFooter);
    app.set_version_flag("--version", std::string("padtrail-host ") + PADTRAIL_VERSION);
    command_line::add_path_option(app, "SESSION", options.session,
                                  "a session script (default: the built-in demo)")
        ->type_name("FILE");
    command_line::add_common_options(
        app, options, default_plugin.string(),
        "padtrail-data; the demo's: a fresh one in its picture folder");
    // `app` keeps references to this text, to `crop` and to `background`, and fills them while
    // parsing, so they must live until parse_command_line has returned. Empty afterwards means
    // that the option was not given.
    std::string screen;
    app.add_option("--screen", screen,
                   fmt::format("the screen size the game reports (default 1920x1080; at most {} "
                               "on a side and {}x{} in all)",
                               kMaxScreenSide, kMaxScreenSide, command_line::kMaxScreenShortSide))
        ->option_text("WxH");
    command_line::add_path_option(app, "--png-dir", options.png_dir,
                                  "write every frame as DIR/frame-NNNNNN.png")
        ->option_text("DIR");
    command_line::add_path_option(app, "--log", options.log, "write exactly the plugin's log lines")
        ->option_text("FILE");
    command_line::add_path_option(app, "--settings-png", options.settings_png,
                                  "a picture of the plugin's settings page at the end")
        ->option_text("FILE");
    command_line::add_path_option(app, "--settings-text", options.settings_text,
                                  "the settings page's text, as Dear ImGui logs it, at the end")
        ->option_text("FILE");

    command_line::add_path_option(
        app, "--animation", options.animation,
        "the frames as one animated picture (lossless animated WebP), cropped to the "
        "plugin's view unless --crop says otherwise")
        ->option_text("FILE");
    std::string crop;
    app.add_option("--crop", crop,
                   "show only this region of the screen in --png-dir and --animation pictures")
        ->option_text("X,Y,W,H");
    command_line::BackgroundOption background;
    command_line::add_background_option(app, background,
                                        "what --png-dir and --animation pictures show behind the "
                                        "view: transparent, for a picture to lay over footage, or "
                                        "a colour (default #202428)");

    // Set before parsing, so that a --plugin on the command line replaces it.
    options.plugin = default_plugin;
    // Any status but 0 ends here, also the -1 of an answered --help or --version, so the checks
    // below run only after a full parse.
    if (const int status = command_line::parse_command_line(app, args, out, err, "session script"))
        return status;
    // An empty text skips the check and leaves the default 1920x1080 from Options in place.
    if (!screen.empty() && !command_line::parse_size(screen, {1, 1}, kMaxScreenSide,
                                                     kMaxScreenPixels, options.screen)) {
        err << fmt::format("padtrail-host: --screen takes WIDTHxHEIGHT, like 1920x1080, at "
                           "most {} on a side and {}x{} in all\n",
                           kMaxScreenSide, kMaxScreenSide, command_line::kMaxScreenShortSide);
        return command_line::kExitUsage;
    }
    if (!crop.empty()) {
        // A separate region, so that options.crop stays empty until both the form and the place
        // have been checked. The edges count: on a 1920 wide screen X 1920 is outside while 1919
        // still shows one column, and X -400 with width 400 ends at 0 and is outside.
        pictures::Crop region;
        if (!parse_crop(crop, region)) {
            err << "padtrail-host: --crop takes X,Y,WIDTH,HEIGHT, like 100,100,400,400, with the "
                   "size as --screen allows\n";
            return command_line::kExitUsage;
        }
        // A region beside the screen would show nothing at all.
        if (region.x >= options.screen.X || region.y >= options.screen.Y ||
            region.x + region.width <= 0 || region.y + region.height <= 0) {
            err << "padtrail-host: --crop " << crop << " lies outside the " << options.screen.X
                << "x" << options.screen.Y << " screen\n";
            return command_line::kExitUsage;
        }
        options.crop = region;
    }
    std::optional<std::uint32_t> colour;
    if (!command_line::read_background("padtrail-host", background, colour, err))
        return command_line::kExitUsage;
    // Without a colour from the option the default already in `options` stays.
    options.background = colour.value_or(options.background);
    return 0;
}

}  // namespace padtrail_host
