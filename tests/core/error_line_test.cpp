#include <gtest/gtest.h>

#include <string>

#include "platform/core/error_line.h"

namespace platform {
namespace {

TEST(ErrorLine, ControlBytesAndHiddenCharactersAreEscapedAndTextStays) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain ASCII, with \\ and 'quotes'", "plain ASCII, with \\ and 'quotes'"},
        {"two\nlines\r\n", "two\\nlines\\r\\n"},
        {"tab\there", "tab\\there"},
        {"\x1b[2Jclear", "\\x1b[2Jclear"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x98\x80"},  // é → 😀
        {"\xef\xbb\xbfmark", "\\ufeffmark"},
        {"\xe2\x80\xae" "evil", "\\u202eevil"},            // right-to-left override
        {"\xc2\x9b" "31m", "\\u009b31m"},               // C1 control sequence introducer
        {"bad \xff\xc3 bytes", "bad \\xff\\xc3 bytes"},  // not UTF-8; a lead byte with nothing after it
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeForLine(c.text, 200), c.shown) << c.shown;
    }
}

TEST(ErrorLine, LongTextIsCutBetweenCharactersWithAnEllipsis) {
    struct Case {
        std::string text;
        std::size_t maxLength;
        std::string shown;
    };
    const Case cases[] = {
        {"exactly10!", 10, "exactly10!"},
        {"eleven char", 10, "eleven ..."},
        {"abcdef\x1b", 10, "abcdef\\x1b"},          // 10 shown: fits
        {"abcde\x1bxyz", 10, "abcde..."},           // the escape would be split: left out whole
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 5, "\xc3\xa9\xc3\xa9..."},  // counted in characters
        {std::string(200000, 'w'), 8, "wwwww..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeForLine(c.text, c.maxLength), c.shown) << c.shown;
    }
    EXPECT_EQ(QuotedValue(std::string(1000, 'v')), "'" + std::string(kMaxShownValue - 3, 'v') + "...'");
}

TEST(ErrorLine, PrintedLinesAreOneLineOfBoundedLength) {
    testing::internal::CaptureStderr();
    PrintErrorLine("OSTRIVAN_SCRIPT line 1: unknown key '" + std::string(5000, 'k') + "\n'");
    PrintMessageBoxLine("Error", "Failed\nCreateDevice\x1b");
    const std::string output = testing::internal::GetCapturedStderr();
    const std::string first = output.substr(0, output.find('\n'));
    EXPECT_EQ(first.size(), kMaxErrorLine);
    EXPECT_EQ(first.rfind("ostrivan: OSTRIVAN_SCRIPT line 1: unknown key 'kkk", 0), 0u);
    EXPECT_EQ(first.substr(first.size() - 3), "...");
    EXPECT_EQ(output.substr(first.size() + 1), "Error: Failed CreateDevice\\x1b\n");
}

}  // namespace
}  // namespace platform
