#pragma once
// Marks what a plugin module exports to the host.
#if defined(_WIN32)
#define BAKKESMOD_PLUGIN_EXPORT __declspec(dllexport)
#else
#define BAKKESMOD_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif
