// The output rule and output files as units: what a run may write, checked
// against what it reads, and a file that appears under its name only whole.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>  // makedev
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#else
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>  // std::strerror
#include <sstream>
#include <thread>

#include "faulty_calls.h"
#ifndef _WIN32
#include "failing_calls.h"
#endif

#include "interrupts.h"
#include "module_copy.h"
#include "output_file.h"
#include "output_rule.h"
#include "own_temporary_folder.h"
#include "plugin_fixture.h"
#include "program.h"
#include "progress.h"
#include "scratch_folder.h"
#include "terminal.h"

namespace {

namespace fs = std::filesystem;

TEST(OutputRule, AnOutputMayNameNoInputNorAnotherOutputUnderAnyName) {
    TempFolder folder;
    const fs::path script = folder.path() / "session.txt";
    std::ofstream(script) << "frame 1\n";
    fs::create_directories(folder.path() / "sub");
    const struct {
        const char* name;
        fs::path trace;
        fs::path log;
        const char* conflict;  // empty: none
    } cases[] = {
        {"apart", folder.path() / "trace.jsonl", folder.path() / "log.txt", ""},
        {"the script itself", script, folder.path() / "log.txt",
         "--trace names the session script ("},
        {"the script through ..", folder.path() / "sub" / ".." / "session.txt",
         folder.path() / "log.txt", "--trace names the session script ("},
        {"two outputs, one file", folder.path() / "out.txt", folder.path() / "sub/../out.txt",
         "--trace and --log name the same file ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outputs::OutputRule rule;
        rule.input("the session script", script);
        rule.output("--trace", c.trace);
        rule.output("--log", c.log);
        const std::optional<std::string> conflict = rule.conflict();
        if (*c.conflict == '\0') {
            EXPECT_FALSE(conflict) << *conflict;
        } else {
            ASSERT_TRUE(conflict);
            EXPECT_EQ(conflict->rfind(c.conflict, 0), 0u) << *conflict;
        }
        EXPECT_TRUE(rule.names(script));
        EXPECT_FALSE(rule.names(folder.path() / "elsewhere.txt"));
    }
}

TEST(OutputFile, AppearsUnderItsNameOnlyWholeAndAbandonedLeavesTheOldOne) {
    TempFolder folder;
    const fs::path path = folder.path() / "out.txt";
    std::ofstream(path) << "old";

    outputs::OutputFile abandoned;
    ASSERT_TRUE(abandoned.prepare(path)) << abandoned.failure();
    abandoned.write("new");
    abandoned.abandon();
    EXPECT_EQ(ReadFile(path), "old");

    outputs::OutputFile file;
    ASSERT_TRUE(file.prepare(path)) << file.failure();
    file.write("new ");
    file.write("content");
    EXPECT_EQ(ReadFile(path), "old");
    ASSERT_TRUE(file.commit()) << file.failure();
    EXPECT_EQ(ReadFile(path), "new content");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);

    // A place that cannot be written is found before anything is written.
    outputs::OutputFile nowhere;
    EXPECT_FALSE(nowhere.prepare(folder.path() / "missing" / "out.txt"));
    EXPECT_FALSE(nowhere.failure().empty());
}

TEST(OutputFile, UnpreparedItWritesNothingAndDroppedItLeavesNothing) {
    TempFolder folder;
    outputs::OutputFile unprepared;
    unprepared.write("text");
    EXPECT_FALSE(unprepared.overwrite(0, "t"));
    EXPECT_FALSE(unprepared.in_place());
    EXPECT_TRUE(unprepared.commit());
    EXPECT_EQ(unprepared.failure(), "");
    {
        outputs::OutputFile dropped;
        ASSERT_TRUE(dropped.prepare(folder.path() / "dropped.txt"));
        dropped.write("text");
        EXPECT_FALSE(dropped.in_place());
        EXPECT_TRUE(dropped.overwrite(1, "E"));
    }
    EXPECT_TRUE(fs::is_empty(folder.path()));  // neither the file nor its temporary one
    std::string reason;
    EXPECT_FALSE(outputs::write_whole_file(folder.path() / "missing" / "x.txt", "x", reason));
    EXPECT_NE(reason.find("No such file or directory"), std::string::npos) << reason;
    EXPECT_TRUE(outputs::write_whole_file(folder.path() / "whole.txt", "whole", reason)) << reason;
    EXPECT_EQ(ReadFile(folder.path() / "whole.txt"), "whole");
}

// A write that fails is the output's failure at once, and the old file stays
// whole; so is a write over earlier bytes.
TEST(OutputFile, AFailedWriteIsItsFailureAtOnce) {
    TempFolder folder;
    const fs::path path = folder.path() / "out.txt";
    std::ofstream(path) << "old";
    FaultyCalls faulty;
    auto full = [](const void*, std::size_t, std::FILE*) -> std::size_t {
        errno = ENOSPC;
        return 0;
    };
    for (bool over : {false, true}) {
        SCOPED_TRACE(over ? "writing over" : "writing on");
        outputs::OutputFile file;
        ASSERT_TRUE(file.prepare(path)) << file.failure();
        file.write("new");
        atomic_file::system_calls().write = full;
        if (over)
            EXPECT_FALSE(file.overwrite(0, "N"));
        else
            file.write("more");
        atomic_file::system_calls() = faulty.saved;
        EXPECT_EQ(file.failure(), std::strerror(ENOSPC));
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(ReadFile(path), "old");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()),
                  1);
    }
}

#ifndef _WIN32
// A device that cannot be opened when the first write comes, or closed once
// written, is the output's failure, with the system's reason: a terminal, for
// a program that has none; a device whose close reports an error.
TEST(OutputFile, ADeviceThatCannotBeOpenedOrClosedIsItsFailure) {
    {
        // A device of the test's own where it may make one (as root, where a
        // fault renaming over it would replace the machine's /dev/null);
        // else the machine's, which no rename by this user can replace.
        TempFolder folder;
        static std::string device;
        device = (folder.path() / "null").string();
        const int opened = ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0
                               ? ::open(device.c_str(), O_WRONLY)
                               : -1;  // none made, or a folder mounted without devices
        if (opened < 0)
            device = "/dev/null";
        else
            ::close(opened);
        failing_calls::Disarm disarm;
        failing_calls::armed().within = device;
        failing_calls::armed().close_error = EIO;
        outputs::OutputFile file;
        ASSERT_TRUE(file.prepare(device)) << file.failure();
        file.write("written");
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.failure(), std::strerror(EIO));
    }
    EXPECT_EXIT(
        {
            setsid();
            outputs::OutputFile file;
            const bool ok = file.prepare("/dev/tty") && file.in_place() && !file.commit() &&
                            file.failure() == std::strerror(ENXIO);
            std::fprintf(stderr, "failure: %s\n", file.failure().c_str());
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "failure: No such device or address");
}
#endif

#ifndef _WIN32
// A descriptor of the program's own and a FIFO are written in place, and
// cannot be written over; the same output object then writes a regular file
// beside its name again.
TEST(OutputFile, InPlaceThroughItsOwnDescriptorOrTheFifoItNames) {
    TempFolder folder;
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    outputs::OutputFile file;
    ASSERT_TRUE(file.prepare("/dev/fd/" + std::to_string(ends[1]))) << file.failure();
    EXPECT_TRUE(file.in_place());
    file.write("abc");
    EXPECT_FALSE(file.overwrite(0, "x"));
    ASSERT_TRUE(file.commit()) << file.failure();
    char bytes[16];
    EXPECT_EQ(read(ends[0], bytes, sizeof bytes), 3);
    EXPECT_EQ(std::string(bytes, 3), "abc");
    // Dropped, it lets go of its copy of the descriptor: with the program's
    // own closed too, the reader sees the end.
    ASSERT_TRUE(file.prepare("/dev/fd/" + std::to_string(ends[1])));
    close(ends[1]);
    file.abandon();
    EXPECT_EQ(read(ends[0], bytes, sizeof bytes), 0);
    close(ends[0]);
    // And so it does when it goes away unfinished, after what it wrote.
    ASSERT_EQ(pipe(ends), 0);
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    {
        outputs::OutputFile unfinished;
        ASSERT_TRUE(unfinished.prepare("/dev/fd/" + std::to_string(ends[1])));
        unfinished.write("abc");
    }
    close(ends[1]);
    EXPECT_EQ(read(ends[0], bytes, sizeof bytes), 3);  // in place, what was written went out
    EXPECT_EQ(read(ends[0], bytes, sizeof bytes), 0);
    close(ends[0]);
    // A descriptor open only for reading names a file the program reads: it
    // is refused, and the file stays as it is.
    const fs::path input = folder.path() / "input.txt";
    std::ofstream(input) << "input";
    const int reading = open(input.c_str(), O_RDONLY);
    EXPECT_FALSE(file.prepare("/dev/fd/" + std::to_string(reading)));
    EXPECT_EQ(file.failure(), "Invalid argument");
    close(reading);
    EXPECT_EQ(ReadFile(input), "input");
    // A FIFO is opened even when nothing is written: its reader sees a writer
    // come and go.
    const fs::path fifo = folder.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_TRUE(file.prepare(fifo)) << file.failure();
    EXPECT_TRUE(file.in_place());
    ASSERT_TRUE(file.commit()) << file.failure();
    pollfd hung_up{reader, POLLIN, 0};
    EXPECT_EQ(poll(&hung_up, 1, 0), 1);
    EXPECT_TRUE(hung_up.revents & POLLHUP);
    close(reader);
    // Then a regular file, beside its name until complete.
    std::ofstream(folder.path() / "out.txt") << "old";
    ASSERT_TRUE(file.prepare(folder.path() / "out.txt"));
    EXPECT_FALSE(file.in_place());
    file.write("new");
    EXPECT_EQ(ReadFile(folder.path() / "out.txt"), "old");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(ReadFile(folder.path() / "out.txt"), "new");
}
#endif
#ifndef _WIN32
// A run's own folder in TMPDIR: made for it alone, gone at its end, and
// gone with it one a killed run left; another live run's stays.
TEST(ScratchFolder, ItsOwnGoesAtTheEndAndSoDoesOneAKilledRunLeft) {
    TempFolder folder;
    const fs::path tmp = folder.path() / "tmp";
    // Two left by killed runs: one without its mark, one with the mark no
    // run holds any more.
    fs::create_directories(tmp / "padtrail-x.0123456789abcdef.tmp.d/cfg");
    fs::create_directories(tmp / "padtrail-x.00000000000000aa.tmp.d/cfg");
    std::ofstream(tmp / "padtrail-x.00000000000000aa.tmp") << "";
    const OwnTemporaryFolder temporary(tmp.string());
    const auto descriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const auto open_before = descriptors();
    {
        outputs::ScratchFolder live, other;
        std::string error;
        ASSERT_TRUE(live.create("padtrail-x", error)) << error;
        const fs::path first = live.path();
        ASSERT_TRUE(live.create("padtrail-x", error)) << error;  // again: the first one goes
        EXPECT_FALSE(fs::exists(first));
        EXPECT_TRUE(fs::is_directory(live.path()));
        EXPECT_EQ(fs::status(live.path()).permissions(), fs::perms::owner_all);
        ASSERT_TRUE(other.create("padtrail-x", error)) << error;
        EXPECT_TRUE(fs::is_directory(live.path()));  // in use: kept
        // Each folder and the mark beside it; the killed run's is gone.
        int folders = 0, marks = 0;
        for (const auto& entry : fs::directory_iterator(tmp)) {
            if (entry.is_directory()) {
                ++folders;
            } else {
                ++marks;
                EXPECT_EQ(entry.status().permissions(),
                          fs::perms::owner_read | fs::perms::owner_write);
            }
        }
        EXPECT_EQ(folders, 2);
        EXPECT_EQ(marks, 2);
        std::ofstream(live.path() / "Padtrail.cfg") << "kept in it";
        other.remove();
        EXPECT_FALSE(fs::exists(other.path()));
    }
    EXPECT_TRUE(fs::is_empty(tmp));
    EXPECT_EQ(descriptors(), open_before);  // each mark's descriptor let go
    // No TMPDIR, or an empty one: the system's.
    for (const char* none : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
        none ? setenv("TMPDIR", none, 1) : unsetenv("TMPDIR");
        EXPECT_EQ(platform::temporary_folders(), std::vector<fs::path>{"/tmp"});
    }
    // The program's own folder, where the system cannot say where the program
    // is: the current one.
    EXPECT_EQ(platform::program_folder(), fs::canonical("/proc/self/exe").parent_path());
    failing_calls::Disarm disarm;
    failing_calls::armed().within = "/proc/self/exe";
    failing_calls::armed().resolve_error = ENOENT;
    EXPECT_EQ(platform::program_folder(), ".");
}
#endif

#ifndef _WIN32
// Where the run's folder cannot be made, the error says why and nothing is
// left: neither the folder nor its mark, nor a descriptor.
TEST(ScratchFolder, WhereItCannotBeMadeItSaysWhyAndLeavesNothing) {
    TempFolder folder;
    const fs::path tmp = folder.path() / "tmp";
    const OwnTemporaryFolder temporary(tmp.string());
    const std::string in_tmp = "cannot make a folder in " + tmp.string() + ": ";
    const struct {
        void (*arm)(failing_calls::Armed&);
        std::string error;
    } rows[] = {
        {[](failing_calls::Armed& calls) { calls.noexec = true; },
         "no temporary folder stands (TMPDIR, then the system's)"},
        {[](failing_calls::Armed& calls) { calls.create_error = EACCES; },
         in_tmp + std::strerror(EACCES)},
        {[](failing_calls::Armed& calls) { calls.mkdir_error = EMLINK; },
         in_tmp + std::strerror(EMLINK)},
        {[](failing_calls::Armed& calls) { calls.chmod_error = EPERM; },
         in_tmp + std::strerror(EPERM)},
    };
    const int before = failing_calls::open_descriptors();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.error);
        failing_calls::Disarm disarm;
        failing_calls::armed().within = tmp;
        row.arm(failing_calls::armed());
        outputs::ScratchFolder scratch;
        std::string error;
        EXPECT_FALSE(scratch.create("padtrail-x", error));
        EXPECT_EQ(error, row.error);
        EXPECT_TRUE(fs::is_empty(tmp));
        EXPECT_EQ(failing_calls::open_descriptors(), before);
    }
}
#endif

#ifndef _WIN32
// The module's copy: private, in TMPDIR when it can run code there, the copy
// a killed run left removed; it lets go of what it held once, and never of a
// descriptor it did not open.
TEST(ModuleCopy, APrivateCopyWhereItCanRunAndNothingLeftHeld) {
    if (fcntl(0, F_GETFD) == -1) {
        ASSERT_EQ(open("/dev/null", O_RDONLY), 0);  // a descriptor 0 to keep
    }
    TempFolder folder;
    const fs::path tmp = folder.path() / "tmp";
    fs::create_directories(tmp);
    const fs::path module = PADTRAIL_MODULE;
    const fs::path stale =
        tmp / ("padtrail-live-" + module.filename().string() + ".0123456789abcdef.tmp");
    std::ofstream(stale) << "left by a killed run";
    const OwnTemporaryFolder temporary(tmp.string());
    {
        outputs::ModuleCopy unused;  // never made: nothing to let go
    }
    {
        outputs::ModuleCopy copy;
        std::string error;
        ASSERT_TRUE(copy.make(module, error)) << error;
        EXPECT_EQ(copy.path().parent_path(), tmp);
        EXPECT_EQ(ReadBytes(copy.path().string()), ReadBytes(module.string()));
        EXPECT_EQ(fs::status(copy.path()).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_FALSE(fs::exists(stale));
        copy.let_go();
    }
    EXPECT_NE(fcntl(0, F_GETFD), -1);
    // Nowhere to copy it: each folder tried, with its reason, or none that
    // may run code.
    failing_calls::Disarm disarm;
    failing_calls::armed().within = "/";
    failing_calls::armed().create_error = EACCES;
    outputs::ModuleCopy copy;
    std::string error;
    EXPECT_FALSE(copy.make(module, error));
    EXPECT_EQ(error, "cannot copy it to a temporary folder: " + tmp.string() + ": " +
                         std::strerror(EACCES) + "; /tmp: " + std::strerror(EACCES));
    failing_calls::armed().noexec = true;
    EXPECT_FALSE(copy.make(module, error));
    EXPECT_EQ(error, "cannot copy it: no temporary folder stands that may run code (TMPDIR, "
                     "then the system's; one mounted noexec may not)");
    EXPECT_TRUE(fs::is_empty(tmp));
}
#endif

#ifndef _WIN32
// The first signal only asks the program to stop; a second, for a program
// stuck in a call, removes the temporary files still registered, and only
// those, and ends the process by that signal.
// A second of work passes before the line first shows. Half the work done
// after a second is "1 s" so far and about as long to go, whatever the load.
TEST(Progress, ShowsAfterASecondRedrawsInPlaceAndClearsItsLine) {
    std::ostringstream terminal;
    {
        messages::Progress progress(terminal, true, "padtrail-host", 200);
        EXPECT_FALSE(progress.due());
        progress.update(10, "frame 1 of 20");
        EXPECT_EQ(terminal.str(), "");
        std::this_thread::sleep_for(std::chrono::milliseconds(1050));
        EXPECT_TRUE(progress.due());
        progress.update(100, "frame 10 of 20");
        EXPECT_FALSE(progress.due());
        EXPECT_EQ(terminal.str(),
                  "\r\x1b[Kpadtrail-host: 50% (frame 10 of 20), 1 s, about 1 s left");
        progress.update(150);  // too soon after the last
        EXPECT_EQ(terminal.str().find("75%"), std::string::npos);
        std::this_thread::sleep_for(std::chrono::milliseconds(260));
        terminal.str("");
        progress.update(0);
        EXPECT_EQ(terminal.str(), "\r\x1b[Kpadtrail-host: 0%, 1 s");  // no estimate from nothing
        terminal.str("");
        progress.clear();
        EXPECT_EQ(terminal.str(), "\r\x1b[K");
        progress.clear();  // nothing shown: nothing to clear
        EXPECT_EQ(terminal.str(), "\r\x1b[K");
        std::this_thread::sleep_for(std::chrono::milliseconds(260));
        progress.update(150);  // shown again, and left for the end to clear
        EXPECT_NE(terminal.str().find("75%"), std::string::npos);
        terminal.str("");
    }
    EXPECT_EQ(terminal.str(), "\r\x1b[K");
    // Cleared at the end, for good; and never shown when not enabled or for no work.
    for (const bool enabled : {true, false}) {
        std::ostringstream line;
        {
            messages::Progress progress(line, enabled, "work", enabled ? 4 : 0);
            messages::Progress none(line, enabled, "none", 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1010));
            progress.update(2);
            none.update(0);
            EXPECT_EQ(line.str(), enabled ? "\r\x1b[Kwork: 50%, 1 s, about 1 s left" : "");
            line.str("");
            progress.finish();
            EXPECT_EQ(line.str(), enabled ? "\r\x1b[K" : "");
            std::this_thread::sleep_for(std::chrono::milliseconds(260));
            EXPECT_FALSE(progress.due() || none.due());
            progress.update(3);
        }
        EXPECT_EQ(line.str(), enabled ? "\r\x1b[K" : "") << enabled;
    }
}

TEST(Interrupts, ASecondSignalRemovesTheRegisteredTemporaryFilesAndEnds) {
    TempFolder folder;
    const fs::path kept = folder.path() / "a-long-name-that-was-let-go.tmp";
    const fs::path lone = folder.path() / "let-go.tmp";
    const fs::path first = folder.path() / "short.tmp", second = folder.path() / "second.tmp";
    for (const auto& path : {kept, lone, first, second})
        std::ofstream(path) << "temporary";
    const pid_t child = fork();
    if (child == 0) {
        outputs::catch_interrupts();
        // Slots let go beside one still held: the first slot taken again and
        // again, at last by a shorter name; another not taken again.
        outputs::register_temporary(kept);
        outputs::register_temporary(first);
        outputs::register_temporary(lone);
        outputs::unregister_temporary(lone);
        outputs::unregister_temporary(kept);
        // Outputs written and done with, or dropped, hold no slot, however
        // many there were.
        for (int i = 0; i < 40; ++i) {
            outputs::OutputFile done, dropped;
            if (!done.prepare(folder.path() / "done.txt") || !done.commit() ||
                !dropped.prepare(folder.path() / "dropped.txt"))
                _exit(5);
        }
        outputs::register_temporary(second);
        std::raise(SIGTERM);
        if (outputs::interrupted() != SIGTERM || !fs::exists(first))
            _exit(3);
        std::raise(SIGTERM);
        _exit(4);  // still alive
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(lone));
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
}
#endif

// The progress line is shown only where it can be read: on a terminal, not in
// a file nor to the null device (which Windows' C library takes for a
// terminal). On Windows, a console, with its control sequences turned on, or
// the line's would show as text.
TEST(Terminal, StandardErrorIsOneOnlyWhenItIs) {
    TempFolder folder;
    const std::string file = (folder.path() / "errors.txt").string();
#ifdef _WIN32
    const char* null_device = "NUL";
    FreeConsole();  // the one the test may run in is not ours to change
    ASSERT_TRUE(AllocConsole()) << GetLastError();
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(console, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD mode = 0;
    ASSERT_TRUE(GetConsoleMode(console, &mode) &&
                SetConsoleMode(console, mode & ~DWORD(ENABLE_VIRTUAL_TERMINAL_PROCESSING)));
    const int terminal = _open_osfhandle(reinterpret_cast<intptr_t>(console), _O_WRONLY);
#else
    const char* null_device = "/dev/null";
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_TRUE(terminal >= 0 && grantpt(terminal) == 0 && unlockpt(terminal) == 0);
    const int side = open(ptsname(terminal), O_WRONLY | O_NOCTTY);
    ASSERT_GE(side, 0);
#endif
    std::fflush(stderr);
    const int saved = dup(2);
    auto is_terminal = [](int fd) {
        dup2(fd, 2);
        return platform::stderr_is_terminal();
    };
    const int to_file = open(file.c_str(), O_WRONLY | O_CREAT, 0600);
    const int to_null = open(null_device, O_WRONLY);
#ifdef _WIN32
    EXPECT_TRUE(is_terminal(terminal));
    ASSERT_TRUE(GetConsoleMode(console, &mode));
    EXPECT_TRUE(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) << mode;
#else
    EXPECT_TRUE(is_terminal(side));
    close(side);
#endif
    EXPECT_FALSE(is_terminal(to_file));
    EXPECT_FALSE(is_terminal(to_null));
    dup2(saved, 2);
    for (const int fd : {saved, to_file, to_null, terminal})
        close(fd);
}

}  // namespace
