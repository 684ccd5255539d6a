#include "PersistentStorage.h"

#include <algorithm>  // std::erase_if
#include <cerrno>
#include <cstring>  // std::strerror
#include <fstream>
#include <system_error>
#include <vector>

#include "Log.h"
#include "TextFormat.h"

namespace {

// The file is a script the host runs at start. A line break inside a value or a
// description would start a second command, and a double quote would end the
// value early, so those characters never reach the file.
bool StripUnsafe(std::string& text, bool quotesToo) {
    const auto before = text.size();
    std::erase_if(text, [quotesToo](char c) {
        return c == '\n' || c == '\r' || c == '\0' || (quotesToo && c == '"');
    });
    return text.size() != before;
}

// Calls the storage only while it is alive.
template <typename Callback>
auto Guarded(const std::shared_ptr<PersistentStorage*>& self, Callback callback) {
    return [weak = std::weak_ptr<PersistentStorage*>(self), callback](auto&&... args) {
        if (auto alive = weak.lock())
            callback(**alive, std::forward<decltype(args)>(args)...);
    };
}

}  // namespace

PersistentStorage::PersistentStorage(BakkesModPlugin* plugin, const std::string& storageName,
                                     bool autoWrite, bool autoLoad)
    : cvarManagerHandle(plugin->cvarManager), autoWrite(autoWrite),
      self(std::make_shared<PersistentStorage*>(this)) {
    cfgPath = plugin->gameWrapper->GetBakkesModPath() / "cfg" /
              std::filesystem::path(storageName + ".cfg");
    Log("PersistentStorage: created and will store the data in {}", cfgPath.string());

    cvarManagerHandle->registerNotifier(
        "writeconfig",
        Guarded(self, [](PersistentStorage& storage,
                         std::vector<std::string>) { storage.WritePersistentStorage(); }),
        "", 0);

    if (autoLoad) {
        loadPending = true;
        plugin->gameWrapper->SetTimeout(
            Guarded(self, [](PersistentStorage& storage,
                             GameWrapper*) { storage.LoadPersistentStorage(); }),
            0.1f);
    }
}

PersistentStorage::~PersistentStorage() {
    self.reset();  // callbacks the host still holds find nothing from here on
    if (!loadPending)
        WritePersistentStorage();
}

CVarWrapper PersistentStorage::RegisterPersistentCVar(const std::string& name,
                                                      const std::string& defaultValue,
                                                      const std::string& description, bool hasMin,
                                                      float min, bool hasMax, float max) {
    CVarWrapper cvar = cvarManagerHandle->registerCvar(name, defaultValue, description, true,
                                                       hasMin, min, hasMax, max, true);
    if (!cvar)
        Log("PersistentStorage: Failed to register the cvar {}", name);
    else
        AddCVar(name);
    return cvar;
}

void PersistentStorage::AddCVar(const std::string& name) {
    CVarWrapper cvar = cvarManagerHandle->getCvar(name);
    if (!cvar) {
        Log("PersistentStorage: Warning the cvar {} should be registered before adding it to "
            "persistent storage",
            name);
        return;
    }
    Refresh(name, cvar);
    cvar.addOnValueChanged(
        Guarded(self, [](PersistentStorage& storage, std::string, CVarWrapper changed) {
            storage.OnPersistentCVarChanged(std::move(changed));
        }));
}

void PersistentStorage::OnPersistentCVarChanged(CVarWrapper cvar) {
    const std::string name = cvar.getCVarName();
    if (savedCVars.contains(name))
        Refresh(name, cvar);
    if (autoWrite && loaded)
        WritePersistentStorage();
}

void PersistentStorage::Refresh(const std::string& name, CVarWrapper& cvar) {
    std::string value = cvar.getStringValue();
    std::string description = cvar.getDescription();
    const bool valueStripped = StripUnsafe(value, true);
    const bool descriptionStripped = StripUnsafe(description, false);
    if (valueStripped || descriptionStripped)
        Log("PersistentStorage: line breaks and quotes left out of the saved value of {}", name);
    savedCVars[name] = {std::move(value), std::move(description)};
}

void PersistentStorage::LoadPersistentStorage() {
    Log("PersistentStorage: Loading the persistent storage cfg");
    cvarManagerHandle->loadCfg(cfgPath.string());
    // Only now: the changes the load itself makes refresh the entries without
    // writing the file.
    loaded = true;
    loadPending = false;
}

void PersistentStorage::WritePersistentStorage() {
    // Write a complete new file beside the old one and rename it over it, so a
    // crash or a full disk leaves either the old file or the new one, never a
    // truncated one.
    std::filesystem::path temporary = cfgPath;
    temporary += ".tmp";
    std::string reason;
    {
        std::ofstream out(temporary, std::ios::out | std::ios::trunc);
        if (!out) {
            reason = std::strerror(errno);
        } else {
            for (const auto& [name, entry] : savedCVars)
                out << textfmt::format("{} \"{}\" //{}\n", name, entry.first, entry.second);
            out.close();
            if (!out)
                reason = "could not write the file";
        }
    }
    if (reason.empty()) {
        std::error_code error;
        std::filesystem::rename(temporary, cfgPath, error);
        if (error)
            reason = error.message();
    }
    if (!reason.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        if (!writeFailing)
            Log("PersistentStorage: could not write {}: {}", cfgPath.string(), reason);
        writeFailing = true;
        return;
    }
    writeFailing = false;
}
