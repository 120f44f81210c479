// The colour counts a screen's pattern is told from (ClassifyPattern in pattern_readers.h), open
// to the tests that hold them to their plain definition.
#pragma once

#include <opencv2/core.hpp>

namespace reader {

// Over an upright sample of a whole screen (BGR, 8 bits a channel), levelled: how many pixels
// are clearly blue, strongly coloured, light and dark against the screen's white.
struct PatternColours {
    int total = 0;
    int blueish = 0, saturated = 0, light = 0, dark = 0;
};

// The screen's colours as the tool drew them, as far as a camera's white balance and a veil of
// stray light allow: each channel stretched from its darkest to its lightest levels (every
// pattern holds black text or ticks and white text or ground), ignoring the extreme hundredth.
// A channel without a real spread leaves the picture as it is.
cv::Mat Levelled(const cv::Mat& overviewBgr);

PatternColours CountPatternColours(const cv::Mat& overviewBgr);

}  // namespace reader
