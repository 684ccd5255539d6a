#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "bakkesmod/plugin/bakkesmodplugin.h"

// Keeps a plugin's console variables across restarts in a cfg file of its own,
// `<data folder>/cfg/<storage name>.cfg`, which the host loads back shortly
// after start. One line per variable: NAME "VALUE" //DESCRIPTION.
class PersistentStorage {
  public:
    PersistentStorage(BakkesModPlugin* plugin, const std::string& storageName, bool autoWrite,
                      bool autoLoad);
    ~PersistentStorage();
    PersistentStorage(const PersistentStorage&) = delete;
    PersistentStorage& operator=(const PersistentStorage&) = delete;

    CVarWrapper RegisterPersistentCVar(const std::string& name, const std::string& defaultValue,
                                       const std::string& description, bool hasMin, float min,
                                       bool hasMax, float max);
    void AddCVar(const std::string& name);
    void WritePersistentStorage();
    void LoadPersistentStorage();

    std::shared_ptr<CVarManagerWrapper> cvarManagerHandle;
    std::filesystem::path cfgPath;
    bool autoWrite = false;
    bool loaded = false;
    std::map<std::string, std::pair<std::string, std::string>>
        savedCVars;  // name -> value, description

  private:
    void OnPersistentCVarChanged(CVarWrapper cvar);
    void Refresh(const std::string& name, CVarWrapper& cvar);

    // Every name put under persistence, also one whose value could not be
    // saved yet and so has no entry.
    std::set<std::string> persistedNames;
    // The delayed load is still to come: until it has run, the entries hold
    // registration defaults, and writing them would wipe the saved file.
    bool loadPending = false;
    // Set while writes fail, so a failure is logged once, not on every change.
    bool writeFailing = false;
    // Callbacks handed to the host check this before they touch the storage,
    // so none reaches it once it is gone (a later onLoad replaces it while the
    // host still holds the old storage's callbacks).
    std::shared_ptr<PersistentStorage*> self;
};
