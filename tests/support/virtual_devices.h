#pragma once
// SDL's virtual joysticks, as tests and benchmarks plug them in: a game
// controller SDL maps (every axis and button it knows) or a plain joystick of
// its own axes and buttons, with a name. The device's index, or -1.
#include <SDL.h>

inline int AttachVirtual(SDL_JoystickType type, const char* name = nullptr,
                         int axes = SDL_CONTROLLER_AXIS_MAX,
                         int buttons = SDL_CONTROLLER_BUTTON_MAX) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.name = name;
    return SDL_JoystickAttachVirtualEx(&desc);
}
