// The 22 console variables: registration, the change handlers that keep the
// plugin's ready-to-draw fields in step with them, and the load-time read.
#include <array>
#include <string_view>

#include "Padtrail.h"
#include "PersistentStorage.h"
#include "SettingsTable.h"

namespace {

// Seconds become samples at 120 a second, truncated. The host keeps both
// lengths in range; should it not, a history shorter than one sample (or no
// number at all) is taken as one sample, and a freeze as none, so neither ever
// becomes a negative count or a list size below one.
int SecondsToSamples(float seconds) {
    return TruncateOr(seconds * 120.0f, 0);
}
int HistorySamples(float seconds) {
    const int samples = SecondsToSamples(seconds);
    return samples < 1 ? 1 : samples;
}
int FreezeSamples(float seconds) {
    const int samples = SecondsToSamples(seconds);
    return samples < 0 ? 0 : samples;
}

// A fraction of the view edge in whole pixels, made even so icons of both sizes
// share a centre. A fraction that gives no int gives 0.
int EvenPixels(float fraction, int viewSize) {
    const int pixels = TruncateOr(fraction * static_cast<float>(viewSize), 0);
    return pixels + (pixels & 1);
}

struct SettingHandler {
    const char* name;
    void (*onChanged)(Padtrail& plugin, CVarWrapper& cvar);
};

#define PDT_FLAG(field) [](Padtrail& p, CVarWrapper& c) { p.field = c.getBoolValue(); }
#define PDT_INT(field) [](Padtrail& p, CVarWrapper& c) { p.field = c.getIntValue(); }
#define PDT_COLOR(field) [](Padtrail& p, CVarWrapper& c) { p.field = PackColor(c.getColorValue()); }

// What each setting changes, in the table's order.
constexpr std::array<SettingHandler, kSettingFacts.size()> kHandlers = {{
    {"pdt_enable", PDT_FLAG(enabled)},
    {"pdt_en_training", PDT_FLAG(enabledInTraining)},
    {"pdt_en_online_game", PDT_FLAG(enabledInOnlineGame)},
    {"pdt_show_current_pos", PDT_FLAG(showCurrentPosition)},
    {"pdt_pause_on_jump", PDT_FLAG(pauseOnJump)},
    {"pdt_show_grid", PDT_FLAG(showGrid)},
    {"pdt_posx", PDT_INT(viewX)},
    {"pdt_posy", PDT_INT(viewY)},
    {"pdt_size",
     [](Padtrail& p, CVarWrapper& c) {
         p.viewSize = c.getIntValue();
         p.UpdatePixelSizes();
     }},
    {"pdt_history_length",
     [](Padtrail& p, CVarWrapper& c) {
         // Shortening keeps the oldest records; lengthening appends zero
         // records. A running freeze is left alone.
         p.historyCapacity = HistorySamples(c.getFloatValue());
         p.history.resize(p.historyCapacity);
         p.preJumpInputs.resize(p.historyCapacity);
         p.postJumpInputs.resize(p.historyCapacity);
     }},
    {"pdt_history_duration",
     [](Padtrail& p, CVarWrapper& c) { p.freezeTicks = FreezeSamples(c.getFloatValue()); }},
    {"pdt_color_default_start", PDT_COLOR(defaultStartColor)},
    {"pdt_color_default_end", PDT_COLOR(defaultEndColor)},
    {"pdt_color_pre_start", PDT_COLOR(preStartColor)},
    {"pdt_color_pre_end", PDT_COLOR(preEndColor)},
    {"pdt_color_post_start", PDT_COLOR(postStartColor)},
    {"pdt_color_post_end", PDT_COLOR(postEndColor)},
    {"pdt_color_outer_box", PDT_COLOR(outerBoxColor)},
    {"pdt_color_jump_icon", PDT_COLOR(jumpIconColor)},
    {"pdt_size_icon",
     [](Padtrail& p, CVarWrapper& c) { p.iconSize = EvenPixels(c.getFloatValue(), p.viewSize); }},
    {"pdt_size_jump_icon",
     [](Padtrail& p, CVarWrapper& c) {
         p.jumpIconSize = EvenPixels(c.getFloatValue(), p.viewSize);
     }},
    {"pdt_size_line",
     [](Padtrail& p, CVarWrapper& c) {
         p.lineThickness = c.getFloatValue() * static_cast<float>(p.viewSize);
     }},
}};

constexpr bool HandlersFollowTheTable() {
    for (std::size_t i = 0; i < kHandlers.size(); ++i)
        if (std::string_view(kHandlers[i].name) != kSettingFacts[i].name)
            return false;
    return true;
}
static_assert(HandlersFollowTheTable(), "kHandlers must list the settings in kSettingFacts' order");

#undef PDT_FLAG
#undef PDT_INT
#undef PDT_COLOR

}  // namespace

void Padtrail::RegisterSettings() {
    for (std::size_t i = 0; i < kSettingFacts.size(); ++i) {
        const SettingFacts& row = kSettingFacts[i];
        CVarWrapper cvar = persistentStorage->RegisterPersistentCVar(
            row.name, row.defaultText, row.description, row.hasRange, row.minimum, row.hasRange,
            row.maximum);
        // Attached also to a handle that tests false; the host ignores it then.
        cvar.addOnValueChanged(
            [this, onChanged = kHandlers[i].onChanged](std::string, CVarWrapper changed) {
                onChanged(*this, changed);
            });
    }
}

void Padtrail::ReadAllSettings() {
    // Each setting as its change handler takes it, but for one difference:
    // preJumpInputs stays as it is (empty at the first load) until the first
    // snapshot or length change.
    std::vector<ControllerInput> keptPreJump = std::move(preJumpInputs);
    for (std::size_t i = 0; i < kHandlers.size(); ++i) {
        CVarWrapper cvar = cvarManager->getCvar(kHandlers[i].name);
        kHandlers[i].onChanged(*this, cvar);
    }
    preJumpInputs = std::move(keptPreJump);
}

void Padtrail::UpdatePixelSizes() {
    const float viewEdge = static_cast<float>(viewSize);
    iconSize = EvenPixels(cvarManager->getCvar("pdt_size_icon").getFloatValue(), viewSize);
    jumpIconSize = EvenPixels(cvarManager->getCvar("pdt_size_jump_icon").getFloatValue(), viewSize);
    lineThickness = cvarManager->getCvar("pdt_size_line").getFloatValue() * viewEdge;
}
