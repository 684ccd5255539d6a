#pragma once
// What both programs check before a session runs, in the same order and with
// the same messages: the outputs under the output rule, each output's place
// claimed, the plugin module there and the data folder usable.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>

#include "output_file.h"
#include "output_rule.h"

namespace command_line {

// An output a program writes, named by its option.
struct Output {
    const char* option;
    const std::optional<std::filesystem::path>& path;  // none: not asked for
    outputs::OutputFile* file;  // null: the program writes it its own way (a folder, a recording)
};

// "OPTION: cannot write PATH: REASON", the path made printable.
std::string cannot_write(const char* option, const std::filesystem::path& path,
                         const std::string& reason);

// Every output asked for, under `rule`.
void add_outputs(outputs::OutputRule& rule, std::span<const Output> outputs);

// Claims the place of each output asked for that has a file. False (exit 2)
// at the first that cannot be written there, with
// "PROGRAM: OPTION: cannot write PATH: REASON" on `err`.
bool claim_outputs(const char* program, std::span<const Output> outputs, std::ostream& err);

// The plugin module is a file and the data folder can be used. False (exit 1)
// with the reason on `err`.
bool host_inputs_usable(const char* program, const std::filesystem::path& plugin,
                        const std::filesystem::path& data, std::ostream& err);

}  // namespace command_line
