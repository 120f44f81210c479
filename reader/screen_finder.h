// Finding the screens: the lit picture of a display is a bright quadrilateral surrounded by
// its dark bezel or a dark room, so every non-dark region that is a filled quadrilateral is a
// candidate screen. Frames and rooms that are not dark are searched at other levels of light.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <vector>

namespace reader {

struct ScreenQuad {
    std::array<cv::Point2f, 4> corners;  // top-left, top-right, bottom-right, bottom-left
    bool cutOff = false;                 // the region runs into the picture's edge
};

// The screens of a BGR picture, refined to sub-pixel corners. Regions smaller than minArea
// picture pixels are left out. A region that touches the picture's edge and would be a screen
// if it were whole is returned with cutOff set and its visible bounding corners.
std::vector<ScreenQuad> FindScreens(const cv::Mat& bgr, double minArea);

// Screens the first search cannot part from their surroundings: a white or lit screen in a
// grey, silver or white frame before a lit wall, the dial's blue in a frame brighter than it.
// Found at several levels of light and by colour, whole screens only; the same screen may
// come more than once.
std::vector<ScreenQuad> FindScreensInLightFrames(const cv::Mat& bgr, double minArea);

// Screens whose bezel a lamp's veil has lifted as high as the wall around it: found as lit
// regions ringed by a band darker than both of its sides, whole screens only. A `coarse`
// search samples the picture a quarter as wide as the other searches do, and leaves the
// corners where that picture puts them: many times cheaper, it may miss the smaller screens.
std::vector<ScreenQuad> FindScreensBetweenDarkEdges(const cv::Mat& bgr, double minArea, bool coarse = false);

// Moves the sides of a screen's quad (corners as above) onto the lit screen's edges nearby,
// searching `reach` picture pixels either side of each; false, leaving the corners as they
// were, when a side's edge is not found there.
bool RefineScreenEdges(const cv::Mat& bgr, std::array<cv::Point2f, 4>* corners, double reach);

}  // namespace reader
