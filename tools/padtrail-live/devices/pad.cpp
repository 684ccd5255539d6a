/*
 * Turns axis text into numbers, tells devices apart by GUID and place, and opens one as a Pad.
 * Opening prefers SDL's game controller interface and falls back to the plain joystick one. Each
 * index is a position in SDL's current device list, so it holds only until a device comes or goes.
 */
#include "pad.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "game_controller_pad.h"
#include "joystick_pad.h"
#include "printable.h"

namespace padtrail_live {

bool parse_axes(const std::string& text, StickAxes& axes) {
    const auto one = [](std::string_view part, int& number, bool& inverted) {
        inverted = !part.empty() && part.front() == '-';
        if (inverted)
            part.remove_prefix(1);
        // A lone "-" is empty by now and fails here; the three-digit limit keeps std::stoi from
        // overflowing.
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        number = std::stoi(std::string(part));
        return number <= 255;
    };
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    StickAxes read;
    // Splitting at the first comma leaves any second one in the Y part, where the digit test
    // refuses it: "0,1,2" fails, "0,-1" gives y = 1 inverted.
    if (!one(std::string_view(text).substr(0, comma), read.x, read.invert_x) ||
        !one(std::string_view(text).substr(comma + 1), read.y, read.invert_y))
        return false;
    // Copied only once both parts have parsed, so a failure leaves the caller's axes untouched.
    axes = read;
    return true;
}

std::string guid_of(int index) {
    // 32 hex digits and the terminating null.
    char text[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), text, sizeof text);
    return text;
}

const char* name_of(int index) {
    return SDL_IsGameController(index) ? SDL_GameControllerNameForIndex(index)
                                       : SDL_JoystickNameForIndex(index);
}

DeviceId id_of(int index) {
    DeviceId id{guid_of(index), 0};
    // With the same GUID at indexes 0 and 2, index 2 gets place 1.
    for (int i = 0; i < index; ++i)
        if (guid_of(i) == id.guid)
            ++id.place;
    return id;
}

std::unique_ptr<Pad> open_pad(int index, const StickAxes& axes) {
    if (SDL_IsGameController(index)) {
        SDL_GameController* controller = SDL_GameControllerOpen(index);
        if (!controller)
            return nullptr;
        const char* name = SDL_GameControllerName(controller);
        // A device names itself: shown so it cannot pass for other text,
        // and cut short, at a character's boundary, to fit the status bar.
        return std::make_unique<GameControllerPad>(
            controller, name ? messages::printable(name, 60) : "game controller", id_of(index));
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick)
        return nullptr;
    const char* name = SDL_JoystickName(joystick);
    return std::make_unique<JoystickPad>(
        joystick, name ? messages::printable(name, 60) : "joystick", id_of(index), axes);
}

}  // namespace padtrail_live
