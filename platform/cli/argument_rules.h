// The conventions both programs keep on their command lines, checked word by word before CLI11
// assigns anything: an option written with '=' takes its value from that word alone (an empty
// value is refused, never filled from the next word), a flag takes no value, a single dash
// starts only the short options that exist (-help is not -h -e -l -p), and every refusal is
// worded alike in both programs.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

struct ArgumentRules {
    std::vector<std::string> flags;       // options without a value: "--help", "--csv", "-h"
    std::vector<std::string> valued;      // options with a value, a file name unless valueNames
                                          // says otherwise: "--timing-log", "--plot"
    bool positionals = false;             // whether words that are not options are wanted (FILE...)
    // What the value of a valued option is, where it is not a file name, for "--refresh needs a
    // rate in Hz".
    std::vector<std::pair<std::string, std::string>> valueNames;
};

// The first word that breaks the rules, as the refusal's text without the program's name
// ("unknown option '-help'", "--plot needs a file name", "--help takes no value", "--plot given
// more than once", "unexpected argument 'x'"); empty when every word keeps them. After "--"
// every word is a positional.
std::string FirstArgumentProblem(int argc, const char* const* argv, const ArgumentRules& rules);

}  // namespace platform
