#include "controller_list.h"

#include <SDL.h>

#include <ostream>

#include "exit_status.h"
#include "input_devices.h"
#include "printable.h"

namespace padtrail_live {

int list_controllers(std::ostream& out, std::ostream& err) {
    // Devices only: no window, and no display needed. The subsystems are
    // counted, so a caller's own stay as they were.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        err << "padtrail-live: cannot look for controllers: " << SDL_GetError() << "\n";
        return command_line::kExitFailure;
    }
    const int count = SDL_NumJoysticks();
    if (count <= 0)
        out << "no controller is connected\n";
    for (int i = 0; i < count; ++i) {
        const char* name = name_of(i);
        // A device names itself: shown so it cannot pass for other text.
        out << i << ": " << (name ? messages::printable(name, 60) : std::string("(no name)"))
            << " (" << guid_of(i) << ", "
            << (SDL_IsGameController(i) ? "game controller" : "joystick") << ")\n";
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    return command_line::kExitSuccess;
}

}  // namespace padtrail_live
