// Recording the local car's stick on every input tick, and the jump freeze.
#include "Padtrail.h"

// The first rule that answers decides.
bool Padtrail::IsViewActive() {
    if (!enabled)
        return false;
    if (gameWrapper->IsInCustomTraining())
        return enabledInTraining;
    if (gameWrapper->IsInOnlineGame() && enabledInOnlineGame)
        return !gameWrapper->GetOnlineGame().IsNull();
    if (!gameWrapper->IsInGame())
        return false;
    if (!enabledInTraining)
        return false;
    ServerWrapper server = gameWrapper->GetGameEventAsServer();
    return !server.IsNull() && server.GetbMatchEnded() == 0;
}

// Whichever car fired the event, the local car's controls are recorded once.
void Padtrail::OnSetVehicleInput(CarWrapper /*caller*/, void* /*params*/) {
    if (!IsViewActive())
        return;
    CarWrapper localCar = gameWrapper->GetLocalCar();
    if (localCar.IsNull())
        return;
    RecordInput(localCar.GetInput());
}

void Padtrail::RecordInput(const ControllerInput& sample) {
    // Trim to one free place, then append: the lists keep their storage, so a
    // sample costs a shift of at most historyCapacity records and no allocation.
    const auto size = static_cast<std::ptrdiff_t>(history.size());
    if (size >= historyCapacity) {
        const std::ptrdiff_t drop = size - historyCapacity + 1;
        history.erase(history.begin(), history.begin() + std::min(drop, size));
    }
    history.push_back(sample);

    // The post-jump chain keeps the first samples from the press on; it does not roll.
    if (postJumpInputs.size() < history.size())
        postJumpInputs.push_back(sample);

    const bool jumpHeld = sample.Jump != 0;
    if (!jumpHeldLastTick && jumpHeld && pauseOnJump) {
        freezeTicksLeft = freezeTicks;
        preJumpInputs.assign(history.begin(), history.end());
        postJumpInputs.clear();
        postJumpInputs.push_back(sample);
    }
    jumpHeldLastTick = jumpHeld;

    // Also in the call that took the snapshot: right after a press the
    // countdown stands at freezeTicks - 1.
    if (freezeTicksLeft > 0)
        --freezeTicksLeft;
}
