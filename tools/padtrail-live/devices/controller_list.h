#pragma once
// --list-controllers: what SDL sees, for picking the controller to use.
#include <iosfwd>

namespace padtrail_live {

// A line a device: its index, its name, its GUID and whether SDL maps it as
// a game controller or sees a plain joystick; 0, or 1 when SDL cannot look.
int list_controllers(std::ostream& out, std::ostream& err);

}  // namespace padtrail_live
