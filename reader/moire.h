// A camera's sensor resamples a screen's red, green and blue subpixel stripes: where the two
// pitches are close, their beat lays bands of colour across the screen. White turns red, green
// and blue in turn, the patterns' colours are no longer told apart, and black text stands on a
// ground that changes colour every few pixels. The beat moves light between the channels and
// keeps most of it: a pixel's brightness, its three channels together, still shows the text.
#pragma once

#include <opencv2/core.hpp>

#include <optional>

namespace reader {

// The BGR picture with the screen within `region` freed of its subpixel beat, for a screen
// whose pixels cover `screenPixel` picture pixels: each screen pixel's stripes averaged
// together, and the colour (each channel's distance from the pixel's brightness) of its light
// parts smoothed over tens of screen pixels while the brightness keeps its detail and dark ink
// its own colour. Large areas of one colour keep it; the beat's bands average away. It serves
// to tell the screen's pattern and to read its text: the colour of thin or small things (the
// warning's letters among them) is not to be trusted in it. Nothing when the region is too
// small to hold a screen.
std::optional<cv::Mat> WithoutMoire(const cv::Mat& bgr, const cv::Rect& region, double screenPixel);

}  // namespace reader
