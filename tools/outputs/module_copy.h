#pragma once
// A private copy of the plugin module to load, so the module's own file can
// be replaced (a rebuild) while a program runs; Windows would not let a
// rebuild replace a loaded DLL. Copies are temporary files of the first
// usable temporary folder (program.h): one a killed program left is removed by
// the next copy.
#include <filesystem>
#include <string>

namespace outputs {

class ModuleCopy {
  public:
    ModuleCopy() = default;
    ModuleCopy(const ModuleCopy&) = delete;
    ModuleCopy& operator=(const ModuleCopy&) = delete;
    ~ModuleCopy() { let_go(); }

    // Copies `module` (once an object); false with `error` set when it cannot
    // be made. The copy is held until let_go: another program starting
    // meanwhile, which removes the copies killed programs left, does not take
    // it for one of those before the loader has it.
    bool make(const std::filesystem::path& module, std::string& error);

    // Empty until a copy is made.
    const std::filesystem::path& path() const { return path_; }

    // Once the loader has the copy (or gave up on it); its file stays.
    void let_go();

  private:
    std::filesystem::path path_;
    int held_ = -1;
};

}  // namespace outputs
