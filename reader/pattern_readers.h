// One reader per pattern. Each reads its screen's numbers and checks them against what the
// same screen shows in another way before calling them a reading.
#pragma once

#include <cmath>
#include <limits>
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

// `own`, when given, is the same screen in the same grid in the picture itself, `view` sampling
// a copy whose colours were smoothed against moiré (see WithoutMoire), where the warning's thin
// red letters lose their colour: the warning is then told from `own`'s colours.
Finding ReadClockDial(const ScreenView& view, const ScreenView* own, const cv::Mat& overviewBgr, const Options& options);
Finding ReadFrameLog(const ScreenView& view, const ScreenView* own, const Options& options);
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
// length is tried and the one whose letters and digits fit best is kept (the shorter of equal
// fits). `build` makes the line's description for a layout of the rate's own cells ("d.d",
// "dd.d", "ddd.d", "dddd.d").
struct RateRead {
    bool confident = false;
    std::optional<unsigned> tenths;
    LineRead line;  // the whole line as read with the chosen length
};
template <typename Build>
RateRead ReadRate(const ScreenView& view, Ink ink, const Options& options, Build build) {
    // Up to 9999.9: a 1000 Hz display shows four digits before the point.
    static constexpr const char* kLayouts[] = {"d.d", "dd.d", "ddd.d", "dddd.d"};
    RateRead best;
    // A fit must exceed -1 to be kept at all.
    double bestFit = -1.0;
    int bestLayout = -1;
    // Two digits before the point first, the commonest rates: once a length fits, the others'
    // letters and spill alone mostly show that they cannot fit better, and their digits are
    // then never matched. The length kept is the one trying them in order would keep.
    for (const int k : {1, 0, 2, 3}) {
        const std::string layout = kLayouts[k];
        const TextLine described = build(layout);
        // A shorter length keeps the lead at an equal fit; a longer one must do better.
        const bool leadsOnEqual = bestLayout >= 0 && k < bestLayout;
        const double reach = leadsOnEqual ? bestFit : std::nextafter(bestFit, std::numeric_limits<double>::infinity());
        const std::optional<LineRead> line = ReadLine(view, ink, described, reach);
        if (!line) {
            continue;
        }
        const double fit = line->letters + line->worstDigit - line->spill;
        if (fit > bestFit || (leadsOnEqual && fit == bestFit)) {
            bestFit = fit;
            bestLayout = k;
            best.line = *line;
            best.confident = Confident(*line, options) && line->letters > 0.5 && line->spill < 0.7;
            const std::size_t start = described.layout.rfind(layout);
            best.tenths = start == std::string::npos ? std::nullopt
                                                     : ParseTenths(line->text.substr(start, layout.size()));
        }
    }
    return best;
}

}  // namespace reader
