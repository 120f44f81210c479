// Where a small template (a glyph) best fits inside a window of a larger picture, by normalised
// correlation with both means removed: 1 for the same shape at any brightness and contrast, 0
// for no likeness, and 0 where the window is flat.
#pragma once

#include <opencv2/core.hpp>

namespace reader {

struct TemplateMatch {
    double score = -1.0;  // -1 when the window (clipped to the picture) cannot hold the template
    cv::Point at;         // the template's top-left corner in the picture at the best fit
};

// The best placement of `glyph` (CV_32F) with its top-left corner inside `window` of `picture`
// (CV_32F), the window clipped to the picture and holding the glyph whole; the first of equal
// scores in row order. Computed directly for the few placements a window holds, which is what
// the reading does for every cell of every line.
TemplateMatch BestMatch(const cv::Mat& picture, const cv::Mat& glyph, const cv::Rect& window);

// The same through OpenCV's matchTemplate (TM_CCOEFF_NORMED): slower for small windows, kept as
// the measure BestMatch is held to (the two agree within float rounding).
TemplateMatch BestMatchByOpenCV(const cv::Mat& picture, const cv::Mat& glyph, const cv::Rect& window);

}  // namespace reader
