#include "command_line.h"

#include <ostream>
#include <sstream>

#include "session_runner.h"

namespace padtrail_host {

namespace {

const char* const kUsage = R"(usage: padtrail-host [SESSION] [options]

Loads the Padtrail plugin module into a simulated game host, plays a session of
stick input, console commands and frames through it, and writes what a player
would see. Without SESSION a built-in demo runs and writes its pictures to
padtrail-out/ (or --png-dir).

options:
  --plugin PATH          the plugin module (default: Padtrail.so beside this program)
  --data DIR             the host's data folder, holding cfg/Padtrail.cfg
                         (default: padtrail-data, created when missing)
  --screen WxH           the screen size the game reports (default 1920x1080)
  --png-dir DIR          write every frame as DIR/frame-NNNNNN.png
  --trace FILE           write every canvas call of every frame as JSON Lines
  --log FILE             write exactly the plugin's log lines
  --settings-png FILE    a picture of the plugin's settings page at the end
  --settings-text FILE   the settings page's text, as Dear ImGui logs it, at the end
  --help                 this text
  --version              the version

session scripts, one directive per line ('#' starts a comment line):
  tick N STEER PITCH JUMP   N input ticks of 1/120 s with these stick axes and jump 0|1
  wait SECONDS              time passes without input
  frame N                   N frames
  console LINE              a line typed in the host console
  mode menu|training|offline|online
  match running|ended
  car local|none
  cars N                    cars the input event fires for on each tick
  unload / load             unload the plugin, load it again

exit status: 0 success, 2 bad arguments or script, 1 any other failure
)";

bool parse_screen(const std::string& text, Vector2& screen) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    std::istringstream in(text);
    if (!(in >> w >> x >> h) || (x != 'x' && x != 'X') || (in >> extra) || w < 1 || h < 1 ||
        w > 16384 || h > 16384)
        return false;
    screen = {w, h};
    return true;
}

}  // namespace

int parse_options(const std::vector<std::string>& args, Options& options, std::ostream& out,
                  std::ostream& err) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return -1;
        }
        if (arg == "--version") {
            out << "padtrail-host " << kVersion << "\n";
            return -1;
        }
        if (arg.starts_with("--")) {
            if (i + 1 >= args.size()) {
                err << "padtrail-host: " << arg << " needs a value\n";
                return 2;
            }
            const std::string& value = args[++i];
            if (arg == "--plugin")
                options.plugin = value;
            else if (arg == "--data")
                options.data = value;
            else if (arg == "--png-dir")
                options.png_dir = value;
            else if (arg == "--trace")
                options.trace = value;
            else if (arg == "--log")
                options.log = value;
            else if (arg == "--settings-png")
                options.settings_png = value;
            else if (arg == "--settings-text")
                options.settings_text = value;
            else if (arg == "--screen") {
                if (!parse_screen(value, options.screen)) {
                    err << "padtrail-host: --screen takes WIDTHxHEIGHT, like 1920x1080, not \""
                        << value << "\"\n";
                    return 2;
                }
            } else {
                err << "padtrail-host: unknown option " << arg << " (see --help)\n";
                return 2;
            }
            continue;
        }
        if (options.session) {
            err << "padtrail-host: one session script at most, got \"" << arg << "\" too\n";
            return 2;
        }
        options.session = arg;
    }
    return 0;
}

}  // namespace padtrail_host
