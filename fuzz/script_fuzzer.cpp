// padtrail-host's command line and the session-script reader on any input:
// no crash, every refusal says why, and a script's refusal names its file and
// a line of it (exit status 2). The first byte splits the input: arguments
// (separated by line feeds) before it, the script after.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "session_script.h"
#include "fuzz_check.h"
#include "process_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = std::min<std::size_t>(data[0], input.size());

    // The command line.
    std::vector<std::string> args;
    std::istringstream words(input.substr(0, split));
    for (std::string word; std::getline(words, word);)
        args.push_back(word);
    padtrail_host::Options options;
    std::ostringstream out, err;
    const int status = padtrail_host::parse_options(args, "Padtrail.so", options, out, err);
    check(status == 0 || status == -1 || status == 2, "an exit status the README names");
    check((status == 2) == !err.str().empty(), "a refusal says why, and only a refusal");
    check(status != 2 || err.str().starts_with("padtrail-host: "), "the program names itself");

    // The script, from a file as the programs read it.
    static const std::filesystem::path& path =
        fuzz::process_scratch(std::filesystem::temp_directory_path(), "padtrail-script-fuzz");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << input.substr(split);
    std::vector<script::Directive> directives;
    std::string message;
    if (!script::load_script(path, directives, message)) {
        const std::string prefix = path.string() + ":";
        check(message.starts_with(prefix), "a refusal names the file");
        const std::size_t digits = message.find_first_not_of("0123456789", prefix.size());
        check(digits > prefix.size() && digits != std::string::npos && message[digits] == ':',
              "and the line");
        const long line = std::stol(message.substr(prefix.size(), digits - prefix.size()));
        const std::string script = input.substr(split);
        long lines = 1;
        for (std::size_t i = 0; i < script.size(); ++i)
            lines += script[i] == '\n' ||
                     (script[i] == '\r' && (i + 1 == script.size() || script[i + 1] != '\n'));
        check(line >= 1 && line <= lines, "a line the script has");
    }
    return 0;
}
