// A module built for an older plugin interface: the host must refuse it
// before it calls anything in it.
#include "bakkesmod/plugin/bakkesmodplugin.h"

extern "C" {
BAKKESMOD_PLUGIN_EXPORT std::uintptr_t getPlugin() {
    return 0;
}
BAKKESMOD_PLUGIN_EXPORT void deleteMe() {}
BAKKESMOD_PLUGIN_EXPORT BakkesMod::Plugin::PluginInfo exports = {
    94, __FILE__, "Old", "Old", "0.1", 1, &getPlugin, &deleteMe};
}
