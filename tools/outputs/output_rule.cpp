/*
 * Collects the named files a program reads and writes, then looks for an output that would land on
 * an input or on another output. Entries have to be added before conflict or names is called, as
 * both see only what the two lists hold by then. Whether two paths match is left to same_file.
 */
#include "output_rule.h"

#include <fmt/format.h>

#include "output_file.h"
#include "printable.h"

namespace outputs {

void OutputRule::input(std::string what, const std::filesystem::path& path) {
    inputs_.push_back({std::move(what), path});
}

void OutputRule::output(std::string what, const std::filesystem::path& path) {
    outputs_.push_back({std::move(what), path});
}

void OutputRule::host_inputs(const std::filesystem::path& module,
                             const std::filesystem::path& data) {
    input("the plugin module", module);
    input("the cfg file", data / "cfg" / "Padtrail.cfg");
    input("the data folder", data);
}

std::optional<std::string> OutputRule::conflict() const {
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        const Named& output = outputs_[i];
        // Inputs are not compared with each other, so two of them may name the same file.
        for (const Named& input : inputs_)
            if (same_file(output.path, input.path))
                return fmt::format("{} names {} ({}); it would be overwritten", output.what,
                                   input.what, messages::printable(input.path.string()));
        // Starting at i + 1 keeps an output from matching itself and takes each pair once: with
        // three outputs, 0-1, 0-2 and 1-2.
        for (std::size_t j = i + 1; j < outputs_.size(); ++j)
            if (same_file(output.path, outputs_[j].path))
                return fmt::format("{} and {} name the same file ({})", output.what,
                                   outputs_[j].what, messages::printable(output.path.string()));
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, std::filesystem::path>> OutputRule::named() const {
    std::vector<std::pair<std::string, std::filesystem::path>> all;
    // Inputs come first, then outputs, each in the order added.
    for (const auto* list : {&inputs_, &outputs_})
        for (const Named& named : *list)
            all.emplace_back(named.what, named.path);
    return all;
}

bool OutputRule::names(const std::filesystem::path& path) const {
    for (const auto* list : {&inputs_, &outputs_})
        for (const Named& named : *list)
            if (same_file(path, named.path))
                return true;
    return false;
}

}  // namespace outputs
