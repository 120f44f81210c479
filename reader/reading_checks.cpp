// Checks shared by the pattern readers: digit confidence and the number formats the tool prints.
#include <cctype>

#include "reader/pattern_readers.h"

namespace reader {

bool Confident(const LineRead& line, const Options& options) {
    return line.worstDigit >= options.minDigitScore && line.worstMargin >= options.minDigitMargin &&
           line.split <= options.maxDigitSplit;
}

std::optional<bool> SeeWarning(const ScreenView& view, const FontSize& font, const cv::Point2d& topLeft, bool reddish) {
    // The word's red letters match their glyphs far above this; colour fringes along white or
    // black text (a lens's chromatic aberration, moiré, a codec's chroma) follow other shapes
    // and stay far below it.
    constexpr double kShapeSeen = 0.5, kShapeAbsent = 0.3;
    const double shape = WordScore(view, Ink::Red, font, topLeft, "Warning");
    if (reddish && shape >= kShapeSeen) {
        return true;
    }
    if (!reddish && shape < kShapeAbsent) {
        return false;
    }
    return std::nullopt;
}

std::optional<unsigned> ParseTimeCode(const std::string& text) {
    if (text.size() != 12 || text[2] != ':' || text[5] != ':' || text[8] != '.') {
        return std::nullopt;
    }
    for (const std::size_t at : {0u, 1u, 3u, 4u, 6u, 7u, 9u, 10u, 11u}) {
        if (!std::isdigit(static_cast<unsigned char>(text[at]))) {
            return std::nullopt;
        }
    }
    auto two = [&](std::size_t at) { return static_cast<unsigned>((text[at] - '0') * 10 + (text[at + 1] - '0')); };
    const unsigned hours = two(0), minutes = two(3), seconds = two(6);
    const unsigned millis = static_cast<unsigned>((text[9] - '0') * 100 + (text[10] - '0') * 10 + (text[11] - '0'));
    // The clock never shows 60 minutes or seconds: such a reading is a misread digit.
    if (minutes > 59 || seconds > 59) {
        return std::nullopt;
    }
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + millis;
}

std::optional<unsigned> ParseTenths(const std::string& text) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos || point == 0 || point + 2 != text.size()) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : text) {
        if (c == '.') {
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

}  // namespace reader
