#pragma once
#include <cstddef>  // offsetof
#include <cstdint>

// The record a module exports as `exports`; the host reads it before anything
// else. Its layout is fixed: 64 bytes, little-endian, 64-bit pointers.
namespace BakkesMod::Plugin {

inline constexpr int kApiBuildVersion = 95;

struct PluginInfo {
    int apiBuildVersion;
    const char* fileName;
    const char* className;
    const char* pluginName;
    const char* pluginVersion;
    int pluginType;
    std::uintptr_t (*initializeFunc)();
    void (*deleteFunc)();
};

static_assert(sizeof(PluginInfo) == 64);
static_assert(offsetof(PluginInfo, fileName) == 8);
static_assert(offsetof(PluginInfo, pluginVersion) == 32);
static_assert(offsetof(PluginInfo, pluginType) == 40);
static_assert(offsetof(PluginInfo, initializeFunc) == 48);
static_assert(offsetof(PluginInfo, deleteFunc) == 56);

}  // namespace BakkesMod::Plugin
