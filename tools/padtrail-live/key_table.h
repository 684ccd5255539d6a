// padtrail-live's keys, once: the keys window, --help and the dispatch are
// made from this table, and a test holds the README's table to it.
#pragma once

#include <SDL.h>

#include <span>
#include <string>

namespace padtrail_live {

enum class KeyAction {
    help,
    settings,
    console,
    legend,
    bring_view_back,
    game_state,
    match,
    car,
    cars,
    pause,
    step,
    reload,
    record,
    screenshot,
    overlay,
    next_controller,
    bind_jump,
    close_or_quit,
};

struct KeyBinding {
    SDL_Keycode key;
    const char* name;   // as every text writes the key
    const char* label;  // the keys window's line; "\n  " goes on to another
    const char* brief;  // --help's list
    KeyAction action;
    // A letter or a full stop is text while the console's line is being typed in.
    bool is_text;
};

std::span<const KeyBinding> key_table();

// The binding of a key, or none.
const KeyBinding* binding_of(SDL_Keycode key);

// The keys window's text: how to steer, then a line a key.
const std::string& keys_window_text();

// --help's paragraph of keys, wrapped to 80 columns.
std::string keys_help_paragraph();

}  // namespace padtrail_live
