/*
 * Decides whether a device in SDL's list may be used, testing a typed name or number before the
 * kept id, and replaces that kept id as chosen devices are opened or stepped to.
 */
#include "device_choice.h"

#include <algorithm>
#include <cctype>

#include "pad.h"
#include "printable.h"

namespace padtrail_live {

bool DeviceChoice::wanted(int index) const {
    if (!named_)
        return !kept_ || id_of(index) == *kept_;
    // All digits means an index, never part of a name: "12" matches only index 12. Eight digits at
    // most keep std::stoi within int; longer numbers match nothing.
    if (!named_->empty() &&
        std::all_of(named_->begin(), named_->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return named_->size() < 9 && std::stoi(*named_) == index;
    const char* name = name_of(index);
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    return name && lower(name).find(lower(*named_)) != std::string::npos;
}

void DeviceChoice::opened(const DeviceId& id, const std::string& name) {
    // Chosen, not merely the first there: kept for the next session.
    if (chosen()) {
        kept_ = id;
        kept_name_ = name;
    }
}

void DeviceChoice::stepped_to(const DeviceId& id, const std::string& name) {
    // wanted() tests named_ first, so a leftover one would override the device just kept.
    named_.reset();
    kept_ = id;
    kept_name_ = name;
}

std::string DeviceChoice::missing() const {
    return "missing " + (named_               ? messages::printable(*named_, 60)
                         : kept_name_.empty() ? std::string("the chosen controller")
                                              : kept_name_);
}

}  // namespace padtrail_live
