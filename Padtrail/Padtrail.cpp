// Padtrail: the module's exports, the plugin's load and unload sequence and its
// destruction.
#include "Padtrail.h"

#include "Log.h"
#include "PersistentStorage.h"

// ============================================================================
// Module-wide state and exports
// ============================================================================

std::shared_ptr<CVarManagerWrapper> globalCvarManager;

namespace {
std::shared_ptr<Padtrail> pluginSingleton;
}

extern "C" {

BAKKESMOD_PLUGIN_EXPORT std::uintptr_t getPlugin() {
    if (!pluginSingleton) {
        // Value-initialised: every field starts at zero, false, empty or null.
        pluginSingleton = std::shared_ptr<Padtrail>(new Padtrail());
    }
    return reinterpret_cast<std::uintptr_t>(&pluginSingleton);
}

BAKKESMOD_PLUGIN_EXPORT void deleteMe() {
    // Empty the handle before the reference drops, so nothing can reach the
    // object through it while its destructor runs.
    std::shared_ptr<Padtrail> released = std::move(pluginSingleton);
}

BAKKESMOD_PLUGIN_EXPORT BakkesMod::Plugin::PluginInfo exports = {
    BakkesMod::Plugin::kApiBuildVersion,
    __FILE__,
    "Padtrail",
    "Padtrail",
    PADTRAIL_VERSION,
    1,
    &getPlugin,
    &deleteMe,
};

}  // extern "C"

// ============================================================================
// Load, unload, destruction
// ============================================================================

void Padtrail::onLoad() {
    globalCvarManager = cvarManager;
    Log("Padtrail Plugin loaded!");
    if (!gameWrapper) {
        // Without the game there is no data folder, no input and no frame:
        // the plugin stays inert rather than dereferencing the empty handle.
        screenSize = {4096, 2160};
        jumpHeldLastTick = false;
        return;
    }
    screenSize = gameWrapper->GetScreenSize();  // captured once, never refreshed

    // The storage comes before any console variable: they all register through it.
    persistentStorage = std::make_shared<PersistentStorage>(this, "Padtrail", true, true);
    RegisterSettings();
    ReadAllSettings();

    // Hooks come last, so the first tick or frame finds every field set.
    gameWrapper->HookEventWithCaller<CarWrapper>(
        "Function TAGame.Car_TA.SetVehicleInput",
        [this](CarWrapper caller, void* params, std::string) {
            OnSetVehicleInput(std::move(caller), params);
        });
    gameWrapper->RegisterDrawable([this](CanvasWrapper canvas) { Render(canvas); });
    jumpHeldLastTick = false;
}

void Padtrail::onUnload() {
    Log("Padtrail Plugin unloading.");
    if (gameWrapper)
        gameWrapper->UnregisterDrawables();
}

Padtrail::~Padtrail() {
    std::vector<ControllerInput>().swap(postJumpInputs);
    std::vector<ControllerInput>().swap(preJumpInputs);
    std::vector<ControllerInput>().swap(history);
    // The plugin is the storage's only owner: this writes the cfg file a last time.
    persistentStorage.reset();
}
