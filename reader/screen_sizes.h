// The sizes a display may have been run at. The patterns lay out their text in whole pixels of
// the real screen (row heights, font sizes, character advances), so a screen can only be read
// in its own pixel grid; a photo shows its proportions but not its resolution.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace reader {

// The display sizes whose proportions lie near `aspect` (width over height), the closest in
// proportion first and among equally close ones the most common: the usual display modes, then
// their halves, which each display of a span shows. Ends with a screen 768 pixels high of
// exactly `aspect`, for a mode outside the list.
std::vector<cv::Size> CandidateSizes(double aspect);

// The usual display modes of every proportion, the most common first: a picture that is a
// whole screen stretched to other proportions (a capture scaled to its own output size, a
// screenshot resized) holds its screen in any of them.
std::vector<cv::Size> CommonSizes();

}  // namespace reader
