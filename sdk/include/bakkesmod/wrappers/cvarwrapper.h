/*
 * Forwards reads and writes to a variable the host owns, together with the owner number that
 * callbacks are registered under. Copies share one variable, so a value set through one is set for
 * the others.
 */
#pragma once
#include <functional>
#include <string>

#include "host_interfaces.h"
#include "wrapperstructs.h"

// A console variable handle: a cheap copy over a host-owned variable. A handle
// for a name the host does not know tests false; reading it gives zero values
// and writing it does nothing.
class CVarWrapper {
  public:
    CVarWrapper() = default;
    CVarWrapper(hostapi::CVarBackend* backend, hostapi::Owner owner)
        : backend_(backend), owner_(owner) {}

    explicit operator bool() const { return backend_ != nullptr; }

    std::string getCVarName() { return backend_ ? backend_->getCVarName() : std::string(); }
    std::string getStringValue() { return backend_ ? backend_->getStringValue() : std::string(); }
    std::string getDescription() { return backend_ ? backend_->getDescription() : std::string(); }
    // A zero from a null handle looks the same as a variable set to zero; test the handle first
    // where that matters.
    int getIntValue() { return backend_ ? backend_->getIntValue() : 0; }
    float getFloatValue() { return backend_ ? backend_->getFloatValue() : 0.0f; }
    bool getBoolValue() { return backend_ ? backend_->getBoolValue() : false; }
    LinearColor getColorValue() { return backend_ ? backend_->getColorValue() : LinearColor{}; }
    float GetMinimum() { return backend_ ? backend_->GetMinimum() : 0.0f; }
    float GetMaximum() { return backend_ ? backend_->GetMaximum() : 0.0f; }

    // The argument's type picks the overload: 1 is an int and 1.0f a float, while a plain 1.0 is
    // ambiguous and does not compile.
    void setValue(std::string value) {
        if (backend_)
            backend_->setValue(std::move(value));
    }
    void setValue(int value) {
        if (backend_)
            backend_->setValue(value);
    }
    void setValue(float value) {
        if (backend_)
            backend_->setValue(value);
    }
    void setValue(LinearColor value) {
        if (backend_)
            backend_->setValue(value);
    }

    // The owner goes along so that the host can withdraw the callback when it unloads that plugin.
    void addOnValueChanged(std::function<void(std::string, CVarWrapper)> callback) {
        if (backend_)
            backend_->addOnValueChanged(owner_, std::move(callback));
    }

  private:
    hostapi::CVarBackend* backend_ = nullptr;
    hostapi::Owner owner_ = 0;
};
