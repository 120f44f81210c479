// The reader's photo decoders on arbitrary bytes, which is what a user's damaged or hostile file
// gives them: the bytes are decoded as a PNG, as a JPEG, and read as an EXIF block on their own.
// A decoder either gives an upright 8-bit BGR picture within the pixel limit or an empty one with
// a failure; the EXIF parser always names an orientation from 1 to 8.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <opencv2/core.hpp>

#include "reader/exif_orientation.h"
#include "reader/photo_decoders.h"
#include "reader/picture_check.h"
#include "tests/fuzz/fuzz_checks.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

using Decoder = reader::DecodeResult (*)(std::FILE*, cv::Mat&);

void Decode(const std::uint8_t* data, std::size_t size, Decoder decode) {
    using fuzz::Require;
    // The decoders read a stream; these bytes stay in memory and are only read.
    const std::unique_ptr<std::FILE, FileCloser> file(
        fmemopen(const_cast<std::uint8_t*>(data), size, "rb"));
    Require(file != nullptr);
    cv::Mat picture;
    const reader::DecodeResult result = decode(file.get(), picture);
    if (result != reader::DecodeResult::Decoded) {
        Require(picture.empty());
        return;
    }
    Require(picture.type() == CV_8UC3 && picture.rows > 0 && picture.cols > 0);
    Require(static_cast<std::uint64_t>(picture.rows) * static_cast<std::uint64_t>(picture.cols) <=
            reader::kMaxPicturePixels);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int orientation = reader::ExifOrientation(data, size);
    fuzz::Require(orientation >= 1 && orientation <= 8);
    // A memory stream cannot be opened on no bytes at all; a file of none is refused before any
    // decoder sees it.
    if (size == 0) {
        return 0;
    }
    Decode(data, size, reader::DecodePng);
    Decode(data, size, reader::DecodeJpeg);
    return 0;
}
