#pragma once
// A controller as padtrail-live keeps it between sessions: SDL's GUID says
// which model it is, and two pads of one model share it, so its place among
// the devices of that GUID plugged in tells them apart.
#include <compare>
#include <string>

namespace padtrail_live {

struct DeviceId {
    std::string guid;  // SDL's, 32 hexadecimal digits
    int place = 0;     // 0 for the first of its GUID in SDL's list
    auto operator<=>(const DeviceId&) const = default;
};

// The largest place and button number a kept file may name: SDL numbers a
// device's buttons in a byte.
inline constexpr int kLargestDeviceNumber = 255;

}  // namespace padtrail_live
