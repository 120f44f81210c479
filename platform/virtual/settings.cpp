/*
 * Turns the text of the OSTRIVAN_* environment variables into a Settings record: display modes,
 * the desktop mode, the clock's start, a frame limit, the frames to capture and the calls to fail.
 * ReadSettings fetches each variable through the lookup it is given and hands its text to one
 * parser. Each parser either fills its result or stores a one-line message naming the variable and
 * returns false. Lists are split on commas by SplitList, and numbers go through ParseUnsigned,
 * which rejects any character but a digit and stops before a value passes its bound.
 */
#include "platform/virtual/settings.h"

#include <algorithm>

#include "platform/core/error_line.h"

namespace platform::virtual_display {

bool FrameSelection::Contains(std::uint64_t frame) const {
    // With `all` set, every frame is selected and the ranges are ignored; ParseFrameSelection
    // clears `all` once a selection is given.
    if (all) {
        return true;
    }
    // The ranges are inclusive, may overlap and are searched in order: with "5,10-20", frame 15 is
    // selected and frame 9 is not.
    return std::any_of(ranges.begin(), ranges.end(),
                       [frame](const auto& range) { return frame >= range.first && frame <= range.second; });
}

bool ParseUnsigned(const std::string& text, std::uint64_t maxValue, std::uint64_t* value) {
    // Empty text is not a number, so an empty list item or a bare "@" suffix is rejected.
    if (text.empty()) {
        return false;
    }
    std::uint64_t result = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // The test is the same as result * 10 + digit > maxValue, but without forming the product.
        // With maxValue 255 and result 25, digit 6 gives (249) / 10 = 24 < 25 and is refused,
        // while digit 5 gives 250 / 10 = 25 and yields 255.
        if (result > (maxValue - digit) / 10) {
            return false;
        }
        result = result * 10 + digit;
    }
    *value = result;
    return true;
}

namespace {

constexpr std::uint64_t kMaxModeSize = 16384;
constexpr std::uint64_t kMaxRefreshHz = 1000;
constexpr unsigned kDefaultRefreshHz = 60;
constexpr const char* kDefaultModes = "800x600@60,1024x768@60,1280x720@60,1280x1024@60,1920x1080@60,2048x768@60";

std::string Trim(const std::string& text) {
    // Only spaces and tabs count as blanks; text that is all blanks trims to "".
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Splits on commas, trimming blanks around each item (so "800x600, 1024x768" reads as meant).
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        // An empty piece is kept, so "a,,b" gives three items and the parsers report the empty
        // one. Empty text gives one empty item.
        items.push_back(Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) {
            return items;
        }
        start = comma + 1;
    }
}

bool Fail(std::string* error, const std::string& message) {
    *error = message;
    return false;
}

bool ParseMode(const std::string& variable, const std::string& text, DisplayMode* mode, std::string* error) {
    // "1024x768@75" splits at x=4 and @=8 into "1024", "768" and "75". "800x600" has no '@', so
    // its refresh stays at 60.
    const auto x = text.find('x');
    const auto at = text.find('@');
    const std::string widthText = text.substr(0, x);
    const std::string heightText =
        x == std::string::npos ? "" : text.substr(x + 1, at == std::string::npos ? std::string::npos : at - x - 1);
    const std::string refreshText = at == std::string::npos ? "" : text.substr(at + 1);
    std::uint64_t width = 0, height = 0, refresh = kDefaultRefreshHz;
    // Digits that overflow still read as a number, so the message says "outside" rather than "not WxH".
    auto number = [](const std::string& field, std::uint64_t* value) {
        if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        if (!ParseUnsigned(field, UINT64_MAX, value)) {
            *value = UINT64_MAX;
        }
        return true;
    };
    // An '@' before the 'x', as in "60@800x600", is refused here. Without this check the width
    // field would read "60@800".
    if (x == std::string::npos || (at != std::string::npos && at < x) || !number(widthText, &width) ||
        !number(heightText, &height) || (at != std::string::npos && !number(refreshText, &refresh))) {
        return Fail(error, variable + ": " + QuotedValue(text) + " is not WxH or WxH@HZ");
    }
    if (width < 1 || width > kMaxModeSize || height < 1 || height > kMaxModeSize) {
        return Fail(error, variable + ": " + QuotedValue(text) + " has a size outside 1..16384");
    }
    if (refresh < 1 || refresh > kMaxRefreshHz) {
        return Fail(error, variable + ": " + QuotedValue(text) + " has a refresh rate outside 1..1000");
    }
    *mode = DisplayMode{static_cast<unsigned>(width), static_cast<unsigned>(height), static_cast<unsigned>(refresh)};
    return true;
}

bool ParseModeList(const std::string& variable, const std::string& text, std::vector<DisplayMode>* modes,
                   std::string* error) {
    // The list is cleared first, so empty text leaves no modes. On a failure it keeps the modes
    // parsed before the bad item.
    modes->clear();
    if (Trim(text).empty()) {
        return true;
    }
    for (const std::string& item : SplitList(text)) {
        DisplayMode mode{};
        if (!ParseMode(variable, item, &mode, error)) {
            return false;
        }
        modes->push_back(mode);
    }
    return true;
}

bool ParseFrameSelection(const std::string& variable, const std::string& text, FrameSelection* selection,
                         std::string* error) {
    // A selection that is given replaces the default of every frame.
    selection->all = false;
    selection->ranges.clear();
    for (const std::string& item : SplitList(text)) {
        const auto dash = item.find('-');
        std::uint64_t first = 0, last = 0;
        // Numbers are read without a bound here, so a large one gets the "past" message below
        // rather than "not a frame number".
        const bool ok = dash == std::string::npos
                            ? ParseUnsigned(item, UINT64_MAX, &first)
                            : ParseUnsigned(item.substr(0, dash), UINT64_MAX, &first) &&
                                  ParseUnsigned(item.substr(dash + 1), UINT64_MAX, &last);
        if (!ok) {
            return Fail(error, variable + ": " + QuotedValue(item) + " is not a frame number N or a range N-M");
        }
        if (first > kMaxFrameNumber || (dash != std::string::npos && last > kMaxFrameNumber)) {
            return Fail(error, variable + ": " + QuotedValue(item) + " names a frame past " +
                                   std::to_string(kMaxFrameNumber));
        }
        if (dash == std::string::npos) {
            // A single number N is stored as the range N-N: "7" becomes (7, 7), and "20-10" is
            // refused just after.
            last = first;
        } else if (last < first) {
            return Fail(error, variable + ": range " + QuotedValue(item) + " ends before it starts");
        }
        selection->ranges.emplace_back(first, last);
    }
    return true;
}

// A whole number from `least` to `most`, blanks around it allowed; `unit` names what it counts.
bool ParseCount(const std::string& variable, const std::string& text, std::uint64_t least, std::uint64_t most,
                const char* unit, std::uint64_t* value, std::string* error) {
    // `most` bounds ParseUnsigned, so a value above it fails as "not a number ... from least to
    // most", just like a value below `least`. For OSTRIVAN_VIRTUAL_FRAMES, "0" fails because its
    // least is 1.
    if (!ParseUnsigned(Trim(text), most, value) || *value < least) {
        return Fail(error, variable + ": " + QuotedValue(text) + " is not a number of " + unit + " from " +
                               std::to_string(least) + " to " + std::to_string(most));
    }
    return true;
}

}  // namespace

const std::vector<std::string>& FailureNames() {
    // The list is built once, on the first call, and later calls return the same vector.
    static const std::vector<std::string> names = {
        "GetProcessAffinityMask", "Direct3DCreate9", "GetAdapterDisplayMode",      "EnumAdapterModes",
        "RegisterClassEx",        "CreateWindow",    "CreateDevice",               "CreateOffscreenPlainSurface",
        "BeginScene",             "GetBackBuffer",   "GetDC",                      "Present"};
    return names;
}

bool ParseFailureList(const std::string& variable, const std::string& text, std::vector<FailureRule>* rules,
                      std::string* error) {
    rules->clear();
    for (const std::string& item : SplitList(text)) {
        const auto at = item.find('@');
        FailureRule rule;
        // Without an '@', substr takes the whole item as the name, and the rule keeps everyCall
        // true.
        rule.name = item.substr(0, at);
        if (rule.name.empty()) {
            return Fail(error, variable + ": " + QuotedValue(item) + " is not Name or Name@K");
        }
        const auto& names = FailureNames();
        if (std::find(names.begin(), names.end(), rule.name) == names.end()) {
            return Fail(error, variable + ": unknown call " + QuotedValue(rule.name));
        }
        if (at != std::string::npos) {
            rule.everyCall = false;
            // With "Present@3", only the fourth Present call fails, since call numbers start at 0.
            // "Present@" and "Present@x" are refused.
            if (!ParseUnsigned(item.substr(at + 1), kMaxCallIndex, &rule.callIndex)) {
                return Fail(error, variable + ": " + QuotedValue(item) + " needs a call number from 0 to " +
                                       std::to_string(kMaxCallIndex) + " after '@'");
            }
        }
        rules->push_back(rule);
    }
    return true;
}

bool ReadSettings(const EnvironmentLookup& lookup, Settings* settings, std::string* error) {
    *settings = Settings{};
    // An empty variable reads as unset: clearing a variable with `NAME=` should restore its default.
    auto read = [&lookup](const char* name, std::string* value) {
        const char* text = lookup(name);
        if (text == nullptr || *text == '\0') {
            return false;
        }
        *value = text;
        return true;
    };
    read("OSTRIVAN_SCRIPT", &settings->scriptPath);
    read("OSTRIVAN_CAPTURE", &settings->captureDir);
    // The one variable where empty is a value: a mode list with no modes, an adapter that offers
    // nothing, which is how a test reaches the start-up failure for it. Unset means the default.
    const char* modeText = lookup("OSTRIVAN_VIRTUAL_MODES");
    // A null lookup means unset and gives the default list. Empty text is passed on and becomes no
    // modes.
    const std::string modes = modeText != nullptr ? modeText : kDefaultModes;
    std::string text;
    std::uint64_t clockStartMs = 0;
    // Read in a fixed order, so that of several bad variables the same one is always named.
    const bool ok =
        ParseModeList("OSTRIVAN_VIRTUAL_MODES", modes, &settings->modes, error) &&
        (!read("OSTRIVAN_VIRTUAL_DESKTOP", &text) ||
         ParseMode("OSTRIVAN_VIRTUAL_DESKTOP", Trim(text), &settings->desktop, error)) &&
        (!read("OSTRIVAN_VIRTUAL_CLOCK", &text) ||
         ParseCount("OSTRIVAN_VIRTUAL_CLOCK", text, 0, UINT32_MAX, "ms", &clockStartMs, error)) &&
        (!read("OSTRIVAN_VIRTUAL_FRAMES", &text) ||
         ParseCount("OSTRIVAN_VIRTUAL_FRAMES", text, 1, kMaxFrameNumber, "frames", &settings->frameLimit, error)) &&
        (!read("OSTRIVAN_CAPTURE_FRAMES", &text) ||
         ParseFrameSelection("OSTRIVAN_CAPTURE_FRAMES", text, &settings->captureFrames, error)) &&
        (!read("OSTRIVAN_VIRTUAL_FAIL", &text) ||
         ParseFailureList("OSTRIVAN_VIRTUAL_FAIL", text, &settings->failures, error));
    // ParseCount capped the value at UINT32_MAX, so the narrowing is exact. It runs even after a
    // failure, when clockStartMs is still 0 unless the clock variable itself parsed.
    settings->clockStartMs = static_cast<std::uint32_t>(clockStartMs);
    return ok;
}

}  // namespace platform::virtual_display
