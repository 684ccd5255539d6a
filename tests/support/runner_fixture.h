#pragma once
// padtrail-host's end-to-end tests' fixture, shared by runner_test.cpp and
// its POSIX twin, runner_posix_test.cpp: the runner in process, the real
// program in a process of its own, and readers of what a run wrote.
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>
#endif

#include "animation.h"
#include "plugin_fixture.h"
#include "raster.h"
#include "session_runner.h"

// The view's outline: (193, 189, 189) at alpha 204 over the background.
inline bool OutlineColour(std::uint32_t pixel) {
    const double a = 204.0 / 255.0;
    const auto near = [](unsigned value, double expected) {
        return std::abs(static_cast<double>(value) - expected) <= 1.0;
    };
    return near(pixel >> 16 & 0xFF, 193 * a + (pictures::kBackground >> 16 & 0xFF) * (1 - a)) &&
           near(pixel >> 8 & 0xFF, 189 * a + (pictures::kBackground >> 8 & 0xFF) * (1 - a)) &&
           near(pixel & 0xFF, 189 * a + (pictures::kBackground & 0xFF) * (1 - a));
}

inline pictures::DecodedAnimation Animation(const std::string& path) {
    pictures::DecodedAnimation animation;
    std::string error;
    EXPECT_TRUE(pictures::read_animation(path, animation, error)) << error;
    return animation;
}

class Runner : public ::testing::Test {
  protected:
    // The real program, for runs in a process of their own.
    const std::string program =
        (std::filesystem::path(PADTRAIL_MODULE).parent_path() / "padtrail-host").string();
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

#ifndef _WIN32
    // The real program in a process of its own, with the session script, the
    // test's data folder and `more`, its errors on `errors_to`, opened as
    // `flags` say, and its output there too if `output_too`, else dropped.
    pid_t Start(const std::string& script, std::vector<std::string> more = {},
                const std::string& errors_to = "/dev/null", int flags = O_WRONLY,
                bool output_too = false) {
        more.insert(more.begin(), {program, Path(script), "--data", Path("data")});
        std::vector<char*> argv;
        for (std::string& arg : more)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_WRONLY);
            const int errors = open(errors_to.c_str(), flags, 0600);
            dup2(output_too ? errors : null, 1);
            dup2(errors, 2);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        return child;
    }
    // Until the run has its output's temporary file: a loaded machine can take
    // longer than any fixed pause to get there.
    void Started(const std::string& output) {
        for (int i = 0; i < 400; ++i) {
            for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
                const std::string name = entry.path().filename().string();
                if (name.starts_with(output + ".") && name.ends_with(".tmp"))
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the run never began writing " << output;
    }
    // No temporary file anywhere in the test's folder.
    void ExpectNoTemporaryFile() {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
            EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path();
    }
#endif
    TempFolder folder;
    std::ostringstream out, err;
};
