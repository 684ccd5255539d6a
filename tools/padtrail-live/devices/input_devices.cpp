/*
 * Opens and closes pads as SDL reports them, and turns events into one stick reading per tick.
 * handle() notes which device was used last and latches jump presses; tick() then polls that
 * device and consumes the latch. pads_ owns the pads while driving_ only points at one of them, so
 * whatever removes a pad must also reset driving_. Either a pad drives, or pad_drives_ is false
 * and the mouse and keyboard do.
 */
#include "input_devices.h"

#include <algorithm>
#include <utility>  // std::exchange

namespace padtrail_live {

void InputDevices::close() {
    jump_.stop();
    reports_.clear();
    driving_ = nullptr;
    pad_drives_ = false;
    pads_.clear();
}

void InputDevices::open(int index) {
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
    const bool open_already = std::any_of(
        pads_.begin(), pads_.end(), [&](const auto& pad) { return pad->instance() == instance; });
    // A chosen device is the only one: a second that also matches its name
    // is not taken beside it.
    if (open_already || !choice_.wanted(index) || (choice_.chosen() && !pads_.empty()))
        return;
    std::unique_ptr<Pad> pad = open_pad(index, axes_);
    if (!pad)
        return;
    choice_.opened(pad->id(), pad->name());
    pads_.push_back(std::move(pad));
}

void InputDevices::open_wanted() {
    const std::size_t before = pads_.size();
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i))
            open(i);
    // Then the plain joysticks: nothing SDL sees is left out.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (!SDL_IsGameController(i))
            open(i);
    // Plugged in to be used: the first opened now drives, a game controller
    // before a plain joystick.
    if (pads_.size() > before) {
        reports_.clear();
        // pads_[before] is the first pad this call added: with 2 open before, index 2. The pad
        // itself stays put when the vector grows, since the vector holds only unique_ptrs.
        driving_ = pads_[before].get();
        pad_drives_ = true;
    }
}

void InputDevices::removed(SDL_JoystickID instance) {
    const auto gone = std::find_if(pads_.begin(), pads_.end(),
                                   [&](const auto& pad) { return pad->instance() == instance; });
    // A game controller sends both a joystick and a controller removal; the second finds nothing
    // here.
    if (gone == pads_.end())
        return;
    if (jump_.binding_device() == (*gone)->id())
        jump_.stop();
    // Compared before the erase, which destroys the pad driving_ may point at.
    const bool was_driving = gone->get() == driving_;
    pads_.erase(gone);
    if (was_driving) {
        reports_.clear();
        driving_ = pads_.empty() ? nullptr : pads_.front().get();
        pad_drives_ = driving_ != nullptr;
    }
    // A chosen name may match another device that open() refused while this one was held.
    open_wanted();
}

std::string InputDevices::next_device() {
    const int count = SDL_NumJoysticks();
    // Found before close() clears driving_. With none driving, -1 makes the first step land on
    // index 0.
    int current = -1;
    for (int i = 0; i < count; ++i)
        if (driving_ && SDL_JoystickGetDeviceInstanceID(i) == driving_->instance())
            current = i;
    close();
    // With 3 devices and current 2, the steps try 0, 1, then 2 again, so a device that fails to
    // open is passed over and the old one can be reopened. A count of 0 skips the loop and its
    // modulo.
    for (int step = 1; step <= count; ++step) {
        const int index = (current + step) % count;
        if (std::unique_ptr<Pad> pad = open_pad(index, axes_)) {
            choice_.stepped_to(pad->id(), pad->name());
            driving_ = pad.get();
            pad_drives_ = true;
            pads_.push_back(std::move(pad));
            return device();
        }
    }
    return "no controller is connected";
}

bool InputDevices::bind_jump() {
    if (!driving_)
        return false;
    jump_.start(driving_->id());
    return true;
}

void InputDevices::handle(const SDL_Event& event, bool mouse_free, bool keyboard_free,
                          const ViewSquare& view) {
    switch (event.type) {
    case SDL_JOYDEVICEADDED:
        // A game controller's own event comes too, and opens it.
        if (!SDL_IsGameController(event.jdevice.which))
            open_wanted();
        return;
    case SDL_CONTROLLERDEVICEADDED:
        open_wanted();
        return;
    case SDL_JOYDEVICEREMOVED:
        removed(event.jdevice.which);
        return;
    case SDL_CONTROLLERDEVICEREMOVED:
        removed(event.cdevice.which);
        return;
    default:
        break;
    }
    if (keyboard_.handle(event, keyboard_free, jump_pressed_) ||
        mouse_.handle(event, mouse_free, view, jump_pressed_)) {
        pad_drives_ = false;
        return;
    }
    for (const auto& pad : pads_) {
        const Pad::Event what = pad->read(event);
        if (what.used && driving_ != pad.get())
            reports_.clear();
        if (what.used) {
            driving_ = pad.get();
            pad_drives_ = true;
        }
        if (what.stick_axis >= 0 && pad.get() == driving_)
            reports_.axis_moved(what.stick_axis, ReportRate::Clock::now());
        // pressed() comes first: the press that binds is consumed there and never reaches the jump
        // test.
        if (what.button >= 0 && !jump_.pressed(pad->id(), what.button) &&
            what.button == jump_.button_of(pad->id()))
            jump_pressed_ = true;
    }
}

Stick InputDevices::tick(double seconds, bool keyboard_free) {
    // Taken and cleared whichever device drives, so a press counts for one tick only.
    const bool pressed = std::exchange(jump_pressed_, false);
    if (const Pad* pad = driving_pad()) {
        Stick stick = pad->stick();
        stick.jump = jump_.jump(pressed, pad->button(jump_.button_of(pad->id())));
        return stick;
    }
    // The keys keep ramping even while a mouse drag overrides them.
    const Stick keys = keyboard_.tick(seconds, keyboard_free);
    Stick stick = mouse_.dragging() ? mouse_.stick() : keys;
    stick.jump = pressed || mouse_.jump_held() || keys.jump;
    return stick;
}

std::optional<int> InputDevices::report_rate() const {
    if (!driving_pad())
        return std::nullopt;
    return reports_.per_second(ReportRate::Clock::now());
}

std::string InputDevices::device() const {
    if (jump_.binding())
        return "press the jump button";
    if (const Pad* pad = driving_pad())
        return pad->label();
    const std::string desk = mouse_.dragging() ? "mouse" : "keyboard";
    // What is missing first: the status bar cuts a long field short.
    if (choice_.chosen() && pads_.empty())
        return choice_.missing() + "; " + desk;
    return desk;
}

}  // namespace padtrail_live
