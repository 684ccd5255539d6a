// The output rule and output files as units: what a run may write, checked
// against what it reads, and a file that appears under its name only whole.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include "interrupts.h"
#include "output_file.h"
#include "output_rule.h"
#include "plugin_fixture.h"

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
        tools::OutputRule rule;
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

    tools::OutputFile abandoned;
    ASSERT_TRUE(abandoned.prepare(path)) << abandoned.failure();
    abandoned.write("new");
    abandoned.abandon();
    EXPECT_EQ(ReadFile(path), "old");

    tools::OutputFile file;
    ASSERT_TRUE(file.prepare(path)) << file.failure();
    file.write("new ");
    file.write("content");
    EXPECT_EQ(ReadFile(path), "old");
    ASSERT_TRUE(file.commit()) << file.failure();
    EXPECT_EQ(ReadFile(path), "new content");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);

    // A place that cannot be written is found before anything is written.
    tools::OutputFile nowhere;
    EXPECT_FALSE(nowhere.prepare(folder.path() / "missing" / "out.txt"));
    EXPECT_FALSE(nowhere.failure().empty());
}

#ifndef _WIN32
// The first signal only asks the program to stop; a second, for a program
// stuck in a call, removes the temporary files still registered, and only
// those, and ends the process by that signal.
TEST(Interrupts, ASecondSignalRemovesTheRegisteredTemporaryFilesAndEnds) {
    TempFolder folder;
    const fs::path kept = folder.path() / "a-long-name-that-was-let-go.tmp";
    const fs::path first = folder.path() / "short.tmp", second = folder.path() / "second.tmp";
    for (const auto& path : {kept, first, second})
        std::ofstream(path) << "temporary";
    const pid_t child = fork();
    if (child == 0) {
        tools::catch_interrupts();
        // A slot let go beside one still held, and taken again by a shorter name.
        tools::register_temporary(first);
        tools::register_temporary(kept);
        tools::unregister_temporary(kept);
        tools::register_temporary(second);
        std::raise(SIGTERM);
        if (tools::interrupted() != SIGTERM || !fs::exists(first))
            _exit(3);
        std::raise(SIGTERM);
        _exit(4);  // still alive
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
}
#endif

}  // namespace
