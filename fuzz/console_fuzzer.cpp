// The host's console-line parser and cfg reader on any text. Ranged variables
// must stay in their range whatever is typed or loaded.
#include <cmath>  // std::isfinite
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "console.h"
#include "console_variable.h"
#include "fuzz_check.h"
#include "process_scratch.h"

// The first byte picks the route, odd for a cfg file and even for typed lines; the rest is the
// text. The console is built anew for each input, so a failure depends on that input alone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    host::Console console;
    console.register_variable(1, "size", "180", "ranged int", {true, 1, true, 800});
    console.register_variable(1, "length", "0.186", "ranged float", {true, 0.1f, true, 5});
    console.register_variable(1, "color", "#FFFFFFFF", "free", {});
    int notified = 0;
    console.register_notifier(
        1, "note", [&](std::vector<std::string>) { ++notified; }, "", 0);

    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        static const std::filesystem::path& path =
            fuzz::process_scratch(std::filesystem::temp_directory_path(), "padtrail-console-fuzz");
        // The unnamed stream is closed at the end of this statement, so load_cfg reads the
        // complete file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        console.load_cfg(path.string());
    } else {
        std::size_t start = 0;
        // With <=, empty text still runs one empty line, and so does the end after a final
        // newline: "a\n" gives "a", then "" at start 2.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            console.execute(text.substr(start, end - start));
            start = end + 1;
        }
    }

    for (const char* name : {"size", "length"}) {
        CVarWrapper cvar = console.find(1, name);
        const float value = cvar.getFloatValue();
        // NaN fails both comparisons, so it is caught here as well.
        check(value >= cvar.GetMinimum() && value <= cvar.GetMaximum(), "value in range");
        // Zero is allowed because a length of 0.1 may become 0 as an int.
        check(cvar.getIntValue() >= 0, "int in range");
    }
    // A colour variable only ever takes a colour with four finite channels.
    CVarWrapper color = console.find(1, "color");
    const LinearColor channels = color.getColorValue();
    check(std::isfinite(channels.R) && std::isfinite(channels.G) && std::isfinite(channels.B) &&
              std::isfinite(channels.A),
          "finite colour");
    // The stored text itself must parse, not just the channels read from it.
    check(host::parse_color(color.getStringValue()).has_value(), "colour text");
    (void)color.getBoolValue();
    (void)color.getIntValue();
    return 0;
}
