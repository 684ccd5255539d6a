#pragma once
// Which controller padtrail-live may use: the one --controller names (its
// number in --list-controllers, or a part of its name), else the one kept
// from an earlier session, else any. A chosen device is the only one: no
// other is taken in its stead.
#include <optional>
#include <string>

#include "device_id.h"

namespace padtrail_live {

class DeviceChoice {
  public:
    void name(const std::string& device) { named_ = device; }
    void keep(std::optional<DeviceId> device, std::string name) {
        kept_ = std::move(device);
        kept_name_ = std::move(name);
    }
    // Whether the device at `index` of SDL's list may be used.
    bool wanted(int index) const;
    bool chosen() const { return named_ || kept_; }
    // The device opened for a choice is the one kept for the next session.
    void opened(const DeviceId& id, const std::string& name);
    // C chose this one, over --controller's.
    void stepped_to(const DeviceId& id, const std::string& name);
    const std::optional<DeviceId>& kept() const { return kept_; }
    const std::string& kept_name() const { return kept_name_; }
    // What the status bar names while the chosen device is not plugged in.
    std::string missing() const;

  private:
    std::optional<std::string> named_;
    std::optional<DeviceId> kept_;
    std::string kept_name_;
};

}  // namespace padtrail_live
