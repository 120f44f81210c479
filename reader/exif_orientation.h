// A photo's EXIF orientation: cameras store the sensor's pixels as they came and say in the EXIF
// block how to turn them upright, so a photo taken with the phone turned is read as it was seen.
#pragma once

#include <opencv2/core.hpp>

#include <cstddef>

namespace reader {

// The orientation (1 to 8, as EXIF numbers them) in a TIFF-structured EXIF block (starting at
// its "II"/"MM" byte-order mark), or 1 (as stored) when the block holds none, is damaged, or
// names a value outside 1 to 8.
int ExifOrientation(const unsigned char* tiff, std::size_t size);

// Turns `picture` upright according to `orientation` (1 to 8; anything else leaves it as it is).
void ApplyOrientation(int orientation, cv::Mat& picture);

}  // namespace reader
