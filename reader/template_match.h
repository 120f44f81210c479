// Where a small template (a glyph) best fits inside a window of a larger picture, by normalised
// correlation with both means removed: 1 for the same shape at any brightness and contrast, 0
// for no likeness, and 0 where the window is flat.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace reader {

struct TemplateMatch {
    double score = -1.0;  // -1 when the window (clipped to the picture) cannot hold the template
    cv::Point at;         // the template's top-left corner in the picture at the best fit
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

private:
    cv::Rect clipped_;
    cv::Size glyph_;
    int placesX_ = 0, placesY_ = 0;
    int stride_ = 0;                 // floats per row of `patch_`
    std::vector<float> patch_;       // the window's pixels, rows padded with zeros
    std::vector<double> spread_;     // per placement: sqrt(sum of squares - sum^2 / area)
};

// One glyph in one window: GlyphWindow(picture, window, glyph.size()).Best(glyph).
TemplateMatch BestMatch(const cv::Mat& picture, const cv::Mat& glyph, const cv::Rect& window);

// The same through OpenCV's matchTemplate (TM_CCOEFF_NORMED): slower for small windows, kept as
// the measure BestMatch is held to (the two agree within float rounding).
TemplateMatch BestMatchByOpenCV(const cv::Mat& picture, const cv::Mat& glyph, const cv::Rect& window);

}  // namespace reader
