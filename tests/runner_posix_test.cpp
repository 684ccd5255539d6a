// padtrail-host end to end, what only POSIX systems have: signals, FIFOs and
// sockets, devices such as /dev/full, descriptors by name, and the system
// calls a test stands in for to make them fail (failing_calls.h). Its twin
// for every system is runner_test.cpp.
//
// Index, in the file's order (one suite, Runner): a failed output (/dev/full),
// temporary files and signals, progress on a terminal, a reader that goes
// away, a load that fails mid-session, the program's own descriptors, a
// picture its library cannot make, off-screen OpenGL opened only when needed.
#include <fmt/format.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>   // flock
#include <sys/ioctl.h>  // FIONREAD
#include <sys/socket.h>
#include <sys/stat.h>  // mkfifo
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "failing_calls.h"
#include "faulty_calls.h"
#include "help_text.h"
#include "runner_fixture.h"
#include "utf8_path.h"

namespace {

TEST_F(Runner, AFailedOutputFailsTheRunAndTheOthersAreStillWritten) {
    std::ofstream(Path("session.txt")) << "tick 1 1 0 0\nframe 1\n";
    const std::vector<std::pair<std::string, std::string>> outputs = {
        {"--log", "log.txt"},
        {"--settings-text", "page.txt"},
        {"--settings-png", "page.png"},
        {"--animation", "anim.webp"}};
    for (const auto& [failing, ignored] : outputs) {
        std::vector<std::string> args = {Path("session.txt"), "--data", Path("data"), "--trace",
                                         Path("trace.jsonl")};
        for (const auto& [option, name] : outputs) {
            std::filesystem::remove(Path(name));
            args.insert(args.end(), {option, option == failing ? "/dev/full" : Path(name)});
        }
        ASSERT_EQ(Run(args), 1) << failing;
        EXPECT_EQ(err.str(), "padtrail-host: " + failing +
                                 ": cannot write /dev/full: No space left on device\n");
        EXPECT_EQ(IconsAt(285, 195), 1) << failing;
        for (const auto& [option, name] : outputs)
            EXPECT_EQ(std::filesystem::exists(Path(name)), option != failing) << option;
        if (failing != "--settings-text") {
            EXPECT_TRUE(ReadFile(Path("page.txt")).starts_with("Padtrail\n"));
        }
    }
    // Written in place, never replaced: /dev/full is still the device.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));

    // A regular file on a disk that fills up while the run writes it: the
    // run fails and says why, the old file stays whole, and nothing
    // temporary is left. (Where root may mount a small tmpfs.)
    const std::string full = Path("full");
    std::filesystem::create_directory(full);
    if (std::system(("mount -t tmpfs -o size=64k tmpfs " + full + " 2>/dev/null").c_str()) != 0)
        return;
    std::ofstream(full + "/trace.jsonl") << "an earlier trace\n";
    std::ofstream(Path("long.txt")) << "tick 20 1 0 0\nframe 400\n";
    EXPECT_EQ(Run({Path("long.txt"), "--data", Path("data"), "--trace", full + "/trace.jsonl",
                   "--log", Path("log.txt")}),
              1);
    EXPECT_EQ(err.str(), "padtrail-host: --trace: cannot write " + full +
                             "/trace.jsonl: No space left on device\n");
    EXPECT_EQ(ReadFile(full + "/trace.jsonl"), "an earlier trace\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(full),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_FALSE(ReadFile(Path("log.txt")).empty());
    // Full already: a log small enough for one buffer fails as it is
    // completed.
    std::ofstream(full + "/filler") << std::string(1 << 20, 'x');
    EXPECT_EQ(Run({Path("long.txt"), "--data", Path("data"), "--log", full + "/log.txt"}), 1);
    EXPECT_EQ(err.str(),
              "padtrail-host: --log: cannot write " + full + "/log.txt: No space left on device\n");
    EXPECT_FALSE(std::filesystem::exists(full + "/log.txt"));
    std::filesystem::remove(full + "/filler");
    // Pictures that stop fitting: the run goes on, and says so once.
    EXPECT_EQ(Run({Path("long.txt"), "--data", Path("data"), "--png-dir", full + "/frames"}), 1);
    const std::string said = err.str();
    ASSERT_NE(said.find("padtrail-host: --png-dir: cannot write " + full + "/frames/"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("--png-dir: cannot write "), said.rfind("--png-dir: cannot write "))
        << said;
    EXPECT_NE(said.find(": No space left on device\n"), std::string::npos) << said;
    std::filesystem::remove_all(full + "/frames");
    // A data folder whose cfg folder cannot be written: exit 1 before the
    // session runs.
    std::filesystem::create_directories(full + "/data/cfg");
    ASSERT_EQ(std::system(("mount -o remount,ro " + full).c_str()), 0);
    EXPECT_EQ(Run({Path("long.txt"), "--data", full + "/data"}), 1);
    EXPECT_EQ(err.str(), "padtrail-host: cannot use the data folder " + full +
                             "/data: cannot write in " + full +
                             "/data/cfg: Read-only file system\n");
    // A picture folder there, or one to be made there: exit 2, before the
    // session runs.
    for (const std::string& pictures : {full + "/data", full + "/new"}) {
        EXPECT_EQ(Run({Path("long.txt"), "--data", Path("data"), "--png-dir", pictures}), 2);
        EXPECT_EQ(err.str(), "padtrail-host: --png-dir: cannot write in " + pictures +
                                 ": Read-only file system\n");
    }
    std::system(("umount -l " + full).c_str());
}

TEST_F(Runner, TemporaryFilesNeverAccumulate) {
    // One a killed run left goes; one a live writer holds stays.
    const std::string stale = Path("trace.jsonl.0123456789abcdef.tmp");
    const std::string held = Path("trace.jsonl.fedcba9876543210.tmp");
    std::ofstream(stale) << "left by a killed run";
    std::ofstream(held) << "a live writer's";
    const int fd = open(held.c_str(), O_RDONLY);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    // A FIFO under a temporary file's name is no file a killed run left: it
    // stays, and nothing waits for a writer to open it.
    const std::string fifo = Path("trace.jsonl.00000000000000aa.tmp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(RunScript("frame 1\n", {"--trace", Path("trace.jsonl")}), 0) << err.str();
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(held));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    std::filesystem::remove(fifo);
    close(fd);
    std::filesystem::remove(held);
    // Left alone, the program ends with the session's own status.
    std::ofstream(Path("short.txt")) << "frame 1\n";
    std::ofstream(Path("bad.txt")) << "jump\n";
    for (const auto& [script, expected] : {std::pair{"short.txt", 0}, std::pair{"bad.txt", 2}}) {
        const pid_t child = Start(script);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == expected)
            << script << " " << status;
    }
    // SIGINT, SIGTERM and SIGHUP stop the run at once: its outputs are abandoned, the
    // plugin saves, and nothing temporary is left.
    std::ofstream(Path("long.txt")) << "wait 0.2\nframe 1\ntick 100000000 1 0 0\nframe 1\n";
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const pid_t child =
            Start("long.txt", {"--trace", Path("long.jsonl"), "--animation", Path("long.webp")});
        Started("long.jsonl");
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        ExpectNoTemporaryFile();
        EXPECT_FALSE(std::filesystem::exists(Path("long.jsonl")));
        EXPECT_TRUE(std::filesystem::exists(Path("data/cfg/Padtrail.cfg")));
    }
    // SIGKILL leaves its temporary file, under the name it was given; the next
    // run of the same output removes it.
    const pid_t killed = Start("long.txt", {"--trace", Path("long.jsonl")});
    Started("long.jsonl");
    kill(killed, SIGKILL);
    waitpid(killed, nullptr, 0);
    auto temporaries = [&] {
        int found = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            found += entry.path().filename().string().starts_with("long.jsonl.");
        return found;
    };
    EXPECT_EQ(temporaries(), 1);
    ASSERT_EQ(RunScript("frame 1\n", {"--trace", Path("long.jsonl")}), 0) << err.str();
    EXPECT_EQ(temporaries(), 0);

    // Stuck in a call (writing to a FIFO whose reader does not read), the
    // first SIGINT cannot be acted on; the second removes the temporary file
    // and ends the process.
    ASSERT_EQ(mkfifo(Path("nobody-reads").c_str(), 0600), 0);
    const int reader = open(Path("nobody-reads").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::ofstream(Path("frames.txt")) << "frame 2000\n";
    const pid_t stuck =
        Start("frames.txt", {"--log", Path("stuck.txt"), "--trace", Path("nobody-reads")});
    // Until the pipe is full and the writer waits.
    int pending = 0;
    for (int i = 0; i < 1000 && pending < 65536; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ioctl(reader, FIONREAD, &pending);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(stuck, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int status = 0;
    EXPECT_EQ(waitpid(stuck, &status, WNOHANG), 0) << status;  // still there
    bool claimed = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        claimed |= entry.path().filename().string().starts_with("stuck.txt.");
    EXPECT_TRUE(claimed);
    kill(stuck, SIGINT);
    for (int i = 0; i < 500 && waitpid(stuck, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (kill(stuck, 0) == 0) {  // not ended: no hang for the suite
        kill(stuck, SIGKILL);
        waitpid(stuck, &status, 0);
        status = 0;
    }
    close(reader);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    ExpectNoTemporaryFile();
}

// On a terminal, a long run shows how far it is on a line it rewrites; in a
// file it shows none of it.
TEST_F(Runner, ALongRunShowsItsProgressOnATerminalAlone) {
    {
        std::ofstream ticks(Path("ticks.txt"));
        ticks << "frame 1\nmode training\n";  // a directive that is neither counts as neither
        for (int i = 0; i < 40; ++i)
            ticks << "tick 3000000 1 0 0\n";
        ticks << "frame 1\n";
    }
    // How far, of what, how long so far and about how long to go, each line
    // in place of the one before.
    const std::string mark = "\r\x1b[Kpadtrail-host: ";
    int percent = 0, so_far = 0, left = 0, frames_done = 0, frames = 0;
    long long ticks_done = 0, ticks = 0;
    auto progressed = [&](const std::string& text, int least) {
        for (auto at = text.rfind(mark); at != std::string::npos;
             at = at ? text.rfind(mark, at - 1) : std::string::npos) {
            int end = 0;
            if (std::sscanf(text.c_str() + at + mark.size(),
                            "%d%% (frame %d of %d, tick %lld of %lld), %d s, about %d s left%n",
                            &percent, &frames_done, &frames, &ticks_done, &ticks, &so_far, &left,
                            &end) == 7 &&
                end > 0 && percent >= least)
                return true;
        }
        return false;
    };
    // What a run shows on a terminal of its own until `enough`; then it is
    // interrupted.
    auto on_terminal = [&](const std::string& script, std::vector<std::string> more,
                           const std::function<bool(const std::string&)>& enough,
                           bool output_too = false) {
        const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(terminal, 0);
        EXPECT_EQ(grantpt(terminal), 0);
        EXPECT_EQ(unlockpt(terminal), 0);
        const pid_t shown =
            Start(script, std::move(more), ptsname(terminal), O_RDWR | O_NOCTTY, output_too);
        fcntl(terminal, F_SETFL, O_NONBLOCK);
        std::string seen;
        for (int i = 0; i < 6000 && !enough(seen); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            char bytes[256];
            const ssize_t got = read(terminal, bytes, sizeof bytes);
            if (got > 0)
                seen.append(bytes, static_cast<std::size_t>(got));
        }
        kill(shown, SIGINT);
        waitpid(shown, nullptr, 0);
        close(terminal);
        return seen;
    };
    std::string seen =
        on_terminal("ticks.txt", {}, [&](const std::string& text) { return progressed(text, 1); });
    ASSERT_TRUE(progressed(seen, 1)) << seen;
    EXPECT_EQ(frames_done, 1);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(ticks, 120000000);
    EXPECT_NEAR(percent, ticks_done / 1.2e6, 1);
    EXPECT_NE(ticks_done % 3000000, 0) << "drawn only between directives";
    EXPECT_LT(percent, 100);
    // The estimate from the line's own figures, each shown rounded: at 1% the
    // share itself may be anything from 0.5% to 1.5%.
    const double fewest = (so_far - 0.5) / ((percent + 0.5) / 100) - (so_far - 0.5);
    const double most = (so_far + 0.5) / ((percent - 0.5) / 100) - (so_far + 0.5);
    EXPECT_GE(left, std::floor(fewest)) << seen;
    EXPECT_LE(left, std::ceil(most)) << seen;
    // Frames drawn as pictures weigh far more than ticks: while they are drawn
    // the line counts them, and its share is theirs in full. Far enough that
    // a share counted without the pictures' weight shows.
    std::ofstream(Path("pictures.txt")) << "frame 1\nframe 20000\ntick 1000000 1 0 0\n";
    std::filesystem::create_directory(Path("pictures"));
    seen = on_terminal("pictures.txt", {"--png-dir", Path("pictures"), "--crop", "0,0,8,8"},
                       [&](const std::string& text) { return progressed(text, 5); });
    ASSERT_TRUE(progressed(seen, 5)) << seen;
    EXPECT_EQ(frames, 20001);
    EXPECT_GT(frames_done, 1);
    EXPECT_LT(frames_done, frames) << seen;
    EXPECT_EQ(ticks_done, 0);
    EXPECT_EQ(ticks, 1000000);
    EXPECT_NEAR(percent, frames_done * 200 * 100.0 / (ticks + frames * 200.0), 1) << seen;
    // And SIGINT stopped it among the frames, not at their end.
    const auto drawn = std::distance(std::filesystem::directory_iterator(Path("pictures")),
                                     std::filesystem::directory_iterator());
    EXPECT_LT(drawn, frames);

    // A failure said at the end is a line of its own too. Frames without
    // pictures count as ticks do. The trace goes to a FIFO read slowly, so
    // the run is still drawing frames when its progress first shows, however
    // fast the machine; then the reader leaves, and the next frame's write
    // fails.
    std::ofstream(Path("full.txt")) << "frame 1000\ntick 1000 0 0 0\n";
    ASSERT_EQ(mkfifo(Path("trace-fifo").c_str(), 0600), 0);
    int trace_reader = open(Path("trace-fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(trace_reader, 0);
    const std::string failure = "padtrail-host: --trace: cannot write " + Path("trace-fifo");
    seen = on_terminal("full.txt", {"--trace", Path("trace-fifo")}, [&](const std::string& text) {
        if (trace_reader >= 0) {
            char drained[4096];  // a frame's trace is about as long
            [[maybe_unused]] const ssize_t got = read(trace_reader, drained, sizeof drained);
            if (progressed(text, 0)) {
                close(trace_reader);
                trace_reader = -1;
            }
        }
        return text.find(failure) != std::string::npos;
    });
    if (trace_reader >= 0)
        close(trace_reader);
    const auto failed = seen.find(failure);
    ASSERT_NE(failed, std::string::npos) << seen;
    ASSERT_NE(seen.rfind(mark, failed), std::string::npos) << "no progress before the failure";
    EXPECT_EQ(seen.substr(failed - 4, 4), "\r\x1b[K") << seen;
    int weighed = 0;
    for (auto at = seen.find(mark); at < failed; at = seen.find(mark, at + 1))
        if (std::sscanf(seen.c_str() + at + mark.size(), "%d%% (frame %d of %d, tick %lld of %lld)",
                        &percent, &frames_done, &frames, &ticks_done, &ticks) == 5 &&
            frames_done > 0 && percent < 100) {
            EXPECT_NEAR(percent, 100.0 * (frames_done + ticks_done) / (frames + ticks), 1) << seen;
            ++weighed;
        }
    EXPECT_GT(weighed, 0) << seen;

    // The plugin's log lines, on the same terminal, are lines of their own:
    // the progress is cleared before them and drawn again after. The plugin
    // reloads often, so some reload comes after the first progress line
    // however fast the machine.
    {
        std::ofstream reloads(Path("reloads.txt"));
        for (int i = 0; i < 40; ++i)
            reloads << "tick 5000000 1 0 0\nunload\nload\n";
    }
    // A log line that comes while the progress shows (a progress line since
    // the last line end) is the one that must clear it; one right after
    // another log line has nothing to clear.
    const std::string unloading = "Padtrail Plugin unloading.";
    const auto logged_over_progress = [&](const std::string& text) {
        for (auto at = text.find(unloading); at != std::string::npos;
             at = text.find(unloading, at + 1)) {
            const auto shown = text.rfind(mark, at), line_end = text.rfind('\n', at);
            if (shown != std::string::npos && (line_end == std::string::npos || shown > line_end))
                return at;
        }
        return std::string::npos;
    };
    seen = on_terminal(
        "reloads.txt", {},
        [&](const std::string& text) {
            const auto at = logged_over_progress(text);
            return at != std::string::npos && text.find(mark, at) != std::string::npos;
        },
        true);
    const auto logged = logged_over_progress(seen);
    ASSERT_NE(logged, std::string::npos) << seen;
    EXPECT_EQ(seen.substr(logged - 4, 4), "\r\x1b[K") << seen;
    EXPECT_NE(seen.find(mark, logged), std::string::npos) << "no progress after the log line";

    // In a file it shows none of it, however long the run.
    const pid_t quiet = Start("ticks.txt", {}, Path("stderr.txt"), O_WRONLY | O_CREAT | O_TRUNC);
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    kill(quiet, SIGINT);
    waitpid(quiet, nullptr, 0);
    const std::string in_file = ReadFile(Path("stderr.txt"));
    EXPECT_EQ(in_file.find('\r'), std::string::npos) << in_file;
    EXPECT_EQ(in_file.find('%'), std::string::npos) << in_file;
}

// A reader that goes away is a write that fails: exit 1, and the other
// outputs are written.
TEST_F(Runner, AReaderThatGoesAwayFailsTheRunAndTheOtherOutputsAreWritten) {
    std::ofstream(Path("frames.txt")) << "frame 2000\n";
    int status = 0;
    ASSERT_EQ(mkfifo(Path("reader-leaves").c_str(), 0600), 0);
    const int leaving = open(Path("reader-leaves").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(leaving, 0);
    const pid_t piped =
        Start("frames.txt", {"--log", Path("piped.txt"), "--trace", Path("reader-leaves")});
    int pending = 0;
    for (int i = 0; i < 1000 && pending == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ioctl(leaving, FIONREAD, &pending);
    }
    close(leaving);
    for (int i = 0; i < 1500 && waitpid(piped, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (kill(piped, 0) == 0) {  // a write that waits for ever: no hang for the suite
        kill(piped, SIGKILL);
        waitpid(piped, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(ReadFile(Path("piped.txt")).find("Padtrail Plugin loaded!"), std::string::npos);
    ExpectNoTemporaryFile();
}

// A `load` that fails in the middle of a session ends it there, exit 1, saying why.
TEST_F(Runner, ALoadThatFailsMidSessionEndsItWithItsReason) {
    const std::string module = Path("Padtrail.so");
    std::filesystem::copy_file(PADTRAIL_MODULE, module);
    // Long enough before the `load` to replace the module once the plugin has
    // loaded (and made its cfg folder).
    std::ofstream(Path("reload.txt")) << "tick 20000000 0 0 0\nunload\nload\nframe 1\n";
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        const int errors = open(Path("errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(null, 1);
        dup2(errors, 2);
        execl(program.c_str(), program.c_str(), Path("reload.txt").c_str(), "--plugin",
              module.c_str(), "--data", Path("data").c_str(), "--trace",
              Path("trace.jsonl").c_str(), nullptr);
        _exit(127);
    }
    for (int i = 0; i < 2000 && !std::filesystem::exists(Path("data/cfg")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A rebuild that has written half the module, under its name.
    const std::string whole = ReadBytes(PADTRAIL_MODULE);
    std::ofstream(Path("half.so"), std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::filesystem::rename(Path("half.so"), module);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(
        ReadFile(Path("errors.txt"))
            .find("padtrail-host: cannot load the plugin: " + module + ": the module is cut short"),
        std::string::npos)
        << ReadFile(Path("errors.txt"));
    EXPECT_FALSE(std::filesystem::exists(Path("trace.jsonl")));  // the rest never ran
}

// A name for one of the program's own descriptors is written through it: a
// shell's >> keeps what the file held, and a pipe is written as a pipe.
TEST_F(Runner, TheProgramsOwnDescriptorsAreWrittenThrough) {
    std::ofstream(Path("short.txt")) << "frame 1\n";
    // Runs the program with descriptor `fd` going to `target` and the others
    // it writes to nowhere; its exit status.
    auto run_into = [&](int fd, int target, const char* name) {
        const pid_t child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            dup2(target, fd);
            execl(program.c_str(), program.c_str(), Path("short.txt").c_str(), "--data",
                  Path("data").c_str(), "--trace", name, nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::string log_name = Path("session.log");
    for (const auto& [fd, name] : {std::pair{1, "/dev/stdout"},
                                   {1, "/dev/fd/1"},
                                   {1, "/proc/self/fd/1"},
                                   {1, "/dev//stdout"},
                                   {1, "/dev/./stdout"},
                                   {1, "/proc/thread-self/fd/1"},
                                   {1, log_name.c_str()},  // the file itself, by its name
                                   {2, "/dev/stderr"},
                                   {2, "/dev/../dev/stderr"},
                                   {0, "/dev/fd/0"},
                                   {17, "/dev/fd/17"},
                                   {17, "/proc/self/fd/17"}}) {
        std::ofstream(Path("session.log")) << "earlier\n";
        const int log = open(Path("session.log").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        EXPECT_EQ(run_into(fd, log, name), 0) << name;
        close(log);
        const std::string written = ReadFile(Path("session.log"));
        EXPECT_TRUE(written.starts_with("earlier\n{\"frame\":0,")) << name << ": " << written;
        // The plugin's log, which goes to stdout, is not mixed into a trace there.
        if (fd == 1) {
            EXPECT_EQ(written.find("Padtrail Plugin loaded!"), std::string::npos) << name;
        }
    }
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    fcntl(pipe_ends[0], F_SETFD, FD_CLOEXEC);
    const pid_t reader = fork();
    if (reader == 0) {  // reads it all, as `| wc` would
        close(pipe_ends[1]);
        char buffer[4096];
        std::size_t total = 0;
        for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
            total += static_cast<std::size_t>(got);
        _exit(total > 100 ? 0 : 1);
    }
    close(pipe_ends[0]);
    EXPECT_EQ(run_into(1, pipe_ends[1], "/dev/stdout"), 0);
    close(pipe_ends[1]);
    int read_status = 0;
    waitpid(reader, &read_status, 0);
    EXPECT_TRUE(WIFEXITED(read_status) && WEXITSTATUS(read_status) == 0) << read_status;

    // A link another user planted in a shared sticky folder is refused, as
    // the system refuses to follow it: nothing it leads to is replaced.
    if (geteuid() != 0)
        return;  // giving a link to another user takes root
    std::filesystem::create_directory(Path("shared"));
    std::filesystem::permissions(Path("shared"), std::filesystem::perms(01777));
    std::ofstream(Path("victim.txt")) << "not yours";
    std::filesystem::create_symlink(Path("victim.txt"), Path("shared/trace.jsonl"));
    ASSERT_EQ(lchown(Path("shared/trace.jsonl").c_str(), 65534, 65534), 0);
    EXPECT_EQ(RunScript("frame 1\n", {"--trace", Path("shared/trace.jsonl")}), 2);
    EXPECT_NE(err.str().find("--trace: cannot write " + Path("shared/trace.jsonl") +
                             ": a link another user placed in a shared folder"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(ReadFile(Path("victim.txt")), "not yours");
}

// A picture its library cannot make fails the run with the library's reason:
// the output is not written, the others are.
TEST_F(Runner, APictureItsLibraryCannotMakeFailsTheRunWithTheReason) {
    // Four frames that differ: each is encoded when the next comes, the last
    // at the end.
    std::ofstream(Path("session.txt")) << "tick 1 1 0 0\nframe 1\ntick 1 -1 0 0\nframe 1\ntick 1 0 "
                                          "1 0\nframe 1\ntick 1 0 -1 0\nframe 1\n";
    FaultyCalls faulty;
    const struct {
        void (*arm)(failing_calls::Armed&);
        std::string option, name, said;
    } rows[] = {
        {[](failing_calls::Armed& calls) { calls.webp_wrong_version = true; }, "--animation",
         "a.webp", "--animation: cannot write {}: libwebp: wrong version"},
        {[](failing_calls::Armed& calls) { calls.webp_encode_error = 1; }, "--animation", "a.webp",
         "--animation: cannot write {}: libwebp: cannot encode a frame (error 1)"},
        // The second frame, as the third comes: said once, whether the
        // frames after it could be encoded or not.
        {[](failing_calls::Armed& calls) {
             calls.webp_encode_error = 3;
             calls.webp_encodes_before_error = 1;
             calls.webp_errors = 1;
         },
         "--animation", "a.webp",
         "--animation: cannot write {}: libwebp: cannot encode a frame (error 3)"},
        {[](failing_calls::Armed& calls) {
             calls.webp_encode_error = 3;
             calls.webp_encodes_before_error = 1;
         },
         "--animation", "a.webp",
         "--animation: cannot write {}: libwebp: cannot encode a frame (error 3)"},
        {[](failing_calls::Armed&) {
             // The size in the header, written last: the one write of four bytes.
             atomic_file::system_calls().write = [](const void* data, std::size_t size,
                                                    std::FILE* file) -> std::size_t {
                 if (size != 4)
                     return std::fwrite(data, 1, size, file);
                 errno = EIO;
                 return 0;
             };
         },
         // The system's reason, as for any other output (a full disk's too).
         "--animation", "a.webp", "--animation: cannot write {}: Input/output error"},
        {[](failing_calls::Armed& calls) { calls.png_write_error = true; }, "--settings-png",
         "page.png",
         "--settings-png: cannot make the settings picture: error while writing to output stream"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.said);
        failing_calls::Disarm disarm;
        row.arm(failing_calls::armed());
        EXPECT_EQ(Run({Path("session.txt"), "--data", Path("data"), "--trace", Path("trace.jsonl"),
                       row.option, Path(row.name)}),
                  1);
        atomic_file::system_calls() = faulty.saved;
        EXPECT_EQ(err.str(),
                  "padtrail-host: " + fmt::format(fmt::runtime(row.said), Path(row.name)) + "\n");
        EXPECT_FALSE(std::filesystem::exists(Path(row.name)));
        EXPECT_TRUE(std::filesystem::exists(Path("trace.jsonl")));
        std::filesystem::remove(Path("trace.jsonl"));
    }
    // Nor is one read back with another libwebp.
    {
        failing_calls::Disarm disarm;
        failing_calls::armed().webp_wrong_version = true;
        pictures::DecodedAnimation animation;
        std::string error;
        EXPECT_FALSE(
            pictures::read_animation(PADTRAIL_SOURCE_DIR "/docs/demo.webp", animation, error));
        EXPECT_EQ(error, "libwebp: wrong version");
    }
    // Nor one past 4 GiB, which its header cannot say: here a frame of 32 MiB
    // shown for as long as an animation lasts, in 135 frames.
    {
        failing_calls::Disarm disarm;
        failing_calls::armed().webp_encoded_bytes = 32 << 20;
        struct Counted final : pictures::AnimationSink {
            void write(std::string_view bytes) override { size += bytes.size(); }
            bool overwrite(std::uint64_t, std::string_view) override { return ++overwrites, true; }
            std::uint64_t size = 0;
            int overwrites = 0;
        } sink;
        pictures::AnimationWriter writer(sink);
        pictures::Image image;
        image.width = image.height = 2;
        image.pixels.assign(4, 0xFF000000u);
        std::string error;
        ASSERT_TRUE(writer.add(image, 0, error)) << error;
        EXPECT_FALSE(writer.finish(pictures::kLongestAnimationMs, error));
        EXPECT_EQ(error, "the animation is larger than 4 GiB");
        EXPECT_GT(sink.size, 4ull << 30);
        EXPECT_EQ(sink.overwrites, 0);
    }
    // An earlier run's pictures, one of which cannot be removed: nothing
    // runs.
    ASSERT_EQ(Run({Path("session.txt"), "--data", Path("data"), "--png-dir", Path("frames")}), 0);
    const std::filesystem::path earlier =
        std::filesystem::directory_iterator(Path("frames"))->path();
    failing_calls::Disarm disarm;
    failing_calls::armed().within = earlier;
    failing_calls::armed().remove_error = EACCES;
    EXPECT_EQ(Run({Path("session.txt"), "--data", Path("data"), "--png-dir", Path("frames"),
                   "--trace", Path("trace.jsonl")}),
              1)
        << err.str();
    EXPECT_EQ(err.str(), "padtrail-host: cannot clear " + Path("frames") + ": " +
                             std::strerror(EACCES) + "\n");
    EXPECT_TRUE(std::filesystem::exists(earlier));
    EXPECT_FALSE(std::filesystem::exists(Path("trace.jsonl")));
}

// Off-screen OpenGL, and the LLVM it pulls in, are opened only for a settings
// picture: a run without one (--version, pictures of frames) never loads them.
TEST_F(Runner, OffScreenOpenGLIsOpenedOnlyForASettingsPicture) {
    std::ofstream(Path("session.txt")) << "tick 1 0.5 0 0\nframe 1\n";
    const auto opens_mesa = [&](std::vector<std::string> more) {
        // glibc's loader names on stderr each library it loads.
        setenv("LD_DEBUG", "libs", 1);
        const pid_t child = Start("session.txt", more, Path("loader.txt"), O_WRONLY | O_CREAT);
        unsetenv("LD_DEBUG");
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(Path("loader.txt"));
        const std::string loaded = ReadFile(Path("loader.txt"));
        EXPECT_NE(loaded.find("libstdc++"), std::string::npos);  // the loader did speak
        return loaded.find("libOSMesa") != std::string::npos;
    };
    EXPECT_FALSE(opens_mesa({"--version"}));
    EXPECT_FALSE(opens_mesa({"--png-dir", Path("frames"), "--animation", Path("a.webp")}));
    EXPECT_TRUE(opens_mesa({"--settings-png", Path("page.png")}));
    EXPECT_TRUE(std::filesystem::exists(Path("page.png")));
}

}  // namespace
