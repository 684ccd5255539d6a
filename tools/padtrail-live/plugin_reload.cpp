#include "plugin_reload.h"

#include "module_copy.h"
#include "printable.h"

namespace padtrail_live {

namespace fs = std::filesystem;

bool PluginReload::load(host::Host& host) {
    failure_.clear();
    std::string error;
    {
        tools::ModuleCopy made;  // held until the loader is done with it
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
        failure_ = "cannot load the plugin: " + tools::printable(error, 500);
        return false;
    }
    return true;
}

void PluginReload::unload(host::Host& host) {
    // equivalent mutant (condition `true`): the host's unload of no plugin finds none in its list
    //     and does nothing
    if (plugin_)
        host.unload(plugin_);
    plugin_ = nullptr;
    // equivalent mutant (statement): (in unload) on POSIX the copy lost its name right after the
    //     load, so nothing is left to remove; it matters on Windows, where live_test's "no private
    //     copy is left behind" runs under Wine
    remove_copy();
}

void PluginReload::remove_copy() {
    // equivalent mutant (condition `false`): with no copy, the remove finds nothing and the name,
    //     already empty, is cleared again
    if (copy_.empty())
        // equivalent mutant (statement): with no copy, the remove finds nothing and the name,
        //     already empty, is cleared again
        return;
    std::error_code ignored;
    // equivalent mutant (logical): a removed copy no longer exists, so both clear the name; one
    //     that cannot be removed still exists, so neither does
    // equivalent mutant (negated): the name kept is only removed again, and finds nothing: the copy
    //     had a random 16-hex-digit name that no other file takes but by a chance of 2^-64
    if (fs::remove(copy_, ignored) || !fs::exists(copy_, ignored))
        // equivalent mutant (statement): the name kept is only removed again, and finds nothing:
        //     the copy had a random 16-hex-digit name that no other file takes but by a chance of
        //     2^-64
        copy_.clear();  // else still loaded (Windows): removed after the unload
}

}  // namespace padtrail_live
