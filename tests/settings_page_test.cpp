// The plugin's settings page, drawn by the real module in a real Dear ImGui
// context that the host owns, and driven with the mouse.
#include <imgui.h>
#include <imgui_internal.h>

#include "settings_picture.h"
#include "SettingsTable.h"
#include "plugin_fixture.h"

namespace {

// The text the page draws with its variables at their defaults, compared byte for byte, so the
// trailing blanks on some lines and the final newline count. Colour channels appear rounded: a
// default of 252.500000 shows as 253, 252.498505 as 252, and the alpha of #FFFFFF11 as 17.
const char* const kFullPage = R"(Padtrail
[x] Enable Plugin
[x] Enable View while in Training
[x] Enable View while in an Online Game
[x] Show Current Joystick Position
[x] Pause View after a Jump
[x] Show Grid in Joystick View
--------------------------------
Coordinates and size of view:
{ 200 } X Position
{ 200 } Y Position
{ 180 } Size
[ Reset Positions to Default ]
--------------------------------
History Length: Denotes how long the trail of inputs is in the view by number of seconds
{ 0.186 } History Length
History Duration: Denotes for how many seconds after a jump input that the input history before/after that jump be displayed before it disappears.
{ 4.000 } History Duration
Note: The delays will be wrong when in a local match with multiple cars. 
[ Reset Durations to Default ]
--------------------------------
Sizes / Thicknesses:
Size of the icons (the squares that show each joystick coordinate registered by the game) as a fraction of the total view size
{ 0.060 } Icon Size
Size of the icon noting the joystick position specifically when the jump occurred
{ 0.090 } Jump Icon Size
Thickness of the lines connecting the icons
{ 0.060 } Line Size
[ Reset Sizes to Defaults ]
--------------------------------
Colors:
Each color has a start and end. Start refers to the most recent input of that group, and end is the oldest input of that group.
The colors along that input chain are mapped linearly from the start to end color. Both the connecting lines and the icons get the same color.

Default: This sets the color of the view that shows joystick inputs if the jump button is not pressed. 
This view is toggled by the "Show Current Joystick Position" checkbox above.
{ R:255 } { G:255 } { B:255 } { A:255 } Default Start Color
{ R:255 } { G:255 } { B:255 } { A: 17 } Default End Color
Pre-Jump: For the input chain that happened before the jump button was pressed
{ R:  0 } { G:255 } { B:195 } { A:255 } Pre Start Color
{ R:  0 } { G:  0 } { B:255 } { A:255 } Pre End Color
Post-Jump: For the input chain that happened after the jump button was pressed
{ R:253 } { G:252 } { B:252 } { A:255 } Post Start Color
{ R:255 } { G:135 } { B:  0 } { A:255 } Post End Color
Outer box: The bounding box for the view
{ R:194 } { G:190 } { B:190 } { A:204 } Outer Box Color
Jump Icon: The icon showing the joystick position when the jump occurred
{ R:255 } { G:255 } { B:255 } { A:255 } Jump Icon Color
[ Reset Colors to Defaults ]
)";

// Each test loads the module, then draws the page one frame at a time through `window`. Find turns
// a label into a mouse position, and Click and Drag play that mouse over several frames, since
// Dear ImGui reacts to changes between one frame and the next. What the page does to the variables
// is checked through Value and `writes`, which fills only once Ready has attached its callbacks.
class SettingsPage : public PluginTest {
  protected:
    // The callbacks are attached after loading, so what loading itself sets is not in `writes`. A
    // write that leaves the value as it was is recorded too: a reset is expected to log
    // pdt_posx=200 even when the position was never moved. Console commands sent by a test land
    // here as well, hence the `writes.clear()` after them.
    Padtrail& Ready() {
        Padtrail& p = LoadAndSettle();
        // Every write the page makes to any of the 22 variables, in order.
        for (const SettingFacts& setting : kSettingFacts)
            host->console.variable(setting.name)
                ->addOnValueChanged(999, [this](std::string, CVarWrapper cvar) {
                    writes.push_back(cvar.getCVarName() + "=" + cvar.getStringValue());
                });
        return p;
    }
    // Looked up at each call, so a test that restarts and loads again gets the page of the module
    // loaded last.
    PluginSettingsWindow& Page() { return *dynamic_cast<PluginSettingsWindow*>(plugin->object); }
    std::string Draw(host::Mouse mouse = {}) { return window.draw(Page(), mouse); }
    // `inner` names a part of a compound item, such as "##Y" for the green channel of a colour
    // editor. A label that is not found fails the test but does not stop it, and the caller still
    // receives `at`.
    host::Mouse Find(const char* label, const char* inner = nullptr, float x = 30) {
        host::Mouse at;
        EXPECT_TRUE(
            host::find_item(window, Page(), host::item_id(window, Page(), label, inner), x, at))
            << label;
        return at;
    }
    // A click is three frames: up, down, up.
    void Click(host::Mouse at) {
        // The mouse has to rest on the item for a frame before the button goes down, as Dear ImGui
        // works out what is hovered from frame to frame.
        Draw(at);
        at.down = true;
        Draw(at);
        // Buttons and checkboxes act on this frame, on release over the item; a slider has already
        // moved on the press.
        at.down = false;
        Draw(at);
    }
    // Moves right only, five pixels a frame; a `to_x` left of the start gives a press and release
    // in place. From x = 30 to 1190 the loop draws 233 frames, the first one repeating the press
    // position. `from` is a copy, so the caller can use its mouse again.
    void Drag(host::Mouse from, float to_x) {
        Draw(from);
        from.down = true;
        Draw(from);
        for (float x = from.x; x <= to_x; x += 5) {
            from.x = x;
            Draw(from);
        }
        from.down = false;
        Draw(from);
    }
    std::string Value(const char* name) { return host->console.variable(name)->value(); }
    // Ignores newlines at the end of the text. For "a\nbc\n", end is 3 and start is 1, giving
    // "bc". With a single line, start is npos and `end - start` wraps round to end + 1: for
    // "Padtrail\n" that is 7 + 1 = 8 characters from 0. An empty text gives an empty line.
    std::string LastLine(const std::string& text) {
        const auto end = text.find_last_not_of('\n');
        const auto start = text.rfind('\n', end);
        return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
    }

    // One context for the whole test, so what is hovered or held carries over from one Draw to the
    // next.
    host::SettingsWindow window;
    std::vector<std::string> writes;
};

TEST_F(SettingsPage, ShowsEveryRowInOrder) {
    Ready();
    EXPECT_EQ(Draw(), kFullPage);
    EXPECT_EQ(Page().GetPluginName(), "Padtrail");
    EXPECT_TRUE(writes.empty());  // a plain redraw writes nothing
}

// The page stops at the first control whose variable is absent, after drawing what stands above
// it. Ready is not used, because it looks up all the variables and one of them is refused here.
TEST_F(SettingsPage, MissingVariableEndsThePage) {
    const struct {
        const char* missing;
        const char* lastLine;
    } rows[] = {
        {"pdt_posx", "Coordinates and size of view:"},
        {"pdt_history_length",
         "History Length: Denotes how long the trail of inputs is in the view by number of "
         "seconds"},
        {"pdt_enable", "Padtrail"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.missing);
        Restart();
        // Set before Load, because the module registers its variables while loading.
        host->console.refused_names = {row.missing};
        Load();
        const std::string page = Draw();
        EXPECT_EQ(LastLine(page), row.lastLine);
        EXPECT_EQ(std::string(kFullPage).find(page), 0u);  // the page up to there, unchanged
        const auto& lines = host->console.plugin_lines();
        EXPECT_NE(
            std::find(lines.begin(), lines.end(),
                      std::string("PersistentStorage: Failed to register the cvar ") + row.missing),
            lines.end());
    }
}

TEST_F(SettingsPage, CheckboxWritesOneAndZero) {
    Padtrail& p = Ready();
    const host::Mouse box = Find("Enable Plugin");
    Click(box);
    EXPECT_EQ(Value("pdt_enable"), "0");
    EXPECT_FALSE(p.enabled);
    Click(box);
    EXPECT_EQ(Value("pdt_enable"), "1");
    EXPECT_TRUE(p.enabled);
    // One write for each click, although a click spans three frames.
    EXPECT_EQ(writes, (std::vector<std::string>{"pdt_enable=0", "pdt_enable=1"}));
}

TEST_F(SettingsPage, SliderWritesAndTheFieldFollows) {
    Padtrail& p = Ready();
    // The press alone moves the slider to the value under the mouse, near its left end. The mouse
    // then stays put, so the release adds no second write.
    Click(Find("Size"));
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_NE(Value("pdt_size"), "180");
    EXPECT_EQ(p.viewSize, std::stoi(Value("pdt_size")));
    Drag(Find("History Length"), 1190);  // to its maximum, 5 s
    EXPECT_EQ(Value("pdt_history_length"), "5.000000");
    // 5 s at 120 entries a second.
    EXPECT_EQ(p.historyCapacity, 600);
    // The new size is already in the file while the module is still loaded.
    EXPECT_NE(ReadFile(CfgPath()).find("pdt_size \"" + Value("pdt_size") + "\""),
              std::string::npos);
}

TEST_F(SettingsPage, SliderRangesComeFromTheVariables) {
    // Registered beforehand with bounds the host does not enforce, so what a
    // slider writes at its ends can only come from the bounds it was given.
    const struct {
        const char* label;
        const char* name;
        // Bounds of whole-number variables are cut towards zero: 0.9 and -0.9 both give 0, where
        // rounding would give 1 and -1. The 10000 for X Position gives way to the screen's width,
        // 1920.
        float minimum, maximum;
        const char* atMinimum;
        const char* atMaximum;
    } rows[] = {
        {"Size", "pdt_size", 0.9f, 500, "0", "500"},
        {"X Position", "pdt_posx", -0.9f, 10000, "0", "1920"},
        {"History Length", "pdt_history_length", 0.25f, 2, "0.250000", "2.000000"},
        {"History Duration", "pdt_history_duration", 1, 7, "1.000000", "7.000000"},
        {"Icon Size", "pdt_size_icon", 0.02f, 0.12f, "0.020000", "0.120000"},
        {"Jump Icon Size", "pdt_size_jump_icon", 0.03f, 0.11f, "0.030000", "0.110000"},
        {"Line Size", "pdt_size_line", 0.04f, 0.13f, "0.040000", "0.130000"},
    };
    // Registered before Ready loads the module, whose own registration then leaves these bounds
    // standing.
    for (const auto& row : rows)
        host->console.register_variable(0, row.name, "0.1", "unenforced",
                                        {false, row.minimum, false, row.maximum});
    Ready();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const host::Mouse slider = Find(row.label);
        Drag(slider, 1190);
        EXPECT_EQ(Value(row.name), row.atMaximum);
        host::Mouse end = slider;  // pressed near the left end, dragged past it
        Draw(end);
        end.down = true;
        Draw(end);
        // Drag cannot move left, so the frames are drawn by hand. A held slider keeps following
        // the mouse outside the window, and its value stops at the minimum.
        for (; end.x >= -40; end.x -= 10)
            Draw(end);
        end.down = false;
        Draw(end);
        EXPECT_EQ(Value(row.name), row.atMinimum);
    }
}

TEST_F(SettingsPage, PositionSlidersAreBoundedByTheScreen) {
    Ready();
    Drag(Find("X Position"), 1190);  // dragged past the end
    EXPECT_EQ(Value("pdt_posx"), "1920");
    Drag(Find("Y Position"), 1190);
    EXPECT_EQ(Value("pdt_posy"), "1080");
    Drag(Find("Size"), 1190);
    EXPECT_EQ(Value("pdt_size"), "800");  // its registered maximum
}

TEST_F(SettingsPage, ColourChannelsConvertBothWaysUnquantised) {
    Ready();
    // 127.5 / 255 is exactly 0.5, which no whole 8-bit channel can hold: 127 would show as 0.498
    // and 128 as 0.502. Any rounding on the way in or out therefore shows.
    Console("pdt_color_jump_icon \"(127.5, 0, 0, 255)\"");
    writes.clear();
    // The player picked the editor's 0..1 display (its options menu), so the
    // editor itself keeps fractions; the page adds no rounding of its own.
    ImGui::SetCurrentContext(window.context());
    // The options belong to the current context, so the window's context has to be made current
    // first.
    ImGui::SetColorEditOptions(ImGuiColorEditFlags_Float);
    EXPECT_NE(Draw().find("{ R:0.500 } { G:0.000 } { B:0.000 } { A:1.000 } Jump Icon Color"),
              std::string::npos);
    // Changing one channel writes all four back, each times 255.
    const host::Mouse green = Find("Jump Icon Color", "##Y", 300);
    Drag(green, green.x + 40);
    ASSERT_FALSE(writes.empty());
    const std::string value = Value("pdt_color_jump_icon");
    EXPECT_TRUE(value.starts_with("(127.500000, ")) << value;
    EXPECT_TRUE(value.ends_with(", 0.000000, 255.000000)")) << value;
    // Red, blue and alpha are pinned by the two checks above, so a difference here means that
    // green moved.
    EXPECT_NE(value, "(127.500000, 0.000000, 0.000000, 255.000000)");
}

TEST_F(SettingsPage, ChannelsThatAreNotFiniteReachTheEditorClamped) {
    // Registered beforehand as no colour, the host lets any channel through.
    host->console.register_variable(0, "pdt_color_outer_box", "any text", "", {});
    Ready();
    // NaN and -inf show as 0, inf as 255. 1e39 is beyond the largest float, about 3.4e38, and also
    // ends at 255.
    Console("pdt_color_outer_box \"(nan, inf, -inf, 1e39)\"");
    const std::string page = Draw();
    EXPECT_NE(page.find("{ R:  0 } { G:255 } { B:  0 } { A:255 } Outer Box Color"),
              std::string::npos)
        << page;
    Console("pdt_color_outer_box \"(-5, 300, 127.5, 0)\"");
    writes.clear();
    // Finite channels out of range are clamped as well, -5 to 0 and 300 to 255, while 127.5 is
    // shown rounded to 128.
    EXPECT_NE(Draw().find("{ R:  0 } { G:255 } { B:128 } { A:  0 } Outer Box Color"),
              std::string::npos);
    EXPECT_TRUE(writes.empty());  // showing the page changes nothing
}

TEST_F(SettingsPage, ResetColoursWritesEightDefaultsInOrder) {
    Padtrail& p = Ready();
    Console("pdt_color_pre_start \"#01020304\"");
    Console("pdt_color_jump_icon \"#FF0000FF\"");
    writes.clear();
    Click(Find("Reset Colors to Defaults"));
    // All eight are written, though only two had been changed, and each in the notation of its own
    // default, either hex or a list of channels.
    EXPECT_EQ(writes, (std::vector<std::string>{
                          "pdt_color_default_start=#FFFFFFFF",
                          "pdt_color_default_end=#FFFFFF11",
                          "pdt_color_pre_start=(0.000000, 255.000000, 195.000000, 255.000000)",
                          "pdt_color_pre_end=(0.000000, 0.000000, 255.000000, 255.000000)",
                          "pdt_color_post_start=(252.500000, 252.498505, 252.497467, 255.000000)",
                          "pdt_color_post_end=(255.000000, 134.999985, 0.000000, 255.000000)",
                          "pdt_color_outer_box=(193.749985, 189.950974, 189.950974, 204.000000)",
                          "pdt_color_jump_icon=#FFFFFFFF",
                      }));
    // Packed with red in the highest byte and alpha in the lowest: 0, 255, 195 (0xC3), 255.
    EXPECT_EQ(p.preStartColor, 0x00FFC3FFu);
    EXPECT_EQ(p.jumpIconColor, 0xFFFFFFFFu);
    EXPECT_EQ(Draw(), kFullPage);
}

TEST_F(SettingsPage, OtherResetButtons) {
    Ready();
    Console("pdt_size 300");
    Console("pdt_history_length 2");
    Console("pdt_size_icon 0.1");
    writes.clear();
    Click(Find("Reset Positions to Default"));
    Click(Find("Reset Durations to Default"));
    Click(Find("Reset Sizes to Defaults"));
    // The buttons write the defaults as given text, such as 0.186 and 4.0, not with the six
    // decimals a slider writes.
    EXPECT_EQ(writes, (std::vector<std::string>{"pdt_posx=200", "pdt_posy=200", "pdt_size=180",
                                                "pdt_history_length=0.186",
                                                "pdt_history_duration=4.0", "pdt_size_icon=0.06",
                                                "pdt_size_jump_icon=0.09", "pdt_size_line=0.06"}));
    EXPECT_EQ(Draw(), kFullPage);
}

TEST_F(SettingsPage, TooltipsShowDescriptionsOnCheckboxesAndSlidersOnly) {
    Ready();
    const struct {
        const char* label;
        const char* inner;
        const char* tooltip;  // null: none
    } rows[] = {
        {"Enable Plugin", nullptr, "Enable Padtrail"},
        {"Show Grid in Joystick View", nullptr, "split the view into quadrants"},
        {"Size", nullptr, "Padtrail Size"},
        {"History Length", nullptr, "# of seconds of inputs to cache for view"},
        {"Line Size", nullptr, "Size of joystick coordinate lines"},
        {"Reset Sizes to Defaults", nullptr, nullptr},
        {"Default Start Color", "##X", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const host::Mouse at = Find(row.label, row.inner);
        // The first frame brings the mouse onto the item; the tooltip is looked for in the second.
        Draw(at);
        const std::string page = Draw(at);
        ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
        // Dear ImGui keeps a tooltip's window after it closes, so finding it by name is not
        // enough: an earlier row's tooltip would still be found. Active tells whether it was drawn
        // in the latest frame.
        const bool shown = tooltip && tooltip->Active;
        EXPECT_EQ(shown, row.tooltip != nullptr);
        if (row.tooltip)
            EXPECT_EQ(LastLine(page), row.tooltip);
        else
            EXPECT_EQ(page, kFullPage);
    }
    EXPECT_TRUE(writes.empty());
}

// Two windows with a context each take turns, so a page that held on to the first context it was
// given would fail one of these draws.
TEST_F(SettingsPage, DrawsIntoTheContextHandedOverLast) {
    Ready();
    host::SettingsWindow other;
    EXPECT_EQ(other.draw(Page()), kFullPage);
    EXPECT_EQ(Draw(), kFullPage);
    EXPECT_EQ(other.draw(Page()), kFullPage);
}

TEST_F(SettingsPage, PictureOfThePage) {
    Ready();
    const host::Mouse box = Find("Enable Plugin");
    // Pixels of Dear ImGui's check mark, (66, 150, 250), in the checkbox's square.
    auto markPixels = [&] {
        std::string error;
        pictures::Image image;
        EXPECT_TRUE(pictures::render_settings_window(window, Page(), image, error)) << error;
        EXPECT_EQ(image.width, window.width());
        int count = 0;
        // A band of 21 rows around the checkbox's middle and the leftmost 40 columns.
        for (int y = static_cast<int>(box.y) - 10; y <= static_cast<int>(box.y) + 10; ++y)
            for (int x = 0; x < 40; ++x) {
                const std::uint32_t pixel = image.at(x, y);
                // Within 12 either way, so 66 accepts 54 to 78. The 12 is added on both sides
                // because subtracting unsigned values could wrap below zero.
                const auto near = [](unsigned value, unsigned expected) {
                    return value + 12 >= expected && value <= expected + 12;
                };
                count += near(pixel >> 16 & 0xFF, 66) && near(pixel >> 8 & 0xFF, 150) &&
                         near(pixel & 0xFF, 250);
            }
        return count;
    };
    EXPECT_GT(markPixels(), 10);
    Click(box);
    EXPECT_EQ(markPixels(), 0);                                      // cleared: no mark
    EXPECT_NE(Draw().find("[ ] Enable Plugin"), std::string::npos);  // the context is still good
}

}  // namespace
