// One reader per pattern. Each reads its screen's numbers and checks them against what the
// same screen shows in another way before calling them a reading.
#pragma once

#include <optional>
#include <string>

#include "reader/read_displays.h"
#include "reader/screen_view.h"
#include "reader/text_line.h"

namespace reader {

// What one screen was found to show.
struct Finding {
    Status status = Status::Unreadable;
    std::string reason;
    std::optional<unsigned> counter;
    std::optional<unsigned> timeMs;
    std::optional<unsigned> fpsTenths;
    bool warning = false;
    std::optional<unsigned> blendedFirst;

    static Finding Refused(std::string why) {
        Finding finding;
        finding.reason = std::move(why);
        return finding;
    }
};

// Which pattern a screen shows, from its colours (an upright sample of the whole screen).
Pattern ClassifyPattern(const cv::Mat& overviewBgr);

Finding ReadClockDial(const ScreenView& view, const cv::Mat& overviewBgr, const Options& options);
Finding ReadFrameLog(const ScreenView& view, const Options& options);
Finding ReadMovingBars(const ScreenView& view, const cv::Mat& overviewBgr, const Options& options);

// Shared by the readers.
// Whether every digit of a line was read with confidence.
bool Confident(const LineRead& line, const Options& options);
// Whether a screen shows "Warning" where the pattern writes it, in `font` with its cell's
// top-left at `topLeft`. Told two independent ways: `reddish`, whether the place holds the
// warning's colour, and the shape of the red there matched against the word's glyphs at the
// screen's own scale. True or false only when both agree; nothing when they do not.
std::optional<bool> SeeWarning(const ScreenView& view, const FontSize& font, const cv::Point2d& topLeft, bool reddish);
// "HH:MM:SS.mmm" to milliseconds; nothing for a text that no time code can be.
std::optional<unsigned> ParseTimeCode(const std::string& text);
// "%.1f" text (digits, a point, one digit) to tenths.
std::optional<unsigned> ParseTenths(const std::string& text);
// The frame rate printed with one decimal in front of or behind fixed letters: each possible
// length is tried and the one whose letters and digits fit best is kept. `build` makes the
// line's description for a layout of the rate's own cells ("d.d", "dd.d", "ddd.d").
struct RateRead {
    bool confident = false;
    std::optional<unsigned> tenths;
    LineRead line;  // the whole line as read with the chosen length
};
template <typename Build>
RateRead ReadRate(const ScreenView& view, Ink ink, const Options& options, Build build) {
    RateRead best;
    double bestFit = -1.0;
    for (const char* layout : {"d.d", "dd.d", "ddd.d"}) {
        const TextLine described = build(std::string(layout));
        const LineRead line = ReadLine(view, ink, described);
        const double fit = line.letters + line.worstDigit - line.spill;
        if (fit > bestFit) {
            bestFit = fit;
            best.line = line;
            best.confident = Confident(line, options) && line.letters > 0.5 && line.spill < 0.7;
            const std::size_t start = described.layout.rfind(layout);
            best.tenths = start == std::string::npos ? std::nullopt
                                                     : ParseTenths(line.text.substr(start, std::string(layout).size()));
        }
    }
    return best;
}

}  // namespace reader
