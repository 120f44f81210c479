// PNG and JPEG photos decoded straight with libpng and libjpeg(-turbo), into the 8-bit BGR
// pictures the reader works on, so reading a photo never loads the video and codec libraries.
#pragma once

#include <opencv2/core.hpp>

#include <cstdio>
#include <string>

namespace reader {

enum class DecodeResult {
    Decoded,      // `picture` holds the photo, upright
    Failed,       // the data cannot be decoded (damaged); `picture` is empty
    NotHandled,   // a kind of photo these decoders leave to the general ones (a CMYK JPEG)
};

// Decode the PNG or JPEG file at `path` into `picture` (8-bit BGR, 3 channels): colour, grey and
// palette pictures of any bit depth, alpha dropped, 16 bits cut to their high 8, turned upright by
// the EXIF orientation. The decoders' own warnings (damaged data inside a complete file) are kept
// quiet: the picture still comes back, and the reading's checks judge what it shows. A picture
// whose header claims more than the reader's pixel limit fails before anything is allocated for
// it, whatever checked the file before.
DecodeResult DecodePng(const std::string& path, cv::Mat& picture);
DecodeResult DecodeJpeg(const std::string& path, cv::Mat& picture);

// The same from an open stream, read from where it stands (a file, or bytes in memory).
DecodeResult DecodePng(std::FILE* file, cv::Mat& picture);
DecodeResult DecodeJpeg(std::FILE* file, cv::Mat& picture);

}  // namespace reader
