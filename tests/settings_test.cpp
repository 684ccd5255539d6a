// The 22 console variables as the plugin's fields see them: defaults, the
// conversions of the change handlers, and list sizing.
#include <fmt/format.h>

#include <map>
#include <set>

#include "plugin_fixture.h"

namespace {

// Follows a console variable's text into the plugin's fields: Console sets it, the change handler
// converts it, and the tests read the Padtrail that LoadAndSettle returns. Lengths and durations
// become counts at 120 to the unit, sizes become pixels as a fraction of viewSize, and colours
// become one word with red in the top byte and alpha in the lowest, as Rgba builds them. Tests
// that need a variable under other rules register it before LoadAndSettle.
// ChangeHandlersConvertAsTheyShould restarts for each row; the other tables run on a single load,
// so state carries from row to row.
PackedColor Rgba(unsigned r, unsigned g, unsigned b, unsigned a) {
    return r << 24 | g << 16 | b << 8 | a;
}

class Settings : public PluginTest {};

TEST_F(Settings, DefaultsReachTheFields) {
    Padtrail& p = LoadAndSettle();
    EXPECT_TRUE(p.enabled && p.enabledInTraining && p.enabledInOnlineGame &&
                p.showCurrentPosition && p.pauseOnJump && p.showGrid);
    EXPECT_EQ(p.viewX, 200);
    EXPECT_EQ(p.viewY, 200);
    EXPECT_EQ(p.viewSize, 180);
    // The default length 0.186 times 120 is 22.32, cut to 22 samples; the default duration 4.0
    // gives 480 ticks in the same way.
    EXPECT_EQ(p.historyCapacity, 22);
    EXPECT_EQ(p.freezeTicks, 480);
    // Icon sizes are cut to whole pixels: 0.06 of 180 is 10.8 and becomes 10, and 0.09 of 180 is
    // 16.2 and becomes 16. The line thickness below keeps its fraction.
    EXPECT_EQ(p.iconSize, 10);
    EXPECT_EQ(p.jumpIconSize, 16);
    EXPECT_EQ(p.lineThickness, 0.06f * 180.0f);
    EXPECT_EQ(p.defaultStartColor, Rgba(255, 255, 255, 255));
    EXPECT_EQ(p.defaultEndColor, Rgba(255, 255, 255, 17));
    EXPECT_EQ(p.preStartColor, Rgba(0, 255, 195, 255));
    EXPECT_EQ(p.preEndColor, Rgba(0, 0, 255, 255));
    // Channels are cut, not rounded: the default text holds 252.5 for red here, and 134.999985 for
    // the green of postEndColor, which becomes 134.
    EXPECT_EQ(p.postStartColor, Rgba(252, 252, 252, 255));
    EXPECT_EQ(p.postEndColor, Rgba(255, 134, 0, 255));
    EXPECT_EQ(p.outerBoxColor, Rgba(193, 189, 189, 204));
    EXPECT_EQ(p.jumpIconColor, Rgba(255, 255, 255, 255));
    EXPECT_EQ(p.history.size(), 22u);
    EXPECT_EQ(p.postJumpInputs.size(), 22u);
    // Loading sizes history and postJumpInputs but leaves this list empty until a jump or a length
    // change fills it.
    EXPECT_TRUE(p.preJumpInputs.empty());
}

TEST_F(Settings, ChangeHandlersConvertAsTheyShould) {
    const struct {
        // Run in order on a fresh load. The numbers below are the state after the last of them,
        // with untouched settings at their defaults.
        std::vector<const char*> lines;
        // Both icon sizes come out even, an odd positive result going up by one: at size 100 the
        // jump icon's 0.09 gives 9, then 10, and at size 17 it gives 1.53, then 1, then 2.
        int capacity, freeze, view, icon, jumpIcon;
        float line;
    } rows[] = {
        {{"pdt_history_length 0.1"}, 12, 480, 180, 10, 16, 10.8f},
        {{"pdt_history_length 5"}, 600, 480, 180, 10, 16, 10.8f},
        {{"pdt_history_duration 20"}, 22, 2400, 180, 10, 16, 10.8f},
        {{"pdt_history_duration 0.1"}, 22, 12, 180, 10, 16, 10.8f},
        {{"pdt_size_icon 0.15"}, 22, 480, 180, 28, 16, 10.8f},  // 27.000002 -> 27 -> 28
        {{"pdt_size 100", "pdt_size_jump_icon 0.09"}, 22, 480, 100, 6, 10, 6.0f},
        {{"pdt_size 17", "pdt_size_icon 0.01"}, 22, 480, 17, 0, 2, 0.06f * 17.0f},
        {{"pdt_size 181"}, 22, 480, 181, 10, 16, 0.06f * 181.0f},
        // A size change recomputes each pixel size from its own fraction.
        {{"pdt_size_line 0.1", "pdt_size_jump_icon 0.12", "pdt_size 100"},
         22,
         480,
         100,
         6,
         12,
         10.0f},
        {{"pdt_history_length 0.01"}, 12, 480, 180, 10, 16, 10.8f},  // clamped by the host
        // Single-precision products: in double precision each of these is one less.
        {{"pdt_history_length 0.175"}, 21, 480, 180, 10, 16, 10.8f},  // 20.9999996 in double
        {{"pdt_history_duration 0.35"}, 22, 42, 180, 10, 16, 10.8f},
        {{"pdt_size 25", "pdt_size_icon 0.04"}, 22, 480, 25, 2, 2, 1.5f},  // 1, made even
    };
    for (const auto& row : rows) {
        Restart();
        // This has to come between the restart and the load. With the file left in place, the row
        // after "pdt_history_length 5" would start with 600 samples where it expects 22.
        std::filesystem::remove(CfgPath());  // the last row's saved settings
        Padtrail& p = LoadAndSettle();
        for (const char* line : row.lines)
            Console(line);
        SCOPED_TRACE(row.lines.back());
        EXPECT_EQ(p.historyCapacity, row.capacity);
        EXPECT_EQ(p.freezeTicks, row.freeze);
        EXPECT_EQ(p.viewSize, row.view);
        EXPECT_EQ(p.iconSize, row.icon);
        EXPECT_EQ(p.jumpIconSize, row.jumpIcon);
        // Compared exactly, so the expected value has to be the same single-precision number;
        // sizes 17 and 181 therefore spell out the product in the table.
        EXPECT_EQ(p.lineThickness, row.line);
        EXPECT_EQ(p.history.size(), static_cast<std::size_t>(row.capacity));
    }
}

// Every field a variable may feed, as text, to see which ones a change moved.
std::map<std::string, std::string> Fields(const Padtrail& p) {
    // Text gives fields of different types one comparable form. The three list sizes share one
    // entry because a length change moves them together, and the thickness goes through fmt, which
    // prints enough digits to tell any two floats apart, where std::to_string stops at six
    // decimals.
    return {
        {"enabled", std::to_string(p.enabled)},
        {"enabledInTraining", std::to_string(p.enabledInTraining)},
        {"enabledInOnlineGame", std::to_string(p.enabledInOnlineGame)},
        {"showCurrentPosition", std::to_string(p.showCurrentPosition)},
        {"pauseOnJump", std::to_string(p.pauseOnJump)},
        {"showGrid", std::to_string(p.showGrid)},
        {"viewX", std::to_string(p.viewX)},
        {"viewY", std::to_string(p.viewY)},
        {"viewSize", std::to_string(p.viewSize)},
        {"historyCapacity", std::to_string(p.historyCapacity)},
        {"lists", fmt::format("{} {} {}", p.history.size(), p.preJumpInputs.size(),
                              p.postJumpInputs.size())},
        {"freezeTicks", std::to_string(p.freezeTicks)},
        {"defaultStartColor", std::to_string(p.defaultStartColor)},
        {"defaultEndColor", std::to_string(p.defaultEndColor)},
        {"preStartColor", std::to_string(p.preStartColor)},
        {"preEndColor", std::to_string(p.preEndColor)},
        {"postStartColor", std::to_string(p.postStartColor)},
        {"postEndColor", std::to_string(p.postEndColor)},
        {"outerBoxColor", std::to_string(p.outerBoxColor)},
        {"jumpIconColor", std::to_string(p.jumpIconColor)},
        {"iconSize", std::to_string(p.iconSize)},
        {"jumpIconSize", std::to_string(p.jumpIconSize)},
        {"lineThickness", fmt::format("{}", p.lineThickness)},
    };
}

TEST_F(Settings, EachVariableItsDefaultRangeAndTheFieldsItFeeds) {
    const struct {
        const char* name;
        const char* defaultText;
        bool ranged;
        float minimum, maximum;
        // It has to differ after conversion too: 0.061 for pdt_size_icon would give 10.98, cut to
        // 10 like the default, and no field would move.
        const char* probe;  // a value other than the default
        // The exact set of Fields keys the probe moves, so a missing field and an unexpected one
        // both fail.
        std::set<std::string> fields;
    } rows[] = {
        {"pdt_enable", "1", true, 0, 1, "0", {"enabled"}},
        {"pdt_en_training", "1", true, 0, 1, "0", {"enabledInTraining"}},
        {"pdt_en_online_game", "1", true, 0, 1, "0", {"enabledInOnlineGame"}},
        {"pdt_show_current_pos", "1", true, 0, 1, "0", {"showCurrentPosition"}},
        {"pdt_pause_on_jump", "1", true, 0, 1, "0", {"pauseOnJump"}},
        {"pdt_show_grid", "1", true, 0, 1, "0", {"showGrid"}},
        {"pdt_posx", "200", true, 0, 10000, "321", {"viewX"}},
        {"pdt_posy", "200", true, 0, 10000, "321", {"viewY"}},
        {"pdt_size",
         "180",
         true,
         1,
         800,
         "300",
         {"viewSize", "iconSize", "jumpIconSize", "lineThickness"}},
        {"pdt_history_length", "0.186", true, 0.1f, 5, "0.5", {"historyCapacity", "lists"}},
        {"pdt_history_duration", "4.0", true, 0.1f, 20, "1", {"freezeTicks"}},
        {"pdt_color_default_start", "#FFFFFFFF", false, 0, 0, "#01020304", {"defaultStartColor"}},
        {"pdt_color_default_end", "#FFFFFF11", false, 0, 0, "#01020304", {"defaultEndColor"}},
        {"pdt_color_pre_start",
         "(0.000000, 255.000000, 195.000000, 255.000000)",
         false,
         0,
         0,
         "#01020304",
         {"preStartColor"}},
        {"pdt_color_pre_end",
         "(0.000000, 0.000000, 255.000000, 255.000000)",
         false,
         0,
         0,
         "#01020304",
         {"preEndColor"}},
        {"pdt_color_post_start",
         "(252.500000, 252.498505, 252.497467, 255.000000)",
         false,
         0,
         0,
         "#01020304",
         {"postStartColor"}},
        {"pdt_color_post_end",
         "(255.000000, 134.999985, 0.000000, 255.000000)",
         false,
         0,
         0,
         "#01020304",
         {"postEndColor"}},
        {"pdt_color_outer_box",
         "(193.749985, 189.950974, 189.950974, 204.000000)",
         false,
         0,
         0,
         "#01020304",
         {"outerBoxColor"}},
        {"pdt_color_jump_icon", "#FFFFFFFF", false, 0, 0, "#01020304", {"jumpIconColor"}},
        {"pdt_size_icon", "0.06", true, 0.01f, 0.15f, "0.1", {"iconSize"}},
        {"pdt_size_jump_icon", "0.09", true, 0.01f, 0.15f, "0.1", {"jumpIconSize"}},
        {"pdt_size_line", "0.06", true, 0.01f, 0.15f, "0.1", {"lineThickness"}},
    };
    Padtrail& p = LoadAndSettle();
    // Without this, the length row's probe would size the pre-jump list and putting the default
    // back would leave it at 22 instead of 0, failing the comparison with the earlier fields.
    Console("pdt_history_length 0.186");  // sizes the empty pre-jump list once, for good
    ASSERT_EQ(std::size(rows), 22u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        host::ConsoleVariable* variable = host->console.variable(row.name);
        ASSERT_NE(variable, nullptr);
        // The text itself is compared, not a number, so "4.0" has to stay "4.0". From the second
        // row on, it also relies on earlier rows having put their defaults back.
        EXPECT_EQ(variable->value(), row.defaultText);
        EXPECT_EQ(variable->range().has_minimum, row.ranged);
        EXPECT_EQ(variable->range().has_maximum, row.ranged);
        // Rows without a range expect 0 for both limits.
        EXPECT_EQ(variable->range().minimum, row.minimum);
        EXPECT_EQ(variable->range().maximum, row.maximum);
        // Searchable in the host's console, and saved by the host as well.
        EXPECT_TRUE(variable->flags().searchable);
        EXPECT_TRUE(variable->flags().saved_by_host);

        const auto before = Fields(p);
        // The quotes keep a value with blanks in one piece, which the "(r, g, b, a)" defaults need
        // when they are put back below.
        Console(std::string(row.name) + " \"" + row.probe + "\"");
        const auto after = Fields(p);
        std::set<std::string> moved;
        // Both maps come from Fields and have the same keys, so at() finds every one. For
        // pdt_size, 180 to 300 moves viewSize and, through the fractions, the icon from 10 to 18,
        // along with the jump icon and the line.
        for (const auto& [field, value] : after)
            if (before.at(field) != value)
                moved.insert(field);
        EXPECT_EQ(moved, row.fields);
        Console(std::string(row.name) + " \"" + row.defaultText + "\"");
        // Putting the default back has to undo the probe completely, or the next row would start
        // from changed fields.
        EXPECT_EQ(Fields(p), before);
    }
}

// A finite channel loses its fraction and then keeps its low eight bits: 256 becomes 0, -1 becomes
// 255 and 255.999 becomes 255. Values that are not finite become 0, and so does 3e9, which no int
// can hold.
TEST_F(Settings, ColoursTruncateAndWrapWithoutUndefinedConversions) {
    const struct {
        const char* text;
        PackedColor packed;
    } rows[] = {
        {"(252.5, 252.498505, 252.497467, 255)", Rgba(252, 252, 252, 255)},
        {"(256, -1, 255.999, 0.5)", Rgba(0, 255, 255, 0)},
        {"(nan, inf, -inf, 3e9)", Rgba(0, 0, 0, 0)},
        {"#12345678", Rgba(0x12, 0x34, 0x56, 0x78)},
    };
    // The host refuses channels that are not finite; registered beforehand as
    // no colour, the variable lets them through, as another host might.
    host->console.register_variable(0, "pdt_color_jump_icon", "any text", "", {});
    Padtrail& p = LoadAndSettle();
    for (const auto& row : rows) {
        Console(std::string("pdt_color_jump_icon \"") + row.text + "\"");
        EXPECT_EQ(p.jumpIconColor, row.packed) << row.text;
    }
}

TEST_F(Settings, ResizingKeepsTheOldestRecordsAndAppendsZeroRecords) {
    Padtrail& p = LoadAndSettle();
    EnterTraining();
    // Fills the 22-sample history with 0.01 to 0.22. Dividing two whole numbers that floats hold
    // exactly rounds to the same float as the literal, so the exact comparisons below hold.
    for (int i = 1; i <= 22; ++i)
        Tick(i / 100.0f, 0, false);
    // As the 23rd sample it pushes 0.01 out of the history, which then runs from 0.02 to 0.22 and
    // ends with 0.5.
    Tick(0.5f, 0.5f, true);  // a jump: preJumpInputs fills, postJumpInputs restarts

    Console("pdt_history_length 0.1");  // 12 samples
    for (auto* list : {&p.history, &p.preJumpInputs, &p.postJumpInputs})
        EXPECT_EQ(list->size(), 12u);
    // Shrinking cuts from the back: of those 22 samples the first 12 stay, 0.02 to 0.13, and the
    // newest go, the jump sample among them.
    EXPECT_EQ(p.history.front().Steer, 0.02f);  // the oldest kept
    EXPECT_EQ(p.history.back().Steer, 0.13f);
    EXPECT_EQ(p.preJumpInputs.front().Steer, 0.02f);
    EXPECT_EQ(p.postJumpInputs.front().Steer, 0.5f);
    EXPECT_EQ(p.postJumpInputs[1].Steer, 0.0f);  // zero records after the jump sample

    Console("pdt_history_length 0.2");  // 24 samples
    for (auto* list : {&p.history, &p.preJumpInputs, &p.postJumpInputs})
        EXPECT_EQ(list->size(), 24u);
    // The 12 kept samples stay at the front, so the last of them is at index 11 and the zero
    // records take 12 to 23.
    EXPECT_EQ(p.history[11].Steer, 0.13f);
    for (std::size_t i = 12; i < 24; ++i)
        EXPECT_EQ(p.history[i].Steer + p.history[i].Pitch + p.history[i].Jump, 0.0f);
    // The default 480 ticks less the one already counted on the jump's own tick.
    EXPECT_EQ(p.freezeTicksLeft, 479);  // a running freeze is left alone
    Console("pdt_history_duration 1");
    EXPECT_EQ(p.freezeTicksLeft, 479);
    EXPECT_EQ(p.freezeTicks, 120);
}

// The host is relied on to keep values in range. Should it not (here the
// variables exist without a range before the plugin registers them), lengths
// still never become a list size below one sample, nor a negative freeze.
TEST_F(Settings, ValuesOutsideTheRangeStayDefined) {
    // The values registered here outlast the plugin's defaults, which is why the rows start from
    // 0.1: 12 freeze ticks and an icon of 18 pixels.
    for (const char* name :
         {"pdt_history_length", "pdt_history_duration", "pdt_size_icon", "pdt_size_line"})
        host->console.register_variable(99, name, "0.1", "no range", {});
    Padtrail& p = LoadAndSettle();
    EnterTraining();
    const struct {
        const char* line;
        int capacity, freeze, icon;
    } rows[] = {
        {"pdt_history_length 0.001", 1, 12, 18},  // 0.12 samples: one sample
        {"pdt_history_length -3", 1, 12, 18},    {"pdt_history_length nan", 1, 12, 18},
        {"pdt_history_length 1e30", 1, 12, 18},  // no int: one sample
        {"pdt_history_duration -1", 1, 0, 18},   {"pdt_history_duration nan", 1, 0, 18},
        {"pdt_size_icon nan", 1, 0, 0},          {"pdt_size_icon 1e30", 1, 0, 0},
        {"pdt_size_icon -0.05", 1, 0, -8},  // -9, odd, moves toward zero
    };
    // Nothing is reset between rows, so each expects what earlier ones left: the capacity stays 1
    // after the first row, and the freeze stays 0 once the duration has been -1.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        Console(row.line);
        EXPECT_EQ(p.historyCapacity, row.capacity);
        EXPECT_EQ(p.freezeTicks, row.freeze);
        EXPECT_EQ(p.iconSize, row.icon);
        // One tick with the jump down and one without take the lists and the freeze through these
        // sizes, and the frame below draws with them, a negative icon size included.
        Tick(0.5f, 0.5f, true);
        Tick(0.5f, 0.5f, false);
        EXPECT_EQ(p.history.size(), static_cast<std::size_t>(p.historyCapacity));
        EXPECT_GE(p.freezeTicksLeft, 0);
        host->game.frame();
    }
    Console("pdt_size_line nan");
    // The thickness is never turned into a whole number, so nan arrives as it is; it needs isnan
    // because nan equals nothing, itself included.
    EXPECT_TRUE(std::isnan(p.lineThickness));
    Tick(0.1f, 0.1f, false);
    EXPECT_FALSE(host->game.frame().calls.empty());  // drawn, with a width the host ignores
}

TEST_F(Settings, EmptyPreJumpListIsSizedByTheFirstLengthChange) {
    Padtrail& p = LoadAndSettle();
    EXPECT_TRUE(p.preJumpInputs.empty());
    // This is the value the variable already has, so the handler runs even when the value does not
    // change. EachVariableItsDefaultRangeAndTheFieldsItFeeds depends on that to size the list.
    Console("pdt_history_length 0.186");
    EXPECT_EQ(p.preJumpInputs.size(), 22u);
}

}  // namespace
