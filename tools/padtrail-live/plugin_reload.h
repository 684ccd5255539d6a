#pragma once
// The plugin module as padtrail-live loads it: from a private copy in the
// temporary folder, so a rebuild can replace the file while the window runs
// (Windows would not let it replace a loaded DLL), and loaded again on demand.
#include <filesystem>
#include <string>

#include "plugin_host.h"

namespace padtrail_live {

class PluginReload {
  public:
    explicit PluginReload(std::filesystem::path module) : module_(std::move(module)) {}
    ~PluginReload() { remove_copy(); }
    PluginReload(const PluginReload&) = delete;
    PluginReload& operator=(const PluginReload&) = delete;

    // Loads the module as it is now on disk. False with failure() set: the
    // plugin stays unloaded.
    bool load(host::Host& host);
    void unload(host::Host& host);
    host::LoadedPlugin* plugin() const { return plugin_; }
    // Why the module last failed to load ("cannot load the plugin: ..."),
    // naming the module, not its copy; empty after a load that worked.
    const std::string& failure() const { return failure_; }

  private:
    void remove_copy();

    std::filesystem::path module_;
    host::LoadedPlugin* plugin_ = nullptr;
    std::filesystem::path copy_;  // the private copy loaded, while it stands
    std::string failure_;
};

}  // namespace padtrail_live
