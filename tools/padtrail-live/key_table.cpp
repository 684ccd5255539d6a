/*
 * Holds one constant table of key bindings and derives the rest from it: a lookup by key code, the
 * text of the keys window and the wrapped help paragraph. Both texts walk the table from first
 * entry to last, so its order is the order a reader sees. Nothing here changes after it is built,
 * and no action is carried out here.
 */
#include "key_table.h"

#include <iterator>
#include <string_view>

namespace padtrail_live {

namespace {

// The lookup returns the first match, so a key code listed twice would reach only its earlier
// entry.
constexpr KeyBinding kKeys[] = {
    {SDLK_F1, "F1", "this help", "help", KeyAction::help, false},
    {SDLK_F2, "F2", "the plugin's settings window", "settings window", KeyAction::settings, false},
    {SDLK_F6, "F6", "the console (help lists its commands, Tab completes)", "console",
     KeyAction::console, false},
    {SDLK_F11, "F11", "what each colour of the view means", "colour legend", KeyAction::legend,
     false},
    {SDLK_F10, "F10", "bring the view back into the window", "bring the view back into the window",
     KeyAction::bring_view_back, false},
    {SDLK_F3, "F3", "game state: training, offline, online, menu", "game state",
     KeyAction::game_state, false},
    {SDLK_F4, "F4", "match running or ended", "match running or ended", KeyAction::match, false},
    {SDLK_F7, "F7", "local car present or not", "local car", KeyAction::car, false},
    {SDLK_F8, "F8", "cars the input event fires for (0 to 4)", "number of cars", KeyAction::cars,
     false},
    {SDLK_p, "P", "pause", "pause", KeyAction::pause, true},
    {SDLK_PERIOD, ".", "one tick while paused", "one tick while paused", KeyAction::step, true},
    {SDLK_F5, "F5", "reload the module from disk", "reload the module from disk", KeyAction::reload,
     false},
    {SDLK_F9, "F9", "start or stop recording a session script", "start or stop recording",
     KeyAction::record, false},
    {SDLK_F12, "F12", "screenshot, to a new numbered PNG", "screenshot", KeyAction::screenshot,
     false},
    {SDLK_o, "O",
     "overlay: the view alone, borderless, above the other\n"
     "  windows; drag it to move it, the wheel or its edges size it",
     "overlay", KeyAction::overlay, true},
    {SDLK_c, "C", "the next controller, kept as the one to use", "next controller",
     KeyAction::next_controller, true},
    {SDLK_j, "J", "bind the jump: press the button you jump with", "bind the jump",
     KeyAction::bind_jump, true},
    {SDLK_ESCAPE, "Esc",
     "close what is open, innermost first; quit when nothing is\n"
     "  (in the overlay, a second Esc within two seconds quits)",
     "close the innermost window (quit when none is open; in the overlay, twice)",
     KeyAction::close_or_quit, false},
};

constexpr const char* kSteering = "Stick: a game controller (left stick, south button jumps),\n"
                                  "  WASD or the arrows (Space jumps), or drag the mouse in the\n"
                                  "  view (right button jumps): the one used last drives";

}  // namespace

std::span<const KeyBinding> key_table() {
    return kKeys;
}

// Compares the key code alone, without modifiers; the pointer leads into the constant table, so it
// stays valid and is not to be freed. A key not in the table gives null.
const KeyBinding* binding_of(SDL_Keycode key) {
    for (const KeyBinding& binding : kKeys)
        if (binding.key == key)
            return &binding;
    return nullptr;
}

const std::string& keys_window_text() {
    // Built on the first call and kept, so later calls return the same string.
    static const std::string text = [] {
        std::string out = kSteering;
        for (const KeyBinding& binding : kKeys) {
            // The names in a column, as wide as the longest.
            const std::string_view name = binding.name;
            // The break comes before each entry because the steering text ends without one; the
            // finished text so has no trailing newline.
            out += "\n";
            out += name;
            // Pads to four characters: "P" gets three spaces, "F10" one. A name of four or more
            // still gets one, and the subtraction cannot wrap below zero.
            out.append(name.size() < 4 ? 4 - name.size() : 1, ' ');
            out += binding.label;
        }
        return out;
    }();
    return text;
}

std::string keys_help_paragraph() {
    std::string words = "Keys:";
    for (const KeyBinding& binding : kKeys) {
        words += " ";
        words += binding.name;
        words += " ";
        words += binding.brief;
        // Finds the last entry by its address, which works only while the loop takes entries by
        // reference.
        words += &binding == &kKeys[std::size(kKeys) - 1] ? "." : ",";
    }
    // Greedy, at spaces, as the option list above it wraps.
    std::string out, line;
    std::string_view rest = words;
    while (!rest.empty()) {
        const std::size_t space = rest.find(' ');
        const std::string_view word = rest.substr(0, space);
        // Without a further space the rest must be emptied here: npos + 1 wraps to 0, and the loop
        // would take the same word for ever.
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        // The 1 is the joining space: after 75 characters a word of 4 fits exactly, one of 5
        // starts a new line. A word over 80 stays whole on its own line.
        if (!line.empty() && line.size() + 1 + word.size() > 80) {
            out += line + "\n";
            line.clear();
        }
        if (!line.empty())
            line += " ";
        line += word;
    }
    // The last line is still pending here, and goes out without a newline.
    return out + line;
}

}  // namespace padtrail_live
