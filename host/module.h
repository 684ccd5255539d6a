#pragma once
// A loadable module opened from disk. The only platform-specific part of the
// host: module_posix.cpp and its twin module_win32.cpp.
#include <filesystem>
#include <memory>
#include <string>

namespace host {

class Module {
  public:
    // Null with `error` set when the module cannot be opened.
    static std::unique_ptr<Module> open(const std::filesystem::path& path, std::string& error);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Null when the module exports no such name.
    void* symbol(const char* name) const;

  private:
    explicit Module(void* handle) : handle_(handle) {}
    void* handle_;
};

}  // namespace host
