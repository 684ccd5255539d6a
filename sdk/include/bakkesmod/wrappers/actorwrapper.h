/*
 * Wraps host-owned game objects in small handles that forward each query to a backend pointer, or
 * answer with a zero value when it is null. The handles do not own what they point to.
 */
#pragma once
#include "host_interfaces.h"
#include "wrapperstructs.h"

// Handles over game objects; a null handle stands for an absent car or game.
class ActorWrapper {
  public:
    explicit ActorWrapper(hostapi::ActorBackend* actor = nullptr) : actor_(actor) {}
    bool IsNull() const { return actor_ == nullptr; }

  protected:
    hostapi::ActorBackend* actor_;
};

class CarWrapper : public ActorWrapper {
  public:
    explicit CarWrapper(hostapi::CarBackend* car = nullptr) : ActorWrapper(car), car_(car) {}
    ControllerInput GetInput() { return car_ ? car_->GetInput() : ControllerInput{}; }

  private:
    // The same object as actor_, kept under its own type because ActorBackend declares no
    // GetInput.
    hostapi::CarBackend* car_;
};

class ServerWrapper : public ActorWrapper {
  public:
    explicit ServerWrapper(hostapi::ServerBackend* server = nullptr)
        : ActorWrapper(server), server_(server) {}
    unsigned long GetbMatchEnded() { return server_ ? server_->GetbMatchEnded() : 0; }

  private:
    hostapi::ServerBackend* server_;
};
