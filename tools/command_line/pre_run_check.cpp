/*
 * Enters a program's outputs in the output rule, claims their places and tests the plugin module
 * and data folder, all before a session runs. Both output functions walk the same kind of Output
 * list, and the checks return false at the first failure, leaving the exit to the caller.
 */
#include "pre_run_check.h"

#include <ostream>

#include "data_folder.h"
#include "printable.h"
#include "common_options.h"

namespace command_line {

std::string cannot_write(const char* option, const std::filesystem::path& path,
                         const std::string& reason) {
    return std::string(option) + ": cannot write " + messages::printable(path.string()) + ": " +
           reason;
}

void add_outputs(outputs::OutputRule& rule, std::span<const Output> outputs) {
    // An output without a file object still enters the rule; only the claiming below skips it.
    for (const Output& output : outputs)
        if (output.path)
            rule.output(output.option, *output.path);
}

bool claim_outputs(const char* program, std::span<const Output> outputs, std::ostream& err) {
    for (const Output& output : outputs) {
        // Outputs claimed before a failure stay prepared, as their OutputFile objects belong to
        // the caller.
        if (output.path && output.file && !output.file->prepare(*output.path)) {
            err << program << ": "
                << cannot_write(output.option, *output.path, output.file->failure()) << "\n";
            return false;
        }
    }
    return true;
}

bool host_inputs_usable(const char* program, const std::filesystem::path& plugin,
                        const std::filesystem::path& data, std::ostream& err) {
    if (!module_present(program, plugin, err))
        return false;
    std::string reason;
    if (!outputs::usable_data_folder(data, reason)) {
        err << program << ": cannot use the data folder " << messages::printable(data.string())
            << ": " << reason << "\n";
        return false;
    }
    return true;
}

}  // namespace command_line
