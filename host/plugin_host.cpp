/*
 * Loads plugin modules, runs them against one shared console and game, and takes them down again.
 * Loading goes from opening the module through its exported record to the plugin object, which
 * gets two handles before its onLoad runs. The handles are thin adapters that forward the plugin's
 * calls to the shared console and game, adding an owner number to whatever it registers. That
 * number is what lets teardown find one plugin's registrations among those of the others.
 * Unloading and a failed onLoad end in the same release step, whose order matters because
 * callbacks and the record live in the module.
 */
#include "plugin_host.h"

#include <cstring>  // std::memcpy
#include <exception>

#include <fmt/format.h>

namespace host {

namespace {

// What one plugin sees of the console: every registration carries its owner.
class PluginConsole final : public CVarManagerWrapper {
  public:
    PluginConsole(Console& console, hostapi::Owner owner) : console_(console), owner_(owner) {}

    CVarWrapper registerCvar(std::string name, std::string defaultValue, std::string description,
                             bool searchable, bool hasMin, float min, bool hasMax, float max,
                             bool saveToCfg) override {
        return console_.register_variable(owner_, name, defaultValue, description,
                                          {hasMin, min, hasMax, max}, {searchable, saveToCfg});
    }
    CVarWrapper getCvar(std::string name) override { return console_.find(owner_, name); }
    void log(std::string text) override { console_.plugin_log(text); }
    void registerNotifier(std::string name, std::function<void(std::vector<std::string>)> callback,
                          std::string description, unsigned char permission) override {
        console_.register_notifier(owner_, std::move(name), std::move(callback),
                                   std::move(description), permission);
    }
    void loadCfg(std::string path) override { console_.load_cfg(path); }

  private:
    // A reference, so a handle must not be used after the Host it came from is gone, even where a
    // caller still shares it.
    Console& console_;
    hostapi::Owner owner_;
};

// What one plugin sees of the game.
class PluginGame final : public GameWrapper {
  public:
    PluginGame(Game& game, std::filesystem::path data_folder, hostapi::Owner owner)
        : game_(game), data_folder_(std::move(data_folder)), owner_(owner) {}

    void RegisterDrawable(std::function<void(CanvasWrapper)> callback) override {
        game_.add_drawable(owner_, std::move(callback));
    }
    void UnregisterDrawables() override { game_.remove_drawables(owner_); }
    CarWrapper GetLocalCar() override { return game_.local_car(); }
    bool IsInGame() override { return game_.is_in_game(); }
    bool IsInOnlineGame() override { return game_.is_in_online_game(); }
    bool IsInCustomTraining() override { return game_.is_in_custom_training(); }
    ServerWrapper GetOnlineGame() override { return game_.online_game(); }
    ServerWrapper GetGameEventAsServer() override { return game_.game_event_as_server(); }
    Vector2 GetScreenSize() override { return game_.screen_size; }
    std::filesystem::path GetBakkesModPath() override { return data_folder_; }
    void SetTimeout(std::function<void(GameWrapper*)> callback, float seconds) override {
        // The game is given this handle's raw address for the callback, so pending timeouts must
        // be withdrawn before the handle is destroyed, as release() does.
        game_.set_timeout(owner_, this, seconds, std::move(callback));
    }

  protected:
    void
    HookCarEventWithCaller(std::string eventName,
                           std::function<void(CarWrapper, void*, std::string)> callback) override {
        game_.hook(owner_, std::move(eventName), std::move(callback));
    }

  private:
    Game& game_;
    std::filesystem::path data_folder_;
    hostapi::Owner owner_;
};

}  // namespace

Host::Host(std::filesystem::path data_folder) : data_folder_(std::move(data_folder)) {
    std::error_code error;
    std::filesystem::create_directories(data_folder_ / "cfg", error);
    // A failure is only reported: the host is still constructed and can load plugins.
    if (error)
        console.host_message(
            fmt::format("cannot create {}: {}", (data_folder_ / "cfg").string(), error.message()));
}

// Unloads from the back, the latest loaded first. Each unload() erases its entry, which is what
// ends the loop.
Host::~Host() {
    while (!plugins_.empty())
        unload(plugins_.back().get());
}

LoadedPlugin* Host::load(const std::filesystem::path& module_path, std::string& error) {
    auto plugin = std::make_unique<LoadedPlugin>();
    plugin->path = module_path;
    plugin->module = Module::open(module_path, error);
    if (!plugin->module)
        return nullptr;

    // The record lies inside the module, so `info` is valid only while the module stays open.
    plugin->info =
        static_cast<const BakkesMod::Plugin::PluginInfo*>(plugin->module->symbol("exports"));
    if (!plugin->info) {
        error = fmt::format("{}: no plugin record \"exports\" in the module", module_path.string());
        return nullptr;
    }
    // Checked before either entry function is called, so no code of a module built for another
    // version is entered through the record.
    if (plugin->info->apiBuildVersion != BakkesMod::Plugin::kApiBuildVersion) {
        error = fmt::format("{}: built for plugin interface version {}, this host speaks {}",
                            module_path.string(), plugin->info->apiBuildVersion,
                            BakkesMod::Plugin::kApiBuildVersion);
        return nullptr;
    }
    if (!plugin->info->initializeFunc || !plugin->info->deleteFunc) {
        error = fmt::format("{}: the plugin record has no entry functions", module_path.string());
        return nullptr;
    }

    // getPlugin answers with the address of the module's shared handle; its
    // first word is the object pointer, which is also the plugin base's.
    const std::uintptr_t handle = plugin->info->initializeFunc();
    // A zero handle is not read; `object` then stays null and the next check reports it.
    if (handle != 0)
        std::memcpy(&plugin->object, reinterpret_cast<const void*>(handle), sizeof plugin->object);
    if (!plugin->object) {
        error = fmt::format("{}: getPlugin gave no plugin", module_path.string());
        return nullptr;
    }

    // Numbers count up and are not reused: with plugins 1 and 2 loaded, unloading 1 and loading it
    // again gives it 3.
    plugin->owner = new_owner();
    plugin->console = console_for(plugin->owner);
    plugin->game = game_for(plugin->owner);
    // Both handles are set before onLoad so that the plugin can register from there.
    plugin->object->cvarManager = plugin->console;
    plugin->object->gameWrapper = plugin->game;

    try {
        plugin->object->onLoad();
    } catch (const std::exception& failure) {
        error = fmt::format("{}: onLoad failed: {}", module_path.string(), failure.what());
        // onLoad may have registered callbacks before it threw, so this takes the full teardown,
        // without onUnload.
        release(*plugin);
        return nullptr;
    }
    // Listed only once onLoad has succeeded. The returned pointer stays good as the vector grows,
    // since only the owning pointers move.
    plugins_.push_back(std::move(plugin));
    return plugins_.back().get();
}

std::shared_ptr<CVarManagerWrapper> Host::console_for(hostapi::Owner owner) {
    return std::make_shared<PluginConsole>(console, owner);
}

std::shared_ptr<GameWrapper> Host::game_for(hostapi::Owner owner) {
    return std::make_shared<PluginGame>(game, data_folder_, owner);
}

void Host::withdraw(hostapi::Owner owner) {
    console.withdraw(owner);
    game.withdraw(owner);
}

void Host::unload(LoadedPlugin* plugin) {
    const auto it = std::find_if(plugins_.begin(), plugins_.end(),
                                 [plugin](const auto& loaded) { return loaded.get() == plugin; });
    // A null or already unloaded pointer matches nothing and is ignored; it is compared, not
    // dereferenced.
    if (it == plugins_.end())
        return;
    // Taken out of the list first, so plugins() no longer shows it while onUnload runs, with its
    // handles still working.
    std::unique_ptr<LoadedPlugin> owned = std::move(*it);
    plugins_.erase(it);
    owned->object->onUnload();
    release(*owned);
}

void Host::release(LoadedPlugin& plugin) {
    // Nothing of the plugin may run once it is destroyed, and no callable it
    // handed over may outlive its module's code.
    withdraw(plugin.owner);
    plugin.object = nullptr;
    // Runs code in the module and is reached through `info`, so it must come before the module
    // closes.
    plugin.info->deleteFunc();
    plugin.console.reset();
    plugin.game.reset();
    plugin.module.reset();
}

}  // namespace host
