#include "PersistentStorage.h"

#include <algorithm>  // std::erase_if
#include <vector>

#include "atomic_file.h"
#include "Log.h"
#include "TextFormat.h"

namespace {

// What the host reads of a cfg file at most.
constexpr std::uintmax_t kLargestReadCfgBytes = 1 << 20;

// The file is a script the host runs at start: a line break inside a value
// would start a second command, a double quote would end the value early, and
// a NUL cuts the line short. The name of what makes `value` unsafe to write,
// or null when it can be written as it stands.
const char* UnwritableBecause(const std::string& value) {
    if (value.find_first_of("\r\n") != std::string::npos)
        return "a line break";
    if (value.find('\0') != std::string::npos)
        return "a NUL character";
    if (value.find('"') != std::string::npos)
        return "a double quote";
    return nullptr;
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
    persistedNames.insert(name);
    Refresh(name, cvar);
    cvar.addOnValueChanged(
        Guarded(self, [](PersistentStorage& storage, std::string, CVarWrapper changed) {
            storage.OnPersistentCVarChanged(std::move(changed));
        }));
}

void PersistentStorage::OnPersistentCVarChanged(CVarWrapper cvar) {
    const std::string name = cvar.getCVarName();
    if (persistedNames.contains(name))
        Refresh(name, cvar);
    if (autoWrite && loaded)
        WritePersistentStorage();
}

void PersistentStorage::Refresh(const std::string& name, CVarWrapper& cvar) {
    std::string value = cvar.getStringValue();
    // Never save a value other than the one in use: an unsafe value keeps the
    // line the variable had (none when it had none).
    if (const char* because = UnwritableBecause(value)) {
        Log("PersistentStorage: the value of {} holds {} and is not saved; its saved line stays "
            "as it was",
            name, because);
        return;
    }
    // A description is only a comment: a line break in it is dropped.
    std::string description = cvar.getDescription();
    const auto before = description.size();
    std::erase_if(description, [](char c) { return c == '\n' || c == '\r' || c == '\0'; });
    if (description.size() != before)
        Log("PersistentStorage: line breaks left out of the saved description of {}", name);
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
    std::string text;
    for (const auto& [name, entry] : savedCVars)
        text += textfmt::format("{} \"{}\" //{}\n", name, entry.first, entry.second);
    std::string reason;
    // The host reads a cfg file only so deep: the settings of a larger one
    // may never have been loaded, and rewriting it would lose them.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(cfgPath, error);
    if (!error && size > kLargestReadCfgBytes)
        reason = "the file is larger than 1 MiB, more than the host reads; it is left as it is";
    if (!reason.empty() || !atomic_file::replace_file(cfgPath, text, true, reason)) {
        if (!writeFailing)
            Log("PersistentStorage: could not write {}: {}", cfgPath.string(), reason);
        writeFailing = true;
        return;
    }
    writeFailing = false;
}
