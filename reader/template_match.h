// Where a small template (a glyph) best fits inside a window of a larger picture, by normalised
// correlation with both means removed: 1 for the same shape at any brightness and contrast, 0
// for no likeness, and 0 where the window is flat.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <cfloat>
#include <memory>
#include <vector>

namespace reader {

// A search with a score to beat checks, after each of this many even shares of a glyph's rows,
// whether a placement can still reach it: once, after half of them (on a video's digits,
// checking after each quarter as well gave up more placements but cost more than it saved).
constexpr int kBoundStages = 1;
// The row after which stage `stage` checks, for a glyph of `rows` rows (0 or a repeated row: no check).
constexpr int BoundRow(int rows, int stage) { return rows * (stage + 1) / (kBoundStages + 1); }

struct TemplateMatch {
    double score = -1.0;  // -1 when the window (clipped to the picture) cannot hold the template
    cv::Point at;         // the template's top-left corner in the picture at the best fit
};

// A glyph made ready to be matched in many windows: its values with their mean removed, in rows
// padded for the products, and their spread, taken once instead of at every match.
class PreparedGlyph {
public:
    // `glyph` is CV_32F.
    explicit PreparedGlyph(const cv::Mat& glyph);
    cv::Size size() const { return size_; }

private:
    friend class GlyphWindow;
    cv::Size size_;
    bool flat_ = false;           // the same value everywhere: like every window alike
    int stride_ = 0;              // floats per row of `centred_`
    std::vector<float> centred_;  // the values less their mean, rows padded with zeros
    double norm_ = 0.0;           // sqrt of the centred values' sum of squares
    // Per check: the centred values' sum over the rows still to come (from its row down), and
    // the spread of those values about their own mean there (the sqrt of their sum of squares
    // less their sum squared over their count).
    std::array<double, kBoundStages> restSum_{}, restNorm_{};
};

// A window of a picture prepared for matching any number of glyphs of one size, as a cell is
// matched against every digit: its pixels, and each placement's spread (how much the pixels under
// the glyph vary), are taken once.
class GlyphWindow {
public:
    // `picture` is CV_32F; `window` is clipped to it and must then hold a glyph of `glyphSize`.
    GlyphWindow(const cv::Mat& picture, const cv::Rect& window, cv::Size glyphSize);

    // The best placement of `glyph` (CV_32F, of the size given above) with its top-left corner in
    // the window; the first of equal scores in row order; score -1 when the window cannot hold it.
    TemplateMatch Best(const cv::Mat& glyph) const;
    // With a `floor`, only placements scoring at least `floor` are sure to be weighed: the result
    // is the best placement when its score reaches the floor, and otherwise some score below
    // it. A search for the best of several glyphs passes the best score so far, and placements
    // that cannot beat it, or the glyph's own best so far, are given up early.
    TemplateMatch Best(const PreparedGlyph& glyph, double floor = -DBL_MAX) const;

    // The score of `glyph` with its top-left corner at `at` (picture coordinates), exactly as
    // Best computes it there; -1 when that is no placement of the window.
    double ScoreAt(const PreparedGlyph& glyph, cv::Point at) const;

private:
    cv::Rect clipped_;
    cv::Size glyph_;
    int placesX_ = 0, placesY_ = 0;
    int stride_ = 0;                 // floats per row of `patch_`
    std::vector<float> patch_;       // the window's pixels, rows padded with zeros
    // Made without filling, as every value is written before it is read.
    std::unique_ptr<double[]> spread_;  // per placement: sqrt(sum of squares - sum^2 / area)
    std::unique_ptr<double[]> totals_, squareTotals_;  // running totals of the window's values and squares
    // Per placement, for giving up early: per check, the mean and spread of the rows still to
    // come; and its values' norm plus one.
    struct Bound {
        std::array<double, kBoundStages> restMean, restSpread;
        double size;
    };
    mutable std::unique_ptr<Bound[]> bounds_;  // made at the first search with a floor
    void PrepareBounds() const;
};

// The best of several glyphs of one size in a window: the highest score, the first of equal
// scores in the glyphs' order (then in row order), as each glyph's full search taken in turn
// gives. `reached` is a score one of the glyphs is known to reach at some placement of the
// window (ScoreAt of one of them): from the start, placements that cannot reach it are given up.
struct GlyphChoice {
    TemplateMatch match;
    int which = -1;  // the glyph's index; -1 when the window cannot hold them
};
GlyphChoice BestGlyph(const GlyphWindow& window, const PreparedGlyph* glyphs, int count, double reached = -1.0);

// One glyph in one window: the best placement, as GlyphWindow(picture, window, glyph.size()).Best(glyph).
TemplateMatch BestMatch(const cv::Mat& picture, const cv::Mat& glyph, const cv::Rect& window);

// The same through OpenCV's matchTemplate (TM_CCOEFF_NORMED): slower for small windows, kept as
// the measure BestMatch is held to (the two agree within float rounding).
TemplateMatch BestMatchByOpenCV(const cv::Mat& picture, const cv::Mat& glyph, const cv::Rect& window);

}  // namespace reader
