#pragma once
// SDL and OpenGL load the window system's libraries at run time and unload
// them when the window closes; what those libraries keep for the life of the
// process would then reach a leak check with no name to suppress it by
// (tests/lsan.supp). Held loaded, they stay named. For leak-checked runs only.

namespace padtrail_live {

void keep_window_libraries_loaded();

}  // namespace padtrail_live
