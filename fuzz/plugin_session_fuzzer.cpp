// Drives the plugin in the simulated host from the fuzzer's bytes: console
// lines with any text, samples with any float bits and flag bits, game-state
// changes, frames, "writeconfig", unload and load, and trouble in the cfg
// folder (links, folders and read-only files where the cfg file goes). After
// every step the input capture's invariants must hold; the cfg file, once
// written, must hold well-formed lines, one a variable; a link as the cfg
// file is followed (as a dotfiles folder's is) and what it leads to holds such
// lines, but no write goes through a link at any other name, and no
// temporary file is left behind.
#include <cstdint>
#include <functional>  // std::cref
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "Log.h"
#include "Padtrail.h"
#include "SettingsTable.h"
#include "plugin_host.h"
#include "fuzz_check.h"
#include "process_scratch.h"

extern "C" std::uintptr_t getPlugin();
extern "C" void deleteMe();

namespace {

// Every setting, then a notifier and a name nobody registered.
const char* const kOtherNames[] = {"writeconfig", "unknown_name"};
constexpr std::size_t kNames = kSettingFacts.size() + std::size(kOtherNames);
const char* Name(std::size_t i) {
    return i < kSettingFacts.size() ? kSettingFacts[i].name : kOtherNames[i - kSettingFacts.size()];
}

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t next() {
        if (!size)
            return 0;
        --size;
        return *data++;
    }
    float next_float() {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits = bits << 8 | next();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::string next_text() {
        std::string text;
        for (int n = next() % 64 == 0 ? 4 * next() : next() % 48; n > 0 && size; --n)
            text += static_cast<char>(next());
        return text;
    }
};

// Every write renames a new file into place while the old one still exists,
// so a file with the inode last checked is the one last checked: one stat
// instead of reading it again. `checked` is 0 for none.
void check_cfg(const std::filesystem::path& path, ino_t& checked) {
    struct stat file_status {};
    if (::lstat(path.c_str(), &file_status) != 0 || !S_ISREG(file_status.st_mode)) {
        checked = 0;
        return;  // a link or folder put in its way, or not written yet
    }
    if (file_status.st_ino == checked)
        return;
    checked = file_status.st_ino;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string file = text.str();
    int lines = 0;
    std::string previous;
    std::size_t start = 0;
    while (start < file.size()) {
        const std::size_t end = file.find('\n', start);
        check(end != std::string::npos, "cfg: cut-off line");
        const std::string line = file.substr(start, end - start);
        const std::size_t open = line.find(" \"");
        check(line.starts_with("pdt_") && open != std::string::npos, "cfg: name");
        const std::size_t close = line.find('"', open + 2);
        check(close != std::string::npos && line.compare(close, 4, "\" //") == 0,
              "cfg: quoted value then comment");
        check(line.find('\r') == std::string::npos, "cfg: carriage return");
        const std::string name = line.substr(0, open);
        check(name > previous, "cfg: names sorted, each once");
        previous = name;
        ++lines;
        start = end + 1;
    }
    // A variable whose value cannot be written as it stands has no line.
    check(lines <= 22, "cfg: 22 lines at most");
}

// What a link in the cfg folder points at: no write may reach it.
const char* const kVictimText = "not the plugin's file";

// The cfg folder holds only what the plugin writes and what the trouble step
// put there: no temporary file outlives a write.
void check_folder(const std::filesystem::path& cfg_folder, const std::filesystem::path& victim) {
    for (const auto& entry : std::filesystem::directory_iterator(cfg_folder)) {
        const std::string name = entry.path().filename().string();
        check(name == "Padtrail.cfg" || name == "Padtrail.cfg.tmp", "cfg folder: stray file");
    }
    std::ifstream in(victim, std::ios::binary);
    std::string text;
    std::getline(in, text);
    check(!in.is_open() || text == kVictimText, "a write went through a link");
}

// Puts something in the way of the cfg write, or clears the way again.
void make_trouble(std::uint8_t kind, const std::filesystem::path& cfg,
                  const std::filesystem::path& victim) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    const fs::path temporary = cfg.string() + ".tmp";
    switch (kind % 6) {
    case 0:  // clear the way
        fs::permissions(cfg, fs::perms::owner_read | fs::perms::owner_write, ignored);
        fs::remove_all(cfg, ignored);
        fs::remove_all(temporary, ignored);
        break;
    case 1:  // a link at the old temporary name
        fs::remove_all(temporary, ignored);
        fs::create_symlink(victim, temporary, ignored);
        break;
    case 2:  // a link as the cfg file, to a cfg file kept elsewhere
        fs::remove_all(cfg, ignored);
        fs::create_symlink(victim.parent_path() / "linked.cfg", cfg, ignored);
        break;
    case 3:  // a folder as the cfg file
        fs::remove_all(cfg, ignored);
        fs::create_directory(cfg, ignored);
        break;
    case 4:  // a read-only cfg file
        fs::permissions(cfg, fs::perms(0444), ignored);
        break;
    case 5:  // a folder at the old temporary name
        fs::remove_all(temporary, ignored);
        fs::create_directory(temporary, ignored);
        break;
    }
}

void check_capture(const Padtrail& p) {
    check(p.historyCapacity >= 1, "capacity at least one sample");
    check(p.history.size() == static_cast<std::size_t>(p.historyCapacity), "history size");
    check(!p.postJumpInputs.empty() && p.postJumpInputs.size() <= p.history.size(),
          "post-jump chain bounds");
    check(p.preJumpInputs.empty() || p.preJumpInputs.size() == p.history.size(),
          "pre-jump chain size");
    check(p.freezeTicksLeft >= 0, "countdown never negative");
    check(p.freezeTicksLeft == 0 || !p.preJumpInputs.empty(), "frozen with a pre-jump chain");
}

const std::filesystem::path& folder() {
    static const std::filesystem::path& path = [] {
        const std::filesystem::path shm = "/dev/shm";
        const auto& p = fuzz::process_scratch(
            std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path(),
            "padtrail-fuzz");
        std::filesystem::create_directories(p / "cfg");
        std::ofstream(p / "victim.txt") << kVictimText;
        return std::cref(p);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto cfg = folder() / "cfg" / "Padtrail.cfg";
    const auto victim = folder() / "victim.txt";
    const auto linked = folder() / "linked.cfg";
    make_trouble(0, cfg, victim);  // every run starts from an empty folder
    std::error_code ignored;
    std::filesystem::remove(linked, ignored);
    ino_t checked = 0, checked_linked = 0;
    host::Host host(folder());
    host.game.mode = host::GameMode::training;
    host.game.local_car_present = true;
    host.game.car_count = 1;

    Padtrail* plugin = nullptr;
    hostapi::Owner owner = 0;
    auto load = [&] {
        std::memcpy(&plugin, reinterpret_cast<const void*>(getPlugin()), sizeof plugin);
        owner = host.new_owner();
        plugin->cvarManager = host.console_for(owner);
        plugin->gameWrapper = host.game_for(owner);
        static_cast<BakkesModPlugin*>(plugin)->onLoad();
    };
    auto unload = [&] {
        static_cast<BakkesModPlugin*>(plugin)->onUnload();
        host.withdraw(owner);
        plugin = nullptr;
        deleteMe();
    };
    load();

    Bytes bytes{data, size};
    while (bytes.size) {
        const int step = bytes.next() % 10;
        switch (step) {
        case 0:
        case 1: {
            const char* name = Name(bytes.next() % kNames);
            std::string line = name;
            if (bytes.next() % 4)
                line += ' ' + bytes.next_text();
            host.console.execute(line);
            break;
        }
        case 2:
        case 3: {
            ControllerInput input{};
            input.Steer = bytes.next_float();
            input.Pitch = bytes.next_float();
            const std::uint8_t flags = bytes.next();
            input.Jump = flags & 1;
            input.Handbrake = flags >> 1 & 1;
            input.Jumped = flags >> 2 & 1;
            host.game.local_input = input;
            host.game.car_count = 1 + (flags >> 5);
            host.game.tick();
            break;
        }
        case 4: {
            const std::uint8_t state = bytes.next();
            host.game.mode = static_cast<host::GameMode>(state % 4);
            host.game.set_match_ended(state & 4);
            host.game.local_car_present = !(state & 8);
            break;
        }
        case 5:
            host.game.frame();
            break;
        case 6:
            host.console.execute("writeconfig");
            break;
        case 7:
            if (plugin)
                unload();
            else
                load();
            break;
        case 8:
            host.game.advance(bytes.next() / 512.0);
            break;
        case 9:
            make_trouble(bytes.next(), cfg, victim);
            break;
        }
        if (plugin && plugin->historyCapacity > 0)
            check_capture(*plugin);
        // Ticks, frames and game states never write the file. A stray file
        // or a write through a link stays until the end, where it is found.
        if (step < 2 || step > 5)
            check_cfg(cfg, checked);
    }
    if (plugin)
        unload();
    check_cfg(cfg, checked);
    check_cfg(linked, checked_linked);
    check_folder(cfg.parent_path(), victim);
    return 0;
}
