// A lens's lateral chromatic aberration draws the red and the blue of the picture a pixel or
// two beside the green: thin strokes then stand in three places at once, the text's ink
// smears into colour fringes and the patterns' colours change along every edge. Moving red
// and blue back onto green where a screen stands gives its strokes one place again.
#pragma once

#include <opencv2/core.hpp>

#include <optional>

namespace reader {

// How far red and blue stand from green within `region` of a BGR picture, in picture pixels
// (the shift that moves green's content onto each).
struct ChannelShifts {
    cv::Point2d red, blue;
};
ChannelShifts MeasureChannelShifts(const cv::Mat& bgr, const cv::Rect& region);

// The picture with red and blue moved back onto green by the shifts measured within `region`;
// nothing when both stand within half a pixel of green (nothing to mend) or further than a few
// pixels (no lens does that: the measure found something else).
std::optional<cv::Mat> AlignChannels(const cv::Mat& bgr, const cv::Rect& region);

}  // namespace reader
