#pragma once
// The plugin object: its data model, load and unload, and the operations of
// each subsystem. The operations are defined in one source file per job:
//   Padtrail.cpp           module exports, load and unload, destruction
//   SettingsRegistry.cpp   the 22 console variables and their change handlers
//   InputCapture.cpp       recording the stick and the jump freeze
//   TrailRenderer.cpp      drawing the view
//   SettingsPage.cpp       the page in the host's settings window
#include <memory>
#include <span>
#include <vector>

#include "PackedColor.h"
#include "SettingsWindowBase.h"
#include "bakkesmod/plugin/bakkesmodplugin.h"

class PersistentStorage;

class Padtrail : public BakkesModPlugin, public SettingsWindowBase {
  public:
    ~Padtrail() override;

    void onUnload() override;
    void RenderSettings() override;

    // Settings registry
    void UpdatePixelSizes();
    void ReadAllSettings();

    // Input capture
    bool IsViewActive();
    void OnSetVehicleInput(CarWrapper caller, void* params);
    void RecordInput(const ControllerInput& sample);

    // Renderer. Chains are passed as views of the plugin's lists: a per-frame
    // copy of each list would cost an allocation every frame and show nothing more.
    void Render(CanvasWrapper canvas);
    void DrawInputChain(CanvasWrapper canvas, std::span<const ControllerInput> samples,
                        PackedColor startColor, PackedColor endColor);

    // Data model, in declaration order after the two base handles. Everything
    // starts at zero, false, empty or null until onLoad.
    std::shared_ptr<PersistentStorage> persistentStorage;
    int historyCapacity = 0;                      // samples `history` keeps
    int freezeTicksLeft = 0;                      // samples left in the running freeze; 0 = live
    int freezeTicks = 0;                          // length of a freeze, samples
    std::vector<ControllerInput> history;         // oldest first
    std::vector<ControllerInput> preJumpInputs;   // `history` at the last jump press
    std::vector<ControllerInput> postJumpInputs;  // samples from the last jump press on
    bool enabled = false;
    bool enabledInTraining = false;
    bool enabledInOnlineGame = false;
    bool showGrid = false;
    bool showCurrentPosition = false;
    bool pauseOnJump = false;
    bool jumpHeldLastTick = false;
    Vector2 screenSize{};  // captured once in onLoad
    int viewX = 0;         // view centre, pixels
    int viewY = 0;
    int viewSize = 0;  // view edge, pixels
    PackedColor defaultStartColor = 0;
    PackedColor defaultEndColor = 0;
    PackedColor preStartColor = 0;
    PackedColor preEndColor = 0;
    PackedColor postStartColor = 0;
    PackedColor postEndColor = 0;
    PackedColor outerBoxColor = 0;
    PackedColor jumpIconColor = 0;
    int iconSize = 0;      // even
    int jumpIconSize = 0;  // even
    float lineThickness = 0;

  private:
    void onLoad() override;
    void RegisterSettings();
};
