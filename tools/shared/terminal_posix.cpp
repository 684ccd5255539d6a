/*
 * Asks isatty about the standard error descriptor; nonzero becomes true.
 */
#include "terminal.h"

#include <unistd.h>

namespace tools {

bool stderr_is_terminal() {
    return isatty(STDERR_FILENO);
}

}  // namespace tools
