// padtrail-host end to end: arguments, session scripts and what it writes.
//
// Index, in the file's order (one suite, Runner): the demo; bad scripts and
// arguments, the options' forms, which module loads; the outputs' rule
// (inputs and outputs apart, places checked first, any folder name, the null
// device on Windows, pictures cleaned up, replaced whole, the data folder);
// the documented example; pictures over transparency and the animation's
// frames and times; the log, the delayed load, the restart cycle and the
// default data folder; game state; the trace. What only POSIX systems have
// is in runner_posix_test.cpp; the fixture in support/runner_fixture.h.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <csignal>
#include <functional>
#include <thread>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>   // flock
#include <sys/ioctl.h>  // FIONREAD
#include <sys/socket.h>
#include <sys/stat.h>  // mkfifo
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "faulty_calls.h"
#ifndef _WIN32
#include "failing_calls.h"
#endif
#include "help_text.h"
#include "plugin_fixture.h"
#include "runner_fixture.h"
#include "animation.h"
#include "raster.h"
#include "session_runner.h"
#include "utf8_path.h"

namespace {

TEST_F(Runner, DemoWritesItsPicturesFromAFreshDataFolderOfItsOwn) {
    // Settings saved by an earlier demo run (or a player) change nothing.
    std::filesystem::create_directories(Path("out/demo-data/cfg"));
    std::ofstream(Path("out/demo-data/cfg/Padtrail.cfg"))
        << "pdt_size \"90\" //saved\npdt_show_grid \"0\" //saved\n";
    ASSERT_EQ(Run({"--png-dir", Path("out")}), 0) << err.str();
    // Named by what they show, each cropped to the view (400 pixels at
    // (300, 300)) and a margin of 50, no two alike.
    std::vector<std::vector<std::uint32_t>> seen;
    for (const char* name : {"live", "frozen", "long-history", "colours"}) {
        pictures::Image image;
        std::string error;
        ASSERT_TRUE(pictures::read_png(Path("out/") + name + ".png", image, error)) << error;
        EXPECT_EQ(image.width, 500) << name;
        EXPECT_EQ(image.height, 500) << name;
        // The outline one pixel of (193, 189, 189) at alpha 204 on both
        // edges, the background just inside.
        EXPECT_TRUE(OutlineColour(image.at(50, 150))) << name << std::hex << image.at(50, 150);
        EXPECT_TRUE(OutlineColour(image.at(449, 150))) << name;
        EXPECT_EQ(image.at(51, 150), pictures::kBackground) << name;
        for (const auto& other : seen)
            EXPECT_FALSE(other == image.pixels) << name << " looks like an earlier still";
        seen.push_back(image.pixels);
        EXPECT_NE(out.str().find(std::string("  ") + name + ".png"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(Path("out/frame-000030.png")));
    // Identical frames in a row (a frozen view) are one frame of the animation,
    // which plays over and over, as the picture at the top of the README does.
    const pictures::DecodedAnimation demo = Animation(Path("out/demo.webp"));
    EXPECT_GT(demo.frames.size(), 50u);
    EXPECT_EQ(demo.loop_count, 0);
    pictures::Image image;
    std::string error;
    ASSERT_TRUE(pictures::read_png(Path("out/settings.png"), image, error)) << error;
    EXPECT_EQ(image.width, 1200);
    EXPECT_EQ(image.height, 1240);
    // The right way up: the window's blue title bar along the top, not the bottom.
    const auto blue = [&](int y) {
        const std::uint32_t p = image.at(1100, y);
        return int(p & 0xFF) > int(p >> 16 & 0xFF) + 40;
    };
    EXPECT_TRUE(blue(8));
    EXPECT_FALSE(blue(1231));
    EXPECT_NE(out.str().find("Demo pictures written to"), std::string::npos);
    // A first run says nothing alarming about the cfg file it has not yet.
    EXPECT_EQ(out.str().find("could not be read"), std::string::npos) << out.str();
    // What the README shows is what the demo writes, byte for byte.
    const std::filesystem::path docs = std::filesystem::path(PADTRAIL_SOURCE_DIR) / "docs";
    for (const auto& [written, shown] : {std::pair{"live.png", "demo-live.png"},
                                         {"frozen.png", "demo-frozen.png"},
                                         {"settings.png", "settings-page.png"},
                                         {"demo.webp", "demo.webp"}})
        EXPECT_TRUE(ReadBytes(Path("out/") + written) == ReadBytes((docs / shown).string()))
            << written << " is not docs/" << shown;
}

TEST_F(Runner, TheDemoWritesIntoPadtrailOutAndKeepsThePlacesItIsGiven) {
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const int status =
        Run({"--settings-png", Path("page.png"), "--animation", Path("session.webp")});
    std::filesystem::current_path(before);
    ASSERT_EQ(status, 0) << err.str();
    for (const char* written : {"padtrail-out/live.png", "page.png", "session.webp"})
        EXPECT_TRUE(std::filesystem::exists(Path(written))) << written;
    for (const char* elsewhere : {"padtrail-out/settings.png", "padtrail-out/demo.webp"})
        EXPECT_FALSE(std::filesystem::exists(Path(elsewhere))) << elsewhere;
}

TEST_F(Runner, BadScriptsStopBeforeAnythingRuns) {
    const struct {
        std::string script;
        std::string message;
    } rows[] = {
        {"tick 1 0 0 0\nframe 1\njump 3\n", ":3: unknown directive \"jump\""},
        {"tick 0 0 0 0\n", ":1: tick: N must be a whole number from 1 to 120000000, not \"0\""},
        {"tick 120000001 0 0 0\n",
         ":1: tick: N must be a whole number from 1 to 120000000, not \"120000001\""},
        {"frame 999999999\n",
         ":1: frame: N must be a whole number from 1 to 60000000, not \"999999999\""},
        // Whole numbers are digits only, and any number of them is refused,
        // never taken as its first digits or too large to read.
        {"frame 1.5\n", ":1: frame: N must be a whole number from 1 to 60000000, not \"1.5\""},
        {"frame +1\n", ":1: frame: N must be a whole number from 1 to 60000000, not \"+1\""},
        {"frame 9999999999\n",
         ":1: frame: N must be a whole number from 1 to 60000000, not \"9999999999\""},
        {"frame 99999999999\n",
         ":1: frame: N must be a whole number from 1 to 60000000, not \"99999999999\""},
        {"tick 1 . 0 0\n", ":1: tick: STEER must be a number, not \".\""},
        {"tick 1 0 x 0\n", ":1: tick: PITCH must be a number, not \"x\""},
        {"frame 0\n", ":1: frame: N must be a whole number from 1 to 60000000, not \"0\""},
        // Each directive with a word too few or too many.
        {"wait\n", ":1: expected: wait SECONDS"},
        {"wait 1 2\n", ":1: expected: wait SECONDS"},
        {"frame 1 2\n", ":1: expected: frame N"},
        {"mode\n", ":1: expected: mode menu|training|offline|online"},
        {"mode online now\n", ":1: expected: mode menu|training|offline|online"},
        {"match\n", ":1: expected: match running|ended"},
        {"match over\n", ":1: match: expected running or ended, not \"over\""},
        {"car\n", ":1: expected: car local|none"},
        {"car mine\n", ":1: car: expected local or none, not \"mine\""},
        {"cars\n", ":1: expected: cars N"},
        {"unload now\n", ":1: expected: unload"},
        {"unload\nload now\n", ":2: expected: load"},
        // A comment starts only at a line's start or after a blank (a tab
        // too), and never inside double quotes.
        {"wait 1\t# after a tab\nmode online#x\n",
         ":2: mode: expected menu, training, offline or online, not \"online#x\""},
        {"tick 1 0 0 \" #\"\n", ":1: expected: tick N STEER PITCH JUMP"},
        {"tick 1 0 - 0\n", ":1: tick: PITCH must be a number, not \"-\""},
        {"wait 1 # a comment\n\x01\x1b[2J" + std::string(5000, 'w') + "\n",
         ":2: unknown directive \"\\x01\\x1B[2J" + std::string(49, 'w') + "... (5005 bytes)\""},
        {"\xEF\xBB\xBFwait 1\ntick 1 0 0 0 # the jump flag is 0\nbad\n",
         ":3: unknown directive \"bad\""},
        {"# comment\n\ntick 1 x 0 0\n", ":3: tick: STEER must be a number, not \"x\""},
        {"tick 1 0 0 2\n", ":1: tick: JUMP must be 0 or 1, not \"2\""},
        {"tick 1 0 0\n", ":1: expected: tick N STEER PITCH JUMP"},
        {"wait -1\n", ":1: wait: SECONDS must be a number from 0 to 1000000, not \"-1\""},
        {"frame\n", ":1: expected: frame N"},
        {"console\n", ":1: expected: console LINE"},
        {"mode arena\n", ":1: mode: expected menu, training, offline or online, not \"arena\""},
        {"cars -1\n", ":1: cars: N must be a whole number from 0 to 64, not \"-1\""},
        {"unload\nload\nload\n", ":3: load: the plugin is already loaded (unload it first)"},
        {"unload\ntick 1 0 0 0\nunload\n", ":3: unload: the plugin is not loaded"},
        {"load\n", ":1: load: the plugin is already loaded (unload it first)"},
        {std::string("tick 1 0.5\0garbage 0 0\n", 24), ":1: a NUL byte in the line"},
        {"wait 1\rwait 0x10\r", ":2: wait: SECONDS must be a number from 0 to 1000000, not "
                                "\"0x10\""},
        {"tick 1 1e 0 0\n", ":1: tick: STEER must be a number, not \"1e\""},
        // UTF-8 is shown as it is; bytes that are not (here an overlong
        // three-byte form of NUL) as escapes.
        {"\xE2\x82\xAC\n", ":1: unknown directive \"\xE2\x82\xAC\""},
        {"\xE0\x80\x80\n", ":1: unknown directive \"\\xE0\\x80\\x80\""},
        // Four bytes: a character beyond the first 65,536 is itself; an overlong
        // one and one past U+10FFFF are escaped, and so are a surrogate and a
        // C1 control.
        {"\xF0\x9F\x98\x80\n", ":1: unknown directive \"\xF0\x9F\x98\x80\""},
        {"\xF0\x8F\xBF\xBF\n", ":1: unknown directive \"\\xF0\\x8F\\xBF\\xBF\""},
        {"\xF4\x90\x80\x80\n", ":1: unknown directive \"\\xF4\\x90\\x80\\x80\""},
        {"\xED\xA0\x80\n", ":1: unknown directive \"\\xED\\xA0\\x80\""},
        {"\xC2\x85\n", ":1: unknown directive \"\\xC2\\x85\""},
        // At the edges of UTF-8: the first character past the C1 controls, the
        // last of two bytes, the first of three and of four, the last of all
        // and the last before the surrogates are themselves; the C1 controls
        // and the surrogates at both ends of their ranges are escaped, as are
        // bytes that lead no character and a lead not followed by its next.
        {"\xC2\xA0\xDF\xBF\xE0\xA0\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\xED\x9F\xBF\n",
         ":1: unknown directive "
         "\"\xC2\xA0\xDF\xBF\xE0\xA0\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\xED\x9F\xBF\""},
        {"\xC2\x80\xC2\x9F\xED\xBF\xBF\n",
         ":1: unknown directive \"\\xC2\\x80\\xC2\\x9F\\xED\\xBF\\xBF\""},
        {"\x80\xC1\xBF\xF5\xFF\xC3"
         "Ay\n",
         ":1: unknown directive \"\\x80\\xC1\\xBF\\xF5\\xFF\\xC3Ay\""},
        // A character that hides text, then one escaped: each as itself.
        {"\xE2\x80\x8B\x7Fxy\n", ":1: unknown directive \"\\u{200B}\\x7Fxy\""},
        // Characters that hide or reorder text: a zero-width space, a
        // byte-order mark inside a word, a right-to-left override.
        {"ti\xE2\x80\x8B"
         "ck 1 0 0 0\n",
         ":1: unknown directive \"ti\\u{200B}ck\""},
        {"wa\xEF\xBB\xBFit 1\n", ":1: unknown directive \"wa\\u{FEFF}it\""},
        {"\xE2\x80\xAEtick\n", ":1: unknown directive \"\\u{202E}tick\""},
        {"tick 1 infinity 0 0\n", ":1: tick: STEER must be a number, not \"infinity\""},
        // The first fault is the one named, though the lines after it would fail too.
        {"unload x\nunload\n", ":1: expected: unload"},
        {"unload\nload x\nload\n", ":2: expected: load"},
        {"tick 00000000001 0 0 0\ncars 0000000000065\n",
         ":2: cars: N must be a whole number from 0 to 64, not \"0000000000065\""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(RunScript(row.script, {"--png-dir", Path("out"), "--trace", Path("trace.jsonl")}),
                  2)
            << row.script;
        EXPECT_EQ(err.str(), Path("session.txt") + row.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(Path("data")));
        EXPECT_FALSE(std::filesystem::exists(Path("out")));
        EXPECT_FALSE(std::filesystem::exists(Path("log.txt")));
        EXPECT_FALSE(std::filesystem::exists(Path("trace.jsonl")));
    }
    // What a script may say at the edges of what it may say.
    EXPECT_EQ(RunScript("tick 1 -inf inf 0\ntick 1 nan 0 0\nwait 0\nmode menu\n"), 0) << err.str();
    // An exponent with a sign or without one.
    EXPECT_EQ(RunScript("wait 1e3\nwait 1E+2\ntick 1 5e-1 -.5E0 0\n"), 0) << err.str();
}

TEST_F(Runner, BadArguments) {
    std::filesystem::create_directory(Path("folder"));
    std::ofstream(Path("text.txt")) << "not a module\n";
    const std::string module = ReadBytes(PADTRAIL_MODULE);
    std::ofstream(Path("half.so"), std::ios::binary) << module.substr(0, module.size() / 2);
    std::ofstream(Path("session.txt")) << "tick 1 0 0 0\n";
    const std::string binary = "--\x01\x7f" + std::string(1 << 20, 'x');
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } rows[] = {
        {{"--frobnicate", "1"}, 2, "unknown option --frobnicate (see --help)"},
        {{"--bogus"}, 2, "unknown option --bogus (see --help)"},
        {{"-x"}, 2, "unknown option -x (see --help)"},
        {{binary}, 2, "unknown option --\\x01\\x7Fxxx"},
        {{"--bogus\t\r\n\x1b"}, 2, "unknown option --bogus\\x09\\x0D\\x0A\\x1B (see --help)"},
        {{"--screen", "big"}, 2, "--screen takes WIDTHxHEIGHT"},
        {{"--screen", "0x480"}, 2, "--screen takes WIDTHxHEIGHT"},
        {{"--screen", "640x0"}, 2, "--screen takes WIDTHxHEIGHT"},
        {{"--screen", "16384x16384"}, 2, "at most 7680 on a side"},
        {{"--screen", "7680x7680"}, 2, "7680x4320 in all"},
        {{"--screen", "7680x4321"}, 2, "7680x4320 in all"},
        {{"--screen", "4321x7680"}, 2, "7680x4320 in all"},
        {{"--log"}, 2, "padtrail-host: --log: 1 required"},
        {{"--logs"}, 2, "unknown option --logs (see --help)"},
        {{""}, 2, "padtrail-host: SESSION needs a file name\n"},
        // After "--", and without one, what only looks like an empty option.
        {{"--", "--trace="}, 2, "cannot read the session script --trace=: it cannot be opened"},
        {{"SESSION="}, 2, "cannot read the session script SESSION=: it cannot be opened"},
        {{"a.txt", "-"}, 2, "one session script at most, got \"-\" too"},
        {{"--log", "a", "--log", "b"},
         2,
         "padtrail-host: --log is given 2 times: once at most (see --help)\n"},
        {{"--trace", "a", "--trace", "b", "--trace", "c"},
         2,
         "--trace is given 3 times: once at most"},
        {{"--trace", "--log", Path("log.txt")},
         2,
         "padtrail-host: --trace needs a file name, not the option --log (./--log names a file so "
         "called)\n"},
        {{"--png-dir", "--help"}, 2, "--png-dir needs a folder name, not the option --help"},
        {{"--plugin="}, 2, "padtrail-host: --plugin needs a path\n"},
        {{"--data="}, 2, "padtrail-host: --data needs a folder name\n"},
        {{"--screen="}, 2, "padtrail-host: --screen needs a value\n"},
        {{"--trace", "--screen=640x480"}, 2, "--trace needs a file name, not the option --screen"},
        {{"a.txt", "b.txt"}, 2, "one session script at most, got \"b.txt\" too"},
        {{"missing.txt"}, 2, "cannot read the session script missing.txt: it cannot be opened"},
        {{std::string(300, 'm')},
         2,
         "session script " + std::string(200, 'm') + "... (300 bytes): it cannot be opened"},
        // A leading slash is a path, not a Windows-style option.
        {{"/nonexistent/s.txt"}, 2, "cannot read the session script /nonexistent/s.txt"},
        {{Path("folder")},
         2,
         "cannot read the session script " + Path("folder") + ": it is a folder"},
#ifndef _WIN32
        {{"/dev/zero"}, 2, "cannot read the session script /dev/zero: it is larger than 16 MiB"},
        {{"/proc/self/mem"}, 2, "cannot read the session script /proc/self/mem: reading it failed"},
#endif
        {{"--plugin", "/nonexistent/Padtrail.so", "--data", Path("d")},
         1,
         "padtrail-host: no plugin module at /nonexistent/Padtrail.so (build it, or name it with "
         "--plugin)\n"},
        {{"--plugin", Path("folder"), "--data", Path("d")}, 1, "no plugin module at"},
        {{Path("session.txt"), "--plugin", Path("text.txt"), "--data", Path("d")},
         1,
         "cannot load the plugin: " + Path("text.txt") + ": "},
        {{Path("session.txt"), "--plugin", Path("half.so"), "--data", Path("d")},
         1,
         "cannot load the plugin: " + Path("half.so") + ": the module is cut short"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Run(row.args), row.status) << row.message;
        EXPECT_NE(err.str().find(row.message), std::string::npos) << err.str();
        EXPECT_LT(err.str().size(), 400u);  // echoed input is cut short
        EXPECT_EQ(err.str().find("%1"), std::string::npos) << err.str();  // no unfilled insert
    }
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out.str().find("Usage: padtrail-host"), std::string::npos);
    // Every option, with what its value is and what it does.
    for (const char* option : {"--plugin PATH", "--data DIR", "--trace FILE", "--screen WxH",
                               "--png-dir DIR", "--log FILE", "--settings-png FILE",
                               "--settings-text FILE", "--animation FILE", "--crop X,Y,W,H"})
        EXPECT_NE(OptionHelp(out.str(), option), "") << option;
    // The defaults and limits the README states.
    const struct {
        const char* option;
        const char* says;
    } defaults[] = {
        {"SESSION FILE", "a session script (default: the built-in demo)"},
        {"--data DIR", "(default: padtrail-data; the demo's: a fresh one in its picture folder, "
                       "created when missing)"},
        {"--screen WxH", "(default 1920x1080; at most 7680 on a side and 7680x4320 in all)"},
        {"--animation FILE", "(lossless animated WebP), cropped to the plugin's view unless --crop "
                             "says otherwise"},
    };
    for (const auto& row : defaults)
        EXPECT_NE(OptionHelp(out.str(), row.option).find(row.says), std::string::npos) << row.says;
    // Every directive with its words, and what each exit status means.
    for (const char* line :
         {"\n  tick N STEER PITCH JUMP   N input ticks of 1/120 s with these stick axes and jump "
          "0|1\n",
          "\n  wait SECONDS              time passes without input\n",
          "\n  frame N                   N frames\n",
          "\n  console LINE              a line typed in the host console\n",
          "\n  mode menu|training|offline|online\n", "\n  match running|ended\n",
          "\n  car local|none\n",
          "\n  cars N                    cars the input event fires for on each tick\n",
          "\n  unload / load             unload the plugin, load it again\n",
          "\nExit status: 0 success, 2 bad arguments or script, 1 any other failure.\n"})
        EXPECT_NE(out.str().find(line), std::string::npos) << line;
    EXPECT_EQ(Run({"--version"}), 0);
    EXPECT_EQ(out.str(), "padtrail-host 1.0.0.110\n");
    // The largest screen there is.
    EXPECT_EQ(RunScript("tick 1 0 0 0\n", {"--screen", "7680x4320"}), 0) << err.str();
    // The largest script there is, and one byte more: one comment, with no
    // line end for Windows' text mode to lengthen.
    const std::string largest = "#" + std::string((16 << 20) - 1, 'x');
    EXPECT_EQ(RunScript(largest), 0) << err.str().substr(0, 300);
    EXPECT_EQ(RunScript(largest + "x"), 2);
    EXPECT_NE(err.str().find("session.txt: it is larger than 16 MiB"), std::string::npos)
        << err.str().substr(0, 300);
}

TEST_F(Runner, OptionsTakeTheirValueAfterAnEqualsSignAndAModuleByBareName) {
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(PADTRAIL_MODULE).parent_path());
    const int status = RunScript("tick 1 1 0 0\nframe 1\n",
                                 {"--screen=640x480", "--trace=" + Path("trace.jsonl"), "--plugin",
                                  std::filesystem::path(PADTRAIL_MODULE).filename().string()});
    std::filesystem::current_path(before);
    ASSERT_EQ(status, 0) << err.str();
    EXPECT_EQ(IconsAt(285, 195), 1);

    // Without --data: padtrail-data in the current folder.
    std::filesystem::current_path(folder.path());
    const int without_data = Run({"session.txt"});
    std::filesystem::current_path(before);
    EXPECT_EQ(without_data, 0) << err.str();
    EXPECT_TRUE(std::filesystem::is_directory(Path("padtrail-data/cfg")));
}

TEST_F(Runner, WithoutPluginTheModuleBesideTheProgramElseTheInstalledOne) {
    namespace fs = std::filesystem;
    const fs::path bin = folder.path() / "bin";
    const fs::path name = fs::path(PADTRAIL_MODULE).filename();
    const fs::path installed = (bin / PADTRAIL_INSTALLED_MODULE_FOLDER / name).lexically_normal();
    fs::create_directories(bin);
    fs::create_directories(installed.parent_path());
    std::ofstream(Path("session.txt")) << "tick 1 1 0 0\nframe 1\n";
    auto run_in_bin = [&] {
        out.str("");
        err.str("");
        return padtrail_host::run(
            {Path("session.txt"), "--data", Path("data"), "--trace", Path("trace.jsonl")},
            bin.string(), out, err);
    };
    auto padtrail_host_help = [&](const fs::path& folder) {
        out.str("");
        return padtrail_host::run({"--help"}, folder.string(), out, err);
    };
    // Neither: the one beside the program is named, as a build tree's is.
    EXPECT_EQ(run_in_bin(), 1);
    EXPECT_NE(err.str().find("no plugin module at " + (bin / name).string()), std::string::npos)
        << err.str();

    fs::copy_file(PADTRAIL_MODULE, installed);
    ASSERT_EQ(run_in_bin(), 0) << err.str();
    EXPECT_EQ(IconsAt(285, 195), 1);
    // The help names it as a person would write it, without a "..".
    ASSERT_EQ(padtrail_host_help(bin), 0);
    EXPECT_NE(out.str().find("(default: " + installed.string() + ")"), std::string::npos)
        << out.str();

#ifndef _WIN32
    // The program finds its own folder, wherever it is started from.
    const fs::path before = fs::current_path();
    fs::current_path(folder.path());
    const int shown = std::system((program + " --help >" + Path("help.txt")).c_str());
    fs::current_path(before);
    EXPECT_EQ(shown, 0);
    const std::string beside = (fs::path(program).parent_path() / name).string();
    EXPECT_NE(ReadFile(Path("help.txt")).find("(default: " + beside + ")"), std::string::npos)
        << ReadFile(Path("help.txt"));
#endif

#ifndef _WIN32
    // One another user could have put there is passed over, with why: its
    // code would run as whoever starts the program.
    fs::copy_file(PADTRAIL_MODULE, bin / name);
    const struct {
        fs::perms module, folder;
        int owner, group;  // of the module and of its folder: -1 as they are
        const char* why;
    } planted[] = {
        {fs::perms(0666), fs::perms(0755), -1, -1, "another user can write it"},
        {fs::perms(0755), fs::perms(0777), -1, -1, "another user can write its folder"},
        {fs::perms(0755), fs::perms(0775), -1, 65534, "another user can write its folder"},
        {fs::perms(0755), fs::perms(0755), 65534, -1, "it belongs to another user"},
    };
    for (const auto& row : planted) {
        if ((row.owner >= 0 || row.group >= 0) && geteuid() != 0)
            continue;  // giving a file away takes root
        fs::permissions(bin / name, row.module);
        fs::permissions(bin, row.folder);
        ASSERT_EQ(chown((bin / name).c_str(), row.owner, -1), 0);
        ASSERT_EQ(chown(bin.c_str(), -1, row.group), 0);
        ASSERT_EQ(run_in_bin(), 0) << err.str();
        EXPECT_EQ(err.str(), "padtrail-host: not loading " + (bin / name).string() + ": " +
                                 row.why +
                                 "; loading the installed one (--plugin loads it all the same)\n");
        ASSERT_EQ(chown((bin / name).c_str(), geteuid(), -1), 0);
        ASSERT_EQ(chown(bin.c_str(), -1, getegid()), 0);
    }
    // A group of the user's own, as a umask of 002 gives: theirs.
    fs::permissions(bin, fs::perms(0775));
    fs::permissions(bin / name, fs::perms(0775));
    ASSERT_EQ(run_in_bin(), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    // Named with --plugin, it is the user's choice.
    fs::permissions(bin, fs::perms(0777));
    out.str("");
    err.str("");
    EXPECT_EQ(padtrail_host::run(
                  {Path("session.txt"), "--data", Path("data"), "--plugin", (bin / name).string()},
                  bin.string(), out, err),
              0);
    EXPECT_EQ(err.str(), "");
    // In a sticky folder, a file of this user's is theirs.
    fs::permissions(bin, fs::perms(01777));
    fs::remove(installed);
    ASSERT_EQ(run_in_bin(), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    fs::permissions(bin, fs::perms(0755));
    fs::remove(bin / name);
#endif

    // One beside the program comes first, even when it is no module.
    std::ofstream(bin / name) << "not a module";
    EXPECT_EQ(run_in_bin(), 1);
    EXPECT_NE(err.str().find("cannot load the plugin: " + (bin / name).string()), std::string::npos)
        << err.str();
}

TEST_F(Runner, OutputsNeverOverwriteInputsOrEachOther) {
    const std::string script = Path("session.txt"), trace = Path("trace.jsonl");
    std::filesystem::create_directories(Path("data/cfg"));
#ifndef _WIN32
    std::filesystem::create_symlink(trace, Path("link.jsonl"));
#endif
    const struct {
        std::vector<std::string> more;
        std::string message;
    } rows[] = {
        {{"--trace", script}, "--trace names the session script"},
        {{"--trace", Path("data/cfg/Padtrail.cfg")}, "--trace names the cfg file"},
        {{"--settings-text", PADTRAIL_MODULE}, "--settings-text names the plugin module"},
        {{"--trace", Path("log.txt")}, "--trace and --log name the same file"},
#ifndef _WIN32
        {{"--trace", trace, "--settings-text", Path("link.jsonl")},
         "--trace and --settings-text name the same file"},
#endif
        {{"--trace", Path("sub/../log.txt")}, "--trace and --log name the same file"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(RunScript("tick 1 0 0 0\n", row.more), 2) << row.message;
        EXPECT_NE(err.str().find("padtrail-host: " + row.message), std::string::npos) << err.str();
        EXPECT_EQ(ReadFile(script), "tick 1 0 0 0\n");
        EXPECT_FALSE(std::filesystem::exists(Path("log.txt")));
    }
}

TEST_F(Runner, EveryOutputPlaceIsCheckedBeforeTheSessionRuns) {
    std::filesystem::create_directories(Path("folder"));
    std::ofstream(Path("file.txt")) << "a file";
    std::ofstream(Path("session.txt")) << "tick 1 0 0 0\nframe 1\n";
    std::filesystem::create_hard_link(Path("session.txt"), Path("hard.txt"));
    // A file its owner made read-only is theirs to keep.
    std::ofstream(Path("kept.txt")) << "kept";
    std::filesystem::permissions(Path("kept.txt"), std::filesystem::perms(0444));
#ifndef _WIN32
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", Path("socket").c_str());
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::filesystem::create_symlink(Path("loop.jsonl"), Path("loop2.jsonl"));
    std::filesystem::create_symlink(Path("loop2.jsonl"), Path("loop.jsonl"));
#endif
    const std::string missing = Path("missing/out.txt");
    const struct {
        std::vector<std::string> more;
        std::string message;
    } rows[] = {
        {{"--animation="}, "padtrail-host: --animation needs a file name"},
        {{"--animation", ""}, "padtrail-host: --animation needs a file name"},
        {{"--png-dir="}, "padtrail-host: --png-dir needs a folder name"},
        {{"--trace", Path("hard.txt")}, "--trace names the session script"},
        {{"--log", Path("data")}, "--log names the data folder"},
        {{"--trace", missing}, "--trace: cannot write " + missing + ": No such file or directory"},
        {{"--settings-png", Path("folder")}, ": it is a folder"},
        {{"--animation", Path("folder")}, "--animation: cannot write " + Path("folder")},
        {{"--png-dir", Path("file.txt")}, "--png-dir: cannot write in " + Path("file.txt")},
        {{"--crop", "5000,5000,100,100"}, "--crop 5000,5000,100,100 lies outside the 1920x1080"},
        {{"--crop", "-100,0,100,10"}, "lies outside"},
        {{"--trace", Path("kept.txt")},
         "--trace: cannot write " + Path("kept.txt") + ": the file is read-only"},
        {{"--log", Path("kept.txt")}, "--log: cannot write " + Path("kept.txt") + ": the file is"},
        {{"--animation", Path("kept.txt")}, "--animation: cannot write " + Path("kept.txt")},
#ifndef _WIN32
        {{"--trace", "/proc/padtrail"}, "--trace: cannot write /proc/padtrail: "},
        {{"--log", Path("socket")}, "--log: cannot write " + Path("socket") + ": it is a socket"},
        {{"--trace", "/dev/fd/"}, "--trace: cannot write /dev/fd/: it is a folder"},
        // A descriptor the program does not have is no name of its own.
        {{"--trace", "/dev/fd/987"},
         "--trace: cannot write /dev/fd/987: No such file or directory"},
        {{"--trace", Path("loop.jsonl")},
         "--trace: cannot write " + Path("loop.jsonl") + ": Too many levels of symbolic links"},
#endif
    };
    for (const auto& row : rows) {
        std::vector<std::string> args = {Path("session.txt"), "--data", Path("data")};
        args.insert(args.end(), row.more.begin(), row.more.end());
        EXPECT_EQ(Run(args), 2) << row.message;
        EXPECT_NE(err.str().find(row.message), std::string::npos) << err.str();
        EXPECT_EQ(ReadFile(Path("session.txt")), "tick 1 0 0 0\nframe 1\n");
        EXPECT_FALSE(std::filesystem::exists(Path("data/cfg"))) << row.message;  // nothing ran
    }
    // The demo's picture folder, which holds its other outputs, is a place too.
    EXPECT_EQ(Run({"--png-dir", Path("file.txt")}), 2);
    EXPECT_TRUE(err.str().starts_with("padtrail-host: --png-dir: cannot write in " +
                                      Path("file.txt") + ": "))
        << err.str();
    EXPECT_EQ(ReadFile(Path("file.txt")), "a file");
    EXPECT_EQ(ReadFile(Path("kept.txt")), "kept");
#ifndef _WIN32
    close(listening);
#endif
    // An empty value never takes the next word: victim.txt stays.
    std::ofstream(Path("victim.txt")) << "mine";
    EXPECT_EQ(Run({"--animation=", Path("victim.txt")}), 2);
    EXPECT_EQ(ReadFile(Path("victim.txt")), "mine");
}

TEST_F(Runner, AnyFolderNameWorks) {
    // UTF-8 text names these files on every system.
    auto utf8 = [&](const std::string& name) {
        const std::u8string text = (folder.path() / host::path_from_utf8(name)).u8string();
        return std::string(text.begin(), text.end());
    };
    std::filesystem::create_directories(host::path_from_utf8(utf8("sëssions")));
    std::ofstream(host::path_from_utf8(utf8("sëssions/sessiön.txt"))) << "wait 0.2\nframe 1\n";
    ASSERT_EQ(Run({utf8("sëssions/sessiön.txt"), "--data", utf8("dätä dir"), "--trace",
                   utf8("tråce.jsonl"), "--log", utf8("lög.txt")}),
              0)
        << err.str();
    std::set<std::u8string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.insert(entry.path().filename().u8string());
    EXPECT_TRUE(names.contains(u8"tråce.jsonl"));
    EXPECT_TRUE(names.contains(u8"lög.txt"));
    EXPECT_TRUE(std::filesystem::exists(host::path_from_utf8(utf8("dätä dir/cfg/Padtrail.cfg"))));
    // The plugin's own line names its cfg file as it is.
    EXPECT_NE(ReadFile(host::path_from_utf8(utf8("lög.txt"))).find("dätä dir"), std::string::npos);
}

TEST_F(Runner, ScriptsAreReadLikePeopleWriteThem) {
    // Old Mac line ends, leading zeros, a decimal exponent; "--" ends the options.
    std::ofstream(Path("-session.txt"), std::ios::binary)
        << "wait 1e-1\rtick 0000000001 1 0 0\rcars 000\rframe 1\r";
    ASSERT_EQ(
        Run({"--data", Path("data"), "--trace", Path("trace.jsonl"), "--", Path("-session.txt")}),
        0)
        << err.str();
    EXPECT_EQ(IconsAt(285, 195), 1);
    // After "--", a word that names an option is the file of that name.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    std::ofstream("--log") << "frame 1\n";
    const int status = Run({"--data", Path("data"), "--", "--log"});
    std::filesystem::current_path(before);
    EXPECT_EQ(status, 0) << err.str();
}

#ifdef _WIN32
TEST_F(Runner, TheNullDeviceIsWrittenInPlace) {
    for (const char* name : {"NUL", "nul", "\\\\.\\NUL"}) {
        EXPECT_EQ(RunScript("frame 1\n", {"--trace", name}), 0) << name << err.str();
        for (const auto& entry : std::filesystem::directory_iterator("."))
            EXPECT_FALSE(entry.path().filename().string().starts_with("NUL")) << entry.path();
    }
}
#endif

TEST_F(Runner, PictureCleanUpSparesWhatTheRunReadsAndAnAnimationHoldsLongPauses) {
    std::filesystem::create_directories(Path("frames"));
    const std::string script = Path("frames/frame-000009.png");
    std::ofstream(script) << "frame 1\nwait 20000\nframe 1\n";
    ASSERT_EQ(Run({script, "--data", Path("data"), "--png-dir", Path("frames"), "--animation",
                   Path("a.webp")}),
              0)
        << err.str();
    EXPECT_EQ(ReadFile(script), "frame 1\nwait 20000\nframe 1\n");
    // 20,000 s is longer than one frame of the file can last: shown as two.
    const pictures::DecodedAnimation animation = Animation(Path("a.webp"));
    ASSERT_FALSE(animation.ends_ms.empty());
    EXPECT_EQ(animation.ends_ms.back(), 20'000'000 + 17);

    // Times are milliseconds in an int: a session of 2^31 - 1 ms is
    // animated to its end, one a millisecond longer is refused before it runs.
    const std::string waits = "frame 1\nwait 1000000\nwait 1000000\nwait 147483.64";
    std::ofstream(Path("edge.txt")) << waits << "7\n";
    std::ofstream(Path("over.txt")) << waits << "8\n";
    ASSERT_EQ(Run({Path("edge.txt"), "--data", Path("data"), "--crop", "0,0,10,10", "--animation",
                   Path("edge.webp")}),
              0)
        << err.str();
    EXPECT_EQ(Animation(Path("edge.webp")).ends_ms.back(), 2147483647);
    EXPECT_EQ(Run({Path("over.txt"), "--data", Path("data"), "--animation", Path("over.webp")}), 2);
    EXPECT_NE(err.str().find("--animation: the session lasts longer than an animation can show"),
              std::string::npos)
        << err.str();
    EXPECT_FALSE(std::filesystem::exists(Path("over.webp")));
}

TEST_F(Runner, AnOutputIsReplacedOnlyWhenItIsCompleteAndOnlyWhereItLands) {
    std::ofstream(Path("trace.jsonl")) << "old trace";
    std::ofstream(Path("text.so")) << "not a module";
    // The plugin does not load: the old trace stays whole.
    EXPECT_EQ(RunScript("frame 1\n", {"--trace", Path("trace.jsonl"), "--plugin", Path("text.so")}),
              1);
    EXPECT_EQ(ReadFile(Path("trace.jsonl")), "old trace");
#ifndef _WIN32
    // Through a link: the link stays, what it leads to is replaced.
    std::filesystem::create_symlink(Path("trace.jsonl"), Path("link.jsonl"));
    ASSERT_EQ(RunScript("tick 1 1 0 0\nframe 1\n", {"--trace", Path("link.jsonl")}), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.jsonl")));
    EXPECT_EQ(IconsAt(285, 195), 1);
    // A FIFO is written in place, not replaced by a file.
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    std::string piped;
    std::thread reader([&] { piped = ReadBytes(Path("pipe")); });
    EXPECT_EQ(Run({Path("session.txt"), "--data", Path("data"), "--log", Path("pipe")}), 0)
        << err.str();
    close(open(Path("pipe").c_str(), O_WRONLY | O_NONBLOCK));  // frees a reader still waiting
    reader.join();
    EXPECT_TRUE(piped.starts_with("Padtrail Plugin loaded!\n")) << piped;
    EXPECT_TRUE(std::filesystem::is_fifo(Path("pipe")));
    // An animation too: held until its header is complete, then written whole.
    std::thread animation_reader([&] { piped = ReadBytes(Path("pipe")); });
    EXPECT_EQ(Run({Path("session.txt"), "--data", Path("data"), "--animation", Path("pipe")}), 0)
        << err.str();
    close(open(Path("pipe").c_str(), O_WRONLY | O_NONBLOCK));
    animation_reader.join();
    std::ofstream(Path("piped.webp"), std::ios::binary) << piped;
    EXPECT_EQ(Animation(Path("piped.webp")).frames.size(), 1u);
#endif
    // Nothing else is left in the folder: no temporary file.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path();
}

TEST_F(Runner, AnUnusableDataFolderFailsWithItsReason) {
    std::filesystem::create_directories(Path("data"));
    std::ofstream(Path("data/cfg")) << "a file where the folder goes";
    EXPECT_EQ(RunScript("tick 1 0 0 0\n"), 1);
    EXPECT_NE(err.str().find("padtrail-host: cannot use the data folder " + Path("data") +
                             ": cannot create " +
                             (std::filesystem::path(Path("data")) / "cfg").string() + ": "),
              std::string::npos)
        << err.str();
    EXPECT_FALSE(std::filesystem::exists(Path("log.txt")));
}

TEST_F(Runner, FramesOfAnEarlierRunAreRemovedWithAWord) {
    ASSERT_EQ(RunScript("frame 4\n", {"--png-dir", Path("frames")}), 0) << err.str();
    EXPECT_EQ(out.str().find("removed"), std::string::npos) << out.str();  // nothing to remove
    // Only pictures this program wrote go: a file that merely has the name
    // stays, and so does any other.
    for (const char* name : {"frame-000020.png", "keep.png"})
        std::ofstream(Path("frames") + "/" + name) << "old";
    // A picture of this program's under a name one character off what it
    // writes stays, and so does a picture of the name that another wrote.
    const std::string marked = ReadBytes(Path("frames/frame-000003.png"));
    std::vector<std::string> kept = {"Frame-000030.png", "frame_000030.png", "frame-000030.pnx",
                                     "frame-00003x.png", "frame-x00030.png", "frame-0000300.png"};
    for (const std::string& name : kept)
        std::ofstream(Path("frames/") + name, std::ios::binary) << marked;
    // Nor does one that is no PNG, whatever follows its first bytes.
    std::ofstream(Path("frames/frame-000031.png"), std::ios::binary) << "x" + marked.substr(1);
    kept.push_back("frame-000031.png");
    std::string error;
    ASSERT_TRUE(pictures::write_png(pictures::rasterize(host::Frame{}, pictures::Crop{0, 0, 1, 1}),
                                    Path("frames/frame-000021.png"), error))
        << error;
    ASSERT_EQ(RunScript("frame 2\n", {"--png-dir", Path("frames")}), 0) << err.str();
    EXPECT_NE(out.str().find("padtrail-host: removed 4 frame pictures of an earlier run from " +
                             Path("frames") + "\n"),
              std::string::npos)
        << out.str();
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path("frames")))
        names.insert(entry.path().filename().string());
    std::set<std::string> expected = {"frame-000000.png", "frame-000001.png", "frame-000020.png",
                                      "frame-000021.png", "keep.png"};
    expected.insert(kept.begin(), kept.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(ReadFile(Path("frames/frame-000020.png")), "old");

    // A name the run would write a picture to is checked before it runs
    // against what it reads and writes.
    std::filesystem::create_directories(Path("out"));
    std::ofstream(Path("out/frame-000001.png")) << "frame 2\n";
    EXPECT_EQ(Run({Path("out/frame-000001.png"), "--data", Path("data"), "--png-dir", Path("out")}),
              2);
    EXPECT_NE(err.str().find("--png-dir would write frame-000001.png over the session script"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(ReadFile(Path("out/frame-000001.png")), "frame 2\n");
    const struct {
        std::string script;
        std::vector<std::string> more;
        const char* message;
    } rows[] = {
        {"frame 2\n",
         {"--trace", Path("out/frame-000001.png")},
         "--png-dir would write frame-000001.png over --trace"},
        {"frame 1\nframe 1\n",
         {"--settings-text", Path("out/frame-000001.png")},
         "--png-dir would write frame-000001.png over --settings-text"},
        {"frame 1\n", {"--trace", Path("out/frame-000001.png")}, nullptr},  // not written
        {"frame 2\n", {"--trace", Path("out/frame-100001.png")}, nullptr},
        // Frames are counted, not ticks.
        {"tick 5 0 0 0\nframe 2\n", {"--trace", Path("out/frame-000003.png")}, nullptr},
        {"tick 5 0 0 0\nframe 2\n",
         {"--trace", Path("out/frame-000001.png")},
         "--png-dir would write frame-000001.png over --trace"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> args = row.more;
        args.insert(args.end(), {"--png-dir", Path("out")});
        EXPECT_EQ(RunScript(row.script, args), row.message ? 2 : 0) << row.script << err.str();
        if (row.message) {
            EXPECT_NE(err.str().find(row.message), std::string::npos) << err.str();
        }
    }
    // The demo's stills have names of their own.
    EXPECT_EQ(Run({"--png-dir", Path("out"), "--trace", Path("out/live.png")}), 2);
    EXPECT_NE(err.str().find("--png-dir would write live.png over --trace"), std::string::npos)
        << err.str();
    // Its animation's frames write no picture: a name like theirs is free (the
    // run then stops at the missing module, past the checks).
    EXPECT_EQ(Run({"--png-dir", Path("out"), "--trace", Path("out/.png"), "--plugin",
                   Path("missing.so")}),
              1)
        << err.str();
    EXPECT_NE(err.str().find("no plugin module at"), std::string::npos) << err.str();
}

TEST_F(Runner, TheDocumentedExampleSessionRunsAsPrinted) {
    const std::string readme = ReadFile(PADTRAIL_SOURCE_DIR "/docs/padtrail-host.md");
    const std::size_t intro = readme.find("A session script is plain text");
    ASSERT_NE(intro, std::string::npos);
    const std::size_t open = readme.find("```\n", intro) + 4;
    const std::string script = readme.substr(open, readme.find("```", open) - open);
    ASSERT_NE(script.find("tick"), std::string::npos);
    ASSERT_EQ(RunScript(script, {"--trace", Path("trace.jsonl")}), 0) << err.str();
    EXPECT_FALSE(Trace().empty());
}

// Over transparency, for a video editor: the same view, its pixels' alpha
// kept, the rest clear; the animation's frames the same pixels as the stills.
TEST_F(Runner, TransparentPicturesShowTheSameViewOverNothing) {
    const std::string script = "tick 30 -0.7 -0.7 0\nframe 1\ntick 1 -0.7 -0.7 1\n"
                               "tick 20 0.5 0 0\nframe 1\n";
    ASSERT_EQ(RunScript(script, {"--png-dir", Path("opaque")}), 0) << err.str();
    ASSERT_EQ(RunScript(script, {"--png-dir", Path("clear"), "--background", "transparent",
                                 "--animation", Path("clear.webp"), "--crop", "0,0,1920,1080"}),
              0)
        << err.str();
    const pictures::DecodedAnimation animation = Animation(Path("clear.webp"));
    ASSERT_EQ(animation.frames.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        pictures::Image opaque, clear;
        std::string error;
        const std::string name = fmt::format("frame-{:06}.png", i);
        ASSERT_TRUE(pictures::read_png(Path("opaque/" + name), opaque, error)) << error;
        ASSERT_TRUE(pictures::read_png_with_alpha(Path("clear/" + name), clear, error)) << error;
        ASSERT_EQ(clear.pixels.size(), opaque.pixels.size());
        EXPECT_EQ(clear.at(0, 0), 0u) << "nothing behind the view";
        int edge = 0;  // the view's outline, the first pixel drawn on its row
        while (edge < clear.width && clear.at(edge, 150) == 0)
            ++edge;
        EXPECT_EQ(clear.at(edge, 150) >> 24, 204u) << "the outline's own alpha, at " << edge;
        int differing = 0, shown = 0;
        for (std::size_t p = 0; p < clear.pixels.size(); ++p) {
            // Laid over the background, it is the opaque picture.
            const std::uint32_t a = clear.pixels[p] >> 24;
            shown += a > 0;
            for (int shift : {16, 8, 0}) {
                const double over = (clear.pixels[p] >> shift & 0xFF) +
                                    (pictures::kBackground >> shift & 0xFF) * (255.0 - a) / 255.0;
                differing += std::abs(over - double(opaque.pixels[p] >> shift & 0xFF)) > 1.0;
            }
            // The animation holds the same pixels, their colours as they are.
            if (animation.frames[i][p] != pictures::unpremultiplied(clear.pixels[p]))
                ++differing;
        }
        EXPECT_EQ(differing, 0) << name;
        EXPECT_GT(shown, 1000) << name;
    }
    // A colour with its own alpha, and what is not a colour.
    ASSERT_EQ(RunScript(script, {"--png-dir", Path("green"), "--background", "#00FF0080"}), 0);
    pictures::Image green;
    std::string error;
    ASSERT_TRUE(pictures::read_png_with_alpha(Path("green/frame-000000.png"), green, error));
    EXPECT_EQ(green.at(0, 0), 0x80008000u);  // premultiplied: 255 * 0x80 / 255
    for (const char* bad :
         {"transparent1", "#12345", "#1234567", "#GG0000", "#00FG00", "#-0FF00", "00FF00"}) {
        EXPECT_EQ(RunScript(script, {"--background", bad}), 2) << bad;
        EXPECT_EQ(err.str(), "padtrail-host: --background takes transparent, #RRGGBB or "
                             "#RRGGBBAA, like #00FF00\n")
            << bad;
    }
}

TEST_F(Runner, AnimationFramesAreThePicturesFramesAndLastTheirGameTime) {
    const std::string script = "wait 0.5\ntick 30 0.5 0.5 0\nframe 1\ntick 2 -0.5 0 0\nframe 2\n"
                               "tick 1 0 0 1\nwait 1\nframe 1\n";
    ASSERT_EQ(RunScript(script, {"--png-dir", Path("frames"), "--crop", "100,100,200,150",
                                 "--animation", Path("anim.webp")}),
              0)
        << err.str();
    const pictures::DecodedAnimation animation = Animation(Path("anim.webp"));
    EXPECT_EQ(animation.width, 200);
    EXPECT_EQ(animation.height, 150);
    // The frames start at 0, two ticks later (17 ms), with no time between
    // (one display frame), and a tick and a second later; the last lasts one
    // display frame. The two identical frames in a row are one in the animation.
    EXPECT_EQ(animation.ends_ms, (std::vector<int>{17, 1025, 1042}));
    const int starts[] = {0, 17, 34, 1025};
    auto shownAt = [&](int ms) {
        std::size_t k = 0;
        while (k + 1 < animation.ends_ms.size() && animation.ends_ms[k] <= ms)
            ++k;
        return animation.frames[k];
    };
    for (int i = 0; i < 4; ++i) {
        pictures::Image still;
        std::string error;
        ASSERT_TRUE(
            pictures::read_png(Path(fmt::format("frames/frame-{:06}.png", i)), still, error))
            << error;
        EXPECT_EQ(still.width, 200);
        EXPECT_TRUE(still.pixels == shownAt(starts[i])) << "frame " << i;
    }

    // The game's clock, rounded once: 60 frames two ticks apart start at
    // 0, 17, 33, 50, ... and the last, at 983 ms, ends the session with one
    // display frame. Frames drawn in the same millisecond show the last.
    std::string steady = "console pdt_enable 0\nframe 1\nconsole pdt_enable 1\nframe 1\n";
    for (int i = 1; i < 60; ++i)
        steady += fmt::format("tick 2 {:.3f} 0 0\nframe 1\n", i / 30.0 - 1);  // never the same
    ASSERT_EQ(RunScript(steady, {"--crop", "100,100,200,150", "--animation", Path("steady.webp")}),
              0)
        << err.str();
    const pictures::DecodedAnimation clocked = Animation(Path("steady.webp"));
    ASSERT_EQ(clocked.ends_ms.size(), 60u);
    for (int i = 0; i < 59; ++i)
        EXPECT_EQ(clocked.ends_ms[i], std::lround((i + 1) * 50 / 3.0)) << i;
    EXPECT_EQ(clocked.ends_ms.back(), 1000);
    EXPECT_FALSE(clocked.frames[0] == std::vector<std::uint32_t>(200 * 150, pictures::kBackground));

    // Without --crop: the view's box (180 pixels) and a margin of 22 around it.
    ASSERT_EQ(RunScript("frame 1\n", {"--animation", Path("view.webp")}), 0) << err.str();
    const pictures::DecodedAnimation view = Animation(Path("view.webp"));
    EXPECT_EQ(view.width, 224);
    EXPECT_EQ(view.height, 224);
    // Wherever the view is, off the diagonal too: the same picture of it.
    ASSERT_EQ(RunScript("console pdt_posx 400\nconsole pdt_posy 250\nframe 1\n",
                        {"--animation", Path("moved.webp")}),
              0)
        << err.str();
    EXPECT_TRUE(Animation(Path("moved.webp")).frames == view.frames);
    // A view of one pixel has the smallest margin, 8.
    ASSERT_EQ(RunScript("console pdt_size 1\nframe 1\n", {"--animation", Path("speck.webp")}), 0)
        << err.str();
    EXPECT_EQ(Animation(Path("speck.webp")).width, 17);
    EXPECT_EQ(Animation(Path("speck.webp")).height, 17);
    // Frames before the view first shows are that region, empty; a session
    // that never shows it animates the whole screen, empty.
    const std::vector<std::uint32_t> empty(224 * 224, pictures::kBackground);
    // (The saved settings load 0.1 s in: the view is switched off after that.)
    ASSERT_EQ(RunScript("wait 0.2\nconsole pdt_enable 0\nframe 1\nwait 0.1\nframe 1\nwait 0.1\n"
                        "console pdt_enable 1\nframe 1\n",
                        {"--animation", Path("late.webp")}),
              0)
        << err.str();
    const pictures::DecodedAnimation late = Animation(Path("late.webp"));
    ASSERT_EQ(late.frames.size(), 2u);
    EXPECT_EQ(late.ends_ms, (std::vector<int>{200, 217}));  // from the first frame waiting
    EXPECT_EQ(late.width, 224);
    EXPECT_TRUE(late.frames[0] == empty);
    EXPECT_TRUE(late.frames[1] == view.frames[0]);
    // The animation starts at its first frame, however late in the session,
    // and lasts to the session's end.
    ASSERT_EQ(RunScript("wait 1\nframe 1\nwait 2\n", {"--animation", Path("after.webp")}), 0)
        << err.str();
    EXPECT_EQ(Animation(Path("after.webp")).ends_ms, (std::vector<int>{2000}));
    ASSERT_EQ(RunScript("console pdt_enable 0\nframe 2\n",
                        {"--screen", "320x200", "--animation", Path("never.webp")}),
              0)
        << err.str();
    const pictures::DecodedAnimation never = Animation(Path("never.webp"));
    EXPECT_EQ(never.width, 320);
    EXPECT_EQ(never.height, 200);
    ASSERT_EQ(never.frames.size(), 1u);  // the same picture twice is one frame
    EXPECT_TRUE(never.frames[0] == std::vector<std::uint32_t>(320 * 200, pictures::kBackground));
}

TEST_F(Runner, AnAnimationThatCannotBeWrittenIsRefusedOrLeavesNothing) {
    EXPECT_EQ(RunScript("frame 1\n", {"--animation", Path("missing/anim.webp")}), 2);
    EXPECT_NE(err.str().find("--animation: cannot write " + Path("missing/anim.webp")),
              std::string::npos)
        << err.str();
    EXPECT_FALSE(std::filesystem::exists(Path("data")));  // before anything ran
    // A region's edges: its size as a screen's, its corner within a screen's
    // side of the origin, and at least one pixel of it on the screen.
    const std::string kForm =
        "padtrail-host: --crop takes X,Y,WIDTH,HEIGHT, like 100,100,400,400, with the size as "
        "--screen allows\n";
    const std::string kOutside = " lies outside the 1920x1080 screen\n";
    const struct {
        std::vector<std::string> args;
        std::string refused;  // empty: taken
    } kRegions[] = {
        {{"--crop", "0,0,0,10"}, kForm},
        {{"--crop", "0,0,10,0"}, kForm},
        {{"--crop", "0,0,7680,1"}, ""},
        {{"--crop", "0,0,7681,1"}, kForm},
        {{"--crop", "0,0,1,7680"}, ""},
        {{"--crop", "0,0,1,7681"}, kForm},
        {{"--crop", "0,0,7680,4320"}, ""},
        {{"--crop", "0,0,7680,4321"}, kForm},
        {{"--crop", "-7679,0,7680,1"}, ""},
        {{"--crop", "-7680,0,7680,1"}, kOutside},
        {{"--crop", "-7681,0,7680,1"}, kForm},
        {{"--crop", "0,-7679,1,7680"}, ""},
        {{"--crop", "0,-7680,1,7680"}, kOutside},
        {{"--crop", "0,-7681,1,7680"}, kForm},
        {{"--crop", "7680,0,1,1"}, kOutside},
        {{"--crop", "7681,0,1,1"}, kForm},
        {{"--crop", "0,7680,1,1"}, kOutside},
        {{"--crop", "0,7681,1,1"}, kForm},
        {{"--crop", "1919,1079,1,1"}, ""},
        {{"--crop", "1920,0,1,1"}, kOutside},
        {{"--crop", "0,1080,1,1"}, kOutside},
        {{"--crop", "-1,0,2,1"}, ""},
        {{"--crop", "-1,0,1,1"}, kOutside},
        {{"--crop", "0,-1,1,2"}, ""},
        {{"--crop", "0,-1,1,1"}, kOutside},
        {{"--crop", "1;2,3,4"}, kForm},
        {{"--crop", "1,2;3,4"}, kForm},
        {{"--crop", "1,2,3;4"}, kForm},
        {{"--crop", "1,2,3,4,5"}, kForm},
        {{"--crop", "1,2,3"}, kForm},
        {{"--screen", "7680x1"}, ""},
        {{"--screen", "1x7680"}, ""},
        {{"--screen", "7681x1"}, "--screen takes WIDTHxHEIGHT"},
        {{"--screen", "1x7681"}, "--screen takes WIDTHxHEIGHT"},
        {{"--screen", "7680x4320"}, ""},
        {{"--screen", "7680x4321"}, "--screen takes WIDTHxHEIGHT"},
        {{"--screen", "0x1"}, "--screen takes WIDTHxHEIGHT"},
        {{"--screen", "1x0"}, "--screen takes WIDTHxHEIGHT"},
        {{"--screen", "1x1x"}, "--screen takes WIDTHxHEIGHT"},
        {{"--screen", "1X1"}, ""},
        {{"--screen", "1*1"}, "--screen takes WIDTHxHEIGHT"},
    };
    for (const auto& region : kRegions) {
        const int status = RunScript("frame 1\n", region.args);
        EXPECT_EQ(status, region.refused.empty() ? 0 : 2) << region.args[1] << ": " << err.str();
        if (!region.refused.empty()) {
            EXPECT_NE(err.str().find(region.refused), std::string::npos)
                << region.args[1] << ": " << err.str();
        }
    }
    // The longest session an animation can show, in game time: ticks and
    // waits both count.
    const struct {
        const char* script;
        int status;
    } lengths[] = {
        {"wait 1000000\nwait 1000000\nwait 147483\n", 1},  // not refused: no module, then
        {"wait 1000000\nwait 1000000\nwait 147484\n", 2},
        {"wait 1000000\nwait 1000000\ntick 17830000 0 0 0\n", 2},
    };
    for (const auto& row : lengths) {
        EXPECT_EQ(
            RunScript(row.script, {"--animation", Path("long.webp"), "--plugin", Path("none.so")}),
            row.status)
            << row.script;
        if (row.status == 2) {
            EXPECT_EQ(err.str(), "padtrail-host: --animation: the session lasts longer than an "
                                 "animation can show (about 596 hours of game time)\n");
        }
    }
    // The smallest region there is.
    EXPECT_EQ(RunScript("frame 1\n", {"--crop", "0,0,1,1", "--animation", Path("dot.webp")}), 0)
        << err.str();
    EXPECT_EQ(Animation(Path("dot.webp")).width, 1);
    std::filesystem::remove_all(Path("data"));

    // A session that fails leaves no file, whole or half, under the name.
    std::ofstream(Path("text.so")) << "not a module";
    EXPECT_EQ(
        RunScript("frame 1\n", {"--animation", Path("anim.webp"), "--plugin", Path("text.so")}), 1);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        if (entry.path().filename().string().starts_with("anim"))
            left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
    // No frame drawn: nothing to animate.
    EXPECT_EQ(RunScript("tick 1 0 0 0\n", {"--animation", Path("anim.webp")}), 1);
    EXPECT_EQ(err.str(), "padtrail-host: --animation: the session drew no frame to animate\n");
    EXPECT_FALSE(std::filesystem::exists(Path("anim.webp")));
}

TEST_F(Runner, LogHoldsExactlyThePluginsLines) {
    ASSERT_EQ(RunScript("wait 1\nconsole nothing\n"), 0) << err.str();
    const std::string cfg = (std::filesystem::path(Path("data")) / "cfg" / "Padtrail.cfg").string();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "Padtrail Plugin loaded!",
                              "PersistentStorage: created and will store the data in " + cfg,
                              "PersistentStorage: Loading the persistent storage cfg",
                              "Padtrail Plugin unloading.",
                          }));
    EXPECT_NE(out.str().find("[host] unknown command or variable \"nothing\""), std::string::npos);
    // And on stdout, a line each.
    EXPECT_NE(out.str().find("Padtrail Plugin loaded!\nPersistentStorage: "), std::string::npos)
        << out.str();
}

TEST_F(Runner, DelayedLoadNeedsTimeToPass) {
    ASSERT_EQ(RunScript("tick 5 0 0 0\n"), 0);
    EXPECT_EQ(LogLines().size(), 3u);  // loaded, created, unloading: no cfg load yet
    ASSERT_EQ(RunScript("wait 1\n"), 0);
    EXPECT_EQ(LogLines()[2], "PersistentStorage: Loading the persistent storage cfg");
}

TEST_F(Runner, RestartCycleKeepsSavedSettings) {
    ASSERT_EQ(RunScript("wait 1\nconsole pdt_size 300\nunload\nload\nwait 1\nframe 1\n",
                        {"--trace", Path("trace.jsonl")}),
              0)
        << err.str();
    const auto trace = Trace();
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(trace[2]["size"], nlohmann::json::array({300, 300}));
    EXPECT_NE(ReadFile(Path("data/cfg/Padtrail.cfg")).find("pdt_size \"300\""), std::string::npos);
}

TEST_F(Runner, WithoutDataAScriptKeepsToPadtrailDataAndItsSavedSettings) {
    std::filesystem::create_directories(Path("padtrail-data/cfg"));
    std::ofstream(Path("padtrail-data/cfg/Padtrail.cfg")) << "pdt_size \"250\" //saved\n";
    std::ofstream(Path("session.txt")) << "wait 1\nframe 1\n";
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const int status = Run({"session.txt", "--trace", "trace.jsonl"});
    std::filesystem::current_path(before);
    ASSERT_EQ(status, 0) << err.str();
    EXPECT_NE(ReadFile(Path("trace.jsonl")).find(R"("op":"DrawBox","size":[250,250]})"),
              std::string::npos);
    EXPECT_NE(ReadFile(Path("padtrail-data/cfg/Padtrail.cfg")).find("pdt_size \"250\""),
              std::string::npos);

    // A padtrail-live recording draws the settings it holds, on a data folder
    // of its own, and leaves the saved ones as they were; --data asks for
    // the saved ones.
    const std::string saved = ReadFile(Path("padtrail-data/cfg/Padtrail.cfg"));
    std::ofstream(Path("recording.txt"))
        << "\xEF\xBB\xBF# recorded by padtrail-live; replay with padtrail-host --screen 1280x720\n"
           "console \"pdt_size\" \"200\"\nwait 1\nframe 1\n";
    const struct {
        std::vector<std::string> more;
        const char* drawn;
    } rows[] = {{{}, R"("op":"DrawBox","size":[200,200]})"},
                {{"--data", "padtrail-data"}, R"("op":"DrawBox","size":[250,250]})"}};
    for (const auto& row : rows) {
        std::vector<std::string> args = {"recording.txt", "--trace", "trace.jsonl"};
        args.insert(args.end(), row.more.begin(), row.more.end());
        std::filesystem::current_path(folder.path());
        const int replayed = Run(args);
        std::filesystem::current_path(before);
        ASSERT_EQ(replayed, 0) << err.str();
        EXPECT_NE(ReadFile(Path("trace.jsonl")).find(row.drawn), std::string::npos) << row.drawn;
    }
    EXPECT_EQ(ReadFile(Path("padtrail-data/cfg/Padtrail.cfg")).find("pdt_size \"200\""),
              std::string::npos);
}

TEST_F(Runner, GameStateDirectives) {
    // A stick held right puts the newest icons at (285, 195) with the defaults.
    const struct {
        const char* script;
        int icons;
    } rows[] = {
        {"tick 1 1 0 0\nframe 1\n", 1},
        {"cars 3\ntick 1 1 0 0\nframe 1\n", 3},
        {"cars 0\ntick 1 1 0 0\nframe 1\n", 0},
        {"mode menu\ntick 1 1 0 0\nmode training\nframe 1\n", 0},
        {"car none\ntick 1 1 0 0\ncar local\nframe 1\n", 0},
        {"mode offline\nmatch ended\ntick 1 1 0 0\nmatch running\nframe 1\n", 0},
        {"mode offline\ntick 2 1 0 0\nframe 1\n", 2},
        {"mode online\nmatch ended\ntick 1 1 0 0\nframe 1\n", 1},
        {"unload\ntick 1 1 0 0\nload\nframe 1\n", 0},
    };
    for (const auto& row : rows) {
        std::filesystem::remove_all(Path("data"));
        ASSERT_EQ(RunScript(row.script, {"--trace", Path("trace.jsonl")}), 0) << err.str();
        EXPECT_EQ(IconsAt(285, 195), row.icons) << row.script;
    }
}

TEST_F(Runner, TraceAndPicturesCoverEveryFrame) {
    ASSERT_EQ(RunScript("tick 30 0.5 0.5 0\nframe 3\ntick 1 nan inf 1\nframe 2\n",
                        {"--trace", Path("trace.jsonl"), "--png-dir", Path("frames"), "--screen",
                         "640x480", "--settings-text", Path("page.txt")}),
              0)
        << err.str();
    std::set<int> frames;
    for (const auto& call : Trace())
        frames.insert(call["frame"].get<int>());
    EXPECT_EQ(frames, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(std::filesystem::exists(Path("frames/frame-000005.png")));
    pictures::Image image;
    std::string error;
    ASSERT_TRUE(pictures::read_png(Path("frames/frame-000002.png"), image, error)) << error;
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    // Stick (0.5, 0.5) with the defaults: the newest icons at 240..249, white.
    EXPECT_EQ(image.at(244, 244), 0xFFFFFFFFu);
    // The whole screen from its corner: the icons' edges at their own rows.
    EXPECT_EQ(image.at(244, 240), 0xFFFFFFFFu);
    EXPECT_EQ(image.at(244, 249), 0xFFFFFFFFu);
    EXPECT_NE(image.at(244, 239), 0xFFFFFFFFu);
    EXPECT_NE(image.at(244, 250), 0xFFFFFFFFu);
    EXPECT_TRUE(OutlineColour(image.at(110, 150)));
    // Frozen after a jump at (NaN, infinity): the jump icon is off the screen,
    // and the picture is still whole.
    ASSERT_TRUE(pictures::read_png(Path("frames/frame-000004.png"), image, error)) << error;
    EXPECT_TRUE(OutlineColour(image.at(110, 150)));
    EXPECT_TRUE(ReadFile(Path("page.txt")).starts_with("Padtrail\n[x] Enable Plugin\n"));
    // Unloaded at the end, the plugin has no page to show: said, exit 1, and
    // the other outputs still written.
    EXPECT_EQ(RunScript("frame 1\nunload\n", {"--settings-text", Path("none.txt"), "--settings-png",
                                              Path("none.png"), "--trace", Path("kept.jsonl")}),
              1);
    EXPECT_EQ(err.str(), "padtrail-host: the plugin is not loaded at the end of the session: no "
                         "settings page to show\n");
    EXPECT_FALSE(std::filesystem::exists(Path("none.txt")));
    EXPECT_FALSE(std::filesystem::exists(Path("none.png")));
    EXPECT_TRUE(std::filesystem::exists(Path("kept.jsonl")));
    // The game reports that screen: the position sliders of the settings page
    // reach its edges, not the default's.
    for (const char* screen : {"640x480", "1920x1080"})
        ASSERT_EQ(RunScript("frame 1\n", {"--screen", screen, "--settings-png",
                                          Path(std::string("page-") + screen + ".png")}),
                  0)
            << err.str();
    EXPECT_NE(ReadBytes(Path("page-640x480.png")), ReadBytes(Path("page-1920x1080.png")));
}

}  // namespace
