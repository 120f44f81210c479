// The reader's photo decoders on arbitrary bytes, which is what a user's damaged or hostile file
// gives them: the bytes are decoded as a PNG, as a JPEG, and read as an EXIF block on their own.
// Mutated PNG chunks almost never keep their checksums, and libpng refuses a critical chunk with
// a wrong one before looking inside; so a PNG's checksums are also made right again and the copy
// decoded, which lets the mutations reach the chunks' contents and the compressed pixels.
// A decoder either gives an upright 8-bit BGR picture within the pixel limit or an empty one with
// a failure; the EXIF parser always names an orientation from 1 to 8.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>
#include <zlib.h>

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

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The PNG with each whole chunk's checksum computed anew; false when nothing had to change.
bool WithChunkChecksums(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& png) {
    png.assign(data, data + size);
    bool changed = false;
    std::size_t at = 8;
    while (at + 12 <= size) {
        const std::uint32_t length = BigEndian32(&png[at]);
        if (length > size - at - 12) {
            break;
        }
        std::uint8_t* checksum = &png[at + 8 + length];
        const auto crc = static_cast<std::uint32_t>(crc32(0, &png[at + 4], length + 4));
        const std::uint8_t right[4] = {static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
                                       static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)};
        changed = changed || std::memcmp(checksum, right, 4) != 0;
        std::memcpy(checksum, right, 4);
        at += 12 + length;
    }
    return changed;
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
    std::vector<std::uint8_t> png;
    if (size > 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0 && WithChunkChecksums(data, size, png)) {
        Decode(png.data(), png.size(), reader::DecodePng);
    }
    return 0;
}
