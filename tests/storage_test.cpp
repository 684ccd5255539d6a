// The plugin's cfg file: its exact bytes, when it is written and when not, and
// that no crash, kill or unwritable folder loses the saved settings.
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "PersistentStorage.h"
#include "Log.h"
#include "plugin_fixture.h"

namespace {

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
    int count = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            return -1;  // a cut-off last line
        const std::string line = text.substr(start, end - start);
        const std::size_t open = line.find(" \"");
        const std::size_t close = line.find("\" //", open + 2);
        if (!line.starts_with("pdt_") || open == std::string::npos || close == std::string::npos ||
            line.find('"', open + 2) != close)
            return -1;
        ++count;
        start = end + 1;
    }
    return count;
}

class Storage : public PluginTest {};

TEST_F(Storage, WriteconfigWritesEveryVariableSortedByName) {
    Load();
    Console("writeconfig");  // before the delayed load too
    EXPECT_EQ(ReadFile(CfgPath()), kDefaultFile);
}

TEST_F(Storage, WritesOnlyOnChangesAfterTheDelayedLoad) {
    Padtrail& p = Load();
    Console("pdt_posx 300");  // before the load: cached, not written
    EXPECT_FALSE(std::filesystem::exists(CfgPath()));

    std::ofstream(CfgPath()) << "pdt_posy \"321\" //saved\n";
    host->game.advance(0.2);
    EXPECT_EQ(p.viewY, 321);
    EXPECT_EQ(ReadFile(CfgPath()), "pdt_posy \"321\" //saved\n");  // the load writes nothing
    const auto& lines = host->console.plugin_lines();
    EXPECT_EQ(lines.back(), "PersistentStorage: Loading the persistent storage cfg");

    Console("pdt_size 100");
    const std::string written = ReadFile(CfgPath());
    EXPECT_EQ(WellFormedLines(written), 22);
    EXPECT_NE(written.find("pdt_posx \"300\" //"), std::string::npos);
    EXPECT_NE(written.find("pdt_posy \"321\" //"), std::string::npos);
    EXPECT_NE(written.find("pdt_size \"100\" //"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(CfgPath().string() + ".tmp"));
}

TEST_F(Storage, RestartKeepsWhatWasChanged) {
    LoadAndSettle();
    Console("pdt_posx 640");
    Console("pdt_color_jump_icon \"#FF0000FF\"");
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
    Load();
    Unload();  // the delayed load never ran: writing now would save the defaults
    EXPECT_EQ(ReadFile(CfgPath()), "pdt_posx \"999\" //saved\n");
    host->game.advance(1);  // the withdrawn load never runs
    Padtrail& p = LoadAndSettle();
    EXPECT_EQ(p.viewX, 999);
}

TEST_F(Storage, LineBreaksAndQuotesNeverReachTheFile) {
    LoadAndSettle();
    host->console.variable("pdt_color_jump_icon")->set_text("#FF00\"00FF\npdt_enable \"0\"");
    const std::string written = ReadFile(CfgPath());
    EXPECT_EQ(WellFormedLines(written), 22) << written;
    EXPECT_NE(written.find("pdt_color_jump_icon \"#FF0000FFpdt_enable 0\" //"), std::string::npos);
    EXPECT_EQ(host->console.plugin_lines().back(),
              "PersistentStorage: line breaks and quotes left out of the saved value of "
              "pdt_color_jump_icon");
}

TEST_F(Storage, UnwritableFolderIsReportedOnceAndRecovers) {
    LoadAndSettle();
    // A plain file where the folder should be: no write can succeed, even as root.
    std::filesystem::remove_all(data.path() / "cfg");
    std::ofstream(data.path() / "cfg") << "in the way";
    const auto logged = host->console.plugin_lines().size();
    Console("pdt_posx 1");
    Console("pdt_posx 2");
    const auto& lines = host->console.plugin_lines();
    ASSERT_EQ(lines.size(), logged + 1);
    EXPECT_TRUE(
        lines.back().starts_with("PersistentStorage: could not write " + CfgPath().string() + ": "))
        << lines.back();

    std::filesystem::remove(data.path() / "cfg");
    std::filesystem::create_directory(data.path() / "cfg");
    Console("pdt_posx 3");
    EXPECT_EQ(WellFormedLines(ReadFile(CfgPath())), 22);
    EXPECT_EQ(lines.size(), logged + 1);
}

TEST_F(Storage, KilledWhileWritingLeavesACompleteFile) {
    LoadAndSettle();
    Console("writeconfig");
    Unload();
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            host::Host writer(data.path());
            std::string error;
            if (!writer.load(PADTRAIL_MODULE, error))
                _exit(3);
            writer.game.advance(0.2);
            for (int i = 0;; ++i)
                writer.console.execute("pdt_posx " + std::to_string(i % 1000));
        }
        usleep(20000 + random() % 30000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;
        EXPECT_EQ(WellFormedLines(ReadFile(CfgPath())), 22) << "round " << round;
    }
}

// The storage on its own, with the flags the plugin never uses.
class StorageFlags : public ::testing::Test {
  protected:
    StorageFlags() : host(data.path()) {
        owner = host.new_owner();
        base.cvarManager = host.console_for(owner);
        base.gameWrapper = host.game_for(owner);
        globalCvarManager = base.cvarManager;
    }
    ~StorageFlags() override {
        host.withdraw(owner);
        globalCvarManager.reset();
    }
    std::filesystem::path Path() const { return data.path() / "cfg" / "Flags.cfg"; }

    TempFolder data;
    host::Host host;
    hostapi::Owner owner = 0;
    BakkesModPlugin base;
};

TEST_F(StorageFlags, NoAutoWriteWritesOnCommandAndAtTheEnd) {
    {
        PersistentStorage storage(&base, "Flags", false, true);
        storage.RegisterPersistentCVar("flag_a", "1", "first", false, 0, false, 0);
        host.game.advance(0.2);
        EXPECT_TRUE(storage.loaded);
        host.console.execute("flag_a 2");
        EXPECT_FALSE(std::filesystem::exists(Path()));
        host.console.execute("writeconfig");
        EXPECT_EQ(ReadFile(Path()), "flag_a \"2\" //first\n");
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
        host.console.execute("flag_a 2");
        EXPECT_FALSE(std::filesystem::exists(Path()));
    }
    EXPECT_EQ(ReadFile(Path()), "flag_a \"2\" //first\n");  // the destructor writes
}

TEST_F(StorageFlags, RegistrationFailuresAndUnknownNamesAreLogged) {
    PersistentStorage storage(&base, "Flags", true, false);
    CVarWrapper refused = storage.RegisterPersistentCVar("bad name", "1", "", false, 0, false, 0);
    EXPECT_FALSE(refused);
    storage.AddCVar("nothing");
    storage.RegisterPersistentCVar("twice", "1", "d", false, 0, false, 0);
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

TEST_F(StorageFlags, NoEntriesStillWritesAnEmptyFile) {
    std::ofstream(Path()) << "old";
    PersistentStorage storage(&base, "Flags", true, false);
    storage.WritePersistentStorage();
    EXPECT_EQ(ReadFile(Path()), "");
}

}  // namespace
