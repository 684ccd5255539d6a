/*
 * Builds a plugin object directly, gives it the simulated host's console and game, and loads it
 * against a temporary folder with a random name. The constructor leaves the game in training with
 * one local car, so a caller can go straight to setting variables and feeding input. The
 * destructor unloads the plugin and then removes the folder.
 */
#pragma once
// A Padtrail object running in this process against the simulated host, for
// measuring the plugin's own code without a module boundary in between.
#include <filesystem>
#include <memory>
#include <random>

#include "Log.h"
#include "Padtrail.h"
#include "PersistentStorage.h"
#include "plugin_host.h"

struct InProcessPlugin {
    InProcessPlugin()
        : folder(std::filesystem::temp_directory_path() /
                 ("padtrail-bench-" + std::to_string(std::random_device{}()))),
          host(folder) {
        owner = host.new_owner();
        plugin = std::make_unique<Padtrail>();
        plugin->cvarManager = host.console_for(owner);
        plugin->gameWrapper = host.game_for(owner);
        static_cast<BakkesModPlugin*>(plugin.get())->onLoad();
        host.game.advance(0.2);  // the delayed cfg load
        host.game.mode = host::GameMode::training;
        host.game.local_car_present = true;
        host.game.car_count = 1;
    }
    ~InProcessPlugin() {
        // The plugin unloads while its host links still work, then the host drops what is held
        // under its owner, and only then is the object destroyed.
        static_cast<BakkesModPlugin*>(plugin.get())->onUnload();
        host.withdraw(owner);
        plugin.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    void Set(const char* name, const char* value) { host.console.variable(name)->set_text(value); }

    // Declared before the host, which is constructed from it.
    std::filesystem::path folder;
    host::Host host;
    hostapi::Owner owner = 0;
    std::unique_ptr<Padtrail> plugin;
};

// A repeatable input for step i: for i of 0 or more both axes stay between -1.00 and 0.99. At i =
// 30, steer is -0.70 and pitch, from 210 % 200 = 10, is -0.90. The pair repeats every 200 steps.
inline ControllerInput Sample(int i, bool jump = false) {
    ControllerInput sample{};
    sample.Steer = static_cast<float>(i % 200 - 100) / 100.0f;
    sample.Pitch = static_cast<float>((i * 7) % 200 - 100) / 100.0f;
    sample.Jump = jump ? 1 : 0;
    return sample;
}
