#include "console.h"

#include <algorithm>
#include <fstream>

#include "text_format.h"

namespace host {

std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        std::string word;
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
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
                                       const std::string& description, VariableRange range) {
    if (name.empty() || name.find_first_of(" \t\"\r\n") != std::string::npos ||
        std::find(refused_names.begin(), refused_names.end(), name) != refused_names.end()) {
        host_message(fmt::format("cannot register the console variable \"{}\"", name));
        return CVarWrapper();
    }
    auto& slot = variables_[name];
    if (!slot)
        slot = std::make_unique<ConsoleVariable>(*this, name, default_value, description, range);
    return CVarWrapper(slot.get(), owner);
}

CVarWrapper Console::find(hostapi::Owner owner, const std::string& name) {
    ConsoleVariable* found = variable(name);
    return found ? CVarWrapper(found, owner) : CVarWrapper();
}

ConsoleVariable* Console::variable(const std::string& name) {
    const auto it = variables_.find(name);
    return it == variables_.end() ? nullptr : it->second.get();
}

void Console::register_notifier(hostapi::Owner owner, std::string name,
                                std::function<void(std::vector<std::string>)> callback,
                                std::string description) {
    notifiers_.push_back(std::make_shared<Notifier>(
        Notifier{owner, std::move(name), std::move(callback), std::move(description)}));
}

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

    ConsoleVariable* found = variable(name);
    if (!found) {
        host_message(fmt::format("unknown command or variable \"{}\"", name));
        return;
    }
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

void Console::load_cfg(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        host_message(fmt::format("cfg file {} could not be read", path));
        return;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, 2, "//") == 0)
            continue;  // blank lines and comment lines
        // A byte-order mark, as some Windows editors write, is not part of the name.
        if (number == 1 && line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3);
        // NAME "VALUE" //comment: the name, blanks or tabs, the value in
        // quotes; whatever follows the closing quote is comment.
        const std::size_t blank = line.find_first_of(" \t");
        const std::size_t open =
            blank == std::string::npos ? blank : line.find_first_not_of(" \t", blank);
        const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (blank == 0 || open == std::string::npos || line[open] != '"' ||
            close == std::string::npos) {
            host_message(fmt::format("{}:{}: malformed line skipped", path, number));
            continue;
        }
        const std::string name = line.substr(0, blank);
        const std::string value = line.substr(open + 1, close - open - 1);
        ConsoleVariable* found = variable(name);
        if (!found) {
            host_message(fmt::format("{}:{}: unknown variable \"{}\"", path, number, name));
            continue;
        }
        found->set_text(value);
    }
}

void Console::plugin_log(const std::string& text) {
    plugin_lines_.push_back(text);
    show(text);
}

void Console::host_message(const std::string& text) {
    show("[host] " + text);
}

void Console::show(const std::string& line) {
    lines_.push_back(line);
    if (echo)
        echo(line);
}

void Console::withdraw(hostapi::Owner owner) {
    for (auto& [name, variable] : variables_)
        variable->withdraw(owner);
    std::erase_if(notifiers_, [owner](const auto& notifier) { return notifier->owner == owner; });
}

}  // namespace host
