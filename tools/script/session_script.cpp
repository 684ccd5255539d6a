#include "session_script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console.h"  // host::split_words
#include "printable.h"

namespace script {

namespace {

bool parse_count(const std::string& word, int minimum, int maximum, int& out) {
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // Leading zeros count for nothing, at either end of the range.
    const std::size_t first = std::min(word.find_first_not_of('0'), word.size() - 1);
    const std::string digits = word.substr(first);
    if (digits.size() > 9)
        return false;
    out = std::stoi(digits);
    return out >= minimum && out <= maximum;
}

// A decimal number as people write one: digits with an optional sign, point
// and exponent. Not hexadecimal, which strtod would also take.
bool is_decimal(const std::string& word) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t start = i;
        while (i < word.size() && word[i] >= '0' && word[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        ++i;
    std::size_t mantissa = digits();
    if (i < word.size() && word[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
        ++i;
        if (i < word.size() && (word[i] == '+' || word[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == word.size();
}

// The line without its comment: a '#' at the start or after a blank, outside
// double quotes, starts one. Inside them a backslash escapes a double quote
// or a backslash.
std::string without_comment(const std::string& line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (quoted && line[i] == '\\' && i + 1 < line.size() &&
                 (line[i + 1] == '"' || line[i + 1] == '\\'))
            ++i;
        else if (line[i] == '#' && !quoted && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    }
    return line;
}

// A console directive's words as the script gives them: a word in double
// quotes holds blanks and '#', with \" and \\ for a double quote and a
// backslash; any other word runs to the next blank, as the console reads it.
std::vector<std::string> console_words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        if (text[i] == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size() &&
                    (text[i + 1] == '"' || text[i + 1] == '\\'))
                    ++i;
                word += text[i];
            }
            ++i;  // the closing quote
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t')
                word += text[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

// The console line that the console reads as `words`: each in double quotes,
// but for one holding a double quote, which the console takes only unquoted
// (a word typed there never holds both a quote and a blank).
std::string console_line(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty())
            line += ' ';
        if (word.find('"') == std::string::npos)
            line += '"' + word + '"';
        else
            line += word;
    }
    return line;
}

// A word of the script as an error message shows it.
std::string shown_word(const std::string& word) {
    return "\"" + messages::printable(word, 60) + "\"";
}

// Decimal floats; nan, inf and -inf too.
bool parse_float(const std::string& word, float& out) {
    if (!is_decimal(word) && word != "nan" && word != "inf" && word != "-inf")
        return false;
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    return *end == '\0';
}

bool parse_seconds(const std::string& word, double& out) {
    if (!is_decimal(word))
        return false;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return *end == '\0' && std::isfinite(out) && out >= 0 && out <= 1e6;
}

// Reads the whole script: a folder, and a file beyond the limit, are refused.
bool read_script_text(const std::filesystem::path& path, std::string& text, std::string& reason) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        reason = "it is a folder";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "it cannot be opened";
        return false;
    }
    // One byte more than allowed tells a file at the limit from a larger one,
    // without reading an endless one (/dev/zero) to its end. Read as it
    // comes: a short script costs no buffer of the largest size.
    text.clear();
    char chunk[64 * 1024];
    while (text.size() <= kMaxScriptBytes && in) {
        const std::size_t wanted = std::min(sizeof chunk, kMaxScriptBytes + 1 - text.size());
        in.read(chunk, static_cast<std::streamsize>(wanted));
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        reason = "reading it failed";
        return false;
    }
    if (text.size() > kMaxScriptBytes) {
        reason = "it is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
        return false;
    }
    return true;
}

}  // namespace

bool load_script(const std::filesystem::path& path, std::vector<Directive>& directives,
                 std::string& message) {
    const std::string name = messages::printable(path.string());
    std::string text, reason;
    if (!read_script_text(path, text, reason)) {
        message = "cannot read the session script " + name + ": " + reason;
        return false;
    }
    std::optional<ScriptError> error;
    directives = parse_script(text, error);
    if (error) {
        message = name + ":" + std::to_string(error->line) + ": " + error->message;
        return false;
    }
    return true;
}

std::vector<Directive> parse_script(const std::string& original,
                                    std::optional<ScriptError>& error) {
    std::vector<Directive> directives;
    // Line ends of every system: LF, CR LF, and CR alone (old Macs).
    std::string text;
    text.reserve(original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
        if (original[i] != '\r')
            text += original[i];
        else if (i + 1 == original.size() || original[i + 1] != '\n')
            text += '\n';
    }
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool loaded = true;  // the plugin is loaded before the first line
    auto fail = [&](std::string message) {
        error = ScriptError{number, std::move(message)};
        return std::vector<Directive>{};
    };

    while (std::getline(lines, line)) {
        ++number;
        if (line.find('\0') != std::string::npos)
            return fail("a NUL byte in the line");
        // A byte-order mark, as some Windows editors write, is not part of the text.
        if (number == 1 && line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3);
        line = without_comment(line);
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        std::istringstream in(line.substr(start));
        std::string name;
        in >> name;
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        auto expect = [&](std::size_t n, const char* usage) -> bool {
            if (words.size() == n)
                return true;
            fail(std::string("expected: ") + usage);
            return false;
        };

        Directive d;
        d.line = number;
        if (name == "tick") {
            d.kind = Directive::Kind::tick;
            if (!expect(4, "tick N STEER PITCH JUMP"))
                return {};
            if (!parse_count(words[0], 1, kMaxTicks, d.count))
                return fail("tick: N must be a whole number from 1 to 120000000, not " +
                            shown_word(words[0]));
            if (!parse_float(words[1], d.steer))
                return fail("tick: STEER must be a number, not " + shown_word(words[1]));
            if (!parse_float(words[2], d.pitch))
                return fail("tick: PITCH must be a number, not " + shown_word(words[2]));
            if (words[3] != "0" && words[3] != "1")
                return fail("tick: JUMP must be 0 or 1, not " + shown_word(words[3]));
            d.jump = words[3] == "1";
        } else if (name == "wait") {
            d.kind = Directive::Kind::wait;
            if (!expect(1, "wait SECONDS"))
                return {};
            if (!parse_seconds(words[0], d.seconds))
                return fail("wait: SECONDS must be a number from 0 to 1000000, not " +
                            shown_word(words[0]));
        } else if (name == "frame") {
            d.kind = Directive::Kind::frame;
            if (!expect(1, "frame N"))
                return {};
            if (!parse_count(words[0], 1, kMaxFrames, d.count))
                return fail("frame: N must be a whole number from 1 to 60000000, not " +
                            shown_word(words[0]));
        } else if (name == "console") {
            d.kind = Directive::Kind::console;
            const std::size_t rest = line.find_first_not_of(" \t", line.find("console") + 7);
            if (rest == std::string::npos)
                return fail("expected: console LINE");
            d.text = line.substr(rest, line.find_last_not_of(" \t") + 1 - rest);
            // Written as typed unless an escape made the words differ from
            // what the console would read.
            const std::vector<std::string> typed = console_words(d.text);
            if (typed != host::split_words(d.text)) {
                for (const std::string& word : typed)
                    if (word.find('"') != std::string::npos &&
                        word.find_first_of(" \t") != std::string::npos)
                        return fail(
                            "console: a word cannot hold both a double quote and a blank: " +
                            shown_word(word));
                d.text = console_line(typed);
            }
        } else if (name == "mode") {
            d.kind = Directive::Kind::mode;
            if (!expect(1, "mode menu|training|offline|online"))
                return {};
            const std::string& m = words[0];
            if (m == "menu")
                d.mode = host::GameMode::menu;
            else if (m == "training")
                d.mode = host::GameMode::training;
            else if (m == "offline")
                d.mode = host::GameMode::offline;
            else if (m == "online")
                d.mode = host::GameMode::online;
            else
                return fail("mode: expected menu, training, offline or online, not " +
                            shown_word(m));
        } else if (name == "match") {
            d.kind = Directive::Kind::match;
            if (!expect(1, "match running|ended"))
                return {};
            if (words[0] != "running" && words[0] != "ended")
                return fail("match: expected running or ended, not " + shown_word(words[0]));
            d.flag = words[0] == "ended";
        } else if (name == "car") {
            d.kind = Directive::Kind::car;
            if (!expect(1, "car local|none"))
                return {};
            if (words[0] != "local" && words[0] != "none")
                return fail("car: expected local or none, not " + shown_word(words[0]));
            d.flag = words[0] == "local";
        } else if (name == "cars") {
            d.kind = Directive::Kind::cars;
            if (!expect(1, "cars N"))
                return {};
            if (!parse_count(words[0], 0, 64, d.count))
                return fail("cars: N must be a whole number from 0 to 64, not " +
                            shown_word(words[0]));
        } else if (name == "unload") {
            d.kind = Directive::Kind::unload;
            if (!expect(0, "unload"))
                return {};
            if (!loaded)
                return fail("unload: the plugin is not loaded");
            loaded = false;
        } else if (name == "load") {
            d.kind = Directive::Kind::load;
            if (!expect(0, "load"))
                return {};
            if (loaded)
                return fail("load: the plugin is already loaded (unload it first)");
            loaded = true;
        } else {
            return fail("unknown directive " + shown_word(name));
        }
        directives.push_back(std::move(d));
    }
    return directives;
}

}  // namespace script
