#pragma once
#include <functional>
#include <string>
#include <vector>

#include "cvarwrapper.h"

// The host's console: variables, notifiers, the log and cfg files. The host
// hands each plugin an object of its own implementing this interface.
class CVarManagerWrapper {
  public:
    virtual ~CVarManagerWrapper() = default;

    virtual CVarWrapper registerCvar(std::string name, std::string defaultValue,
                                     std::string description = "", bool searchable = true,
                                     bool hasMin = false, float min = 0, bool hasMax = false,
                                     float max = 0, bool saveToCfg = true) = 0;
    virtual CVarWrapper getCvar(std::string name) = 0;
    virtual void log(std::string text) = 0;
    virtual void registerNotifier(std::string name,
                                  std::function<void(std::vector<std::string>)> callback,
                                  std::string description, unsigned char permissions) = 0;
    virtual void loadCfg(std::string path) = 0;
};
