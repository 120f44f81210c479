// Reading one line of the tool's text off a screen: each character cell is matched against
// the rendered glyphs, and a digit counts only when it is clearly the best fit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "reader/glyphs.h"
#include "reader/screen_view.h"

namespace reader {

enum class Ink {
    DarkOnLight,  // black text on white or on the bars
    LightOnDark,  // white text on the dial's blue
    Red,          // the dark-red "Warning": red above both other channels, whatever the ground
};

struct TextLine {
    FontSize font;
    cv::Point2d topLeft;  // screen position of the first cell's top-left corner
    // One letter a cell: 'd' is any digit, a space is skipped, anything else must be that letter.
    std::string layout;
};

struct LineRead {
    std::string text;          // the layout with every 'd' replaced by the digit read
    double worstDigit = 0.0;   // the lowest best-digit score of the line
    // The smallest lead of a best digit over the second best, as a share of what the second
    // best leaves unexplained (1 - its score).
    double worstMargin = 0.0;
    double letters = 0.0;      // the mean score of the fixed letters (1 when there are none)
    // Ink in the cell just before and just after the line, against the line's own: near 0 when
    // the line really has the length read, near 1 when it runs on.
    double spill = 1.0;
    // The most that another digit explains a cell's part above or below some row better than
    // the digit read, where two different digits explain the two parts best: near 0 for whole
    // digits, large where a tear between two frames crosses the line.
    double split = 0.0;
    // Where the line was found against where it was expected, in screen pixels.
    cv::Point2d offset;
};

// Cell height, in samples, at which lines are matched: the glyphs keep their shape and the
// matching stays cheap. Small screens are matched at their own size.
int MatchCellHeight(const ScreenView& view, const FontSize& font);

LineRead ReadLine(const ScreenView& view, Ink ink, const TextLine& line);
// The same, for a caller that keeps a line only when its fit (letters + worstDigit - spill)
// reaches `reach`: a line whose letters and spill alone show that it cannot (no digit scores
// above 1) is left unread, and nothing comes back. Whatever comes back is the line ReadLine reads.
std::optional<LineRead> ReadLine(const ScreenView& view, Ink ink, const TextLine& line, double reach);

// A count seen as two consecutive counts lying over each other (n and n + 1 in the same cells,
// each with an unknown share of the light, as when an exposure spans a frame change): n, when
// one n explains every cell with at least `minScore` and leads every other n by `minMargin`
// (as LineRead::worstMargin measures a lead); nothing otherwise. `line.layout` holds only 'd'.
std::optional<unsigned> ReadBlendedCount(const ScreenView& view, Ink ink, const TextLine& line, double minScore,
                                         double minMargin);

// The ink picture of a screen area at a given cell scale: higher where there is text.
cv::Mat InkSample(const ScreenView& view, Ink ink, const cv::Rect2d& area, const cv::Size& size);

// The best agreement of a whole word drawn at `topLeft` (searched within a quarter of a cell).
double WordScore(const ScreenView& view, Ink ink, const FontSize& font, const cv::Point2d& topLeft,
                 const std::string& word);

}  // namespace reader
