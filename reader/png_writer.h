// Pictures written as PNG files with libpng (the plot), so writing one needs no image-codec module.
#pragma once

#include <opencv2/core.hpp>

#include <string>

namespace reader {

// Writes the 8-bit BGR `picture` to `path` as an RGB PNG; false when the file cannot be created
// or written completely (a full disk included).
bool WritePng(const std::string& path, const cv::Mat& picture);

}  // namespace reader
