// padtrail-host end to end: arguments, session scripts and what it writes.
#include <nlohmann/json.hpp>

#include "plugin_fixture.h"
#include "session_runner.h"

namespace {

class Runner : public ::testing::Test {
  protected:
    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        const std::string dir = std::filesystem::path(PADTRAIL_MODULE).parent_path().string();
        return padtrail_host::run(args, dir, out, err);
    }
    // Runs `script` with the data folder and a log in the temporary folder.
    int RunScript(const std::string& script, std::vector<std::string> more = {}) {
        std::ofstream(Path("session.txt")) << script;
        std::vector<std::string> args = {Path("session.txt"), "--data", Path("data"), "--log",
                                         Path("log.txt")};
        args.insert(args.end(), more.begin(), more.end());
        return Run(args);
    }
    std::string Path(const std::string& name) { return (folder.path() / name).string(); }
    std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(Path("log.txt")));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::vector<nlohmann::json> Trace() {
        std::vector<nlohmann::json> calls;
        std::istringstream in(ReadFile(Path("trace.jsonl")));
        for (std::string line; std::getline(in, line);)
            calls.push_back(nlohmann::json::parse(line));
        return calls;
    }
    // FillBox calls at `pos` in the trace.
    int IconsAt(int x, int y) {
        int count = 0;
        nlohmann::json position;
        for (const auto& call : Trace()) {
            if (call["op"] == "SetPosition")
                position = call["pos"];
            if (call["op"] == "FillBox" && position == nlohmann::json::array({x, y}))
                ++count;
        }
        return count;
    }

    TempFolder folder;
    std::ostringstream out, err;
};

TEST_F(Runner, DemoWritesItsPictures) {
    ASSERT_EQ(Run({"--png-dir", Path("out"), "--data", Path("data")}), 0) << err.str();
    int frames = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Path("out")))
        frames += entry.path().filename().string().starts_with("frame-");
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(ReadFile(Path("out/frame-000000.png")).substr(1, 3), "PNG");
    EXPECT_EQ(ReadFile(Path("out/settings.png")).substr(1, 3), "PNG");
    EXPECT_NE(out.str().find("Demo pictures written to"), std::string::npos);
}

TEST_F(Runner, BadScriptsStopBeforeAnythingRuns) {
    const struct {
        const char* script;
        const char* message;
    } rows[] = {
        {"tick 1 0 0 0\nframe 1\njump 3\n", ":3: unknown directive \"jump\""},
        {"tick 0 0 0 0\n", ":1: tick: N must be a whole number of at least 1, not \"0\""},
        {"# comment\n\ntick 1 x 0 0\n", ":3: tick: STEER must be a number, not \"x\""},
        {"tick 1 0 0 2\n", ":1: tick: JUMP must be 0 or 1, not \"2\""},
        {"tick 1 0 0\n", ":1: expected: tick N STEER PITCH JUMP"},
        {"wait -1\n", ":1: wait: SECONDS must be a number from 0 to 1000000, not \"-1\""},
        {"frame\n", ":1: expected: frame N"},
        {"console\n", ":1: expected: console LINE"},
        {"mode arena\n", ":1: mode: expected menu, training, offline or online, not \"arena\""},
        {"cars -1\n", ":1: cars: N must be a whole number from 0 to 64, not \"-1\""},
        {"unload\nload\nload\n", ":3: load: the plugin is already loaded (unload it first)"},
        {"load\n", ":1: load: the plugin is already loaded (unload it first)"},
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
}

TEST_F(Runner, BadArguments) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } rows[] = {
        {{"--frobnicate", "1"}, 2, "unknown option --frobnicate"},
        {{"--screen", "big"}, 2, "--screen takes WIDTHxHEIGHT"},
        {{"--log"}, 2, "--log needs a value"},
        {{"a.txt", "b.txt"}, 2, "one session script at most"},
        {{"missing.txt"}, 2, "cannot read the session script missing.txt"},
        {{"--plugin", "/nonexistent/Padtrail.so", "--data", "unused"}, 1, "no plugin module at"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Run(row.args), row.status) << row.message;
        EXPECT_NE(err.str().find(row.message), std::string::npos) << err.str();
    }
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out.str().find("usage: padtrail-host"), std::string::npos);
    EXPECT_EQ(Run({"--version"}), 0);
    EXPECT_EQ(out.str(), "padtrail-host 1.0.0.110\n");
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
    EXPECT_TRUE(std::filesystem::exists(Path("frames/frame-000004.png")));
    EXPECT_FALSE(std::filesystem::exists(Path("frames/frame-000005.png")));
    EXPECT_TRUE(ReadFile(Path("page.txt")).starts_with("Padtrail\n[x] Enable Plugin\n"));
}

}  // namespace
