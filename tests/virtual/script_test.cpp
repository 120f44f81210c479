/*
 * Tests the script reader of the virtual display through three entry points. ParseKey turns one
 * key name into a virtual-key code with alt and shift flags. ParseScript splits script text into
 * dialog actions and output actions, where each output action is triggered at a frame number or
 * after a wait. LoadScript reads a script from a path, checking the file's type and size first.
 * Every test compares either the parsed fields or the exact one-line error, so the wording of each
 * message is part of what is checked; the file test makes its own temporary directory and removes
 * it at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/user32.h"
#include "platform/virtual/script.h"

namespace platform::virtual_display {
namespace {

TEST(VirtualScript, KeysMapToVirtualKeyCodes) {
    struct Case {
        const char* text;
        unsigned vk;
        bool alt;
        bool shift;
    };
    // A lower-case letter gives its upper-case code with no shift, while an upper-case letter such
    // as 'V' sets shift. The alt+ and shift+ modifiers may come in either order, as the two
    // alt+shift+F4 forms show.
    const Case cases[] = {
        {"Return", VK_RETURN, false, false},  {"Escape", VK_ESCAPE, false, false},
        {"space", VK_SPACE, false, false},    {"BackSpace", VK_BACK, false, false},
        {"Tab", VK_TAB, false, false},        {"Left", VK_LEFT, false, false},
        {"Right", VK_RIGHT, false, false},    {"Up", VK_UP, false, false},
        {"Down", VK_DOWN, false, false},      {"Home", VK_HOME, false, false},
        {"End", VK_END, false, false},        {"Prior", VK_PRIOR, false, false},
        {"Next", VK_NEXT, false, false},      {"Delete", VK_DELETE, false, false},
        {"F1", VK_F1, false, false},          {"F4", VK_F4, false, false},
        {"F12", VK_F12, false, false},        {"a", 'A', false, false},
        {"z", 'Z', false, false},             {"0", '0', false, false},
        {"9", '9', false, false},             {"V", 'V', false, true},
        {"alt+v", 'V', true, false},          {"shift+Tab", VK_TAB, false, true},
        {"alt+shift+F4", VK_F4, true, true},  {"shift+alt+F4", VK_F4, true, true},
    };
    for (const Case& c : cases) {
        ScriptKey key;
        std::string error;
        // ASSERT leaves the test at the first name that fails, printing both the name and the
        // parser's message, so the checks below never read an unset key.
        ASSERT_TRUE(ParseKey(c.text, &key, &error)) << c.text << ": " << error;
        EXPECT_EQ(key.vk, c.vk) << c.text;
        EXPECT_EQ(key.alt, c.alt) << c.text;
        EXPECT_EQ(key.shift, c.shift) << c.text;
    }
}

TEST(VirtualScript, UnknownKeysAreRejected) {
    // Names are case-sensitive, since 'return' fails where 'Return' works. Only F1 to F12 without
    // a leading zero are known, and ctrl is not a modifier. A modifier needs a key after it and
    // may not repeat. The empty string and a lone '+' are refused, and every refusal must fill in
    // an error.
    for (const char* text : {"return", "Enter", "F0", "F13", "F01", "ctrl+a", "alt+", "alt+alt+a", "ab", "", "+"}) {
        ScriptKey key;
        std::string error;
        EXPECT_FALSE(ParseKey(text, &key, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(VirtualScript, EveryEventKindIsRead) {
    // One line of each kind, plus the layout the reader must tolerate: whole-line and trailing '#'
    // comments, blank lines, leading and repeated spaces, and a CRLF line end.
    const std::string text =
        "# a comment line\n"
        "\n"
        "dialog key Down          # trailing comment\n"
        "dialog key alt+v\n"
        "dialog click 120 40\n"
        "dialog dblclick 3 4\n"
        "dialog hold 5 6 700\n"
        "dialog wheel-up 7 8\n"
        "dialog wheel-down 9 10\n"
        "dialog close\n"
        "at 10 key Right\n"
        "  at 12   click left\r\n"
        "at 13 click right\n"
        "at 20 stall 40\n"
        "at 30 deactivate\n"
        "wait 2000 activate\n"
        "at 40 lose-device\n"
        "wait 0 restore-device\n"
        "at 50 close\n";
    Script script;
    std::string error;
    ASSERT_TRUE(ParseScript(text, &script, &error)) << error;

    using D = DialogAction::Kind;
    // Dialog lines land in script.dialog in file order and never in script.output.
    ASSERT_EQ(script.dialog.size(), 8u);
    EXPECT_EQ(script.dialog[0].kind, D::Key);
    EXPECT_EQ(script.dialog[0].key.vk, unsigned{VK_DOWN});
    EXPECT_TRUE(script.dialog[1].key.alt);
    EXPECT_EQ(script.dialog[1].key.vk, unsigned{'V'});
    EXPECT_EQ(script.dialog[2].kind, D::Click);
    EXPECT_EQ(script.dialog[2].x, 120);
    EXPECT_EQ(script.dialog[2].y, 40);
    EXPECT_EQ(script.dialog[3].kind, D::DoubleClick);
    EXPECT_EQ(script.dialog[4].kind, D::Hold);
    EXPECT_EQ(script.dialog[4].y, 6);
    EXPECT_EQ(script.dialog[4].holdMs, 700u);
    EXPECT_EQ(script.dialog[5].kind, D::WheelUp);
    EXPECT_EQ(script.dialog[6].kind, D::WheelDown);
    EXPECT_EQ(script.dialog[6].x, 9);
    EXPECT_EQ(script.dialog[7].kind, D::Close);

    using O = OutputAction::Kind;
    using T = OutputAction::Trigger;
    struct Expected {
        T trigger;
        std::uint64_t when;
        O kind;
    };
    // An 'at N' line is keyed by frame number and a 'wait N' line by milliseconds, so the check
    // below reads frame or waitMs according to the trigger. 'wait 0' is still a wait, not frame 0.
    const Expected expected[] = {
        {T::AtFrame, 10, O::Key},          {T::AtFrame, 12, O::Click},    {T::AtFrame, 13, O::Click},
        {T::AtFrame, 20, O::Stall},        {T::AtFrame, 30, O::Deactivate}, {T::AfterWait, 2000, O::Activate},
        {T::AtFrame, 40, O::LoseDevice},   {T::AfterWait, 0, O::RestoreDevice}, {T::AtFrame, 50, O::Close},
    };
    ASSERT_EQ(script.output.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const OutputAction& action = script.output[i];
        EXPECT_EQ(action.trigger, expected[i].trigger) << i;
        EXPECT_EQ(action.trigger == T::AtFrame ? action.frame : action.waitMs, expected[i].when) << i;
        EXPECT_EQ(action.kind, expected[i].kind) << i;
    }
    EXPECT_EQ(script.output[0].key.vk, unsigned{VK_RIGHT});
    // 'click left' is button 0 and 'click right' is button 1.
    EXPECT_EQ(script.output[1].button, 0);
    EXPECT_EQ(script.output[2].button, 1);
    EXPECT_EQ(script.output[3].stallMs, 40u);
}

// The wait 18446744073709552 would pass 2^64 once multiplied by 1000 into microseconds, while the
// stall 18446744073709551 would just fit. Both are refused by the same bound of 86400000 ms, one
// day.
TEST(VirtualScript, MalformedLinesAreRejectedWithTheirNumber) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"press Return", "OSTRIVAN_SCRIPT line 1: unknown command 'press' (expected dialog, at or wait)"},
        {"# ok\n\ndialog key", "OSTRIVAN_SCRIPT line 3: missing key name"},
        {"dialog key Enter", "OSTRIVAN_SCRIPT line 1: unknown key 'Enter'"},
        {"dialog key Return Return", "OSTRIVAN_SCRIPT line 1: unexpected 'Return' at end of line"},
        {"dialog",
         "OSTRIVAN_SCRIPT line 1: missing dialog event (key, click, dblclick, hold, wheel-up, wheel-down or close)"},
        {"dialog press", "OSTRIVAN_SCRIPT line 1: unknown dialog event 'press' "
                         "(expected key, click, dblclick, hold, wheel-up, wheel-down or close)"},
        {"dialog hold 10 20", "OSTRIVAN_SCRIPT line 1: missing hold in ms"},
        {"dialog wheel-down 10", "OSTRIVAN_SCRIPT line 1: missing y coordinate"},
        {"dialog click 120", "OSTRIVAN_SCRIPT line 1: missing y coordinate"},
        {"dialog click -1 4", "OSTRIVAN_SCRIPT line 1: '-1' is not a valid x coordinate (a whole number from 0 to 32767)"},
        {"dialog dblclick 1 40000",
         "OSTRIVAN_SCRIPT line 1: '40000' is not a valid y coordinate (a whole number from 0 to 32767)"},
        {"dialog close now", "OSTRIVAN_SCRIPT line 1: unexpected 'now' at end of line"},
        {"at key Right",
         "OSTRIVAN_SCRIPT line 1: 'key' is not a valid frame number (a whole number from 0 to 86400000)"},
        {"at 10", "OSTRIVAN_SCRIPT line 1: missing event (expected key, click, stall, deactivate, activate, "
                  "lose-device, restore-device or close)"},
        {"at 10 jump", "OSTRIVAN_SCRIPT line 1: unknown event 'jump' (expected key, click, stall, deactivate, activate, "
                       "lose-device, restore-device or close)"},
        {"at 10 click middle", "OSTRIVAN_SCRIPT line 1: unknown mouse button 'middle' (expected left or right)"},
        {"at 10 click", "OSTRIVAN_SCRIPT line 1: missing mouse button (left or right)"},
        {"at 10 stall", "OSTRIVAN_SCRIPT line 1: missing stall in ms"},
        {"wait", "OSTRIVAN_SCRIPT line 1: missing wait in ms"},
        {"wait 1.5 activate",
         "OSTRIVAN_SCRIPT line 1: '1.5' is not a valid wait in ms (a whole number from 0 to 86400000)"},
        {"at 1 activate\nat 2 deactivate 3", "OSTRIVAN_SCRIPT line 2: unexpected '3' at end of line"},
        // Frames, waits and stalls are bounded to one day, far from where microseconds wrap.
        {"at 86400001 key Right",
         "OSTRIVAN_SCRIPT line 1: '86400001' is not a valid frame number (a whole number from 0 to 86400000)"},
        {"wait 18446744073709552 key Right",
         "OSTRIVAN_SCRIPT line 1: '18446744073709552' is not a valid wait in ms (a whole number from 0 to 86400000)"},
        {"at 100 stall 18446744073709551",
         "OSTRIVAN_SCRIPT line 1: '18446744073709551' is not a valid stall in ms (a whole number from 0 to 86400000)"},
        // The bad word is shown escaped, so the message stays one visible line.
        {"at 1 key Right\x1b[2J", "OSTRIVAN_SCRIPT line 1: unknown key 'Right\\x1b[2J'"},
        {"at 1 key \xe2\x80\xaeRight", "OSTRIVAN_SCRIPT line 1: unknown key '\\u202eRight'"},
    };
    // Each case starts from a fresh Script and must produce this exact text, including the
    // escaping of control and non-ASCII characters inside the quoted word.
    for (const Case& c : cases) {
        Script script;
        std::string error;
        EXPECT_FALSE(ParseScript(c.text, &script, &error)) << c.text;
        EXPECT_EQ(error, c.expected);
    }
}

TEST(VirtualScript, NulAndHugeWordsAreShownEscapedAndCut) {
    Script script;
    std::string error;
    // sizeof counts the literal's own terminating NUL, hence the minus one. Building the string
    // with an explicit length keeps the embedded NUL and the bytes after it, where a plain C
    // string would stop.
    constexpr char kWithNul[] = "dialog key Re\0turn\n";
    EXPECT_FALSE(ParseScript(std::string(kWithNul, sizeof kWithNul - 1), &script, &error));
    EXPECT_EQ(error, "OSTRIVAN_SCRIPT line 1: unknown key 'Re\\x00turn'");
    // A 200000-character word is cut to its first 61 characters followed by '...' inside the
    // quotes.
    EXPECT_FALSE(ParseScript("at 1 " + std::string(200000, 'k') + "\n", &script, &error));
    EXPECT_EQ(error, "OSTRIVAN_SCRIPT line 1: unknown event '" + std::string(61, 'k') +
                         "...' (expected key, click, stall, deactivate, activate, lose-device, restore-device or close)");
}

TEST(VirtualScript, ByteOrderMarkAndCrLfLineEndsAreAccepted) {
    Script script;
    std::string error;
    // The three leading bytes form a byte order mark, which is skipped at the very start. CRLF
    // ends, a trailing comment and a blank CRLF line are accepted in the same text.
    ASSERT_TRUE(ParseScript("\xEF\xBB\xBF" "dialog key Down\r\nat 10 key Right # next\r\n\r\nat 20 close\r\n", &script,
                            &error))
        << error;
    ASSERT_EQ(script.dialog.size(), 1u);
    EXPECT_EQ(script.dialog[0].key.vk, unsigned{VK_DOWN});
    ASSERT_EQ(script.output.size(), 2u);
    // The blank line yields no action, so the 'at 20' line is the second output entry.
    EXPECT_EQ(script.output[1].frame, 20u);
    // Only at the very start is the mark skipped; elsewhere it is shown.
    EXPECT_FALSE(ParseScript("at 1 close\n\xEF\xBB\xBF" "at 2 close\n", &script, &error));
    EXPECT_EQ(error, "OSTRIVAN_SCRIPT line 2: unknown command '\\ufeffat' (expected dialog, at or wait)");
}

// Only a regular file of bounded size is read: a FIFO with no writer would block the start for
// ever, and /dev/zero would grow without end.
TEST(VirtualScript, OnlyABoundedRegularFileIsRead) {
    // mkdtemp replaces the X's in place, so pattern then holds the name of the created directory.
    char pattern[] = "/tmp/ostrivan-script-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path directory = pattern;
    const std::string fifo = (directory / "fifo").string();
    // The FIFO is created with no writer attached, so a read that opened it would wait.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string largest = (directory / "largest").string();
    const std::string tooLarge = (directory / "too-large").string();
    // A script of exactly the limit is read; one byte more is not.
    std::string text = "at 1 close\n";
    // Padding with '#' after the first line turns the rest of the file into one comment line. The
    // file at exactly kMaxScriptBytes is therefore still a valid script.
    text.resize(kMaxScriptBytes, '#');
    std::ofstream(largest, std::ios::binary) << text;
    // One extra '#' puts this file a single byte over the limit.
    std::ofstream(tooLarge, std::ios::binary) << text << "#";

    struct Case {
        std::string path;
        std::string expected;  // empty: read
    };
    // '/' and /dev/zero exist but are not regular files. The missing path reports the system's
    // error text, and the size message names the 1 MiB limit.
    const Case cases[] = {
        {largest, ""},
        {"/nonexistent/ostrivan-script", "OSTRIVAN_SCRIPT: cannot read '/nonexistent/ostrivan-script': No such file or directory"},
        {"/", "OSTRIVAN_SCRIPT: cannot read '/': not a regular file"},
        {"/dev/zero", "OSTRIVAN_SCRIPT: cannot read '/dev/zero': not a regular file"},
        {fifo, "OSTRIVAN_SCRIPT: cannot read '" + fifo + "': not a regular file"},
        {tooLarge, "OSTRIVAN_SCRIPT: cannot read '" + tooLarge + "': larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        Script script;
        std::string error;
        // LoadScript must return true exactly when no error is expected, and on success the error
        // must stay empty.
        EXPECT_EQ(LoadScript(c.path, &script, &error), c.expected.empty()) << c.path;
        EXPECT_EQ(error, c.expected);
    }
    // Removes the FIFO and both files as well. It still runs when an EXPECT in the loop failed,
    // because EXPECT does not leave the test.
    std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace platform::virtual_display
