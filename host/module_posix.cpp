#include <dlfcn.h>

#include "module.h"
#include "module_file.h"

namespace host {

std::unique_ptr<Module> Module::open(const std::filesystem::path& path, std::string& error) {
    // Local binding: the module keeps its own copies of what it links (Dear
    // ImGui among them), as it would inside the real host.
    // Always a path: a bare name would go to the loader's library search and
    // hide why the file itself cannot be loaded.
    std::error_code ignored;
    const std::filesystem::path file = std::filesystem::absolute(path, ignored);
    std::string reason;
    if (!module_file_whole(file, reason)) {
        error = file.string() + ": " + reason;
        return nullptr;
    }
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        error = reason ? reason : "cannot open " + file.string();
        return nullptr;
    }
    return std::unique_ptr<Module>(new Module(handle));
}

Module::~Module() {
    dlclose(handle_);
}

void* Module::symbol(const char* name) const {
    return dlsym(handle_, name);
}

}  // namespace host
