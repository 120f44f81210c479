#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "reader/exif_orientation.h"
#include "reader/photo_decoders.h"
#include "reader/picture_check.h"

namespace reader {

namespace {

void Quiet(png_structp, png_const_charp) {}

// An error ends the decoding by the jump back to ReadRows, without a line of libpng's own: the
// caller names the file and what went wrong.
[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Everything libpng touches between setjmp and its return lives here, allocated before, so a
// longjmp from inside libpng leaves no C++ object half made on the way back.
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop end = nullptr;
    std::vector<png_bytep> rows;
    ~PngRead() { png_destroy_read_struct(&png, &info, &end); }
};

// Decodes into `picture`; false on any libpng error. Nothing with a destructor is made between
// the setjmp and libpng's possible jump back, so the jump skips no clean-up.
bool ReadRows(PngRead& read, std::FILE* file, cv::Mat& picture, int& orientation) {
    png_structp png = read.png;
    png_infop info = read.info;
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    if (width == 0 || height == 0 || std::uint64_t{width} * height > kMaxPicturePixels) {
        return false;
    }
    if (depth == 16) {
        png_set_strip_16(png);
    }
    png_set_strip_alpha(png);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if ((type & PNG_COLOR_MASK_COLOR) == 0 && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (type & PNG_COLOR_MASK_COLOR) {
        png_set_bgr(png);
    } else {
        png_set_gray_to_rgb(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 3) {
        return false;
    }
    picture.create(static_cast<int>(height), static_cast<int>(width), CV_8UC3);
    read.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        read.rows[y] = picture.ptr<png_byte>(static_cast<int>(y));
    }
    png_read_image(png, read.rows.data());
    png_read_end(png, read.end);
    // The EXIF block may come before the pixels or after them.
    png_uint_32 exifSize = 0;
    png_bytep exif = nullptr;
    if (png_get_valid(png, info, PNG_INFO_eXIf)) {
        png_get_eXIf_1(png, info, &exifSize, &exif);
    } else if (png_get_valid(png, read.end, PNG_INFO_eXIf)) {
        png_get_eXIf_1(png, read.end, &exifSize, &exif);
    }
    orientation = ExifOrientation(exif, exifSize);
    return true;
}

}  // namespace

DecodeResult DecodePng(std::FILE* file, cv::Mat& picture) {
    picture.release();
    PngRead read;
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
    if (read.png == nullptr || (read.info = png_create_info_struct(read.png)) == nullptr ||
        (read.end = png_create_info_struct(read.png)) == nullptr) {
        return DecodeResult::Failed;
    }
    int orientation = 1;
    if (!ReadRows(read, file, picture, orientation)) {
        picture.release();
        return DecodeResult::Failed;
    }
    ApplyOrientation(orientation, picture);
    return DecodeResult::Decoded;
}

}  // namespace reader
