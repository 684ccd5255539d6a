// Drives the plugin in the simulated host from the fuzzer's bytes: console
// lines with any text, samples with any float bits and flag bits, game-state
// changes, frames, "writeconfig", unload and load. After every step the input
// capture's invariants must hold, and the cfg file, once written, must hold 22
// well-formed lines.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Log.h"
#include "Padtrail.h"
#include "plugin_host.h"

extern "C" std::uintptr_t getPlugin();
extern "C" void deleteMe();

namespace {

const char* const kNames[] = {
    "pdt_enable",
    "pdt_en_training",
    "pdt_en_online_game",
    "pdt_show_current_pos",
    "pdt_pause_on_jump",
    "pdt_show_grid",
    "pdt_posx",
    "pdt_posy",
    "pdt_size",
    "pdt_history_length",
    "pdt_history_duration",
    "pdt_color_default_start",
    "pdt_color_default_end",
    "pdt_color_pre_start",
    "pdt_color_pre_end",
    "pdt_color_post_start",
    "pdt_color_post_end",
    "pdt_color_outer_box",
    "pdt_color_jump_icon",
    "pdt_size_icon",
    "pdt_size_jump_icon",
    "pdt_size_line",
    "writeconfig",
    "unknown_name",
};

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

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        __builtin_trap();
    }
}

void check_cfg(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    std::stringstream text;
    text << in.rdbuf();
    const std::string file = text.str();
    int lines = 0;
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
        ++lines;
        start = end + 1;
    }
    check(lines == 22, "cfg: 22 lines");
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
    static const std::filesystem::path path = [] {
        auto p = std::filesystem::temp_directory_path() /
                 ("padtrail-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::filesystem::remove_all(folder() / "cfg");
    host::Host host(folder());
    const auto cfg = folder() / "cfg" / "Padtrail.cfg";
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
        switch (bytes.next() % 9) {
        case 0:
        case 1: {
            const char* name = kNames[bytes.next() % std::size(kNames)];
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
        }
        if (plugin && plugin->historyCapacity > 0)
            check_capture(*plugin);
        check_cfg(cfg);
    }
    if (plugin)
        unload();
    check_cfg(cfg);
    return 0;
}
