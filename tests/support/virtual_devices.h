#pragma once
// SDL's virtual joysticks, as tests and benchmarks plug them in: a game
// controller SDL maps (every axis and button it knows) or a plain joystick of
// its own axes and buttons, with a name, and the USB ids a real one of its
// model would have (SDL's mapping database matches by them). The device's
// index, or -1.
#include <SDL.h>

inline int AttachVirtual(SDL_JoystickType type, const char* name = nullptr,
                         int axes = SDL_CONTROLLER_AXIS_MAX,
                         int buttons = SDL_CONTROLLER_BUTTON_MAX, Uint16 vendor = 0,
                         Uint16 product = 0) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.name = name;
    desc.vendor_id = vendor;
    desc.product_id = product;
    return SDL_JoystickAttachVirtualEx(&desc);
}
