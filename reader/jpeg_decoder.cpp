#include <csetjmp>
#include <cstdint>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>


#include "reader/exif_orientation.h"
#include "reader/photo_decoders.h"
#include "reader/picture_check.h"

namespace reader {

namespace {

struct JpegRead {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf failed{};
    bool made = false;
    ~JpegRead() {
        if (made) {
            jpeg_destroy_decompress(&info);
        }
    }
};

// An error ends the decoding by the jump back to ReadScanlines, without a line of libjpeg's own.
[[noreturn]] void Fail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegRead*>(info->client_data)->failed, 1);
}

// Warnings (damaged data the decoder steps over) are not printed: the picture still comes back.
void Quiet(j_common_ptr, int) {}

// Every scan of a progressive JPEG passes over the whole picture, and a scan takes a few bytes, so
// a small file of repeated scans would keep the decoder busy for minutes (110 KB of them on a
// 100-megapixel header took 30 s, a few megabytes would take hours). Cameras and encoders write
// about ten scans; a file with more than this many is taken as damaged or hostile.
constexpr int kMaxScans = 500;

void CountScans(j_common_ptr common) {
    if (common->is_decompressor && reinterpret_cast<j_decompress_ptr>(common)->input_scan_number > kMaxScans) {
        Fail(common);
    }
}

constexpr int kApp1 = JPEG_APP0 + 1;
// The EXIF block's TIFF structure starts after "Exif\0\0".
constexpr unsigned kExifHeader = 6;

// Decodes into `picture`; false on any libjpeg error, NotHandled-worthy colour spaces are told by
// `cmyk`. Nothing with a destructor is made between the setjmp and libjpeg's possible jump back.
bool ReadScanlines(JpegRead& read, std::FILE* file, cv::Mat& picture, bool& cmyk, int& orientation) {
    jpeg_decompress_struct& info = read.info;
    if (setjmp(read.failed) != 0) {
        return false;
    }
    jpeg_create_decompress(&info);
    read.made = true;
    // Set after jpeg_create_decompress, which clears the structure.
    read.progress.progress_monitor = CountScans;
    info.progress = &read.progress;
    jpeg_stdio_src(&info, file);
    jpeg_save_markers(&info, kApp1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    // Refused before jpeg_start_decompress, which allocates by the header's size (a progressive
    // picture's coefficients as well as its rows).
    if (std::uint64_t{info.image_width} * info.image_height > kMaxPicturePixels) {
        return false;
    }
    if (info.num_components == 4) {
        cmyk = true;
        return false;
    }
    // libjpeg-turbo writes BGR itself, grey pictures included.
    info.out_color_space = JCS_EXT_BGR;
    info.out_color_components = 3;
    // The orientation is in the first APP1 block, where cameras put their EXIF.
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker == kApp1) {
            if (marker->data_length > kExifHeader) {
                orientation = ExifOrientation(marker->data + kExifHeader, marker->data_length - kExifHeader);
            }
            break;
        }
    }
    jpeg_start_decompress(&info);
    if (info.output_components != 3 || info.output_width == 0 || info.output_height == 0) {
        return false;
    }
    picture.create(static_cast<int>(info.output_height), static_cast<int>(info.output_width), CV_8UC3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.ptr<JSAMPLE>(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

DecodeResult DecodeJpeg(std::FILE* file, cv::Mat& picture) {
    picture.release();
    JpegRead read;
    read.info.err = jpeg_std_error(&read.errors);
    read.errors.error_exit = Fail;
    read.errors.emit_message = Quiet;
    read.info.client_data = &read;
    bool cmyk = false;
    int orientation = 1;
    if (!ReadScanlines(read, file, picture, cmyk, orientation)) {
        picture.release();
        return cmyk ? DecodeResult::NotHandled : DecodeResult::Failed;
    }
    ApplyOrientation(orientation, picture);
    return DecodeResult::Decoded;
}

}  // namespace reader
