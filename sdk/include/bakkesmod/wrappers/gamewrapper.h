/*
 * Declares what a plugin can ask of the game: event hooks, drawing callbacks, the current car and
 * match, and timers. The host implements the virtual methods; the one template is turned into a
 * virtual call here in the header.
 */
#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "actorwrapper.h"
#include "canvaswrapper.h"
#include "wrapperstructs.h"

// The host's access to the running game. The host hands each plugin an object
// of its own implementing this interface.
class GameWrapper {
  public:
    virtual ~GameWrapper() = default;

    // A template cannot be virtual, so this is only declared, and each supported Caller needs a
    // specialization. CarWrapper has one below; another type would compile but fail to link.
    template <typename Caller>
    void HookEventWithCaller(std::string eventName,
                             std::function<void(Caller, void*, std::string)> callback);

    virtual void RegisterDrawable(std::function<void(CanvasWrapper)> callback) = 0;
    virtual void UnregisterDrawables() = 0;

    virtual CarWrapper GetLocalCar() = 0;
    virtual bool IsInGame() = 0;
    virtual bool IsInOnlineGame() = 0;
    virtual bool IsInCustomTraining() = 0;
    virtual ServerWrapper GetOnlineGame() = 0;
    virtual ServerWrapper GetGameEventAsServer() = 0;

    virtual Vector2 GetScreenSize() = 0;
    virtual std::filesystem::path GetBakkesModPath() = 0;
    virtual void SetTimeout(std::function<void(GameWrapper*)> callback, float seconds) = 0;

  protected:
    virtual void
    HookCarEventWithCaller(std::string eventName,
                           std::function<void(CarWrapper, void*, std::string)> callback) = 0;
};

// A full specialization is an ordinary function, so it needs inline to be defined in a header that
// several sources include.
template <>
inline void GameWrapper::HookEventWithCaller<CarWrapper>(
    std::string eventName, std::function<void(CarWrapper, void*, std::string)> callback) {
    HookCarEventWithCaller(std::move(eventName), std::move(callback));
}
