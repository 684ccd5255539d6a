#include "window_libraries.h"

#include <dlfcn.h>

#include <initializer_list>

namespace padtrail_live {

void keep_window_libraries_loaded() {
    for (const char* library :
         {"libGL.so.1", "libGLX_mesa.so.0", "libX11.so.6", "libXext.so.6", "libXcursor.so.1",
          // equivalent mutant (string): only the sanitized leak check depends on these libraries
          //     staying loaded; the program does the same with or without
          "libXi.so.6", "libXrandr.so.2", "libXss.so.1", "libXfixes.so.3", "libXrender.so.1",
          // equivalent mutant (string ``): only the sanitized leak check depends on these libraries
          //     staying loaded; the program does the same with or without
          // equivalent mutant (string ``): only keeps a library loaded for the leak check's report
          //     (scripts/live-leakcheck.sh, which CI runs), never what the program does
          "libdbus-1.so.3", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        // equivalent mutants (flag, statement): only the sanitized leak check depends on these
        //     libraries staying loaded; the program does the same with or without
        dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

}  // namespace padtrail_live
