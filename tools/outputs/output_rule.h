#pragma once
// What a run reads and what it writes, checked as one before it starts: no
// output may name an input (a script, the module, the cfg file, the data
// folder) or another output, under any name: through links, `..` or a hard
// link.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace outputs {

class OutputRule {
  public:
    // `what` names it in messages: "the session script", "--trace".
    void input(std::string what, const std::filesystem::path& path);
    void output(std::string what, const std::filesystem::path& path);
    // What every host run reads: the plugin module, and the data folder with
    // the cfg file in it.
    void host_inputs(const std::filesystem::path& module, const std::filesystem::path& data);

    // The first output that would overwrite an input or another output, said
    // plainly; none when every output is a place of its own.
    std::optional<std::string> conflict() const;
    // Whether `path` is one of the inputs or outputs, which a clean-up must
    // leave alone.
    bool names(const std::filesystem::path& path) const;
    // Every input and output, with what names it in messages.
    std::vector<std::pair<std::string, std::filesystem::path>> named() const;

  private:
    struct Named {
        std::string what;
        std::filesystem::path path;
    };
    std::vector<Named> inputs_;
    std::vector<Named> outputs_;
};

}  // namespace outputs
