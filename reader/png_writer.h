// Pictures written as PNG files with libpng (the plot), so writing one needs no image-codec module.
#pragma once

#include <opencv2/core.hpp>

#include <string>

namespace reader {

// Writes the 8-bit BGR `picture` to `path` as an RGB PNG, under a temporary name beside it that is
// renamed into place once whole; false with *error (the system's reason) when the file cannot be
// created or written completely (a full disk included), and the file at `path` is then as it was.
bool WritePng(const std::string& path, const cv::Mat& picture, std::string* error);

}  // namespace reader
