/*
 * Reads a script file and turns its lines into the dialog and output action lists of a Script.
 * ReadScriptFile loads the text with type and size checks. ParseScript strips a byte-order mark,
 * carriage returns and `#` comments, splits each line into words and hands them to a fresh
 * LineParser, which appends one action to the dialog or the output list. The first bad line stops
 * parsing with its line number. ParseKey and LookUpKeyName turn words such as "alt+shift+F5" into
 * a virtual-key code with modifier flags, and LoadScript chains reading and parsing.
 */
#include "platform/virtual/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "platform/core/error_line.h"
#include "platform/user32.h"
#include "platform/virtual/settings.h"

namespace platform::virtual_display {

namespace {

// Upper bound for click coordinates; it fits in an int, so the casts in Point cannot overflow.
constexpr std::uint64_t kMaxClientPixel = 32767;

struct NamedKey {
    const char* name;
    unsigned vk;
};

constexpr NamedKey kNamedKeys[] = {
    {"Return", VK_RETURN}, {"Escape", VK_ESCAPE}, {"space", VK_SPACE}, {"BackSpace", VK_BACK},
    {"Tab", VK_TAB},       {"Left", VK_LEFT},     {"Right", VK_RIGHT}, {"Up", VK_UP},
    {"Down", VK_DOWN},     {"Home", VK_HOME},     {"End", VK_END},     {"Prior", VK_PRIOR},
    {"Next", VK_NEXT},     {"Delete", VK_DELETE},
};

// Tries the named table first (case-sensitive, so "return" is unknown), then a single digit or
// letter, then an F-key; returns false and leaves vk unchanged when none matches.
bool LookUpKeyName(const std::string& name, ScriptKey* key) {
    for (const NamedKey& named : kNamedKeys) {
        if (name == named.name) {
            key->vk = named.vk;
            return true;
        }
    }
    if (name.size() == 1) {
        const char c = name[0];
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
            // X names the upper-case letter keysym separately; it is the letter key with Shift.
            key->vk = static_cast<unsigned>(c);
            // Uses OR so a shift+ prefix already set by ParseKey is kept: "A" and "shift+A" both
            // give 'A' with Shift, while "a" gives 'A' without Shift.
            key->shift = key->shift || (c >= 'A' && c <= 'Z');
            return true;
        }
        if (c >= 'a' && c <= 'z') {
            key->vk = static_cast<unsigned>(c - 'a' + 'A');
            return true;
        }
    }
    // F-keys: "F5" parses 5 and gives VK_F1 + 4. "F0" fails the >= 1 test, "F05" fails the
    // leading-zero test, and "F13" exceeds the limit of 12.
    std::uint64_t number = 0;
    if (name.size() >= 2 && name[0] == 'F' && ParseUnsigned(name.substr(1), 12, &number) && number >= 1 &&
        name[1] != '0') {
        key->vk = VK_F1 + static_cast<unsigned>(number) - 1;
        return true;
    }
    return false;
}

// Splits on any run of whitespace; a blank line gives no words, and ParseScript skips it.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word) {
        words.push_back(word);
    }
    return words;
}

// Parses one line's words; *error gets the reason without the line prefix.
class LineParser {
public:
    LineParser(std::vector<std::string> words, std::string* error) : words_(std::move(words)), error_(error) {}

    // The first word picks the list: "dialog" lines go to script->dialog, and "at"/"wait" lines go
    // to script->output with their trigger. The action is appended only after both its event and
    // AtEnd succeed, so a line that fails adds nothing.
    bool Parse(Script* script) {
        const std::string command = Next();
        if (command == "dialog") {
            DialogAction action;
            // The comma expression appends the action and yields true; it is reached only when the
            // parse and AtEnd both succeeded.
            return ParseDialogEvent(&action) && AtEnd() && (script->dialog.push_back(action), true);
        }
        OutputAction action;
        if (command == "at") {
            action.trigger = OutputAction::Trigger::AtFrame;
            if (!Number("frame number", kMaxFrameNumber, &action.frame)) {
                return false;
            }
        } else if (command == "wait") {
            action.trigger = OutputAction::Trigger::AfterWait;
            if (!Number("wait in ms", kMaxDurationMs, &action.waitMs)) {
                return false;
            }
        } else {
            // ParseScript never passes an empty word list, so the command here is never empty.
            return Fail("unknown command " + QuotedValue(command) + " (expected dialog, at or wait)");
        }
        return ParseOutputEvent(&action) && AtEnd() && (script->output.push_back(action), true);
    }

private:
    // Past the last word this returns an empty string, which the event parsers report as "missing
    // ...".
    std::string Next() { return position_ < words_.size() ? words_[position_++] : std::string(); }

    bool Fail(const std::string& message) {
        *error_ = message;
        return false;
    }

    bool Missing(const std::string& what) { return Fail("missing " + what); }

    // Succeeds when every word has been used; otherwise it names the first extra word, so "at 5
    // close now" fails on 'now'.
    bool AtEnd() { return position_ >= words_.size() || Fail("unexpected " + QuotedValue(words_[position_]) + " at end of line"); }

    // Absence is checked before reading, so a short line says "missing frame number" rather than
    // calling an empty word invalid.
    bool Number(const std::string& what, std::uint64_t maxValue, std::uint64_t* value) {
        if (position_ >= words_.size()) {
            return Missing(what);
        }
        const std::string word = Next();
        return ParseUnsigned(word, maxValue, value) ||
               Fail(QuotedValue(word) + " is not a valid " + what + " (a whole number from 0 to " +
                    std::to_string(maxValue) + ")");
    }

    bool Key(ScriptKey* key) {
        if (position_ >= words_.size()) {
            return Missing("key name");
        }
        // ParseKey writes its own message to the same error string, also without the line prefix.
        return ParseKey(Next(), key, error_);
    }

    bool Point(int* x, int* y) {
        std::uint64_t px = 0, py = 0;
        if (!Number("x coordinate", kMaxClientPixel, &px) || !Number("y coordinate", kMaxClientPixel, &py)) {
            return false;
        }
        *x = static_cast<int>(px);
        *y = static_cast<int>(py);
        return true;
    }

    bool ParseDialogEvent(DialogAction* action) {
        const std::string event = Next();
        using Kind = DialogAction::Kind;
        if (event == "key") {
            action->kind = Kind::Key;
            return Key(&action->key);
        }
        if (event == "click" || event == "dblclick") {
            action->kind = event == "click" ? Kind::Click : Kind::DoubleClick;
            return Point(&action->x, &action->y);
        }
        if (event == "wheel-up" || event == "wheel-down") {
            action->kind = event == "wheel-up" ? Kind::WheelUp : Kind::WheelDown;
            return Point(&action->x, &action->y);
        }
        if (event == "hold") {
            action->kind = Kind::Hold;
            // The word order is x, y, then the span in milliseconds: "dialog hold 10 20 500".
            return Point(&action->x, &action->y) && Number("hold in ms", kMaxDurationMs, &action->holdMs);
        }
        // Close takes no argument; any word after it is rejected by AtEnd.
        if (event == "close") {
            action->kind = Kind::Close;
            return true;
        }
        const char* expected = "key, click, dblclick, hold, wheel-up, wheel-down or close";
        if (event.empty()) {
            return Missing(std::string("dialog event (") + expected + ")");
        }
        return Fail("unknown dialog event " + QuotedValue(event) + " (expected " + expected + ")");
    }

    bool ParseOutputEvent(OutputAction* action) {
        const std::string event = Next();
        using Kind = OutputAction::Kind;
        struct Simple {
            const char* name;
            Kind kind;
        };
        // These events take no argument; the table maps each word to its kind.
        static constexpr Simple kSimple[] = {{"deactivate", Kind::Deactivate},     {"activate", Kind::Activate},
                                             {"lose-device", Kind::LoseDevice},    {"restore-device", Kind::RestoreDevice},
                                             {"close", Kind::Close}};
        for (const Simple& simple : kSimple) {
            if (event == simple.name) {
                action->kind = simple.kind;
                return true;
            }
        }
        if (event == "key") {
            action->kind = Kind::Key;
            return Key(&action->key);
        }
        if (event == "click") {
            action->kind = Kind::Click;
            // Output clicks carry only a button, with no position: left is 0 and right is 1.
            // EventSchedule::Apply sends them at (0, 0).
            const std::string button = Next();
            if (button == "left" || button == "right") {
                action->button = button == "left" ? 0 : 1;
                return true;
            }
            return button.empty() ? Missing("mouse button (left or right)")
                                  : Fail("unknown mouse button " + QuotedValue(button) + " (expected left or right)");
        }
        if (event == "stall") {
            action->kind = Kind::Stall;
            return Number("stall in ms", kMaxDurationMs, &action->stallMs);
        }
        const std::string expected =
            "(expected key, click, stall, deactivate, activate, lose-device, restore-device or close)";
        return event.empty() ? Missing("event " + expected) : Fail("unknown event " + QuotedValue(event) + " " + expected);
    }

    std::vector<std::string> words_;
    std::size_t position_ = 0;
    std::string* error_;
};

std::string CannotRead(const std::string& path, const std::string& reason) {
    return "OSTRIVAN_SCRIPT: cannot read " + QuotedValue(path, kMaxShownPath) + ": " + reason;
}

// Reads the whole script, which must be a regular file of at most kMaxScriptBytes. Anything else
// (a FIFO with no writer, /dev/zero, a terminal) would block or grow without end, so it is refused
// before it is opened for reading; the open does not wait, and the size is checked again on the
// open file and while reading, in case the file changes in between.
bool ReadScriptFile(const std::string& path, std::string* text, std::string* error) {
    // The limit in whole MiB, by integer division, is used for both the size check on the open
    // file and the check during reading.
    const std::string limit = "larger than " + std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MiB";
    struct stat info {};
    std::string reason;
    int fd = -1;
    // The checks run in order and the first failure sets reason, which skips the later steps. fd
    // stays -1 unless the open succeeded.
    if (stat(path.c_str(), &info) != 0) {
        reason = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        reason = "not a regular file";
    } else if (fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); fd < 0) {
        reason = std::strerror(errno);
    } else if (fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        reason = "not a regular file";
    } else if (static_cast<std::uint64_t>(info.st_size) > kMaxScriptBytes) {
        reason = limit;
    }
    char buffer[4096];
    // The loop runs only when every check passed; a read interrupted by a signal is retried.
    while (reason.empty()) {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            reason = std::strerror(errno);
        } else if (count == 0) {
            break;
        } else if (text->size() + static_cast<std::size_t>(count) > kMaxScriptBytes) {
            reason = limit;
        } else {
            text->append(buffer, static_cast<std::size_t>(count));
        }
    }
    // fd is closed on every path that opened it, whether reading succeeded or failed.
    if (fd >= 0) {
        close(fd);
    }
    if (!reason.empty()) {
        *error = CannotRead(path, reason);
        return false;
    }
    return true;
}

}  // namespace

// Modifier prefixes are stripped in any order and any mix, so "shift+alt+x" and "alt+shift+x" give
// the same key. A prefix that appears twice, as in "alt+alt+x", is refused.
bool ParseKey(const std::string& text, ScriptKey* key, std::string* error) {
    *key = ScriptKey{};
    const std::pair<std::string_view, bool ScriptKey::*> kModifiers[] = {{"alt+", &ScriptKey::alt},
                                                                          {"shift+", &ScriptKey::shift}};
    std::string rest = text;
    for (bool more = true; more;) {
        more = false;
        for (const auto& [prefix, held] : kModifiers) {
            // The strict size test leaves a bare "alt+" unstripped, so it is reported as an
            // unknown key rather than an empty one.
            if (rest.size() > prefix.size() && rest.starts_with(prefix)) {
                if (key->*held) {
                    *error = "key " + QuotedValue(text) + " repeats " + std::string(prefix);
                    return false;
                }
                key->*held = true;
                rest.erase(0, prefix.size());
                more = true;
            }
        }
    }
    // The lookup runs on what remains after the prefixes, with the flags already set, so only the
    // key name appears in this error.
    if (!LookUpKeyName(rest, key)) {
        *error = "unknown key " + QuotedValue(rest);
        return false;
    }
    return true;
}

// Line numbers count every line, blank and comment lines included, so an error points at the line
// in the file.
bool ParseScript(const std::string& text, Script* script, std::string* error) {
    *script = Script{};
    // Editors on some systems start a UTF-8 file with a byte-order mark and end lines with CR LF;
    // neither is part of what the lines say.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const bool hasMark = std::string_view(text).substr(0, kByteOrderMark.size()) == kByteOrderMark;
    std::istringstream lines(hasMark ? text.substr(kByteOrderMark.size()) : text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A '#' anywhere ends the line, so no word can contain one.
        const auto hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        std::vector<std::string> words = Words(line);
        if (words.empty()) {
            continue;
        }
        std::string reason;
        if (!LineParser(std::move(words), &reason).Parse(script)) {
            *error = "OSTRIVAN_SCRIPT line " + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    return true;
}

// Read failures carry the "cannot read" prefix and parse failures carry the line prefix; both
// start with OSTRIVAN_SCRIPT.
bool LoadScript(const std::string& path, Script* script, std::string* error) {
    std::string text;
    if (!ReadScriptFile(path, &text, error)) {
        return false;
    }
    return ParseScript(text, script, error);
}

}  // namespace platform::virtual_display
