#pragma once
// The boundary between a plugin module and the host program. Every handle the
// plugin holds calls through one of these abstract interfaces, which the host
// implements, so a module never links against the host: the only traffic
// between the two is virtual calls.
#include <functional>
#include <string>

#include "wrapperstructs.h"

class CVarWrapper;

namespace hostapi {

// Identifies which plugin a registration came from, so the host can withdraw
// everything a plugin registered when it unloads it.
using Owner = int;

struct CVarBackend {
    virtual std::string getCVarName() = 0;
    virtual std::string getStringValue() = 0;
    virtual std::string getDescription() = 0;
    virtual int getIntValue() = 0;
    virtual float getFloatValue() = 0;
    virtual bool getBoolValue() = 0;
    virtual LinearColor getColorValue() = 0;
    virtual float GetMinimum() = 0;
    virtual float GetMaximum() = 0;
    virtual void setValue(std::string value) = 0;
    virtual void setValue(int value) = 0;
    virtual void setValue(float value) = 0;
    virtual void setValue(LinearColor value) = 0;
    virtual void addOnValueChanged(Owner owner,
                                   std::function<void(std::string, CVarWrapper)> callback) = 0;

  protected:
    ~CVarBackend() = default;
};

struct ActorBackend {
  protected:
    ~ActorBackend() = default;
};

struct CarBackend : ActorBackend {
    virtual ControllerInput GetInput() = 0;

  protected:
    ~CarBackend() = default;
};

struct ServerBackend : ActorBackend {
    virtual unsigned long GetbMatchEnded() = 0;

  protected:
    ~ServerBackend() = default;
};

struct CanvasBackend {
    virtual void SetColor(unsigned char red, unsigned char green, unsigned char blue,
                          unsigned char alpha) = 0;
    virtual void SetPosition(Vector2 position) = 0;
    virtual void DrawBox(Vector2 size) = 0;
    virtual void FillBox(Vector2 size) = 0;
    virtual void DrawLine(Vector2 start, Vector2 end) = 0;
    virtual void DrawLine(Vector2 start, Vector2 end, float width) = 0;

  protected:
    ~CanvasBackend() = default;
};

}  // namespace hostapi
