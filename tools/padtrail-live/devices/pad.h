#pragma once
// A controller plugged in: a game controller SDL maps (its left stick, its
// buttons by SDL's names) or a plain joystick read through SDL's joystick
// interface (an arcade stick, a wheel, an older pad: the axes --axes names,
// its own button numbers). Both read as one.
#include <SDL.h>

#include <memory>
#include <string>

#include "device_id.h"
#include "stick.h"

namespace padtrail_live {

// A plain joystick's axes for the stick (--axes X,Y): their numbers, and
// whether each is turned round.
struct StickAxes {
    int x = 0;
    bool invert_x = false;
    int y = 1;
    bool invert_y = false;
};
// "X,Y", a minus sign before a number turning that axis round ("0,-1");
// false for anything else.
bool parse_axes(const std::string& text, StickAxes& axes);

// SDL's GUID of the device at `index` in its list, as SDL writes it, and its
// name (a game controller's as SDL's mapping gives it), or null.
std::string guid_of(int index);
const char* name_of(int index);
// The device's GUID, and its place among those before it with the same GUID.
DeviceId id_of(int index);

class Pad {
  public:
    virtual ~Pad() = default;
    Pad(const Pad&) = delete;
    Pad& operator=(const Pad&) = delete;

    // What an event of this pad did: nothing, a use that makes it the device
    // that drives (a button, or its stick pushed a quarter of its travel), a
    // button pressed (`button` set), or a report of one of its stick's axes.
    struct Event {
        bool used = false;
        int button = -1;
        int stick_axis = -1;  // 0 or 1: a report of the stick's axis
    };
    // Only the pad's own events; anything else is nothing.
    virtual Event read(const SDL_Event& event) const = 0;
    // The stick as SDL holds it now, raw.
    virtual Stick stick() const = 0;
    virtual bool button(int number) const = 0;
    // "controller: NAME" or "joystick: NAME".
    std::string label() const { return kind_ + ": " + name_; }
    const std::string& name() const { return name_; }
    const DeviceId& id() const { return id_; }
    SDL_JoystickID instance() const { return instance_; }

  protected:
    Pad(std::string kind, std::string name, DeviceId id, SDL_JoystickID instance)
        : kind_(std::move(kind)), name_(std::move(name)), id_(std::move(id)), instance_(instance) {}

  private:
    std::string kind_;
    std::string name_;
    DeviceId id_;
    SDL_JoystickID instance_;
};

// Opens the device at `index` of SDL's list, as a game controller when SDL
// maps it, else as a plain joystick read on `axes`; null when SDL cannot.
std::unique_ptr<Pad> open_pad(int index, const StickAxes& axes);

// Raw, with no dead zone: seeing the stick as it is is the point. SDL's axes
// run from -32768 to 32767.
inline float axis_value(Sint16 value) {
    return value < 0 ? static_cast<float>(value) / 32768.0f : static_cast<float>(value) / 32767.0f;
}

// A stick pushed this far makes its pad the one that drives; a stick left
// near its centre drifts by less, and takes nothing back.
inline constexpr int kTakesOverAt = 8192;

}  // namespace padtrail_live
