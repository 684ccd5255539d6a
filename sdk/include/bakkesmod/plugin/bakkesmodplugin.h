#pragma once
#include <cstddef>
#include <memory>

#include "../wrappers/cvarmanagerwrapper.h"
#include "../wrappers/gamewrapper.h"
#include "exports.h"
#include "plugininfo.h"

// The base of every plugin. The host sets both handles before it calls onLoad.
// There is no virtual destructor: the module destroys its plugin as the
// complete type it created.
class BAKKESMOD_PLUGIN_EXPORT BakkesModPlugin {
  public:
    std::shared_ptr<CVarManagerWrapper> cvarManager;
    std::shared_ptr<GameWrapper> gameWrapper;

    BakkesModPlugin();
    BakkesModPlugin(const BakkesModPlugin& other);
    BakkesModPlugin(BakkesModPlugin&& other) noexcept;
    ~BakkesModPlugin();
    BakkesModPlugin& operator=(const BakkesModPlugin& other);
    BakkesModPlugin& operator=(BakkesModPlugin&& other) noexcept;

    virtual void onLoad();
    virtual void onUnload();

    // Part of the export table the host expects; plugins never call it.
    void ZeroFill(std::size_t byteCount);
};
