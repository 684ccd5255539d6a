// padtrail-live under Xvfb, what only POSIX systems have: signals, file
// modes and owners, FIFOs, devices, resource limits, no display at all, and
// the system calls a test stands in for to make them fail (failing_calls.h).
// Its twin for every system is live_test.cpp.
//
// Index, in the file's order: LiveModule, Live, LiveReplay, LiveSignals, LiveOutputs,
// LiveWithoutAWindow, LiveWindow, LiveWithoutADisplay.
#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>  // FindWindowByName: where the settings window stands

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>      // flock
#include <sys/resource.h>  // setrlimit
#include <sys/stat.h>      // umask
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <fmt/format.h>

#include "cpu_time.h"
#include "frame_stats.h"
#include "host_windows.h"
#include "key_table.h"
#include "live_app.h"
#include "live_fixture.h"
#include "live_state.h"
#include "live_window.h"
#include "virtual_devices.h"
#include "failing_calls.h"
#include "module_copy.h"
#include "temporary_file.h"
#include "help_text.h"
#include "own_temporary_folder.h"
#include "plugin_fixture.h"
#include "raster.h"
#include "session_runner.h"
#include "session_writer.h"
#include "window_libraries.h"

namespace {

// a Windows path stops at 260 characters
// Why a module did not load is said in the status bar and the console: cut
// past 500 bytes, however long the module's path.
TEST(LiveModule, AFailureToLoadIsCutPast500Bytes) {
    TempFolder folder;
    std::filesystem::path module = folder.path();
    while (module.string().size() < 600)
        module /= std::string(100, 'd');
    std::filesystem::create_directories(module);
    module /= "Padtrail.so";
    std::ofstream(module) << "not a module";
    host::Host host(folder.path() / "data");
    padtrail_live::PluginReload reload(module);
    EXPECT_FALSE(reload.load(host));
    const std::string said = "cannot load the plugin: ";
    ASSERT_GT(reload.failure().size(), said.size() + 500);
    EXPECT_EQ(reload.failure().substr(0, said.size() + 500),
              (said + module.string()).substr(0, said.size() + 500));
    EXPECT_TRUE(reload.failure().substr(said.size() + 500).starts_with("... ("))
        << reload.failure();
}

// A recording the disk cannot take is named as F9's, whether F9 stops it (the
// console says so then) or the exit does; either way the exit status is 1.
TEST_F(Live, AnF9RecordingThatCannotBeFinishedSaysSo) {
    const auto before = std::filesystem::current_path();
    Start();
    std::filesystem::current_path(folder.path());
    // No file of this process may grow past a byte: a full disk of its own.
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    const auto no_room = [&](bool none) {
        rlimit limit = unlimited;
        if (none)
            limit.rlim_cur = 1;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    };
    const auto was = std::signal(SIGXFSZ, SIG_IGN);  // a write fails instead of ending the process
    Tap(SDLK_F9);
    ASSERT_TRUE(app->frame(3));
    no_room(true);
    Tap(SDLK_F9);
    no_room(false);
    EXPECT_EQ(app->host().console.lines().back(),
              "[host] recording: cannot write padtrail-live-recording-1.txt: File too large");
    EXPECT_NE(app->status().find("recording off"), std::string::npos) << app->status();
    Tap(SDLK_F9);
    ASSERT_TRUE(app->frame(3));
    no_room(true);
    const int status = app->close();
    no_room(false);
    std::signal(SIGXFSZ, was);
    std::filesystem::current_path(before);
    EXPECT_EQ(status, 1);
    // The second took the first's number, which it left free.
    const std::string said =
        "padtrail-live: recording: cannot write padtrail-live-recording-1.txt: File too large\n";
    const auto first = err.str().find(said);
    ASSERT_NE(first, std::string::npos) << err.str();
    EXPECT_NE(err.str().find(said, first + 1), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(Path("padtrail-live-recording-1.txt")));
}

TEST_F(Live, F9TakesNoNumberAnotherWindowRecordsAndAFailedStartStaysOff) {
    const auto before = std::filesystem::current_path();
    Start();
    std::filesystem::current_path(folder.path());
    // Another window records to the first number: its temporary file is held.
    const int other = ::open("padtrail-live-recording-1.txt.0123456789abcdef.tmp",
                             O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    Tap(SDLK_F9);
    EXPECT_TRUE(Said("recording-2.txt")) << app->status();
    Tap(SDLK_F9);
    ::close(other);  // and is killed: its temporary file is stale now

    // Nothing can be created in /proc, even by root.
    std::filesystem::current_path("/proc");
    Tap(SDLK_F9);
    EXPECT_TRUE(app->host().console.lines().back().starts_with(
        "[host] recording: cannot write padtrail-live-recording-1.txt: "))
        << app->host().console.lines().back();  // and nothing after it
    EXPECT_NE(app->status().find("recording off"), std::string::npos) << app->status();
    std::filesystem::current_path(folder.path());
    Tap(SDLK_F9);  // tries again
    EXPECT_NE(app->status().find("recording on"), std::string::npos) << app->status();
    Tap(SDLK_F9);
    ASSERT_EQ(app->close(), 0) << err.str();
    std::filesystem::current_path(before);
    EXPECT_NE(ReadFile(Path("padtrail-live-recording-1.txt")).find("console \"pdt_size\""),
              std::string::npos);
    EXPECT_FALSE(
        std::filesystem::exists(Path("padtrail-live-recording-1.txt.0123456789abcdef.tmp")));
}

// A replayed unload leaves the plugin unloaded, and the status bar says so,
// until a replayed load.
TEST_F(Live, AReplayedUnloadLeavesNoPlugin) {
    std::ofstream(Path("play.txt")) << "tick 1 0 0 0\nunload\ntick 30 0 0 0\nload\ntick 30 0 0 0\n";
    padtrail_live::Options options;
    options.replay = Path("play.txt");
    Start(options);
    ASSERT_TRUE(app->frame(5));
    EXPECT_EQ(app->plugin(), nullptr);
    EXPECT_TRUE(app->last_frame().calls.empty());
    EXPECT_NE(app->status().find("\nplugin unloaded"), std::string::npos) << app->status();
    for (int i = 0; i < 100 && !app->plugin(); ++i)
        ASSERT_TRUE(app->frame(5));
    ASSERT_NE(app->plugin(), nullptr);
    ASSERT_TRUE(app->frame(1));
    EXPECT_FALSE(app->last_frame().calls.empty());
}

// The module's private copy goes to the first temporary folder that can run
// it: TMPDIR when it is one, else the system's; never the current folder.
TEST_F(Live, TheModulesCopyFindsATemporaryFolderThatCanRunIt) {
    const auto before = std::filesystem::current_path();
    const char* kept = std::getenv("TMPDIR");
    const std::optional<std::string> tmpdir =
        kept ? std::optional<std::string>(kept) : std::nullopt;
    std::ofstream(Path("a-file")) << "not a folder";
    std::vector<std::string> tries = {Path("missing"), Path("a-file")};
    // A folder mounted noexec, where root may mount one.
    const std::string noexec = Path("noexec");
    std::filesystem::create_directory(noexec);
    const bool mounted =
        std::system(
            ("mount -t tmpfs -o noexec,size=16m tmpfs " + noexec + " 2>/dev/null").c_str()) == 0;
    if (mounted)
        tries.push_back(noexec);
    std::filesystem::current_path(folder.path());
    for (const std::string& value : tries) {
        setenv("TMPDIR", value.c_str(), 1);
        Start();
        EXPECT_NE(app->plugin(), nullptr) << value << ": " << app->status();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
            EXPECT_FALSE(entry.path().filename().string().starts_with("padtrail-live-") &&
                         entry.path().filename() != padtrail_live::kLiveStateFile)
                << value << ": " << entry.path();
        ASSERT_EQ(app->close(), 0) << err.str();
        app.reset();
    }
    std::filesystem::current_path(before);
    if (mounted)
        std::system(("umount " + noexec).c_str());
    // The copy is the program's alone, whatever the umask: in a shared folder
    // a module others could write would be code they run here.
    unsetenv("TMPDIR");
    const mode_t umask_before = ::umask(0);
    std::string error;
    outputs::ModuleCopy copy;
    const bool made = copy.make(PADTRAIL_MODULE, error);
    ::umask(umask_before);
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(std::filesystem::status(copy.path()).permissions(), std::filesystem::perms(0600));
    copy.let_go();
    std::filesystem::remove(copy.path());

    // A folder with room for all but the module's last bytes, which the copy
    // writes only as it closes: the copy is refused and removed, never loaded
    // cut short.
    const std::uintmax_t bytes = std::filesystem::file_size(PADTRAIL_MODULE);
    const std::string full = Path("full");
    std::filesystem::create_directory(full);
    if (bytes % 4096 != 0 &&
        std::system(
            fmt::format("mount -t tmpfs -o size={}k tmpfs {} 2>/dev/null", bytes / 4096 * 4, full)
                .c_str()) == 0) {
        setenv("TMPDIR", full.c_str(), 1);
        auto open_files = [] {
            const auto fds = std::filesystem::directory_iterator("/proc/self/fd");
            return std::distance(begin(fds), end(fds));
        };
        const auto files_before = open_files();
        outputs::ModuleCopy cut_short;
        EXPECT_FALSE(cut_short.make(PADTRAIL_MODULE, error));
        const std::string name =
            "/padtrail-live-" + std::filesystem::path(PADTRAIL_MODULE).filename().string();
        EXPECT_TRUE(error.starts_with("cannot copy it to " + full + name)) << error;
        EXPECT_TRUE(error.ends_with(std::string(".tmp: ") + std::strerror(ENOSPC))) << error;
        EXPECT_EQ(open_files(), files_before);  // nothing held
        EXPECT_TRUE(std::filesystem::is_empty(full));
        cut_short.let_go();
        std::system(("umount -l " + full).c_str());
    }
    tmpdir ? setenv("TMPDIR", tmpdir->c_str(), 1) : unsetenv("TMPDIR");
}

// A replay draws with what was recorded: on a data folder of its own, the
// player's saved settings neither change what it draws nor are changed.
TEST(LiveReplay, RunsOnADataFolderOfItsOwn) {
    TempFolder folder;
    const auto path = [&](const char* name) { return (folder.path() / name).string(); };
    std::filesystem::create_directories(path("player/padtrail/cfg"));
    const std::string saved = "pdt_size \"250\" //saved\n";
    std::ofstream(path("player/padtrail/cfg/Padtrail.cfg")) << saved;
    std::filesystem::create_directories(
        path("tmp/padtrail-live-replay.0123456789abcdef.tmp.d/cfg"));
    std::ofstream(path("replay.txt")) << "console pdt_size 300\nwait 0.3\ntick 30 0.5 0 0\n";
    const auto keep = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto xdg = keep("XDG_DATA_HOME"), tmpdir = keep("TMPDIR");
    setenv("XDG_DATA_HOME", path("player").c_str(), 1);
    setenv("TMPDIR", path("tmp").c_str(), 1);
    std::ostringstream out, err;
    const int status = padtrail_live::run({"--plugin", PADTRAIL_MODULE, "--replay",
                                           path("replay.txt"), "--trace", path("trace.jsonl"),
                                           "--screenshot", path("shot.png"), "--frames", "45"},
                                          ".", out, err);
    for (const auto& [name, value] : {std::pair{"XDG_DATA_HOME", xdg}, {"TMPDIR", tmpdir}})
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    ASSERT_EQ(status, 0) << err.str();
    const std::string trace = ReadFile(path("trace.jsonl"));
    EXPECT_NE(trace.find(R"("op":"DrawBox","size":[300,300]})"), std::string::npos);
    EXPECT_EQ(trace.find(R"("size":[250,250])"), std::string::npos);
    EXPECT_EQ(ReadFile(path("player/padtrail/cfg/Padtrail.cfg")), saved);
    // Its folder is gone at the end, and so is one a killed replay left.
    EXPECT_TRUE(std::filesystem::is_empty(path("tmp")));

    // Nowhere to make that folder (nothing can be created in /proc, even by
    // root): the replay says so and stops before a window opens.
    std::ostringstream no_out, no_err;
    setenv("TMPDIR", "/proc", 1);
    const int refused = padtrail_live::run(
        {"--plugin", PADTRAIL_MODULE, "--replay", path("replay.txt")}, ".", no_out, no_err);
    tmpdir ? setenv("TMPDIR", tmpdir->c_str(), 1) : unsetenv("TMPDIR");
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(no_err.str().starts_with(
        "padtrail-live: no data folder for the replay: cannot make a folder in /proc: "))
        << no_err.str();
}

// A closed terminal (SIGHUP) ends the window as SIGTERM does: the recording
// and the trace are closed whole.
TEST(LiveSignals, AHangUpClosesEveryOutputWhole) {
    TempFolder folder;
    const std::string record = (folder.path() / "rec.txt").string();
    const std::string trace = (folder.path() / "trace.jsonl").string();
    const std::string data = (folder.path() / "data").string();
    const pid_t child = fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(PADTRAIL_LIVE, PADTRAIL_LIVE, "--plugin", PADTRAIL_MODULE, "--data", data.c_str(),
              "--record", record.c_str(), "--trace", trace.c_str(), nullptr);
        _exit(127);
    }
    // Until the recording is claimed, then a second of frames.
    const auto claimed = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().filename().string().starts_with("rec.txt."))
                return true;
        return false;
    };
    for (int i = 0; i < 1500 && !claimed(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(child, SIGHUP);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(ReadFile(record).find("frame 1"), std::string::npos);
    EXPECT_NE(ReadFile(trace).find("DrawBox"), std::string::npos);
}

// An output that cannot be completed at the end: exit 1, named as
// padtrail-host names it, with the system's reason.
TEST(LiveOutputs, OneThatFailsAtTheEndIsNamedWithItsReason) {
    TempFolder folder;
    const std::string data = (folder.path() / "data").string();
    const std::string shot = (folder.path() / "shot.png").string();
    for (const char* option : {"--trace", "--record", "--screenshot"}) {
        std::vector<std::string> args = {"--plugin", PADTRAIL_MODULE, "--data",   data,
                                         option,     "/dev/full",     "--frames", "2"};
        if (std::string(option) != "--screenshot")
            args.insert(args.end(), {"--screenshot", shot});
        std::ostringstream out, err;
        EXPECT_EQ(padtrail_live::run(args, ".", out, err), 1) << option;
        EXPECT_NE(err.str().find(std::string("padtrail-live: ") + option +
                                 ": cannot write /dev/full: No space left on device\n"),
                  std::string::npos)
            << err.str();
    }
}

// A window SDL cannot give: exit 1 with SDL's reason, and whatever was made
// for it let go. A display SDL only finds off screen is tried three times.
TEST(LiveWithoutAWindow, SaysWhyExitsOneAndHoldsNothing) {
    TempFolder folder;
    const std::vector<std::string> args = {"--plugin",     PADTRAIL_MODULE,
                                           "--data",       (folder.path() / "data").string(),
                                           "--screenshot", (folder.path() / "shot.png").string(),
                                           "--frames",     "1"};
    // The display named by DISPLAY (as the test has it), by WAYLAND_DISPLAY
    // alone, or by neither.
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    const struct {
        void (*arm)(failing_calls::Armed&);
        std::string said;
        int inits;  // SDL's invisible driver's: the real one's retries on a busy display vary
        const char* named = "DISPLAY";
        int waited_ms = 0;  // between tries
    } rows[] = {
        {[](failing_calls::Armed& calls) { calls.sdl_refusal = "no video device"; },
         "no display: no video device", 0},
        {[](failing_calls::Armed& calls) { calls.offscreen = true; },
         "no display (set DISPLAY, or SDL_VIDEODRIVER=offscreen to draw off screen)", 3, "DISPLAY",
         500},
        {[](failing_calls::Armed& calls) { calls.offscreen = true; },
         "no display (set DISPLAY, or SDL_VIDEODRIVER=offscreen to draw off screen)", 3,
         "WAYLAND_DISPLAY", 500},
        {[](failing_calls::Armed& calls) { calls.offscreen = true; },
         "no display (set DISPLAY, or SDL_VIDEODRIVER=offscreen to draw off screen)", 1, ""},
        {[](failing_calls::Armed& calls) { calls.window_refusal = "out of windows"; },
         "cannot open a window: out of windows", -1},
        {[](failing_calls::Armed& calls) { calls.gl_refusal = "no GL 3.0"; },
         "no usable OpenGL: no GL 3.0", -1},
        {[](failing_calls::Armed& calls) { calls.gl_loader_refusal = true; },
         "no usable OpenGL for Dear ImGui", -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.said + " " + row.named);
        if (std::string(row.named) != "DISPLAY")
            unsetenv("DISPLAY");
        if (std::string(row.named) == "WAYLAND_DISPLAY")
            setenv("WAYLAND_DISPLAY", "wayland-padtrail-test", 1);
        failing_calls::Disarm disarm;
        row.arm(failing_calls::armed());
        std::ostringstream out, err;
        EXPECT_EQ(padtrail_live::run(args, ".", out, err), 1);
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        EXPECT_EQ(err.str(), "padtrail-live: " + row.said + "\n");
        const failing_calls::Armed& made = failing_calls::armed();
        if (row.inits >= 0) {
            EXPECT_EQ(made.sdl_inits, row.inits);
            EXPECT_EQ(made.waited_ms, row.waited_ms);
        }
        EXPECT_EQ(made.sdl_quits, made.sdl_inits);
        EXPECT_EQ(made.windows_destroyed, made.windows_made);
        EXPECT_EQ(made.contexts_deleted, made.contexts_made);
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "shot.png"));
    }
    // And the window it gives is let go whole at the end.
    failing_calls::Disarm disarm;
    std::ostringstream out, err;
    EXPECT_EQ(padtrail_live::run(args, ".", out, err), 0) << err.str();
    const failing_calls::Armed& made = failing_calls::armed();
    EXPECT_GE(made.sdl_inits, 1);
    EXPECT_EQ(made.sdl_quits, made.sdl_inits);
    EXPECT_EQ(made.windows_made, 1);
    EXPECT_EQ(made.windows_destroyed, 1);
    EXPECT_EQ(made.contexts_made, 1);
    EXPECT_EQ(made.contexts_deleted, 1);
}

// A reader gone is the output's failure, named with its reason, and the run
// ends as any failed output ends it: not killed by the broken pipe.
TEST(LiveOutputs, AReaderGoneIsTheOutputsFailure) {
    TempFolder folder;
    const std::string errors = (folder.path() / "err.txt").string();
    const std::string data = (folder.path() / "data").string();
    const std::string shot = (folder.path() / "shot.png").string();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(ends[1], 1);
        close(ends[0]);
        close(ends[1]);
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, 2);
        execl(PADTRAIL_LIVE, PADTRAIL_LIVE, "--plugin", PADTRAIL_MODULE, "--data", data.c_str(),
              "--frames", "3", "--screenshot", shot.c_str(), "--trace", "/dev/stdout",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[0]);
    close(ends[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(ReadFile(errors).find("padtrail-live: --trace: cannot write /dev/stdout: " +
                                    std::string(std::strerror(EPIPE)) + "\n"),
              std::string::npos)
        << ReadFile(errors);
}

// An output that cannot be made is named with its reason: a recording that
// cannot start before the window opens (exit 2), a screenshot's picture at
// the end (exit 1).
TEST(LiveOutputs, OneThatCannotBeMadeIsNamedWithItsReason) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "records");
    const std::string record = (folder.path() / "records" / "run.txt").string();
    const std::string shot = (folder.path() / "shot.png").string();
    const std::vector<std::string> args = {
        "--plugin", PADTRAIL_MODULE, "--data", (folder.path() / "data").string(), "--frames",
        "1",        "--screenshot",  shot};
    failing_calls::Disarm disarm;
    failing_calls::armed().within = folder.path() / "records";
    failing_calls::armed().create_error = EACCES;
    std::vector<std::string> recording = args;
    recording.insert(recording.end(), {"--record", record});
    std::ostringstream out, err;
    EXPECT_EQ(padtrail_live::run(recording, ".", out, err), 2);
    EXPECT_EQ(err.str(), "padtrail-live: --record: cannot write " + record + ": " +
                             std::strerror(EACCES) + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "records"));
    const std::string trace = (folder.path() / "records" / "trace.jsonl").string();
    std::vector<std::string> tracing = args;
    tracing.insert(tracing.end(), {"--trace", trace});
    err.str("");
    EXPECT_EQ(padtrail_live::run(tracing, ".", out, err), 2);
    EXPECT_EQ(err.str(), "padtrail-live: --trace: cannot write " + trace + ": " +
                             std::strerror(EACCES) + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "records"));
    failing_calls::armed() = {};
    failing_calls::armed().png_write_error = true;
    err.str("");
    EXPECT_EQ(padtrail_live::run(args, ".", out, err), 1);
    EXPECT_EQ(err.str(), "padtrail-live: --screenshot: cannot make the picture: error while "
                         "writing to output stream\n");
    EXPECT_FALSE(std::filesystem::exists(shot));
}

// F12's number is taken before its picture is made, as F9's is: another
// window's F12 at the same moment never picks the same one.
// Two players' windows on one data folder: each writes what it changed over
// what the other kept, so neither's is lost.
TEST_F(Live, TwoWindowsOnOneDataFolderKeepWhatEachChanged) {
    Start();
    const std::string state = Path("data/padtrail-live-window.txt");
    const int pad = AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "Pad");
    ASSERT_GE(pad, 0) << SDL_GetError();
    ASSERT_TRUE(app->frame(1));
    // Meanwhile the other window is given a colour, and the player closes it
    // (a run that ends by itself would keep nothing).
    const std::string other =
        fmt::format("ASAN_OPTIONS=detect_leaks=0 timeout -s TERM 2 {} --plugin {} --data {} "
                    "--background '#112233' >/dev/null 2>&1",
                    PADTRAIL_LIVE, PADTRAIL_MODULE, Path("data"));
    const int status = std::system(other.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 124) << status;
    ASSERT_NE(ReadFile(state).find("background #112233\n"), std::string::npos);
    // This one chooses its controller, kept at once, and closes.
    Tap(SDLK_c);
    EXPECT_NE(ReadFile(state).find("controller "), std::string::npos) << ReadFile(state);
    SDL_JoystickDetachVirtual(pad);
    ASSERT_EQ(app->close(), 0) << err.str();
    const std::string kept = ReadFile(state);
    EXPECT_NE(kept.find("background #112233\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("controller "), std::string::npos) << kept;
    EXPECT_NE(kept.find("window_position "), std::string::npos) << kept;
}

TEST_F(Live, F12TakesItsNumberBeforeMakingThePicture) {
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    Start();
    ASSERT_TRUE(app->frame(1));
    bool held = false;
    failing_calls::armed().while_png_encodes = [&] {
        held = atomic_file::writer_holds("padtrail-live-screenshot-1.png");
    };
    Tap(SDLK_F12);
    failing_calls::armed() = {};
    EXPECT_TRUE(held);
    EXPECT_TRUE(Said("screenshot " + Path("padtrail-live-screenshot-1.png")));
    ASSERT_EQ(app->close(), 0) << err.str();
    std::filesystem::current_path(before);
}

// The renderer is Dear ImGui's for OpenGL 3.0 (GLSL 1.30): that is the
// context asked for, a core one where the driver tells them apart, and the
// one made is double-buffered, as the screenshot's read of the back buffer
// needs.
TEST(LiveWindow, AsksForTheOpenGLItsRendererIsWrittenFor) {
    padtrail_live::LiveWindow window;
    std::string error;
    ASSERT_TRUE(window.open({300, 200}, false, error)) << error;
    const struct {
        SDL_GLattr attribute;
        int value;
    } rows[] = {
        {SDL_GL_CONTEXT_MAJOR_VERSION, 3},
        {SDL_GL_CONTEXT_MINOR_VERSION, 0},
        {SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE},
        {SDL_GL_DOUBLEBUFFER, 1},
    };
    for (const auto& row : rows) {
        int value = -1;
        EXPECT_EQ(SDL_GL_GetAttribute(row.attribute, &value), 0) << SDL_GetError();
        EXPECT_EQ(value, row.value) << row.attribute;
    }
}

// Without --fps the window swaps with the display's refresh where the driver
// allows it; with --fps, the clock alone paces it.
// A swap never waits for the display's refresh, with --fps or without: the
// loop wakes at every tick's moment, and the clock paces the frames.
TEST(LiveWindow, NeverWaitsForTheDisplayToSwap) {
    failing_calls::Disarm disarm;
    TempFolder folder;
    for (const bool paced : {false, true}) {
        std::vector<std::string> args = {"--plugin",     PADTRAIL_MODULE,
                                         "--data",       (folder.path() / "data").string(),
                                         "--screenshot", (folder.path() / "shot.png").string(),
                                         "--frames",     "1"};
        if (paced)
            args.insert(args.end(), {"--fps", "30"});
        failing_calls::armed() = {};
        std::ostringstream out, err;
        EXPECT_EQ(padtrail_live::run(args, ".", out, err), 0) << err.str();
        EXPECT_EQ(failing_calls::armed().swap_interval, 0) << paced;
    }
}

// The overlay has no frame: its outer six pixels resize it, by the edge or
// corner they are on; an ordinary window leaves that to its frame.
TEST(LiveWindow, TheOverlayIsResizedByItsOuterSixPixels) {
    failing_calls::Disarm disarm;
    padtrail_live::LiveWindow window;
    std::string error;
    ASSERT_TRUE(window.open({300, 200}, true, error)) << error;
    const Uint32 overlay = SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
    EXPECT_EQ(SDL_GetWindowFlags(window.sdl()) & overlay, overlay);
    const auto hit = reinterpret_cast<SDL_HitTest>(failing_calls::armed().hit_test);
    ASSERT_NE(hit, nullptr);
    const struct {
        SDL_Point at;
        SDL_HitTestResult result;
    } rows[] = {
        {{0, 0}, SDL_HITTEST_RESIZE_TOPLEFT},
        {{5, 5}, SDL_HITTEST_RESIZE_TOPLEFT},
        {{6, 5}, SDL_HITTEST_RESIZE_TOP},
        {{150, 0}, SDL_HITTEST_RESIZE_TOP},
        {{293, 5}, SDL_HITTEST_RESIZE_TOP},
        {{294, 5}, SDL_HITTEST_RESIZE_TOPRIGHT},
        {{299, 0}, SDL_HITTEST_RESIZE_TOPRIGHT},
        {{5, 6}, SDL_HITTEST_RESIZE_LEFT},
        {{5, 193}, SDL_HITTEST_RESIZE_LEFT},
        {{294, 100}, SDL_HITTEST_RESIZE_RIGHT},
        {{6, 6}, SDL_HITTEST_NORMAL},
        {{293, 193}, SDL_HITTEST_NORMAL},
        {{0, 194}, SDL_HITTEST_RESIZE_BOTTOMLEFT},
        {{150, 199}, SDL_HITTEST_RESIZE_BOTTOM},
        {{150, 194}, SDL_HITTEST_RESIZE_BOTTOM},
        {{299, 199}, SDL_HITTEST_RESIZE_BOTTOMRIGHT},
        {{294, 194}, SDL_HITTEST_RESIZE_BOTTOMRIGHT},
    };
    for (const auto& row : rows)
        EXPECT_EQ(hit(window.sdl(), &row.at, nullptr), row.result) << row.at.x << "," << row.at.y;
    window.set_overlay(false);
    EXPECT_EQ(SDL_GetWindowFlags(window.sdl()) & overlay, 0u);
    EXPECT_EQ(failing_calls::armed().hit_test, nullptr);
    window.set_overlay(true);
    EXPECT_EQ(SDL_GetWindowFlags(window.sdl()) & overlay, overlay);
    EXPECT_EQ(reinterpret_cast<SDL_HitTest>(failing_calls::armed().hit_test), hit);
    window.close();
    failing_calls::armed().hit_test = nullptr;
    ASSERT_TRUE(window.open({300, 200}, false, error)) << error;
    EXPECT_EQ(SDL_GetWindowFlags(window.sdl()) & overlay, 0u);
    EXPECT_EQ(failing_calls::armed().hit_test, nullptr);
}

// Windows always has its desktop
TEST(LiveWithoutADisplay, SaysSoAndExitsOneUnlessOffscreenIsAsked) {
    TempFolder folder;
    const std::string errors = (folder.path() / "err.txt").string();
    const std::string shot = (folder.path() / "shot.png").string();
    const auto run = [&](const std::string& driver) {
        const std::string command =
            "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + driver +
            " ASAN_OPTIONS=detect_leaks=0 " PADTRAIL_LIVE " --data " +
            (folder.path() / "data").string() + " --screenshot " + shot + " --frames 1 2>" + errors;
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run(""), 1);
    EXPECT_NE(ReadFile(errors).find("padtrail-live: no display (set DISPLAY, or "
                                    "SDL_VIDEODRIVER=offscreen to draw off screen)\n"),
              std::string::npos)
        << ReadFile(errors);
    EXPECT_FALSE(std::filesystem::exists(shot));
    // Asked for, the invisible driver draws, and the screenshot is its picture.
    EXPECT_EQ(run("SDL_VIDEODRIVER=offscreen"), 0) << ReadFile(errors);
    pictures::Image image;
    std::string error;
    ASSERT_TRUE(pictures::read_png(shot, image, error)) << error;
    EXPECT_EQ(image.width, 1280);
    EXPECT_EQ(image.at(1279, 0), 0xFF202428u);  // the default background
    // The controllers' list needs no window, and so no display.
    const std::string listed = (folder.path() / "list.txt").string();
    const int status =
        std::system(("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
                     "ASAN_OPTIONS=detect_leaks=0 " PADTRAIL_LIVE " --list-controllers >" +
                     listed + " 2>" + errors)
                        .c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(errors);
    EXPECT_EQ(ReadFile(listed), "no controller is connected\n");
}

}  // namespace
