#pragma once
// The simulated host: loads plugin modules from disk, hands each plugin its own
// console and game handles, and withdraws everything a plugin registered when
// it unloads it, so no callback ever reaches a destroyed plugin.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "console.h"
#include "game.h"
#include "module.h"

namespace host {

struct LoadedPlugin {
    hostapi::Owner owner = 0;
    std::filesystem::path path;
    std::unique_ptr<Module> module;
    const BakkesMod::Plugin::PluginInfo* info = nullptr;
    BakkesModPlugin* object = nullptr;
    std::shared_ptr<CVarManagerWrapper> console;
    std::shared_ptr<GameWrapper> game;
};

class Host {
  public:
    // The data folder and its "cfg" folder are created when missing.
    explicit Host(std::filesystem::path data_folder);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    Console console;
    Game game;
    const std::filesystem::path& data_folder() const { return data_folder_; }

    // Opens the module, checks its record, creates the plugin and calls its
    // onLoad. Null, with `error` saying why, when any of that fails.
    LoadedPlugin* load(const std::filesystem::path& module_path, std::string& error);
    // onUnload, then everything the plugin registered is withdrawn, then the
    // module's deleteMe, then the module is closed. Its variables stay.
    void unload(LoadedPlugin* plugin);
    const std::vector<std::unique_ptr<LoadedPlugin>>& plugins() const { return plugins_; }

    // The handles a plugin gets, for code that plays a plugin's part in-process
    // (tests, benchmarks). `withdraw` drops what that owner registered.
    hostapi::Owner new_owner() { return next_owner_++; }
    std::shared_ptr<CVarManagerWrapper> console_for(hostapi::Owner owner);
    std::shared_ptr<GameWrapper> game_for(hostapi::Owner owner);
    void withdraw(hostapi::Owner owner);

  private:
    void release(LoadedPlugin& plugin);

    std::filesystem::path data_folder_;
    hostapi::Owner next_owner_ = 1;
    std::vector<std::unique_ptr<LoadedPlugin>> plugins_;
};

}  // namespace host
