/*
 * Opens each listed library and leaves it open: RTLD_NODELETE keeps it mapped even when later
 * closed, and a name that fails to open is passed over.
 */
#include "window_libraries.h"

#include <dlfcn.h>

#include <initializer_list>

namespace padtrail_live {

void keep_window_libraries_loaded() {
    for (const char* library :
         {"libGL.so.1", "libGLX_mesa.so.0", "libX11.so.6", "libXext.so.6", "libXcursor.so.1",
          "libXi.so.6", "libXrandr.so.2", "libXss.so.1", "libXfixes.so.3", "libXrender.so.1",
          "libdbus-1.so.3", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

}  // namespace padtrail_live
