// The plugin's page in the host's settings window. It keeps nothing between
// draws: every draw looks each variable up, shows its current value and writes
// back only what the user changed this frame.
#include <array>
#include <cstring>  // std::strcmp
#include <string>

#include <imgui.h>

#include "Padtrail.h"
#include "SettingsTable.h"

namespace {

// Draws the plugin's settings page by walking a fixed table from top to bottom, one widget a row.
// Rows bound to a console variable look it up by name, copy its value into a local for ImGui to
// edit, and call setValue only when the widget reports an edit. Each handle found is also kept for
// the rest of that draw, which is how a reset button further down reaches the variables it
// restores. Table order therefore matters: a button must stand below the controls it resets. Of
// the plugin's own state, the page reads only the screen size, as a slider bound.
enum class Control { Checkbox, Separator, Text, IntSlider, FloatSlider, Button, ColorEditor };

// What a reset button sets back to its default.
constexpr const char* kResetPositions[] = {"pdt_posx", "pdt_posy", "pdt_size"};
constexpr const char* kResetDurations[] = {"pdt_history_length", "pdt_history_duration"};
constexpr const char* kResetSizes[] = {"pdt_size_icon", "pdt_size_jump_icon", "pdt_size_line"};
constexpr const char* kResetColors[] = {
    "pdt_color_default_start", "pdt_color_default_end", "pdt_color_pre_start",
    "pdt_color_pre_end",       "pdt_color_post_start",  "pdt_color_post_end",
    "pdt_color_outer_box",     "pdt_color_jump_icon",
};

// Evaluated at compile time for the assertion below; an empty list passes.
constexpr bool AllSettings(std::span<const char* const> names) {
    for (const char* name : names)
        if (!IsSetting(name))
            return false;
    return true;
}
// The button code dereferences the result of FindSetting without a null check, and relies on this
// assertion for it. It proves only that the names are settings, not that the page has a row for
// them: a name without a row above its button is skipped when the button is pressed.
static_assert(AllSettings(kResetPositions) && AllSettings(kResetDurations) &&
                  AllSettings(kResetSizes) && AllSettings(kResetColors),
              "a reset button names a setting that does not exist");

// Where an integer slider's upper bound comes from.
enum class Maximum { Registered, ScreenWidth, ScreenHeight };

// One line of the page. ImGui derives a widget's identity from its label, so two interactive rows
// must not share one.
struct PageRow {
    Control control;
    const char* label;  // or the text of a text line
    // Null for separators, texts and buttons, which never reach the lookup.
    const char* cvar;   // controls with a variable
    // Views one of the constant arrays above, which live as long as the program, so nothing is
    // copied. Empty for all rows but buttons.
    std::span<const char* const> resets = {};
    // Read for integer sliders only; float sliders use the registered bounds.
    Maximum maximum = Maximum::Registered;
};

// Adding a row that has a variable also means enlarging the handle array in RenderSettings, which
// has exactly one slot for each such row.
const PageRow kPage[] = {
    {Control::Checkbox, "Enable Plugin", "pdt_enable"},
    {Control::Checkbox, "Enable View while in Training", "pdt_en_training"},
    {Control::Checkbox, "Enable View while in an Online Game", "pdt_en_online_game"},
    {Control::Checkbox, "Show Current Joystick Position", "pdt_show_current_pos"},
    {Control::Checkbox, "Pause View after a Jump", "pdt_pause_on_jump"},
    {Control::Checkbox, "Show Grid in Joystick View", "pdt_show_grid"},
    {Control::Separator, nullptr, nullptr},
    {Control::Text, "Coordinates and size of view:", nullptr},
    {Control::IntSlider, "X Position", "pdt_posx", {}, Maximum::ScreenWidth},
    {Control::IntSlider, "Y Position", "pdt_posy", {}, Maximum::ScreenHeight},
    {Control::IntSlider, "Size", "pdt_size"},
    {Control::Button, "Reset Positions to Default", nullptr, kResetPositions},
    {Control::Separator, nullptr, nullptr},
    {Control::Text,
     "History Length: Denotes how long the trail of inputs is in the view by number of seconds",
     nullptr},
    {Control::FloatSlider, "History Length", "pdt_history_length"},
    {Control::Text,
     "History Duration: Denotes for how many seconds after a jump input that the input history "
     "before/after that jump be displayed before it disappears.",
     nullptr},
    {Control::FloatSlider, "History Duration", "pdt_history_duration"},
    {Control::Text, "Note: The delays will be wrong when in a local match with multiple cars. ",
     nullptr},
    {Control::Button, "Reset Durations to Default", nullptr, kResetDurations},
    {Control::Separator, nullptr, nullptr},
    {Control::Text, "Sizes / Thicknesses:", nullptr},
    {Control::Text,
     "Size of the icons (the squares that show each joystick coordinate registered by the game) "
     "as a fraction of the total view size",
     nullptr},
    {Control::FloatSlider, "Icon Size", "pdt_size_icon"},
    {Control::Text,
     "Size of the icon noting the joystick position specifically when the jump occurred", nullptr},
    {Control::FloatSlider, "Jump Icon Size", "pdt_size_jump_icon"},
    {Control::Text, "Thickness of the lines connecting the icons", nullptr},
    {Control::FloatSlider, "Line Size", "pdt_size_line"},
    {Control::Button, "Reset Sizes to Defaults", nullptr, kResetSizes},
    {Control::Separator, nullptr, nullptr},
    {Control::Text, "Colors:", nullptr},
    {Control::Text,
     "Each color has a start and end. Start refers to the most recent input of that group, and "
     "end is the oldest input of that group.",
     nullptr},
    {Control::Text,
     "The colors along that input chain are mapped linearly from the start to end color. Both "
     "the connecting lines and the icons get the same color.",
     nullptr},
    {Control::Text,
     "\nDefault: This sets the color of the view that shows joystick inputs if the jump button "
     "is not pressed. \nThis view is toggled by the \"Show Current Joystick Position\" checkbox "
     "above.",
     nullptr},
    {Control::ColorEditor, "Default Start Color", "pdt_color_default_start"},
    {Control::ColorEditor, "Default End Color", "pdt_color_default_end"},
    {Control::Text,
     "Pre-Jump: For the input chain that happened before the jump button was pressed", nullptr},
    {Control::ColorEditor, "Pre Start Color", "pdt_color_pre_start"},
    {Control::ColorEditor, "Pre End Color", "pdt_color_pre_end"},
    {Control::Text,
     "Post-Jump: For the input chain that happened after the jump button was pressed", nullptr},
    {Control::ColorEditor, "Post Start Color", "pdt_color_post_start"},
    {Control::ColorEditor, "Post End Color", "pdt_color_post_end"},
    {Control::Text, "Outer box: The bounding box for the view", nullptr},
    {Control::ColorEditor, "Outer Box Color", "pdt_color_outer_box"},
    {Control::Text, "Jump Icon: The icon showing the joystick position when the jump occurred",
     nullptr},
    {Control::ColorEditor, "Jump Icon Color", "pdt_color_jump_icon"},
    {Control::Button, "Reset Colors to Defaults", nullptr, kResetColors},
};

// A variable found earlier in the current draw, with the name a reset button searches for.
struct LookedUp {
    const char* name = nullptr;
    CVarWrapper cvar;
};

// Must directly follow the widget it describes, because IsItemHovered asks about the last item
// submitted. The description goes through "%s" so that a percent sign in it is not taken as a
// format.
void ShowDescriptionOnHover(CVarWrapper& cvar) {
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", cvar.getDescription().c_str());
}

// The colour editor turns each channel into an int for its display, which is
// undefined for a channel that is not finite or far out of range: it only ever
// sees 0..1, with NaN as 0.
float EditorChannel(float channel) {
    // Written as a negated comparison because every comparison with NaN is false: NaN lands here
    // together with zero and negative values.
    if (!(channel > 0.0f))
        return 0.0f;
    // Also catches positive infinity. Below this the division gives a plain fraction: 51 becomes
    // 0.2.
    if (channel >= 255.0f)
        return 1.0f;
    return channel / 255.0f;
}

}  // namespace

void Padtrail::RenderSettings() {
    // One slot per row with a variable: 6 checkboxes, 3 integer sliders, 5 float sliders and 8
    // colours make 22. The index is not checked against the size when a slot is filled.
    std::array<LookedUp, 22> handles{};
    std::size_t lookups = 0;

    // In the first switch, continue moves on to the next row, while break falls through to the
    // variable lookup.
    for (const PageRow& row : kPage) {
        switch (row.control) {
        case Control::Separator:
            ImGui::Separator();
            continue;
        case Control::Text:
            ImGui::Text("%s", row.label);
            continue;
        case Control::Button:
            if (ImGui::Button(row.label)) {
                // Only the first `lookups` slots are searched, since the names in the rest are
                // still null and strcmp may not be given null. The text is compared, not the
                // pointer, because equal literals need not share an address.
                for (const char* reset : row.resets)
                    for (std::size_t i = 0; i < lookups; ++i)
                        if (std::strcmp(handles[i].name, reset) == 0)
                            handles[i].cvar.setValue(std::string(FindSetting(reset)->defaultText));
            }
            continue;
        default:
            break;
        }

        CVarWrapper cvar = cvarManager->getCvar(row.cvar);
        // Since the page stops here, a button that does get drawn has had every lookup above it
        // succeed.
        if (!cvar)
            return;  // a missing variable ends the page here
        // Stored before the widget is drawn, so the slots follow table order without gaps.
        handles[lookups++] = {row.cvar, cvar};

        switch (row.control) {
        case Control::Checkbox: {
            bool value = cvar.getBoolValue();
            if (ImGui::Checkbox(row.label, &value))
                cvar.setValue(value ? 1 : 0);
            ShowDescriptionOnHover(cvar);
            break;
        }
        case Control::IntSlider: {
            int value = cvar.getIntValue();
            // The bounds are registered as floats but the slider needs ints. Fractions are cut
            // off, and a bound beyond the int range becomes the nearest int limit instead of an
            // undefined cast.
            const int minimum = TruncateSaturated(cvar.GetMinimum());
            // On a 1920 by 1080 screen the X slider ends at 1920 and the Y slider at 1080,
            // whatever maximum was registered; the Size slider keeps its registered one. The
            // screen size is the one captured in onLoad, so a later resolution change does not
            // move these ends.
            const int maximum = row.maximum == Maximum::ScreenWidth ? screenSize.X
                                : row.maximum == Maximum::ScreenHeight
                                    ? screenSize.Y
                                    : TruncateSaturated(cvar.GetMaximum());
            if (ImGui::SliderInt(row.label, &value, minimum, maximum, "%d"))
                cvar.setValue(value);
            ShowDescriptionOnHover(cvar);
            break;
        }
        case Control::FloatSlider: {
            float value = cvar.getFloatValue();
            // The final 1.0f is the slider's power, which makes it linear.
            if (ImGui::SliderFloat(row.label, &value, cvar.GetMinimum(), cvar.GetMaximum(), "%.3f",
                                   1.0f))
                cvar.setValue(value);
            ShowDescriptionOnHover(cvar);
            break;
        }
        case Control::ColorEditor: {
            const LinearColor color = cvar.getColorValue();
            // Variables hold channels as 0..255 while ColorEdit4 works in 0..1, hence the scaling
            // on the way in and out.
            float channels[4] = {EditorChannel(color.R), EditorChannel(color.G),
                                 EditorChannel(color.B), EditorChannel(color.A)};
            // An edit to one channel writes all four, so a channel stored as 300 is shown as 1.0
            // and becomes 255 with the first edit of any other. Without an edit the stored colour
            // keeps its out-of-range value.
            if (ImGui::ColorEdit4(row.label, channels))
                cvar.setValue(LinearColor{channels[0] * 255.0f, channels[1] * 255.0f,
                                          channels[2] * 255.0f, channels[3] * 255.0f});
            break;
        }
        default:
            break;
        }
    }
}
