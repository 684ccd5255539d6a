/*
 * Runs typed lines and cfg files against the registered variables and notifiers. Typed lines are
 * cut by split_words and dispatched by execute, while load_cfg has a stricter parser of its own;
 * both change a variable through its set_text, which reports back through the VariableWatcher
 * methods. Handles given to plugins point straight at the variables in the map, and nothing here
 * erases one, so they hold as long as the console does. All output passes through show.
 */
#include "console.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include "utf8_path.h"

namespace host {

// A quote counts only at the start of a word: `x "a b"c` gives x, a b and c, while `a"b c"` gives
// a"b and c". A pair of quotes with nothing between them gives an empty word.
std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        // Trailing blanks end here; without this check they would add an empty word.
        if (i >= line.size())
            break;
        std::string word;
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            // An unclosed quote takes the rest of the line: `x "a b` gives x and a b.
            const std::size_t end = close == std::string::npos ? line.size() : close;
            word = line.substr(i + 1, end - i - 1);
            i = end == line.size() ? end : end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

CVarWrapper Console::register_variable(hostapi::Owner owner, const std::string& name,
                                       const std::string& default_value,
                                       const std::string& description, VariableRange range,
                                       VariableFlags flags) {
    // A cfg line's name ends at its first blank, so a name containing one could not be set from a
    // file. The caller gets an empty wrapper for a refused name.
    if (name.empty() || name.find_first_of(" \t\"\r\n") != std::string::npos ||
        std::find(refused_names.begin(), refused_names.end(), name) != refused_names.end()) {
        host_message(fmt::format("cannot register the console variable \"{}\"", name));
        return CVarWrapper();
    }
    auto& slot = variables_[name];
    // Only a new name has a null slot; for a known one the default, description and range passed
    // in are ignored. The cast is made here because VariableWatcher is a private base, which
    // make_unique could not convert to. The variable keeps that reference, so the console must
    // stay at its address.
    if (!slot)
        slot = std::make_unique<ConsoleVariable>(static_cast<VariableWatcher&>(*this), name,
                                                 default_value, description, range, flags);
    return CVarWrapper(slot.get(), owner);
}

CVarWrapper Console::find(hostapi::Owner owner, const std::string& name) {
    ConsoleVariable* found = variable(name);
    return found ? CVarWrapper(found, owner) : CVarWrapper();
}

std::vector<std::string> Console::command_names() const {
    std::vector<std::string> names = {"cvarlist", "help"};
    for (const auto& notifier : notifiers_)
        names.push_back(notifier->name);
    for (const auto& [name, variable] : variables_)
        names.push_back(name);
    // Several notifiers may share a name, also with a variable or a built-in command. unique drops
    // only neighbours, so the sort has to come first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> Console::variable_names() const {
    std::vector<std::string> names;
    for (const auto& [name, variable] : variables_)
        names.push_back(name);
    return names;
}

ConsoleVariable* Console::variable(const std::string& name) {
    // A lookup with [] would insert a null slot for an unknown name, and cvarlist and withdraw
    // dereference every slot unchecked.
    const auto it = variables_.find(name);
    return it == variables_.end() ? nullptr : it->second.get();
}

void Console::register_notifier(hostapi::Owner owner, std::string name,
                                std::function<void(std::vector<std::string>)> callback,
                                std::string description, unsigned char permission) {
    // Registrations of the same name add up, they do not replace each other. Shared ownership
    // keeps a callback alive in execute's snapshot even when it withdraws its own owner while
    // running.
    notifiers_.push_back(std::make_shared<Notifier>(
        Notifier{owner, std::move(name), std::move(callback), std::move(description), permission}));
}

std::vector<std::pair<std::string, int>>
Console::notifier_registrations(const std::string& name) const {
    std::vector<std::pair<std::string, int>> found;
    for (const auto& notifier : notifiers_)
        if (notifier->name == name)
            found.emplace_back(notifier->description, notifier->permission);
    return found;
}

// Notifiers come first, then the built-in commands, then variables, so a notifier called `help` or
// named like a variable hides it. The callback receives all words, its own name included.
void Console::execute(const std::string& line) {
    const std::vector<std::string> words = split_words(line);
    if (words.empty())
        return;
    const std::string& name = words[0];

    // Every notifier of that name runs; a snapshot, since one may unregister others.
    bool ran = false;
    const auto notifiers = notifiers_;
    for (const auto& notifier : notifiers) {
        if (notifier->name == name) {
            notifier->callback(words);
            ran = true;
        }
    }
    if (ran)
        return;
    if (name == "help") {
        std::string notifiers;
        for (const auto& notifier : notifiers_)
            notifiers += ", " + notifier->name;
        host_message("commands: help, cvarlist" + notifiers);
        host_message("NAME shows a variable's value, NAME VALUE sets it (quote a value with "
                     "blanks or a '#'); cvarlist lists them all");
        return;
    }
    if (name == "cvarlist") {
        for (const auto& [variable_name, variable] : variables_)
            host_message(fmt::format("{} = \"{}\"", variable_name, variable->value()));
        host_message(fmt::format("{} variables", variables_.size()));
        return;
    }

    ConsoleVariable* found = variable(name);
    if (!found) {
        host_message(fmt::format("unknown command or variable \"{}\"", name));
        return;
    }
    // An empty quoted value is still a second word, so `NAME ""` goes on to set_text instead of
    // printing.
    if (words.size() == 1) {
        host_message(fmt::format("{} = \"{}\"", name, found->value()));
        return;
    }
    if (words.size() > 2) {
        host_message(fmt::format("{}: one value expected, put it in double quotes", name));
        return;
    }
    found->set_text(words[1]);
}

// Lines are not passed to execute, so a cfg file can set variables but cannot run notifiers or
// commands.
void Console::load_cfg(const std::string& path) {
    const std::filesystem::path file = path_from_utf8(path);
    // With an error_code, status does not throw. A failure other than a missing file yields a type
    // that is not regular and is reported below.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    // No file yet is the normal first start: nothing to say.
    if (status.type() == std::filesystem::file_type::not_found)
        return;
    // A FIFO would hang the host here, a device never end.
    if (!std::filesystem::is_regular_file(status)) {
        host_message(fmt::format("cfg file {} is not a regular file: not read", path));
        return;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        host_message(fmt::format("cfg file {} could not be read", path));
        return;
    }
    // A cfg file holds a line per variable; what lies beyond the limit is not
    // read, and the problems are told once each for the first few lines, then
    // counted. It is read in pieces, not into a buffer of the limit's size:
    // a cfg file is a few KiB, and the host reads it at every load.
    std::string text;
    // The loop may pass the limit by up to one piece, which is how a file that is too large is
    // noticed; one of exactly the limit is read whole. The last short read fails the stream but
    // still has a count: 5000 bytes arrive as 4096, then 904, then 0.
    char piece[4096];
    while (text.size() <= kMaxCfgBytes && in.read(piece, sizeof piece).gcount() > 0)
        text.append(piece, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxCfgBytes) {
        text.resize(kMaxCfgBytes);
        // Without any newline, npos + 1 wraps to 0 and the whole text is dropped.
        text.erase(text.find_last_of('\n') + 1);  // whole lines only
        host_message(
            fmt::format("cfg file {} is larger than {} KiB: only its first {} KiB are read", path,
                        kMaxCfgBytes >> 10, kMaxCfgBytes >> 10));
    }
    // A byte-order mark, as some Windows editors write, is not part of the text.
    std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    // Counts blank and comment lines too, so that the number told matches the line in the file.
    int number = 0;
    int skipped = 0;
    auto skip = [&](const std::string& why) {
        if (++skipped <= kToldCfgProblems)
            host_message(fmt::format("{}:{}: {}", path, number, why));
    };
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        // After a last line without a newline this is one past the size, which ends the loop.
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, 2, "//") == 0)
            continue;  // blank lines and comment lines
        // NAME "VALUE" //comment: the name, blanks or tabs, the value in
        // quotes; whatever follows the closing quote is comment.
        const std::size_t blank = line.find_first_of(" \t");
        // A missing part passes npos on to the next position, so the single test below catches it.
        // For `speed "2.5" //x`, blank is 5, open 6 and close 10, and the value is the 3
        // characters from 7. A blank at 0 means an indented name, which is refused.
        const std::size_t open =
            blank == std::string::npos ? blank : line.find_first_not_of(" \t", blank);
        const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (blank == 0 || open == std::string::npos || line[open] != '"' ||
            close == std::string::npos) {
            skip("malformed line skipped");
            continue;
        }
        const std::string name = line.substr(0, blank);
        const std::string value = line.substr(open + 1, close - open - 1);
        ConsoleVariable* found = variable(name);
        if (!found) {
            skip(fmt::format("unknown variable \"{}\"", name));
            continue;
        }
        found->set_text(value);
    }
    // With 13 skipped lines, 10 were told and this reports 3 more.
    if (skipped > kToldCfgProblems)
        host_message(
            fmt::format("cfg file {}: {} more lines skipped", path, skipped - kToldCfgProblems));
}

void Console::plugin_log(const std::string& text) {
    plugin_lines_.push_back(text);
    show(text);
}

void Console::host_message(const std::string& text) {
    show("[host] " + text);
}

void Console::show(const std::string& line) {
    // Stored before the echo, so an echo callback that reads lines() finds the line there. `echo`
    // may be unset, and calling an empty std::function throws.
    lines_.push_back(line);
    if (echo)
        echo(line);
}

// Since the variables keep their values, an owner that registers the same names again finds them
// as they were left.
void Console::withdraw(hostapi::Owner owner) {
    for (auto& [name, variable] : variables_)
        variable->withdraw(owner);
    std::erase_if(notifiers_, [owner](const auto& notifier) { return notifier->owner == owner; });
}

}  // namespace host
