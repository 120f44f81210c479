/*
 * Tests how the virtual display's settings are read from variables. ReadSettings asks a lookup
 * function for each name rather than reading the process environment. Each test therefore passes a
 * map through the Read helper and inspects either the resulting Settings or the single error line.
 * Defaults, accepted forms, the rule that an empty value means unset, and the exact rejection
 * messages are each covered; the tests share no state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/virtual/settings.h"

namespace platform::virtual_display {
namespace {

// Adapts a map to the lookup that ReadSettings expects. A name the map lacks gives nullptr,
// meaning unset, while a present name gives a pointer into the map, which lives for the whole
// call.
bool Read(const std::map<std::string, std::string>& variables, Settings* settings, std::string* error) {
    return ReadSettings(
        [&variables](const char* name) {
            const auto found = variables.find(name);
            return found == variables.end() ? nullptr : found->second.c_str();
        },
        settings, error);
}

// DisplayMode is compared field by field. The four-iterator std::equal also requires equal length,
// so both the count and the order of modes count.
bool SameModes(const std::vector<DisplayMode>& a, const std::vector<DisplayMode>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const DisplayMode& x, const DisplayMode& y) {
        return x.width == y.width && x.height == y.height && x.refreshHz == y.refreshHz;
    });
}

TEST(VirtualSettings, DefaultsWhenNothingIsSet) {
    Settings settings;
    std::string error;
    // An empty map leaves every variable unset.
    ASSERT_TRUE(Read({}, &settings, &error)) << error;
    // With no mode list, these six modes are reported in this order, and the desktop defaults to
    // 1024x768 at 60 Hz.
    EXPECT_TRUE(SameModes(settings.modes, {{800, 600, 60},
                                           {1024, 768, 60},
                                           {1280, 720, 60},
                                           {1280, 1024, 60},
                                           {1920, 1080, 60},
                                           {2048, 768, 60}}));
    EXPECT_EQ(settings.desktop.width, 1024u);
    EXPECT_EQ(settings.desktop.height, 768u);
    EXPECT_EQ(settings.desktop.refreshHz, 60u);
    EXPECT_EQ(settings.clockStartMs, 0u);
    EXPECT_EQ(settings.frameLimit, 600u);
    EXPECT_TRUE(settings.scriptPath.empty());
    EXPECT_TRUE(settings.captureDir.empty());
    // When capture frames are unset every frame is selected, so both a low and a high frame number
    // are contained.
    EXPECT_TRUE(settings.captureFrames.Contains(0));
    EXPECT_TRUE(settings.captureFrames.Contains(123456));
    EXPECT_TRUE(settings.failures.empty());
}

TEST(VirtualSettings, ModeListsAreKeptAsGiven) {
    struct Case {
        const char* text;
        std::vector<DisplayMode> modes;
    };
    // Only the mode list treats a set but empty value as a list with no modes. Duplicates and
    // order are kept, and a missing @HZ means 60. A space after the comma is allowed, and 1x1@1
    // and 16384x16384@1000 are the inclusive bounds.
    const Case cases[] = {
        {"", {}},  // set but empty: an adapter without modes
        {"640x480", {{640, 480, 60}}},
        {"1024x768@75,640x480,1024x768@75", {{1024, 768, 75}, {640, 480, 60}, {1024, 768, 75}}},
        {"1x1@1, 16384x16384@1000", {{1, 1, 1}, {16384, 16384, 1000}}},
    };
    for (const Case& c : cases) {
        Settings settings;
        std::string error;
        ASSERT_TRUE(Read({{"OSTRIVAN_VIRTUAL_MODES", c.text}}, &settings, &error)) << c.text << ": " << error;
        EXPECT_TRUE(SameModes(settings.modes, c.modes)) << c.text;
    }
}

TEST(VirtualSettings, GoodValuesOfTheOtherVariables) {
    Settings settings;
    std::string error;
    // 4294967295 is the largest clock start accepted and 1 the smallest frame limit. The capture
    // list mixes single frames with an inclusive range. In the failure list a bare name fails on
    // every call, while Name@K fails only call K.
    ASSERT_TRUE(Read({{"OSTRIVAN_VIRTUAL_DESKTOP", "1920x1080@144"},
                      {"OSTRIVAN_VIRTUAL_CLOCK", "4294967295"},
                      {"OSTRIVAN_VIRTUAL_FRAMES", "1"},
                      {"OSTRIVAN_SCRIPT", "/some/script"},
                      {"OSTRIVAN_CAPTURE", "/some/dir"},
                      {"OSTRIVAN_CAPTURE_FRAMES", "0,5,10-20"},
                      {"OSTRIVAN_VIRTUAL_FAIL", "CreateDevice,Present@3"}},
                     &settings, &error))
        << error;
    EXPECT_EQ(settings.desktop.refreshHz, 144u);
    EXPECT_EQ(settings.clockStartMs, 4294967295u);
    EXPECT_EQ(settings.frameLimit, 1u);
    EXPECT_EQ(settings.scriptPath, "/some/script");
    EXPECT_EQ(settings.captureDir, "/some/dir");
    // The range 10-20 includes both of its ends.
    for (std::uint64_t frame : {0, 5, 10, 15, 20}) {
        EXPECT_TRUE(settings.captureFrames.Contains(frame)) << frame;
    }
    // 9 and 21 fall just outside the range, and 1, 4 and 6 lie between the single frames.
    for (std::uint64_t frame : {1, 4, 6, 9, 21}) {
        EXPECT_FALSE(settings.captureFrames.Contains(frame)) << frame;
    }
    ASSERT_EQ(settings.failures.size(), 2u);
    EXPECT_EQ(settings.failures[0].name, "CreateDevice");
    EXPECT_TRUE(settings.failures[0].everyCall);
    EXPECT_EQ(settings.failures[1].name, "Present");
    EXPECT_FALSE(settings.failures[1].everyCall);
    EXPECT_EQ(settings.failures[1].callIndex, 3u);
}

TEST(VirtualSettings, EmptyVariablesOtherThanModesMeanUnset) {
    Settings settings;
    std::string error;
    // Apart from the mode list, an empty value reads as unset, so the defaults below appear: 1024
    // wide, 600 frames, every frame captured and no failures.
    ASSERT_TRUE(Read({{"OSTRIVAN_VIRTUAL_DESKTOP", ""},
                      {"OSTRIVAN_VIRTUAL_CLOCK", ""},
                      {"OSTRIVAN_VIRTUAL_FRAMES", ""},
                      {"OSTRIVAN_CAPTURE_FRAMES", ""},
                      {"OSTRIVAN_VIRTUAL_FAIL", ""}},
                     &settings, &error))
        << error;
    EXPECT_EQ(settings.desktop.width, 1024u);
    EXPECT_EQ(settings.frameLimit, 600u);
    EXPECT_TRUE(settings.captureFrames.Contains(7));
    EXPECT_TRUE(settings.failures.empty());
}

TEST(VirtualSettings, BadValuesAreRejectedNamingTheVariable) {
    struct Case {
        const char* variable;
        const char* value;
        const char* expected;  // the whole one-line message
    };
    // Each message quotes the value as typed, after the variable's name. A trailing comma yields
    // an empty item, quoted as '', and so does an empty item between commas in the failure list. A
    // size too large for any integer is reported as out of range, just as 16385 is. A capture
    // frame of 2^64 is a parse error instead, while a range ending past 86400000 and a backwards
    // range each get their own message. Call names are case-sensitive.
    const Case cases[] = {
        {"OSTRIVAN_VIRTUAL_MODES", "800x", "OSTRIVAN_VIRTUAL_MODES: '800x' is not WxH or WxH@HZ"},
        {"OSTRIVAN_VIRTUAL_MODES", "x600", "OSTRIVAN_VIRTUAL_MODES: 'x600' is not WxH or WxH@HZ"},
        {"OSTRIVAN_VIRTUAL_MODES", "800*600", "OSTRIVAN_VIRTUAL_MODES: '800*600' is not WxH or WxH@HZ"},
        {"OSTRIVAN_VIRTUAL_MODES", "800x600@", "OSTRIVAN_VIRTUAL_MODES: '800x600@' is not WxH or WxH@HZ"},
        {"OSTRIVAN_VIRTUAL_MODES", "800x600,", "OSTRIVAN_VIRTUAL_MODES: '' is not WxH or WxH@HZ"},
        {"OSTRIVAN_VIRTUAL_MODES", "-800x600", "OSTRIVAN_VIRTUAL_MODES: '-800x600' is not WxH or WxH@HZ"},
        {"OSTRIVAN_VIRTUAL_MODES", "0x600", "OSTRIVAN_VIRTUAL_MODES: '0x600' has a size outside 1..16384"},
        {"OSTRIVAN_VIRTUAL_MODES", "800x16385", "OSTRIVAN_VIRTUAL_MODES: '800x16385' has a size outside 1..16384"},
        {"OSTRIVAN_VIRTUAL_MODES", "800x99999999999999999999",
         "OSTRIVAN_VIRTUAL_MODES: '800x99999999999999999999' has a size outside 1..16384"},
        {"OSTRIVAN_VIRTUAL_MODES", "800x600@0", "OSTRIVAN_VIRTUAL_MODES: '800x600@0' has a refresh rate outside 1..1000"},
        {"OSTRIVAN_VIRTUAL_MODES", "800x600@1001",
         "OSTRIVAN_VIRTUAL_MODES: '800x600@1001' has a refresh rate outside 1..1000"},
        {"OSTRIVAN_VIRTUAL_DESKTOP", "1024x768,800x600",
         "OSTRIVAN_VIRTUAL_DESKTOP: '1024x768,800x600' is not WxH or WxH@HZ"},
        {"OSTRIVAN_VIRTUAL_CLOCK", "4294967296",
         "OSTRIVAN_VIRTUAL_CLOCK: '4294967296' is not a number of ms from 0 to 4294967295"},
        {"OSTRIVAN_VIRTUAL_CLOCK", "-1", "OSTRIVAN_VIRTUAL_CLOCK: '-1' is not a number of ms from 0 to 4294967295"},
        {"OSTRIVAN_VIRTUAL_FRAMES", "0", "OSTRIVAN_VIRTUAL_FRAMES: '0' is not a number of frames from 1 to 86400000"},
        {"OSTRIVAN_VIRTUAL_FRAMES", "ten", "OSTRIVAN_VIRTUAL_FRAMES: 'ten' is not a number of frames from 1 to 86400000"},
        {"OSTRIVAN_VIRTUAL_FRAMES", "86400001",
         "OSTRIVAN_VIRTUAL_FRAMES: '86400001' is not a number of frames from 1 to 86400000"},
        {"OSTRIVAN_CAPTURE_FRAMES", "0-86400001", "OSTRIVAN_CAPTURE_FRAMES: '0-86400001' names a frame past 86400000"},
        {"OSTRIVAN_CAPTURE_FRAMES", "18446744073709551616",
         "OSTRIVAN_CAPTURE_FRAMES: '18446744073709551616' is not a frame number N or a range N-M"},
        {"OSTRIVAN_CAPTURE_FRAMES", "5,a", "OSTRIVAN_CAPTURE_FRAMES: 'a' is not a frame number N or a range N-M"},
        {"OSTRIVAN_CAPTURE_FRAMES", "3-", "OSTRIVAN_CAPTURE_FRAMES: '3-' is not a frame number N or a range N-M"},
        {"OSTRIVAN_CAPTURE_FRAMES", "1-2-3", "OSTRIVAN_CAPTURE_FRAMES: '1-2-3' is not a frame number N or a range N-M"},
        {"OSTRIVAN_CAPTURE_FRAMES", "20-10", "OSTRIVAN_CAPTURE_FRAMES: range '20-10' ends before it starts"},
        {"OSTRIVAN_VIRTUAL_FAIL", "CreateSurface", "OSTRIVAN_VIRTUAL_FAIL: unknown call 'CreateSurface'"},
        {"OSTRIVAN_VIRTUAL_FAIL", "present", "OSTRIVAN_VIRTUAL_FAIL: unknown call 'present'"},
        {"OSTRIVAN_VIRTUAL_FAIL", "Present@",
         "OSTRIVAN_VIRTUAL_FAIL: 'Present@' needs a call number from 0 to 4294967295 after '@'"},
        {"OSTRIVAN_VIRTUAL_FAIL", "Present@4294967296",
         "OSTRIVAN_VIRTUAL_FAIL: 'Present@4294967296' needs a call number from 0 to 4294967295 after '@'"},
        // What the user typed is shown on one line: control bytes escaped, a long value cut.
        {"OSTRIVAN_VIRTUAL_MODES", "800x600\n1024x768", "OSTRIVAN_VIRTUAL_MODES: '800x600\\n1024x768' is not WxH or WxH@HZ"},
        {"OSTRIVAN_VIRTUAL_DESKTOP", "\x1b[2J", "OSTRIVAN_VIRTUAL_DESKTOP: '\\x1b[2J' is not WxH or WxH@HZ"},
        {"OSTRIVAN_VIRTUAL_FAIL", "Present@1234567890123456789012345678901234567890123456789012345678901234567890",
         "OSTRIVAN_VIRTUAL_FAIL: 'Present@12345678901234567890123456789012345678901234567890123...' needs a call "
         "number from 0 to 4294967295 after '@'"},
        {"OSTRIVAN_VIRTUAL_FAIL", "Present,,GetDC", "OSTRIVAN_VIRTUAL_FAIL: '' is not Name or Name@K"},
    };
    // In the long Present@ case, 'Present@' plus 53 digits makes up the 61 characters kept before
    // the '...', the same cut the script reader applies.
    for (const Case& c : cases) {
        Settings settings;
        std::string error;
        // Each case sets only its own variable on a fresh Settings, so the message can only come
        // from that variable.
        EXPECT_FALSE(Read({{c.variable, c.value}}, &settings, &error)) << c.variable << "=" << c.value;
        EXPECT_EQ(error, c.expected);
    }
}

}  // namespace
}  // namespace platform::virtual_display
