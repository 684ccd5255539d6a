// The atomic-file protocol on its own: whole or not at all whatever fails,
// final permissions from the first byte, and links followed as the system
// follows them.
#include <cerrno>
#include <cstring>  // std::strerror
#include <functional>
#include <optional>
#include <utility>  // std::exchange
#include <vector>
#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>       // setgroups
#include <sys/file.h>  // flock
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "atomic_file.h"
#include "failing_calls.h"
#include "faulty_calls.h"
#include "system_file.h"
#include "plugin_fixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFile, ReplacesTheFileWholeOrLeavesItAsItWas) {
    TempFolder folder;
    const fs::path target = folder.path() / "settings.cfg";
    const struct {
        const char* fault;
        void (*make)(atomic_file::SystemCalls&);
        const char* reason;
    } rows[] = {
        {"none", [](atomic_file::SystemCalls&) {}, ""},
        {"a full disk at the write",
         [](atomic_file::SystemCalls& calls) {
             calls.write = [](const void*, std::size_t, std::FILE*) -> std::size_t {
                 errno = ENOSPC;
                 return 0;
             };
         },
         std::strerror(ENOSPC)},
        {"a full disk at the flush",
         [](atomic_file::SystemCalls& calls) {
             calls.flush = [](std::FILE*) {
                 errno = ENOSPC;
                 return EOF;
             };
         },
         std::strerror(ENOSPC)},
        {"the content not put on the disk",
         [](atomic_file::SystemCalls& calls) {
             calls.sync = [](std::FILE*) {
                 errno = EIO;
                 return false;
             };
         },
         std::strerror(EIO)},
        {"an error at the close",
         [](atomic_file::SystemCalls& calls) {
             calls.close = [](std::FILE* file) {
                 std::fclose(file);
                 errno = EIO;
                 return EOF;
             };
         },
         std::strerror(EIO)},
        {"the old file's mode refused",
         [](atomic_file::SystemCalls& calls) {
             calls.set_mode = [](std::FILE*, const fs::path&, fs::perms) {
                 errno = EPERM;
                 return false;
             };
         },
         std::strerror(EPERM)},
        {"a refused rename",
         [](atomic_file::SystemCalls& calls) {
             calls.rename = [](const fs::path&, const fs::path&, std::error_code& error) {
                 error = std::make_error_code(std::errc::permission_denied);
             };
         },
         "Permission denied"},
    };
    for (const auto& row : rows) {
        std::ofstream(target, std::ios::binary | std::ios::trunc) << "the old settings\n";
        FaultyCalls faulty;
        row.make(atomic_file::system_calls());
        std::string reason;
        const bool replaced =
            atomic_file::replace_file(target, "the new settings\n", false, reason);
        EXPECT_EQ(replaced, *row.reason == '\0') << row.fault;
        EXPECT_EQ(reason, row.reason) << row.fault;
        EXPECT_EQ(ReadBytes(target), replaced ? "the new settings\n" : "the old settings\n")
            << row.fault;
        EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"settings.cfg"}) << row.fault;
    }

    // Whole across a power cut: the content is on the disk before the name
    // leads to it, and the folder's new name after.
    {
        FaultyCalls faulty;
        static std::vector<std::string> calls;
        calls.clear();
        atomic_file::system_calls().flush = [](std::FILE* file) {
            calls.push_back("flush");
            return std::fflush(file);
        };
        atomic_file::system_calls().sync = [](std::FILE* file) {
            calls.push_back("sync");
            return atomic_file::system::sync(file);
        };
        atomic_file::system_calls().close = [](std::FILE* file) {
            calls.push_back("close");
            return std::fclose(file);
        };
        atomic_file::system_calls().rename = [](const fs::path& from, const fs::path& to,
                                                std::error_code& error) {
            calls.push_back("rename");
            atomic_file::system::rename(from, to, error);
        };
        atomic_file::system_calls().sync_folder = [](const fs::path& synced) {
            calls.push_back("sync " + synced.filename().string());
        };
        std::string reason;
        ASSERT_TRUE(atomic_file::replace_file(target, "synced\n", false, reason)) << reason;
        EXPECT_EQ(calls, (std::vector<std::string>{"flush", "sync", "close", "rename",
                                                   "sync " + folder.path().filename().string()}));
        EXPECT_EQ(ReadBytes(target), "synced\n");
    }

    // Begun again before it was committed: the first content is dropped with
    // its temporary file. Writing to a file not begun does nothing.
    atomic_file::AtomicFile file;
    ASSERT_TRUE(file.begin(folder.path() / "first.txt")) << file.failure();
    file.write("dropped");
    ASSERT_TRUE(file.begin(target)) << file.failure();
    file.write("kept\n");
    ASSERT_TRUE(file.commit()) << file.failure();
    EXPECT_EQ(ReadBytes(target), "kept\n");
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"settings.cfg"});
    file.write("after the commit");
    EXPECT_FALSE(file.overwrite(0, "after the commit"));
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(ReadBytes(target), "kept\n");

    // Once a write has failed, nothing more is written, and nothing over it;
    // the first failure is the one reported.
    {
        FaultyCalls faulty;
        ASSERT_TRUE(file.begin(target)) << file.failure();
        atomic_file::system_calls().write = [](const void*, std::size_t,
                                               std::FILE*) -> std::size_t {
            errno = ENOSPC;
            return 0;
        };
        file.write("lost");
        static bool written_after_the_loss = false;
        atomic_file::system_calls().write = [](const void*, std::size_t size,
                                               std::FILE*) -> std::size_t {
            written_after_the_loss = true;
            return size;
        };
        atomic_file::system_calls().flush = [](std::FILE*) {
            errno = EIO;
            return EOF;
        };
        file.write("after the loss");
        EXPECT_FALSE(file.overwrite(0, "over the loss"));
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.failure(), std::strerror(ENOSPC));
        EXPECT_FALSE(written_after_the_loss);
    }
    EXPECT_EQ(ReadBytes(target), "kept\n");

    // A write over the middle that fails is the failure; a mode the system
    // refuses at the start drops the temporary file at once, not when the
    // writer goes.
    {
        FaultyCalls faulty;
        ASSERT_TRUE(file.begin(target)) << file.failure();
        file.write("abc");
        atomic_file::system_calls().write = [](const void*, std::size_t,
                                               std::FILE*) -> std::size_t {
            errno = ENOSPC;
            return 0;
        };
        EXPECT_FALSE(file.overwrite(0, "X"));
        EXPECT_EQ(file.failure(), std::strerror(ENOSPC));
        file.abandon();

        atomic_file::system_calls() = faulty.saved;
        atomic_file::system_calls().set_mode = [](std::FILE*, const fs::path&, fs::perms) {
            errno = EPERM;
            return false;
        };
        atomic_file::AtomicFile refused;
        EXPECT_FALSE(refused.begin(target));
        EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"settings.cfg"});

        // So does a rename the system refuses at the end.
        atomic_file::system_calls() = faulty.saved;
        atomic_file::system_calls().rename = [](const fs::path&, const fs::path&,
                                                std::error_code& error) {
            error = std::make_error_code(std::errc::permission_denied);
        };
        atomic_file::AtomicFile unrenamed;
        ASSERT_TRUE(unrenamed.begin(target)) << unrenamed.failure();
        unrenamed.write("lost");
        EXPECT_FALSE(unrenamed.commit());
        EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"settings.cfg"});
    }
    EXPECT_EQ(ReadBytes(target), "kept\n");

    // Two writers of one file at once (two hosts on one data folder): each
    // has a temporary file of its own, and the last to finish wins.
    {
        atomic_file::AtomicFile first, second;
        ASSERT_TRUE(first.begin(target)) << first.failure();
        ASSERT_TRUE(second.begin(target)) << second.failure();
        EXPECT_NE(first.temporary(), second.temporary());
        first.write("first\n");
        second.write("second\n");
        ASSERT_TRUE(first.commit()) << first.failure();
        ASSERT_TRUE(second.commit()) << second.failure();
    }
    EXPECT_EQ(ReadBytes(target), "second\n");
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"settings.cfg"});

    // Written over in the middle, then written on: the rest goes at the end.
    ASSERT_TRUE(file.begin(target)) << file.failure();
    file.write("abcdef");
    ASSERT_TRUE(file.overwrite(1, "XY"));
    file.write("gh");
    ASSERT_TRUE(file.commit()) << file.failure();
    EXPECT_EQ(ReadBytes(target), "aXYdefgh");
}

#ifndef _WIN32
// A writer that starts while another is between its last write and its rename
// leaves the other's temporary file alone: it is live, and both replacements
// land, the later rename's whole.
TEST(AtomicFile, AWriterNeverRemovesAnotherLiveWritersTemporaryFile) {
    TempFolder folder;
    static fs::path target;
    target = folder.path() / "settings.cfg";
    std::ofstream(target) << "old\n";
    FaultyCalls faulty;
    static bool second_done;
    static std::string second_reason;
    second_done = false;
    atomic_file::system_calls().rename = [](const fs::path& from, const fs::path& to,
                                            std::error_code& error) {
        if (!second_done) {
            second_done = true;  // its own rename passes straight through
            EXPECT_TRUE(atomic_file::replace_file(target, "second\n", false, second_reason))
                << second_reason;
        }
        atomic_file::system::rename(from, to, error);
    };
    std::string reason;
    EXPECT_TRUE(atomic_file::replace_file(target, "first\n", false, reason)) << reason;
    EXPECT_TRUE(second_done);
    EXPECT_EQ(ReadBytes(target), "first\n");
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"settings.cfg"});
}

// A temporary file is created new: a file or a link standing at its name is
// neither written nor followed, and no program the writer starts inherits it.
TEST(AtomicFile, ATemporaryFileIsCreatedNewAndKeptFromChildren) {
    TempFolder folder;
    const fs::path standing = folder.path() / "standing.tmp";
    std::ofstream(standing) << "someone's";
    EXPECT_EQ(atomic_file::system::create_exclusive(standing, false, fs::perms(0600)), nullptr);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadBytes(standing), "someone's");
    const fs::path link = folder.path() / "link.tmp";
    fs::create_symlink(folder.path() / "elsewhere.txt", link);
    EXPECT_EQ(atomic_file::system::create_exclusive(link, false, fs::perms(0600)), nullptr);
    EXPECT_FALSE(fs::exists(folder.path() / "elsewhere.txt"));
    std::FILE* file =
        atomic_file::system::create_exclusive(folder.path() / "new.tmp", false, fs::perms(0600));
    ASSERT_NE(file, nullptr);
    EXPECT_NE(fcntl(fileno(file), F_GETFD) & FD_CLOEXEC, 0);
    std::fclose(file);
}
#endif

#ifndef _WIN32
// Abandoned, committed or begun again, a file keeps no descriptor open.
TEST(AtomicFile, NoDescriptorIsLeftOpen) {
    TempFolder folder;
    auto open_descriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const auto before = open_descriptors();
    {
        atomic_file::AtomicFile file;
        ASSERT_TRUE(file.begin(folder.path() / "a.txt"));
        ASSERT_TRUE(file.begin(folder.path() / "b.txt"));
        file.abandon();
        ASSERT_TRUE(file.begin(folder.path() / "c.txt"));
        ASSERT_TRUE(file.commit());
        ASSERT_TRUE(file.begin(folder.path() / "d.txt"));
    }
    // A temporary file a killed writer left is looked at, and removed.
    std::ofstream(folder.path() / "c.txt.0123456789abcdef.tmp") << "left";
    std::string reason;
    ASSERT_TRUE(atomic_file::replace_file(folder.path() / "c.txt", "replaced", false, reason));
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"c.txt"});
}

// Another writer may take a new temporary file for one a killed writer left,
// before its lock is had, and make its own under that name. That file is the
// other's and is left alone, and a new name is tried: sixteen, then the
// reason.
TEST(AtomicFile, ATemporaryFileTakenBeforeItsLockIsLeftToItsTaker) {
    TempFolder folder;
    const fs::path target = folder.path() / "a.cfg";
    const int before = failing_calls::open_descriptors();
    std::vector<fs::path> taken;
    std::vector<int> others;  // the other writers hold theirs
    int races = 1;
    failing_calls::Disarm disarm;
    failing_calls::armed().within = folder.path();
    failing_calls::armed().before_lock = [&](const fs::path& to_lock) {
        if (races-- <= 0)
            return;
        fs::remove(to_lock);
        std::ofstream(to_lock) << "the other writer's";
        others.push_back(::open(to_lock.c_str(), O_RDONLY));
        ::flock(others.back(), LOCK_EX);
        taken.push_back(to_lock);
    };
    {
        atomic_file::AtomicFile file;
        ASSERT_TRUE(file.begin(target)) << file.failure();
        EXPECT_NE(file.temporary(), taken.at(0));
        file.write("mine");
        ASSERT_TRUE(file.commit()) << file.failure();
        EXPECT_EQ(ReadBytes(target), "mine");
        EXPECT_EQ(ReadBytes(taken.at(0)), "the other writer's");

        races = 100;
        EXPECT_FALSE(file.begin(target));
        EXPECT_EQ(file.failure(), std::strerror(EEXIST));
        EXPECT_EQ(taken.size(), 17u);
        for (const fs::path& other : taken)
            EXPECT_EQ(ReadBytes(other), "the other writer's") << other;
        EXPECT_EQ(Names(folder.path()).size(), 18u);  // theirs and the target
    }
    for (int other : others)
        ::close(other);
    EXPECT_EQ(failing_calls::open_descriptors(), before);
}

// A new file's descriptor that the C library will not wrap: the file is gone
// again, the descriptor closed, and the reason is the C library's. So for a
// descriptor of the program's own that an output is written through.
TEST(AtomicFile, ADescriptorTheCLibraryWillNotWrapLeavesNothing) {
    TempFolder folder;
    const int before = failing_calls::open_descriptors();
    failing_calls::Disarm disarm;
    failing_calls::armed().within = folder.path();
    {
        atomic_file::AtomicFile file;
        failing_calls::armed().fdopen_error = EMFILE;
        EXPECT_FALSE(file.begin(folder.path() / "a.cfg"));
        EXPECT_EQ(file.failure(), std::strerror(EMFILE));
        EXPECT_EQ(Names(folder.path()), std::vector<std::string>{});
    }
    EXPECT_EQ(failing_calls::open_descriptors(), before);
    const int own = ::open((folder.path() / "own.txt").c_str(), O_WRONLY | O_CREAT, 0600);
    bool is_own = false;
    failing_calls::armed().fdopen_error = EMFILE;
    EXPECT_EQ(atomic_file::system::open_own("/dev/fd/" + std::to_string(own), is_own), nullptr);
    EXPECT_TRUE(is_own);
    EXPECT_EQ(errno, EMFILE);
    ::close(own);
    EXPECT_EQ(failing_calls::open_descriptors(), before);
}

// A file another user owns, in a group this user is in and may write, keeps
// its group when this user replaces it (its owner cannot be given away).
// Where a test that acts as another user makes its folder: the temporary
// folder when every folder above it lets others through, else the system's
// /tmp (a checkout's scratch in a private folder is not reachable).
std::optional<fs::path> ReachableByOthers() {
    for (const fs::path& base : {fs::temp_directory_path(), fs::path("/tmp")}) {
        bool reachable = true;
        for (fs::path at = fs::absolute(base);; at = at.parent_path()) {
            struct stat info {};
            reachable = reachable && stat(at.c_str(), &info) == 0 && (info.st_mode & S_IXOTH);
            if (at == at.parent_path())
                break;
        }
        if (reachable)
            return base;
    }
    return std::nullopt;
}

TEST(AtomicFile, AReplacementKeepsTheGroupWhenTheOwnerCannotBeKept) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to act as another user";
    const auto base = ReachableByOthers();
    if (!base)
        GTEST_SKIP() << "no folder here that another user can reach";
    TempFolder folder(*base);
    fs::permissions(folder.path(), fs::perms::all);
    const fs::path target = folder.path() / "shared.cfg";
    std::ofstream(target) << "the group's settings\n";
    ASSERT_EQ(chown(target.c_str(), 0, 100), 0);
    fs::permissions(target, fs::perms(0664));
    const pid_t child = fork();
    if (child == 0) {
        const gid_t groups[] = {100};
        if (setgroups(1, groups) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        std::string reason;
        _exit(atomic_file::replace_file(target, "changed\n", false, reason) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    struct stat replaced {};
    ASSERT_EQ(stat(target.c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_gid, 100u);
    EXPECT_EQ(replaced.st_mode & 0777, 0664u);
    EXPECT_EQ(ReadBytes(target), "changed\n");
}

// A file another user owns, that this user may not write, is left as it is,
// and the reason is the system's. Run as root, to be that other user.
TEST(AtomicFile, AFileThisUserMayNotWriteIsLeftAlone) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to act as another user";
    const auto base = ReachableByOthers();
    if (!base)
        GTEST_SKIP() << "no folder here that another user can reach";
    TempFolder folder(*base);
    fs::permissions(folder.path(), fs::perms::all);  // anyone may make files in it
    const fs::path target = folder.path() / "theirs.cfg";
    std::ofstream(target) << "their settings\n";
    fs::permissions(target, fs::perms(0644));
    const pid_t child = fork();
    if (child == 0) {
        if (setuid(65534) != 0)
            _exit(3);
        std::string reason;
        const bool replaced = atomic_file::replace_file(target, "mine\n", false, reason);
        _exit(replaced ? 1 : reason == std::strerror(EACCES) ? 0 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadBytes(target), "their settings\n");
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"theirs.cfg"});
}
#endif

#ifndef _WIN32  // modes, owners and links
// The new content is never readable by more than the old file was, not even
// while it is written; a new file gets what the umask gives.
TEST(AtomicFile, TheTemporaryFileHasItsFinalPermissionsFromTheStart) {
    TempFolder folder;
    const fs::path target = folder.path() / "out.txt";
    const mode_t umask_before = ::umask(0);
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0604)}) {
        std::ofstream(target) << "old";
        fs::permissions(target, mode);
        atomic_file::AtomicFile file;
        ASSERT_TRUE(file.begin(target)) << file.failure();
        EXPECT_EQ(fs::status(file.temporary()).permissions(), mode);
        file.write("new");
        ASSERT_TRUE(file.commit()) << file.failure();
        EXPECT_EQ(fs::status(target).permissions(), mode);
    }
    fs::remove(target);
    atomic_file::AtomicFile fresh;
    ASSERT_TRUE(fresh.begin(target));
    EXPECT_EQ(fs::status(fresh.temporary()).permissions(), fs::perms(0666));
    fresh.abandon();
    // A private temporary file stays private under any umask.
    fs::path temporary;
    std::FILE* file = atomic_file::create_temporary(target, temporary,
                                                    fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(fs::status(temporary).permissions(), fs::perms(0600));
    std::fclose(file);
    ::umask(umask_before);
}

// A link is followed: it stays, and what it leads to is replaced. In a shared
// sticky folder (like /tmp), a link that belongs to neither this user nor the
// folder's owner is not, as the kernel's protected_symlinks would not.
TEST(AtomicFile, AChainOfLinksIsFollowedAsFarAsTheSystemFollowsOne) {
    TempFolder folder;
    std::ofstream(folder.path() / "real.cfg") << "old";
    // link-N leads to link-(N-1), link-1 to the file: N links to follow.
    fs::path previous = folder.path() / "real.cfg";
    for (int n = 1; n <= 41; ++n) {
        const fs::path link = folder.path() / ("link-" + std::to_string(n));
        fs::create_symlink(previous, link);
        previous = link;
    }
    std::string reason;
    for (int n : {40, 41}) {
        const fs::path link = folder.path() / ("link-" + std::to_string(n));
        // The system's own answer: it opens through 40 links, not 41.
        const bool system_follows = std::ifstream(link).is_open();
        EXPECT_EQ(system_follows, n == 40);
        EXPECT_EQ(atomic_file::replace_file(link, "new", false, reason), system_follows)
            << n << ": " << reason;
    }
    EXPECT_EQ(reason, std::strerror(ELOOP));
    EXPECT_EQ(ReadBytes(folder.path() / "real.cfg"), "new");
}

TEST(AtomicFile, LinksAreFollowedButNotOnesAnotherUserPlanted) {
    TempFolder folder;
    const fs::path dotfiles = folder.path() / "dotfiles", shared = folder.path() / "shared";
    fs::create_directories(dotfiles);
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms(01777));
    std::ofstream(dotfiles / "real.cfg") << "old";
    const fs::path link = shared / "linked.cfg";
    fs::create_symlink(dotfiles / "real.cfg", link);
    std::string reason;
    ASSERT_TRUE(atomic_file::replace_file(link, "mine", false, reason)) << reason;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(dotfiles / "real.cfg"), "mine");
    if (::geteuid() != 0)
        return;  // giving a link to another user takes root
    ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(atomic_file::replace_file(link, "planted", false, reason));
    EXPECT_EQ(reason, "a link another user placed in a shared folder (" + link.string() +
                          "): it is not followed");
    EXPECT_EQ(ReadBytes(dotfiles / "real.cfg"), "mine");
    EXPECT_TRUE(fs::is_symlink(link));
    // The folder's owner's link, or one outside a sticky world-writable folder.
    ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
    EXPECT_TRUE(atomic_file::replace_file(link, "the owner's", false, reason)) << reason;
    EXPECT_EQ(ReadBytes(dotfiles / "real.cfg"), "the owner's");
    ASSERT_EQ(::chown(shared.c_str(), 0, 0), 0);
    fs::permissions(shared, fs::perms(0777));
    EXPECT_TRUE(atomic_file::replace_file(link, "not sticky", false, reason)) << reason;
    EXPECT_EQ(ReadBytes(dotfiles / "real.cfg"), "not sticky");
}
#endif

}  // namespace
