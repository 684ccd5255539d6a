// The output rule and output files as units: what a run may write, checked
// against what it reads, and a file that appears under its name only whole.
#include <gtest/gtest.h>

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

}  // namespace
