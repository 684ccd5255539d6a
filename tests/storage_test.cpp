// The plugin's cfg file: its exact bytes, when it is written and when not, and
// that no crash, kill or unwritable folder loses the saved settings.
#include <algorithm>
#include <csignal>
#include <cstring>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>  // flock
#include <sys/stat.h>
#include <sys/wait.h>  // the tests with writer processes
#include <unistd.h>
#include <vector>
#endif

#include "PersistentStorage.h"
#include "Log.h"
#include "plugin_fixture.h"

namespace {

// The exact text writeconfig must produce for untouched defaults: 22 lines, the number the tests
// below expect from WellFormedLines. The order is by byte value, so pdt_en_online_game comes
// before pdt_enable because '_' sorts below 'a'.
const char* const kDefaultFile =
    "pdt_color_default_end \"#FFFFFF11\" //Ending color of default view position\n"
    "pdt_color_default_start \"#FFFFFFFF\" //Starting color of default view position\n"
    "pdt_color_jump_icon \"#FFFFFFFF\" //Color of icon showing position when jump happened\n"
    "pdt_color_outer_box \"(193.749985, 189.950974, 189.950974, 204.000000)\" //Color of outer "
    "box\n"
    "pdt_color_post_end \"(255.000000, 134.999985, 0.000000, 255.000000)\" //Ending color of "
    "post-jump view position\n"
    "pdt_color_post_start \"(252.500000, 252.498505, 252.497467, 255.000000)\" //Starting color "
    "of post-jump view position\n"
    "pdt_color_pre_end \"(0.000000, 0.000000, 255.000000, 255.000000)\" //Ending color of "
    "pre-jump view position\n"
    "pdt_color_pre_start \"(0.000000, 255.000000, 195.000000, 255.000000)\" //Starting color of "
    "pre-jump view position\n"
    "pdt_en_online_game \"1\" //Enable Padtrail while in an online game\n"
    "pdt_en_training \"1\" //Enable Padtrail while in training\n"
    "pdt_enable \"1\" //Enable Padtrail\n"
    "pdt_history_duration \"4.0\" //# of seconds that the history will persist\n"
    "pdt_history_length \"0.186\" //# of seconds of inputs to cache for view\n"
    "pdt_pause_on_jump \"1\" //freeze the view when you jump\n"
    "pdt_posx \"200\" //Padtrail X position\n"
    "pdt_posy \"200\" //Padtrail Y position\n"
    "pdt_show_current_pos \"1\" //actively show the current stick position\n"
    "pdt_show_grid \"1\" //split the view into quadrants\n"
    "pdt_size \"180\" //Padtrail Size\n"
    "pdt_size_icon \"0.06\" //Size of joystick coordinate icons\n"
    "pdt_size_jump_icon \"0.09\" //Size of joystick coordinate jump icon\n"
    "pdt_size_line \"0.06\" //Size of joystick coordinate lines\n";

// Well-formed lines: NAME "VALUE" //DESCRIPTION, nothing else.
int WellFormedLines(const std::string& text) {
    // One bad line makes the whole result -1, so a partial count is never returned. Empty text
    // gives 0, which also fails the tests that ask for 22.
    int count = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            return -1;  // a cut-off last line
        const std::string line = text.substr(start, end - start);
        const std::size_t open = line.find(" \"");
        // The first quote after the opening one must be the one that closes the value. In pdt_a
        // "x"y" //d the value starts at 7, the first quote is at 8 but the close is found at 10,
        // so the line is rejected. When open is npos, open + 2 wraps to 1, which does no harm
        // because the check below tests open itself.
        const std::size_t close = line.find("\" //", open + 2);
        if (!line.starts_with("pdt_") || open == std::string::npos || close == std::string::npos ||
            line.find('"', open + 2) != close)
            return -1;
        ++count;
        start = end + 1;
    }
    return count;
}

// Adds nothing to PluginTest. These tests drive the storage through the loaded plugin, while
// StorageFlags below builds a PersistentStorage directly.
class Storage : public PluginTest {};

TEST_F(Storage, WriteconfigWritesEveryVariableSortedByName) {
    Load();
    // Registered once, with no description and permission byte 0.
    EXPECT_EQ(host->console.notifier_registrations("writeconfig"),
              (std::vector<std::pair<std::string, int>>{{"", 0}}));
    Console("writeconfig");  // before the delayed load too
    EXPECT_EQ(ReadFile(CfgPath()), kDefaultFile);
    // A text file: its lines end in CR LF on Windows.
#ifdef _WIN32
    const std::string lineEnd = "\r\n";
#else
    const std::string lineEnd = "\n";
#endif
    // Builds the expected raw bytes from the same text by replacing each line feed with the
    // platform's line end, so the content and the line ends are checked separately.
    std::string bytes;
    for (const char c : std::string(kDefaultFile))
        bytes += c == '\n' ? lineEnd : std::string(1, c);
    EXPECT_EQ(ReadBytes(CfgPath()), bytes);
}

TEST_F(Storage, EitherLineEndReadsBack) {
    for (const char* lineEnd : {"\n", "\r\n"}) {
        SCOPED_TRACE(lineEnd[0] == '\r' ? "CR LF" : "LF");
        Restart();
        // Binary mode keeps the stream from translating line ends: in text mode on Windows the LF
        // round would write CR LF and the other round CR CR LF.
        std::ofstream(CfgPath(), std::ios::binary)
            << "pdt_posx \"321\" //x" << lineEnd << "pdt_size \"250\" //size" << lineEnd;
        Padtrail& p = LoadAndSettle();
        EXPECT_EQ(p.viewX, 321);
        EXPECT_EQ(p.viewSize, 250);
        Unload();
    }
}

TEST_F(Storage, WritesOnlyOnChangesAfterTheDelayedLoad) {
    Padtrail& p = Load();
    Console("pdt_posx 300");  // before the load: cached, not written
    EXPECT_FALSE(std::filesystem::exists(CfgPath()));

    // Placed after Load but before the delayed load, so the load finds a file that names pdt_posy
    // only. The 300 set above has no line in it and must survive the load.
    std::ofstream(CfgPath()) << "pdt_posy \"321\" //saved\n";
    // 0.2 s is past the 0.1 s delay, so the load has run when this returns.
    host->game.advance(0.2);
    EXPECT_EQ(p.viewY, 321);
    EXPECT_EQ(ReadFile(CfgPath()), "pdt_posy \"321\" //saved\n");  // the load writes nothing
    const auto& lines = host->console.plugin_lines();
    EXPECT_EQ(lines.back(), "PersistentStorage: Loading the persistent storage cfg");

    // The first change after the load writes the whole file, not just the changed line: one line
    // becomes 22. It brings together 300 from before the load, 321 from the file and the new 100.
    Console("pdt_size 100");
    const std::string written = ReadFile(CfgPath());
    EXPECT_EQ(WellFormedLines(written), 22);
    EXPECT_NE(written.find("pdt_posx \"300\" //"), std::string::npos);
    EXPECT_NE(written.find("pdt_posy \"321\" //"), std::string::npos);
    EXPECT_NE(written.find("pdt_size \"100\" //"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(CfgPath().string() + ".tmp"));
}

TEST_F(Storage, TheDelayedLoadRunsOnTheTwelfthTick) {
    std::ofstream(CfgPath()) << "pdt_posx \"321\" //saved\n";
    Padtrail& p = Load();
    EnterTraining();
    // Single ticks of 1/120 s put the check on both sides of the delay: eleven make about 0.092 s,
    // one more makes exactly 0.1 s.
    for (int tick = 1; tick <= 11; ++tick)
        Tick(0, 0, false);
    EXPECT_EQ(p.viewX, 200);  // 11/120 s: not yet
    Tick(0, 0, false);
    EXPECT_EQ(p.viewX, 321);  // 12/120 s = 0.1 s
    EXPECT_EQ(host->console.plugin_lines().back(),
              "PersistentStorage: Loading the persistent storage cfg");
}

TEST_F(Storage, RestartKeepsWhatWasChanged) {
    LoadAndSettle();
    Console("pdt_posx 640");
    Console("pdt_color_jump_icon \"#FF0000FF\"");
    // One second of history at 120 ticks a second gives the capacity of 120 checked below, so the
    // restored value must also reach what is computed from it.
    Console("pdt_history_length 1");
    Unload();
    Restart();
    Padtrail& p = LoadAndSettle();
    EXPECT_EQ(p.viewX, 640);
    EXPECT_EQ(p.jumpIconColor, 0xFF0000FFu);
    EXPECT_EQ(p.historyCapacity, 120);
    EXPECT_EQ(WellFormedLines(ReadFile(CfgPath())), 22);
}

TEST_F(Storage, UnloadWithinTheFirstTenthOfASecondKeepsTheSavedFile) {
    std::ofstream(CfgPath()) << "pdt_posx \"999\" //saved\n";
    // Load alone leaves the delayed load pending, unlike LoadAndSettle, and no time passes before
    // Unload.
    Load();
    Unload();  // the delayed load never ran: writing now would save the defaults
    EXPECT_EQ(ReadFile(CfgPath()), "pdt_posx \"999\" //saved\n");
    // A full second goes well past the 0.1 s delay, so a load still scheduled for the unloaded
    // plugin would run here.
    host->game.advance(1);  // the withdrawn load never runs
    Padtrail& p = LoadAndSettle();
    EXPECT_EQ(p.viewX, 999);
}

TEST_F(Storage, AValueThatCannotBeWrittenKeepsTheLineItHad) {
    // Registered beforehand as no colour, the host takes any text for it.
    host->console.register_variable(0, "pdt_color_jump_icon", "any text", "", {});
    // The text is a std::string with an explicit length because a plain literal would end at the
    // NUL: '#', eight digits, the NUL and x make 11. The third row holds a break and quotes, and
    // the break is the reason expected. Written as it is, it would add a line of its own that
    // turns pdt_enable off.
    const struct {
        const char* name;
        std::string text;
        const char* because;
    } rows[] = {
        {"pdt_color_jump_icon", std::string("#FF0000FF\0x", 11), "a NUL character"},
        {"pdt_color_jump_icon", "#FF0000FF\"", "a double quote"},
        {"pdt_color_jump_icon", "#FF0000FF\npdt_enable \"0\"", "a line break"},
        {"pdt_color_jump_icon", "#FF0000FF\r", "a line break"},
    };
    Padtrail& p = LoadAndSettle();
    Console("pdt_size 250");
    // Saves a good colour first, so each row has an earlier line to keep: every expected file
    // below still says #00FF00FF.
    Console("pdt_color_jump_icon #00FF00FF");
    const std::string before = ReadFile(CfgPath());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Sets the text on the variable itself, so the quote, NUL or line break does not have to
        // pass through a console line.
        host->console.variable(row.name)->set_text(row.text);
        Console("pdt_posx 201");  // any later change rewrites the file
        std::string expected = before;
        // The 14 is the length of pdt_posx "200": eight for the name, one space, five for the
        // quoted number. Nothing else in the file may differ, the colour's line included.
        expected.replace(expected.find("pdt_posx \"200\""), 14, "pdt_posx \"201\"");
        EXPECT_EQ(ReadFile(CfgPath()), expected);
        const auto& lines = host->console.plugin_lines();
        EXPECT_EQ(lines.back(), std::string("PersistentStorage: the value of ") + row.name +
                                    " holds " + row.because +
                                    " and is not saved; its saved line stays as it was");
        // Puts the file back to the state in before, so the next row starts from the same text and
        // its 201 is a change again.
        Console("pdt_posx 200");
    }
    // The host holds the value in use; only the file keeps the old line.
    EXPECT_EQ(host->console.variable("pdt_color_jump_icon")->value(), "#FF0000FF\r");
    EXPECT_EQ(p.jumpIconColor, 0u);  // no colour
}

TEST_F(Storage, UnwritableFolderIsReportedOnceAndRecovers) {
    LoadAndSettle();
    // A plain file where the folder should be: no write can succeed, even as root.
    std::filesystem::remove_all(data.path() / "cfg");
    std::ofstream(data.path() / "cfg") << "in the way";
    // Counted after the load has logged its own line, so only lines caused by the failing writes
    // are added to it.
    const auto logged = host->console.plugin_lines().size();
    Console("pdt_posx 1");
    Console("pdt_posx 2");
    // A reference, not a copy: the size checks further down see the lines logged after this point.
    const auto& lines = host->console.plugin_lines();
    ASSERT_EQ(lines.size(), logged + 1);
    // With the system's reason.
    const std::string said = "PersistentStorage: could not write " + CfgPath().string() + ": ";
    EXPECT_TRUE(lines.back().starts_with(said)) << lines.back();
    EXPECT_GT(lines.back().size(), said.size()) << lines.back();
#ifndef _WIN32
    // ENOTDIR because cfg, a component of the path, is now a plain file.
    EXPECT_EQ(lines.back(), said + std::strerror(ENOTDIR));
#endif

    std::filesystem::remove(data.path() / "cfg");
    std::filesystem::create_directory(data.path() / "cfg");
    // The first write that succeeds logs nothing, but it ends the run of failures, which is why
    // the next failure is reported again.
    Console("pdt_posx 3");
    EXPECT_EQ(WellFormedLines(ReadFile(CfgPath())), 22);
    EXPECT_EQ(lines.size(), logged + 1);

    // Failing again after it recovered is news again.
    std::filesystem::remove_all(data.path() / "cfg");
    std::ofstream(data.path() / "cfg") << "in the way";
    Console("pdt_posx 4");
    EXPECT_EQ(lines.size(), logged + 2);
}

#ifndef _WIN32  // writer processes are forked
TEST_F(Storage, KilledWhileWritingLeavesACompleteFile) {
    LoadAndSettle();
    // A complete file has to exist before the first round, since a child may be killed before it
    // has written anything.
    Console("writeconfig");
    // Takes the parent's plugin out, so the child is the only writer in each round.
    Unload();
    // The fixed seed gives the same sequence of delays on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            host::Host writer(data.path());
            std::string error;
            // A child leaves with _exit so that it runs neither the destructors nor the test code
            // copied from the parent. A failed load then ends in a normal exit, not a signal, and
            // the WIFSIGNALED check in the parent catches it.
            if (!writer.load(PADTRAIL_MODULE, error))
                _exit(3);
            // Without passing the delayed load, the changes below would be cached and not written,
            // and the kill would never meet a write.
            writer.game.advance(0.2);
            // Runs until the kill. Taking i % 1000 makes each value differ from the one before, so
            // each command is a change to save.
            for (int i = 0;; ++i)
                writer.console.execute("pdt_posx " + std::to_string(i % 1000));
        }
        // Waits from 20 ms to just under 50 ms, so the kills fall at different points of loading
        // and writing.
        usleep(20000 + random() % 30000);
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so nothing is still writing when the file is read.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;
        EXPECT_EQ(WellFormedLines(ReadFile(CfgPath())), 22) << "round " << round;
    }
}
#endif

// Only the cfg file and what the test put there: no temporary file is left.
std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order; sorting lets callers compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

#ifndef _WIN32  // links
TEST_F(Storage, NothingAtTheOldTemporaryNameIsWrittenThrough) {
    LoadAndSettle();
    const auto victim = data.path() / "victim.txt";
    const auto link = CfgPath().string() + ".tmp";
    // The second round matters because opening a dangling link with O_CREAT would create its
    // target. The victim must then still be absent after the write.
    for (const bool victimExists : {true, false}) {
        SCOPED_TRACE(victimExists ? "link to a file" : "link to nothing");
        std::filesystem::remove(victim);
        if (victimExists)
            std::ofstream(victim) << "precious";
        // Removes the link itself, not what it leads to; in the first round there is none, which
        // is no error.
        std::filesystem::remove(link);
        std::filesystem::create_symlink(victim, link);
        Console("pdt_posx 300");
        EXPECT_EQ(WellFormedLines(ReadFile(CfgPath())), 22);
        EXPECT_EQ(std::filesystem::exists(victim), victimExists);
        if (victimExists) {
            EXPECT_EQ(ReadFile(victim), "precious");
        }
        // The link has to stay where it was, and no other temporary name may remain beside it.
        EXPECT_EQ(FolderNames(data.path() / "cfg"),
                  (std::vector<std::string>{"Padtrail.cfg", "Padtrail.cfg.tmp"}));
    }
}
#endif

TEST_F(Storage, TheFileKeepsItsPermissionsAndAReadOnlyFileIsLeftAlone) {
    namespace fs = std::filesystem;
    LoadAndSettle();
    Console("writeconfig");
#ifndef _WIN32  // Windows files have only the read-only attribute
    // None of these is 0644, the mode a new file commonly gets under umask 022, so a file put in
    // place of the old one passes only if the old mode was carried over.
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0604)}) {
        fs::permissions(CfgPath(), mode);
        Console("pdt_posx 300");
        EXPECT_EQ(fs::status(CfgPath()).permissions(), mode);
        EXPECT_NE(ReadFile(CfgPath()).find("pdt_posx \"300\""), std::string::npos);
        // Returns to 200 so that the 300 of the next round is a change and causes a write.
        Console("pdt_posx 200");
    }
#endif

#ifndef _WIN32  // owners; changing one takes root, as a host run by root would be
    if (geteuid() == 0) {
        ASSERT_EQ(chown(CfgPath().c_str(), 65534, 100), 0);  // nobody, users
        Console("pdt_posx 299");
        // The word struct is needed because the function stat hides the type of the same name.
        struct stat rewritten {};
        ASSERT_EQ(stat(CfgPath().c_str(), &rewritten), 0);
        EXPECT_EQ(rewritten.st_uid, 65534u);
        EXPECT_EQ(rewritten.st_gid, 100u);
        EXPECT_NE(ReadFile(CfgPath()).find("pdt_posx \"299\""), std::string::npos);
    }
#endif

    // Permission bits do not stop root, and the folder itself stays writable, so the refusal has
    // to come from looking at the file's mode rather than from a failed open.
    fs::permissions(CfgPath(), fs::perms(0444));
    const std::string before = ReadFile(CfgPath());
    const auto logged = host->console.plugin_lines().size();
    Console("pdt_posx 301");
    Console("pdt_posx 302");
    EXPECT_EQ(ReadFile(CfgPath()), before);
    EXPECT_EQ(fs::status(CfgPath()).permissions() & fs::perms::all, fs::perms(0444));
    const auto& lines = host->console.plugin_lines();
    ASSERT_EQ(lines.size(), logged + 1);  // once for the run of failures
    EXPECT_EQ(lines.back(), "PersistentStorage: could not write " + CfgPath().string() +
                                ": the file is read-only");
    EXPECT_EQ(FolderNames(data.path() / "cfg"), std::vector<std::string>{"Padtrail.cfg"});
}

// The host reads a cfg file 1 MiB deep: a larger one may hold settings that
// were never loaded, so it is never rewritten.
TEST_F(Storage, AFileLargerThanTheHostReadsIsLeftAlone) {
    std::filesystem::create_directories(CfgPath().parent_path());
    std::string padding;
    // Stops only once the padding alone exceeds 1048576 bytes, so the pdt_posx line after it lies
    // beyond what the host reads.
    while (padding.size() <= (1u << 20))
        padding += "// a comment line of the player's own\n";
    std::ofstream(CfgPath(), std::ios::binary) << padding << "pdt_posx \"300\"\n";
    const std::string before = ReadBytes(CfgPath());
    LoadAndSettle();
    Console("pdt_posx 250");
    Console("pdt_posx 260");
    // Asking outright, like the unload after it, gets past the limit no more than a change does,
    // and the whole run of attempts logs a single line.
    Console("writeconfig");
    Unload();
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of over a megabyte.
    EXPECT_TRUE(ReadBytes(CfgPath()) == before);
    const auto& lines = host->console.plugin_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "PersistentStorage: could not write " + CfgPath().string() +
                             ": the file is larger than 1 MiB, more than the host reads; it is "
                             "left as it is"),
              1);
    // Exactly 1 MiB is read whole, and rewritten.
    std::ofstream(CfgPath(), std::ios::binary) << std::string((1u << 20) - 1, '\n') << "\n";
    // The file now holds (1 << 20) - 1 + 1 = 1048576 line feeds, exactly the limit, so this load
    // and the change after it work as with a small file.
    LoadAndSettle();
    Console("pdt_posx 270");
    EXPECT_NE(ReadFile(CfgPath()).find("pdt_posx \"270\""), std::string::npos);
}

#ifndef _WIN32  // links take privileges on Windows
// A cfg file kept elsewhere (a dotfiles folder) and linked in: the link stays,
// what it leads to is rewritten.
TEST_F(Storage, ACfgFileThatIsALinkStaysALink) {
    const auto dotfiles = data.path() / "dotfiles";
    std::filesystem::create_directories(dotfiles);
    std::filesystem::create_directories(CfgPath().parent_path());
    std::ofstream(dotfiles / "Padtrail.cfg") << "pdt_size \"300\" //saved\n";
    std::filesystem::create_symlink(dotfiles / "Padtrail.cfg", CfgPath());
    LoadAndSettle();
    Console("pdt_posx 250");
    // Renaming a new file over the link's own name would have replaced the link with a plain file.
    EXPECT_TRUE(std::filesystem::is_symlink(CfgPath()));
    const std::string saved = ReadFile(dotfiles / "Padtrail.cfg");
    EXPECT_NE(saved.find("pdt_posx \"250\""), std::string::npos) << saved;
    // Shows that the load also went through the link: 300 came from the linked file and is not the
    // default of 180.
    EXPECT_NE(saved.find("pdt_size \"300\""), std::string::npos) << saved;
    EXPECT_EQ(FolderNames(dotfiles), std::vector<std::string>{"Padtrail.cfg"});
}
#endif

#ifndef _WIN32  // the lock a live writer holds
TEST_F(Storage, ATemporaryFileAKilledWriterLeftIsRemovedByTheNextWrite) {
    LoadAndSettle();
    // The writer's temporary names are the cfg file's name, a dot, sixteen lowercase hexadecimal
    // digits and .tmp. Both this name and the next one fit, and only the lock tells them apart.
    const auto stale = CfgPath().string() + ".0123456789abcdef.tmp";
    const auto held = CfgPath().string() + ".fedcba9876543210.tmp";
    // Names this writer never gives, each a character away from one: a
    // player's files, kept.
    std::vector<std::string> others;
    for (const char* suffix :
         {".notmine.tmp", ".g123456789abcdef.tmp", ".0123456789abcdeg.tmp", ".0123456789ABCDEF.tmp",
          "_0123456789abcdef.tmp", ".0123456789abcdef.tmq", ".0123456789abcdef0.tmp"})
        others.push_back(CfgPath().string() + suffix);
    for (const auto& name : {stale, held})
        std::ofstream(name) << "partial";
    for (const auto& name : others)
        std::ofstream(name) << "partial";
    // A flock belongs to the open file description, so a lock taken through this descriptor also
    // blocks the plugin's own open of the file in the same process. No second process is needed,
    // and a read-only descriptor is enough.
    const int fd = open(held.c_str(), O_RDONLY);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);  // a live writer, in another host
    Console("pdt_posx 300");
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(held));
    for (const auto& name : others)
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
    // Closing the only descriptor releases the lock, as the end of a writer process would, so the
    // next write may remove the file.
    close(fd);
    Console("pdt_posx 301");
    EXPECT_FALSE(std::filesystem::exists(held));
    EXPECT_NE(ReadFile(CfgPath()).find("pdt_posx \"301\""), std::string::npos);
}
#endif

#ifndef _WIN32  // writer processes are forked
TEST_F(Storage, TwoHostsOnOneFolderNeverLeaveAPartialFile) {
    LoadAndSettle();
    // Gives the reader a whole file from its first read, before either child has written.
    Console("writeconfig");
    Unload();
    std::vector<pid_t> writers;
    for (int writer = 0; writer < 2; ++writer) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            host::Host other(data.path());
            std::string error;
            if (!other.load(PADTRAIL_MODULE, error))
                _exit(3);
            other.game.advance(0.2);
            // The value tells the writers apart: at i = 1200 the first writes 200 and the second
            // 1200.
            for (int i = 0; i < 1500; ++i)
                other.console.execute("pdt_posx " + std::to_string(writer * 1000 + i % 1000));
            // Keeps the child out of the parent's loop and checks, and skips the destructor of its
            // host.
            _exit(0);
        }
        writers.push_back(child);
    }
    int reads = 0, whole = 0;
    for (bool running = true; running; ++reads) {
        whole += WellFormedLines(ReadFile(CfgPath())) == 22;
        running = false;
        // With WNOHANG, waitpid gives 0 while a child runs, its pid once when it has ended and -1
        // after that, so a child already collected does not count as running. The |= polls both
        // children in each pass.
        for (const pid_t writer : writers)
            running |= waitpid(writer, nullptr, WNOHANG) == 0;
    }
    EXPECT_EQ(whole, reads);
    // Guards against a run where the writers ended almost at once and hardly any read met a write.
    EXPECT_GT(reads, 100);
    EXPECT_EQ(FolderNames(data.path() / "cfg"), std::vector<std::string>{"Padtrail.cfg"});
}
#endif

// The storage on its own, with the flags the plugin never uses.
class StorageFlags : public ::testing::Test {
  protected:
    // Sets up by hand what PersistentStorage needs around it: an owner, the console and game made
    // for that owner, and the global console pointer. All of it must be in place before a test
    // constructs its storage.
    StorageFlags() : host(data.path()) {
        owner = host.new_owner();
        base.cvarManager = host.console_for(owner);
        base.gameWrapper = host.game_for(owner);
        globalCvarManager = base.cvarManager;
    }
    ~StorageFlags() override {
        // A test's storage is a local of its body, so it has already been destroyed, and has done
        // its last write, when this runs.
        host.withdraw(owner);
        globalCvarManager.reset();
    }
    std::filesystem::path Path() const { return data.path() / "cfg" / "Flags.cfg"; }

    // Must stay declared before host: members are built in this order, and host is built from the
    // folder's path. They are destroyed in reverse, so the folder outlasts the host.
    TempFolder data;
    host::Host host;
    hostapi::Owner owner = 0;
    BakkesModPlugin base;
};

TEST_F(StorageFlags, NoAutoWriteWritesOnCommandAndAtTheEnd) {
    {
        // The third argument turns on writing at each change, the fourth the delayed load. The
        // inner block ends the storage's life early, so the destructor's write can be checked
        // after it.
        PersistentStorage storage(&base, "Flags", false, true);
        storage.RegisterPersistentCVar("flag_a", "1", "first", false, 0, false, 0);
        host.game.advance(0.2);
        // The load counts as done even though no cfg file exists yet.
        EXPECT_TRUE(storage.loaded);
        host.console.execute("flag_a 2");
        EXPECT_FALSE(std::filesystem::exists(Path()));
        host.console.execute("writeconfig");
        EXPECT_EQ(ReadFile(Path()), "flag_a \"2\" //first\n");
        // No write follows this change, so the 3 can reach the file only through the destructor.
        host.console.execute("flag_a 3");
    }
    EXPECT_EQ(ReadFile(Path()), "flag_a \"3\" //first\n");
}

TEST_F(StorageFlags, NoAutoLoadNeverLoadsNorWritesByItself) {
    {
        PersistentStorage storage(&base, "Flags", true, false);
        storage.RegisterPersistentCVar("flag_a", "1", "first", false, 0, false, 0);
        host.game.advance(1);
        EXPECT_FALSE(storage.loaded);
        // Automatic writing is on, but it waits for a load that never comes, so the change stays
        // in memory.
        host.console.execute("flag_a 2");
        EXPECT_FALSE(std::filesystem::exists(Path()));
    }
    // Unlike the plugin unloaded before its delayed load, no load was pending here that could have
    // left saved settings unread.
    EXPECT_EQ(ReadFile(Path()), "flag_a \"2\" //first\n");  // the destructor writes
}

TEST_F(StorageFlags, RegistrationFailuresAndUnknownNamesAreLogged) {
    PersistentStorage storage(&base, "Flags", true, false);
    CVarWrapper refused = storage.RegisterPersistentCVar("bad name", "1", "", false, 0, false, 0);
    EXPECT_FALSE(refused);
    storage.AddCVar("nothing");
    storage.RegisterPersistentCVar("twice", "1", "d", false, 0, false, 0);
    // Adding a name already held is quiet and keeps the single entry. The refused name and the
    // unknown one add no entry either.
    storage.AddCVar("twice");
    EXPECT_EQ(storage.savedCVars.size(), 1u);
    const auto& lines = host.console.plugin_lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2], "PersistentStorage: Failed to register the cvar bad name");
    EXPECT_EQ(lines.back(), "PersistentStorage: Warning the cvar nothing should be registered "
                            "before adding it to persistent storage");
    storage.WritePersistentStorage();
    EXPECT_EQ(ReadFile(Path()), "twice \"1\" //d\n");
}

TEST_F(StorageFlags, AValueThatCannotBeWrittenHasNoLineUntilItCan) {
    PersistentStorage storage(&base, "Flags", true, false);
    storage.RegisterPersistentCVar("flag_a", "1", "first", false, 0, false, 0);
    storage.RegisterPersistentCVar("flag_b", "two\nlines", "second", false, 0, false, 0);
    storage.WritePersistentStorage();
    // With no earlier saved line to keep, flag_b is left out altogether, and flag_a is still
    // written.
    EXPECT_EQ(ReadFile(Path()), "flag_a \"1\" //first\n");
    host.console.execute("flag_b one");
    // Called directly because, with loading off, the change above writes nothing by itself.
    storage.WritePersistentStorage();
    EXPECT_EQ(ReadFile(Path()), "flag_a \"1\" //first\nflag_b \"one\" //second\n");
}

TEST_F(StorageFlags, ADescriptionIsSavedOnOneLineAndADroppedBreakIsSaid) {
    PersistentStorage storage(&base, "Flags", true, false);
    const auto logged = host.console.plugin_lines().size();
    storage.RegisterPersistentCVar("flag_a", "1", "plain", false, 0, false, 0);
    // The length of 18 takes the text past its NUL: 3 + 1 + 3 + 1 + 5 + 1 + 4. A value with such
    // characters is refused, but a description only loses them and its pieces are joined.
    storage.RegisterPersistentCVar("flag_b", "2", std::string("one\ntwo\rthree\0four", 18), false,
                                   0, false, 0);
    storage.WritePersistentStorage();
    EXPECT_EQ(ReadFile(Path()), "flag_a \"1\" //plain\nflag_b \"2\" //onetwothreefour\n");
    const auto& lines = host.console.plugin_lines();
    // One line for flag_b however many characters were dropped, and none for flag_a.
    ASSERT_EQ(lines.size(), logged + 1);
    EXPECT_EQ(lines.back(),
              "PersistentStorage: line breaks left out of the saved description of flag_b");
}

TEST_F(StorageFlags, NoEntriesStillWritesAnEmptyFile) {
    // Old content shows that an empty list is really written out and not skipped as nothing to do.
    std::ofstream(Path()) << "old";
    PersistentStorage storage(&base, "Flags", true, false);
    storage.WritePersistentStorage();
    EXPECT_EQ(ReadFile(Path()), "");
}

}  // namespace
