// The exported members of the plugin base. They are compiled into every plugin
// module so the host finds them in the module's own export table.
#include "bakkesmod/plugin/bakkesmodplugin.h"

#include <cstring>  // std::memset

BakkesModPlugin::BakkesModPlugin() = default;
BakkesModPlugin::BakkesModPlugin(const BakkesModPlugin& other) = default;
BakkesModPlugin::BakkesModPlugin(BakkesModPlugin&& other) noexcept = default;

BakkesModPlugin::~BakkesModPlugin() {
    // Game handle first, then the console: the reverse of how the host sets them.
    gameWrapper.reset();
    cvarManager.reset();
}

BakkesModPlugin& BakkesModPlugin::operator=(const BakkesModPlugin& other) = default;
BakkesModPlugin& BakkesModPlugin::operator=(BakkesModPlugin&& other) noexcept = default;

void BakkesModPlugin::onLoad() {}
void BakkesModPlugin::onUnload() {}

void BakkesModPlugin::ZeroFill(std::size_t byteCount) {
    // Only meaningful on storage that holds no live object yet; kept because the
    // host's export table lists it. Padtrail value-initialises instead.
    std::memset(static_cast<void*>(this), 0, byteCount);
}
