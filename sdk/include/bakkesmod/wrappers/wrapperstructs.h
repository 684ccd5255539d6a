#pragma once
// Plain value types shared by the plugin and the host.
#include <cstddef>  // offsetof
#include <cstdint>

struct Vector2 {
    int X = 0;
    int Y = 0;
};

struct LinearColor {
    float R = 0;
    float G = 0;
    float B = 0;
    float A = 0;
};

// One tick of car controls as the game hands it over: seven floats, then one
// 32-bit word of one-bit flags. Plugins keep whole records, so the layout is fixed.
struct ControllerInput {
    float Throttle = 0;
    float Steer = 0;  // horizontal stick axis
    float Pitch = 0;  // vertical stick axis
    float Yaw = 0;
    float Roll = 0;
    float DodgeForward = 0;
    float DodgeStrafe = 0;
    std::uint32_t Handbrake : 1 = 0;
    std::uint32_t Jump : 1 = 0;  // bit 1 of the flag word: jump held this tick
    std::uint32_t ActivateBoost : 1 = 0;
    std::uint32_t HoldingBoost : 1 = 0;
    std::uint32_t Jumped : 1 = 0;
};

static_assert(sizeof(ControllerInput) == 32);
static_assert(offsetof(ControllerInput, Steer) == 4);
static_assert(offsetof(ControllerInput, Pitch) == 8);
static_assert(offsetof(ControllerInput, DodgeStrafe) == 24);
static_assert(sizeof(Vector2) == 8 && sizeof(LinearColor) == 16);
