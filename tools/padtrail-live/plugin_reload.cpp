#include "plugin_reload.h"

#include "module_copy.h"
#include "printable.h"

namespace padtrail_live {

namespace fs = std::filesystem;

bool PluginReload::load(host::Host& host) {
    failure_.clear();
    std::string error;
    {
        outputs::ModuleCopy made;  // held until the loader is done with it
        if (made.make(module_, error))
            plugin_ = host.load(made.path(), error);
        copy_ = made.path();
    }
    const std::string copy = copy_.string();
    remove_copy();  // a POSIX system keeps a loaded module without its name
    if (!plugin_) {
        // The loader names the copy; the user knows the module by its own name.
        for (std::size_t at; !copy.empty() && (at = error.find(copy)) != std::string::npos;)
            error.replace(at, copy.size(), module_.string());
        failure_ = "cannot load the plugin: " + messages::printable(error, 500);
        return false;
    }
    return true;
}

void PluginReload::unload(host::Host& host) {
    if (plugin_)
        host.unload(plugin_);
    plugin_ = nullptr;
    remove_copy();
}

void PluginReload::remove_copy() {
    if (copy_.empty())
        return;
    std::error_code ignored;
    if (fs::remove(copy_, ignored) || !fs::exists(copy_, ignored))
        copy_.clear();  // else still loaded (Windows): removed after the unload
}

}  // namespace padtrail_live
