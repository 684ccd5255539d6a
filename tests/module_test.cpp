// The module as the host sees it: its export table and record, the plugin
// object's life from getPlugin to deleteMe, and load and unload in the host.
#include <cstring>

#include "plugin_fixture.h"

namespace {

// Opens the built module for one test and finds its record. The record lies in the module's own
// memory, so info and every address read through it are good only while this object lives. A
// failed open throws, which ends the test with the loader's message.
struct OpenModule {
    OpenModule() {
        std::string error;
        module = host::Module::open(PADTRAIL_MODULE, error);
        if (!module)
            throw std::runtime_error(error);
        info = static_cast<const BakkesMod::Plugin::PluginInfo*>(module->symbol("exports"));
    }
    Padtrail* Create() const {
        Padtrail* object = nullptr;
        // What initializeFunc returns is the address of a place that holds the object pointer, not
        // the object's own address, so one more read is needed. The copy takes the first
        // pointer-sized bytes found there.
        std::memcpy(&object, reinterpret_cast<const void*>(info->initializeFunc()), sizeof object);
        return object;
    }
    std::unique_ptr<host::Module> module;
    const BakkesMod::Plugin::PluginInfo* info = nullptr;
};

// Copying the bytes out avoids reading them through a pointer of another type, whatever the
// offset's alignment. T must be trivially copyable, and offset plus its size must stay inside the
// record.
template <typename T> T At(const unsigned char* bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

}  // namespace

TEST(ModuleExports, RecordHoldsItsValuesAtTheirOffsets) {
    OpenModule open;
    ASSERT_NE(open.info, nullptr);
    // The offsets assume 8-byte pointers: the four strings sit at 8, 16, 24 and 32, two 4-byte
    // integers share the slot from 40 to 47, and the function pointers follow at 48 and 56. A
    // field added or moved in the struct shifts what comes after it and fails here.
    const auto* bytes = reinterpret_cast<const unsigned char*>(open.info);
    EXPECT_EQ(At<std::int32_t>(bytes, 0), 95);
    EXPECT_EQ(At<std::int32_t>(bytes, 4), 0);
    const std::string source = At<const char*>(bytes, 8);
    // Just the end of the path is compared, since its front may differ with the folder the module
    // was built in.
    EXPECT_TRUE(source.ends_with("Padtrail/Padtrail.cpp")) << source;
    EXPECT_STREQ(At<const char*>(bytes, 16), "Padtrail");
    EXPECT_STREQ(At<const char*>(bytes, 24), "Padtrail");
    EXPECT_STREQ(At<const char*>(bytes, 32), "1.0.0.110");
    EXPECT_EQ(At<std::int32_t>(bytes, 40), 1);
    EXPECT_EQ(At<std::int32_t>(bytes, 44), 0);
    EXPECT_EQ(At<void*>(bytes, 48), open.module->symbol("getPlugin"));
    EXPECT_EQ(At<void*>(bytes, 56), open.module->symbol("deleteMe"));
}

TEST(ModuleExports, DynamicSymbolTableCarriesThePluginBase) {
    OpenModule open;
    // The names are spelled as the Itanium C++ ABI mangles them. The last one depends on the
    // platform: on 64-bit Linux unsigned long has 8 bytes like std::size_t, which gives the ending
    // m, while on 64-bit Windows it has 4, which gives y.
    for (const char* name : {
             "_ZN15BakkesModPluginC1Ev",         // default constructor
             "_ZN15BakkesModPluginC1ERKS_",      // copy constructor
             "_ZN15BakkesModPluginC1EOS_",       // move constructor
             "_ZN15BakkesModPluginD1Ev",         // destructor
             "_ZN15BakkesModPluginaSERKS_",      // copy assignment
             "_ZN15BakkesModPluginaSEOS_",       // move assignment
             "_ZTV15BakkesModPlugin",            // virtual table
             "_ZN15BakkesModPlugin6onLoadEv",    //
             "_ZN15BakkesModPlugin8onUnloadEv",  //
             // zero fill, std::size_t: unsigned long, or unsigned long long on Windows
             sizeof(std::size_t) == sizeof(unsigned long) ? "_ZN15BakkesModPlugin8ZeroFillEm"
                                                          : "_ZN15BakkesModPlugin8ZeroFillEy",
         })
        EXPECT_NE(open.module->symbol(name), nullptr) << name;
    // The module's own Dear ImGui stays private.
    EXPECT_EQ(open.module->symbol("_ZN5ImGui8NewFrameEv"), nullptr);
}

TEST(ModuleExports, JumpIsBitOneOfTheFlagWord) {
    ControllerInput input{};
    input.Jump = 1;
    std::uint32_t flags;
    // The input starts zeroed and Jump alone is set, so the word at byte 28 shows which bit Jump
    // takes: bit 1 gives 1 << 1 = 2, where bit 0 would give 1.
    std::memcpy(&flags, reinterpret_cast<const unsigned char*>(&input) + 28, sizeof flags);
    EXPECT_EQ(flags, 2u);
}

TEST(PluginObject, CreatedOnceAndZeroUntilLoaded) {
    OpenModule open;
    const std::uintptr_t first = open.info->initializeFunc();
    // A repeated call must give back the same address; Create below calls it a third time, and a
    // single deleteFunc still ends the test.
    EXPECT_EQ(open.info->initializeFunc(), first);
    Padtrail* p = open.Create();
    ASSERT_NE(p, nullptr);
    // static_cast moves the pointer if the base lies further inside the object, and
    // reinterpret_cast does not. Equal results mean the base starts at offset 0, so the raw
    // address also serves as a base pointer.
    EXPECT_EQ(static_cast<BakkesModPlugin*>(p), reinterpret_cast<BakkesModPlugin*>(p));

    EXPECT_FALSE(p->cvarManager || p->gameWrapper || p->persistentStorage);
    EXPECT_EQ(p->historyCapacity + p->freezeTicksLeft + p->freezeTicks, 0);
    EXPECT_TRUE(p->history.empty() && p->preJumpInputs.empty() && p->postJumpInputs.empty());
    EXPECT_FALSE(p->enabled || p->enabledInTraining || p->enabledInOnlineGame || p->showGrid ||
                 p->showCurrentPosition || p->pauseOnJump || p->jumpHeldLastTick);
    EXPECT_EQ(p->screenSize.X + p->screenSize.Y + p->viewX + p->viewY + p->viewSize, 0);
    for (PackedColor color :
         {p->defaultStartColor, p->defaultEndColor, p->preStartColor, p->preEndColor,
          p->postStartColor, p->postEndColor, p->outerBoxColor, p->jumpIconColor})
        EXPECT_EQ(color, 0u);
    EXPECT_EQ(p->iconSize + p->jumpIconSize, 0);
    EXPECT_EQ(p->lineThickness, 0.0f);
    // The object goes while the module holding its code is still open; p dangles from here on.
    open.info->deleteFunc();
}

TEST(PluginObject, DeleteMeOnEmptyHandleThenFreshObject) {
    OpenModule open;
    open.info->deleteFunc();  // nothing held: nothing happens
    Padtrail* first = open.Create();
    // A mark to tell the objects apart: the second may be given the same memory, so comparing
    // addresses would prove nothing, but a newly made one has viewX back at 0.
    first->viewX = 42;
    open.info->deleteFunc();
    open.info->deleteFunc();
    Padtrail* second = open.Create();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->viewX, 0);
    open.info->deleteFunc();
}

TEST(ModuleLoading, RefusesWhatIsNoPluginOfThisInterface) {
    TempFolder folder;
    const auto junk = folder.path() / "Junk.so";
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before load opens it.
    std::ofstream(junk, std::ios::binary) << "not a module";
    host::Host h(folder.path());
    const struct {
        std::filesystem::path path;
        const char* message;
    } cases[] = {
        {OLD_PLUGIN_MODULE, "built for plugin interface version 94, this host speaks 95"},
        {junk, "Junk.so"},
        {folder.path() / "Missing.so", "Missing.so"},
    };
    // Each refusal must return null and name its cause. The message is searched for a part of it,
    // which leaves the text around it free to change.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(h.load(c.path, error), nullptr);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    EXPECT_TRUE(h.plugins().empty());
}

// A module cut short, as a rebuild leaves it while it writes, is refused
// before the loader maps it (touching the missing part would kill the
// process), wherever the cut falls; its own headers say what is missing.
TEST(ModuleLoading, RefusesAModuleCutShort) {
    TempFolder folder;
    const std::string whole = ReadBytes(PADTRAIL_MODULE);
    const auto part = folder.path() / "Part.so";
    host::Host h(folder.path());
    // The cuts run from inside the 64-byte ELF header, through exactly that header, to a file
    // lacking just its last byte.
    for (const std::size_t size :
         {std::size_t(5), std::size_t(64), std::size_t(512), whole.size() / 2, whole.size() - 1}) {
        std::ofstream(part, std::ios::binary | std::ios::trunc) << whole.substr(0, size);
        std::string error;
        host::LoadedPlugin* loaded = h.load(part, error);
        EXPECT_EQ(loaded, nullptr) << size;
        if (loaded)
            h.unload(loaded);  // before the file under it is written again
        // With 64 bytes or fewer there is nothing after the ELF header to measure against, so for
        // those sizes the refusal alone is checked, not its wording.
        if (size > 64) {
            EXPECT_NE(error.find("Part.so: the module is cut short: its "), std::string::npos)
                << size << ": " << error;
        }
    }
#ifndef _WIN32
    // A module without section headers (stripped of them) cut short: its
    // segments name what is missing.
    std::string headless = whole;
    // A zero section table offset says the file has no section headers, which leaves the program
    // headers as the source for the expected length.
    std::fill(headless.begin() + 40, headless.begin() + 48, '\0');  // e_shoff
    // Reads a field of up to 8 bytes. The value starts at zero and the low bytes are filled first,
    // so a 2-byte field comes out right on a little-endian machine.
    const auto number = [&](std::size_t at, int bytes) {
        std::uint64_t value = 0;
        std::memcpy(&value, headless.data() + at, bytes);  // little-endian, as the file
        return value;
    };
    std::uint64_t segments_end = 0;
    // In a 64-bit ELF header the program header table's offset is at 32, the size of an entry at
    // 54 and their number at 56.
    for (std::uint64_t i = 0; i < number(56, 2); ++i) {
        const std::uint64_t header = number(32, 8) + i * number(54, 2);
        // An entry keeps its segment's file offset at 8 and its size in the file at 32; a segment
        // at 4096 with 512 bytes ends at 4608. The maximum is kept because the last entry need not
        // reach furthest.
        segments_end = std::max(segments_end, number(header + 8, 8) + number(header + 32, 8));
    }
    // One byte short of the furthest segment end is the smallest cut that the segments can reveal.
    std::ofstream(part, std::ios::binary | std::ios::trunc) << headless.substr(0, segments_end - 1);
    std::string cut;
    EXPECT_EQ(h.load(part, cut), nullptr);
    EXPECT_NE(cut.find("cut short: its segments end at byte"), std::string::npos) << cut;
#endif
    // The counterpart to the refusals: the same path and the same host accept the whole file, so
    // it was the cut that was refused.
    std::ofstream(part, std::ios::binary | std::ios::trunc) << whole;
    std::string error;
    EXPECT_NE(h.load(part, error), nullptr) << error;
}

class PluginLifecycle : public PluginTest {};

TEST_F(PluginLifecycle, LogsLoadedFirstAndCapturesScreenSizeOnce) {
    // Set before Load, because the plugin takes the size while loading; the later change to 800 by
    // 600 must not reach it.
    host->game.screen_size = {2560, 1440};
    Padtrail& p = Load();
    const auto& lines = host->console.plugin_lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Padtrail Plugin loaded!");
    EXPECT_TRUE(lines[1].starts_with("PersistentStorage: created")) << lines[1];
    EXPECT_EQ(p.screenSize.X, 2560);
    EXPECT_EQ(p.screenSize.Y, 1440);
    host->game.screen_size = {800, 600};
    host->game.frame();
    EXPECT_EQ(p.screenSize.X, 2560);
}

TEST_F(PluginLifecycle, NothingDrawnAfterUnloadAndReloadWorks) {
    EnterTraining();
    Load();
    // Shows that drawing does happen in this state; without it the empty frames after Unload would
    // prove nothing.
    EXPECT_FALSE(host->game.frame().calls.empty());
    Unload();
    EXPECT_EQ(host->console.plugin_lines().back(), "Padtrail Plugin unloading.");
    EXPECT_TRUE(host->game.frame().calls.empty());
    // The plugin is gone: a tick, a frame or a console line reaches nothing of it
    // (under the sanitizers, any use of the freed object fails the test).
    const auto logged = host->console.plugin_lines().size();
    Tick(0.5f, 0.5f, true);
    host->game.advance(1);
    Console("pdt_size 300");
    Console("writeconfig");
    EXPECT_EQ(host->console.plugin_lines().size(), logged);
    EXPECT_FALSE(std::filesystem::exists(CfgPath()));  // its storage wrote nothing
    EXPECT_TRUE(host->game.frame().calls.empty());

    Padtrail& again = Load();
    EXPECT_EQ(again.historyCapacity, 22);
    EXPECT_FALSE(host->game.frame().calls.empty());
}

TEST_F(PluginLifecycle, OnUnloadItselfRemovesTheDrawableAndKeepsTheHook) {
    EnterTraining();
    Padtrail& p = LoadAndSettle();
    // The host still holds the plugin after this direct call, so p stays valid for the checks
    // below.
    plugin->object->onUnload();  // the plugin's own step, without the host's release
    EXPECT_TRUE(host->game.frame().calls.empty());
    // Steer and pitch differ, so swapped fields would show, and both values are exact in binary,
    // so comparing with == is sound.
    Tick(0.5f, 0.25f, false);
    EXPECT_EQ(p.history.back().Steer, 0.5f);  // the input hook still records
    EXPECT_EQ(p.history.back().Pitch, 0.25f);
    EXPECT_FALSE(std::filesystem::exists(CfgPath()));  // onUnload alone writes nothing
}

TEST(ScreenSize, FallsBackWithoutAGameHandle) {
    OpenModule open;
    Padtrail* p = open.Create();
    // A console that keeps the logged lines and answers the rest with empty results, enough for
    // onLoad to run without a host.
    struct LogOnly final : CVarManagerWrapper {
        CVarWrapper registerCvar(std::string, std::string, std::string, bool, bool, float, bool,
                                 float, bool) override {
            return {};
        }
        CVarWrapper getCvar(std::string) override { return {}; }
        void log(std::string text) override { lines.push_back(text); }
        void registerNotifier(std::string, std::function<void(std::vector<std::string>)>,
                              std::string, unsigned char) override {}
        void loadCfg(std::string) override {}
        std::vector<std::string> lines;
    };
    auto console = std::make_shared<LogOnly>();
    // Just the console is handed over. gameWrapper stays empty, as in a new object, and that is
    // what leads onLoad to the fallback size of 4096 by 2160.
    p->cvarManager = console;
    BakkesModPlugin* base = p;
    base->onLoad();
    EXPECT_EQ(p->screenSize.X, 4096);
    EXPECT_EQ(p->screenSize.Y, 2160);
    // The whole list is compared: without a game handle no storage line follows the greeting,
    // unlike in a load by the host.
    EXPECT_EQ(console->lines, std::vector<std::string>{"Padtrail Plugin loaded!"});
    base->onUnload();
    open.info->deleteFunc();
}
