#include "platform/cli/argument_rules.h"

#include <algorithm>
#include <string_view>

#include "platform/core/error_line.h"

namespace platform {

namespace {

bool Listed(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A file name of nothing or blanks only is never what was meant: an unset variable in a script.
bool BlankValue(std::string_view value) { return value.find_first_not_of(" \t\n\r\v\f") == std::string_view::npos; }

std::string Unknown(std::string_view word) { return "unknown option " + QuotedValue(word); }

std::string ValueName(const ArgumentRules& rules, std::string_view option) {
    for (const auto& [name, value] : rules.valueNames) {
        if (name == option) {
            return value;
        }
    }
    return "a file name";
}

}  // namespace

std::string FirstArgumentProblem(int argc, const char* const* argv, const ArgumentRules& rules) {
    std::vector<std::string> seen;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i] != nullptr ? argv[i] : "";
        const bool option = !optionsEnded && word.size() > 1 && word[0] == '-';
        if (!option) {
            if (!rules.positionals) {
                return "unexpected argument " + QuotedValue(word);
            }
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        const std::string_view::size_type equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        const bool attached = equals != std::string_view::npos;
        if (word[1] != '-' && name.size() > 2) {
            // A single dash names one letter; "-help" or "-plot=x" is a long option mistyped.
            return Unknown(word) + (Listed(rules.flags, "-" + std::string(name)) ||
                                            Listed(rules.valued, "-" + std::string(name))
                                        ? "; did you mean -" + std::string(name) + "?"
                                        : "");
        }
        if (Listed(rules.flags, name)) {
            if (attached) {
                return std::string(name) + " takes no value";
            }
            continue;
        }
        if (!Listed(rules.valued, name)) {
            return Unknown(attached ? name : word);
        }
        if (Listed(seen, name)) {
            return std::string(name) + " given more than once";
        }
        seen.emplace_back(name);
        std::string_view value;
        if (attached) {
            value = word.substr(equals + 1);
        } else if (i + 1 < argc && argv[i + 1] != nullptr &&
                   (argv[i + 1][0] != '-' || std::string_view(argv[i + 1]).size() == 1)) {
            // The next word is the value unless it is an option itself ("-" is a value: standard
            // output); a file named like an option is written --name=-x or ./-x.
            value = argv[++i];
        } else {
            return std::string(name) + " needs " + ValueName(rules, name);
        }
        if (BlankValue(value)) {
            return std::string(name) + " needs " + ValueName(rules, name);
        }
    }
    return {};
}

}  // namespace platform
