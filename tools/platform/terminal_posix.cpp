/*
 * Asks the system about descriptor 2, so redirected output yields false.
 */
#include "terminal.h"

#include <unistd.h>

namespace platform {

bool stderr_is_terminal() {
    return isatty(STDERR_FILENO);
}

}  // namespace platform
