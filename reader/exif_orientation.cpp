/*
 * Reads the EXIF orientation from a TIFF-structured block and turns a picture upright by it.
 * ExifOrientation takes the byte order from "II" or "MM" and checks the value 42. It then follows
 * the offset to the first directory and scans its 12-byte entries for tag 0x0112. Every read is
 * bounds-checked, and anything missing, damaged or outside 1 to 8 yields 1. ApplyOrientation maps
 * that number to a transpose and/or flips.
 */
#include "reader/exif_orientation.h"

#include <cstdint>

namespace reader {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::size_t kEntrySize = 12;

struct TiffBytes {
    const unsigned char* data;
    std::size_t size;
    bool bigEndian;

    // Written as count <= size - at after at <= size, so at + count cannot overflow. With size 10
    // and at 8, a count of 2 fits and a count of 3 does not.
    bool Has(std::size_t at, std::size_t count) const { return at <= size && count <= size - at; }
    std::uint16_t U16(std::size_t at) const {
        return bigEndian ? static_cast<std::uint16_t>(data[at] << 8 | data[at + 1])
                         : static_cast<std::uint16_t>(data[at + 1] << 8 | data[at]);
    }
    std::uint32_t U32(std::size_t at) const {
        // In little-endian order the high half is the later pair of bytes, so U16(at + 2) is
        // shifted.
        return bigEndian ? (std::uint32_t{U16(at)} << 16 | U16(at + 2)) : (std::uint32_t{U16(at + 2)} << 16 | U16(at));
    }
};

}  // namespace

int ExifOrientation(const unsigned char* tiff, std::size_t size) {
    if (tiff == nullptr || size < 8) {
        return 1;
    }
    TiffBytes bytes{tiff, size, false};
    if (tiff[0] == 'M' && tiff[1] == 'M') {
        bytes.bigEndian = true;
    } else if (!(tiff[0] == 'I' && tiff[1] == 'I')) {
        return 1;
    }
    if (bytes.U16(2) != 0x002A) {
        return 1;
    }
    // The first directory (IFD0) holds the orientation of the main picture.
    const std::size_t directory = bytes.U32(4);
    if (!bytes.Has(directory, 2)) {
        return 1;
    }
    // An entry count larger than the block holds ends at the first entry out of range, with 1.
    const std::size_t entries = bytes.U16(directory);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + i * kEntrySize;
        if (!bytes.Has(entry, kEntrySize)) {
            return 1;
        }
        if (bytes.U16(entry) == kOrientationTag) {
            // In an entry, the tag is followed by a 2-byte type and a 4-byte count, and the value
            // field starts at byte 8; a SHORT value sits in its first two bytes.
            const int value = bytes.U16(entry + 8);
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

void ApplyOrientation(int orientation, cv::Mat& picture) {
    // 2 to 4 are mirrorings of the stored picture; 5 to 8 swap its rows and columns first.
    switch (orientation) {
        case 2: cv::flip(picture, picture, 1); break;
        case 3: cv::flip(picture, picture, -1); break;
        case 4: cv::flip(picture, picture, 0); break;
        case 5: cv::transpose(picture, picture); break;
        case 6: cv::transpose(picture, picture); cv::flip(picture, picture, 1); break;
        case 7: cv::transpose(picture, picture); cv::flip(picture, picture, -1); break;
        case 8: cv::transpose(picture, picture); cv::flip(picture, picture, 0); break;
        default: break;
    }
}

}  // namespace reader
