/*
 * Runs the checks that come before a program's work, on its outputs, its plugin module and its
 * data folder; a check that finds a problem returns false at once.
 */
#include "pre_run_check.h"

#include <ostream>

#include "data_folder.h"
#include "printable.h"
#include "shared_options.h"

namespace tools {

void add_outputs(OutputRule& rule, std::span<const Output> outputs) {
    for (const Output& output : outputs)
        if (output.path)
            rule.output(output.option, *output.path);
}

bool claim_outputs(const char* program, std::span<const Output> outputs, std::ostream& err) {
    for (const Output& output : outputs) {
        // Entries without a path or without a file are skipped. Outputs claimed before the one
        // that fails stay prepared here: abandoning or destroying their OutputFile is what drops
        // their temporary files.
        if (output.path && output.file && !output.file->prepare(*output.path)) {
            err << program << ": " << output.option << ": cannot write "
                << printable(output.path->string()) << ": " << output.file->failure() << "\n";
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
    if (!usable_data_folder(data, reason)) {
        err << program << ": cannot use the data folder " << printable(data.string()) << ": "
            << reason << "\n";
        return false;
    }
    return true;
}

}  // namespace tools
