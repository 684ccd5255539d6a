#pragma once
// The 22 settings, in the order they are registered: each console variable's
// name, default value, description and range. The registry registers them from
// here, the settings page's reset buttons take their defaults from here, and
// hosts, tests and fuzzers that go through every setting read the names here.
#include <array>
#include <string_view>

struct SettingFacts {
    const char* name;
    const char* defaultText;
    const char* description;
    bool hasRange;
    float minimum;
    float maximum;
};

inline constexpr std::array<SettingFacts, 22> kSettingFacts = {{
    {"pdt_enable", "1", "Enable Padtrail", true, 0, 1},
    {"pdt_en_training", "1", "Enable Padtrail while in training", true, 0, 1},
    {"pdt_en_online_game", "1", "Enable Padtrail while in an online game", true, 0, 1},
    {"pdt_show_current_pos", "1", "actively show the current stick position", true, 0, 1},
    {"pdt_pause_on_jump", "1", "freeze the view when you jump", true, 0, 1},
    {"pdt_show_grid", "1", "split the view into quadrants", true, 0, 1},
    {"pdt_posx", "200", "Padtrail X position", true, 0, 10000},
    {"pdt_posy", "200", "Padtrail Y position", true, 0, 10000},
    {"pdt_size", "180", "Padtrail Size", true, 1, 800},
    {"pdt_history_length", "0.186", "# of seconds of inputs to cache for view", true, 0.1f, 5},
    {"pdt_history_duration", "4.0", "# of seconds that the history will persist", true, 0.1f, 20},
    {"pdt_color_default_start", "#FFFFFFFF", "Starting color of default view position", false, 0,
     0},
    {"pdt_color_default_end", "#FFFFFF11", "Ending color of default view position", false, 0, 0},
    {"pdt_color_pre_start", "(0.000000, 255.000000, 195.000000, 255.000000)",
     "Starting color of pre-jump view position", false, 0, 0},
    {"pdt_color_pre_end", "(0.000000, 0.000000, 255.000000, 255.000000)",
     "Ending color of pre-jump view position", false, 0, 0},
    {"pdt_color_post_start", "(252.500000, 252.498505, 252.497467, 255.000000)",
     "Starting color of post-jump view position", false, 0, 0},
    {"pdt_color_post_end", "(255.000000, 134.999985, 0.000000, 255.000000)",
     "Ending color of post-jump view position", false, 0, 0},
    {"pdt_color_outer_box", "(193.749985, 189.950974, 189.950974, 204.000000)",
     "Color of outer box", false, 0, 0},
    {"pdt_color_jump_icon", "#FFFFFFFF", "Color of icon showing position when jump happened", false,
     0, 0},
    {"pdt_size_icon", "0.06", "Size of joystick coordinate icons", true, 0.01f, 0.15f},
    {"pdt_size_jump_icon", "0.09", "Size of joystick coordinate jump icon", true, 0.01f, 0.15f},
    {"pdt_size_line", "0.06", "Size of joystick coordinate lines", true, 0.01f, 0.15f},
}};

// Whether a setting is called `name`, for checks at compile time.
constexpr bool IsSetting(std::string_view name) {
    for (const SettingFacts& facts : kSettingFacts)
        if (name == facts.name)
            return true;
    return false;
}

// The facts of the setting `name`; null when there is none.
constexpr const SettingFacts* FindSetting(std::string_view name) {
    for (const SettingFacts& facts : kSettingFacts)
        if (name == facts.name)
            return &facts;
    return nullptr;
}
