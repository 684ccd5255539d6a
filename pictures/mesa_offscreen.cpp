#include "mesa_offscreen.h"

#include <dlfcn.h>

namespace pictures {

MesaFunctions mesa;

namespace {

// Debian 12's libosmesa6; the package depends on it by this name.
constexpr const char* kLibrary = "libOSMesa.so.8";

std::string open_once() {
    // Never closed: Mesa keeps threads and state of its own until exit.
    void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return std::string("cannot load off-screen OpenGL: ") + ::dlerror();
#define PADTRAIL_MESA_FIND(name)                                                                   \
    mesa.name = reinterpret_cast<decltype(mesa.name)>(::dlsym(library, #name));                    \
    if (!mesa.name)                                                                                \
        return std::string("cannot load off-screen OpenGL: ") + kLibrary + " has no " #name;
    PADTRAIL_MESA_GL_FUNCTIONS(PADTRAIL_MESA_FIND)
#undef PADTRAIL_MESA_FIND
    return {};
}

}  // namespace

bool open_mesa(std::string& error) {
    static const std::string failure = open_once();
    error = failure;
    return failure.empty();
}

}  // namespace pictures
