/*
 * Encodes an 8-bit three-channel picture as a PNG through libpng and writes it into an OutputFile,
 * which is committed only at the end. WritePng checks the picture, opens the file and creates
 * libpng's structs; WriteRows then sets the write callback, the header and the rows. A libpng
 * error or a failed write jumps back to WriteRows's setjmp through Fail, and WritePng then either
 * abandons the file or commits it.
 */
#include "reader/png_writer.h"

#include <png.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/files/output_file.h"

namespace reader {

namespace {

void Quiet(png_structp, png_const_charp) {}
[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Holds everything libpng uses across the setjmp, made before it, so the destructor frees the
// structs after a jump just as after a return.
struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
    ~PngWrite() { png_destroy_write_struct(&png, &info); }
};

void WriteToFile(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<platform::files::OutputFile*>(png_get_io_ptr(png));
    // A failed write raises a libpng error, which Fail turns into the jump back to WriteRows.
    if (!file->Write(std::string_view(reinterpret_cast<const char*>(data), length))) {
        png_error(png, "write failed");
    }
}

void FlushNothing(png_structp) {}

// Nothing with a destructor is made between the setjmp and libpng's possible jump back.
bool WriteRows(PngWrite& write, platform::files::OutputFile* file, const cv::Mat& picture) {
    if (setjmp(png_jmpbuf(write.png)) != 0) {
        return false;
    }
    png_set_write_fn(write.png, file, WriteToFile, FlushNothing);
    png_set_IHDR(write.png, write.info, static_cast<png_uint_32>(picture.cols), static_cast<png_uint_32>(picture.rows), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(write.png, write.info);
    // The picture's rows are BGR; libpng swaps each pixel to RGB as it writes it.
    png_set_bgr(write.png);
    write.rows.resize(static_cast<std::size_t>(picture.rows));
    for (int y = 0; y < picture.rows; ++y) {
        // libpng's row type is not const, but writing only reads the rows.
        write.rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(picture.ptr<png_byte>(y));
    }
    png_write_image(write.png, write.rows.data());
    png_write_end(write.png, nullptr);
    return true;
}

}  // namespace

bool WritePng(const std::string& path, const cv::Mat& picture, std::string* error) {
    if (picture.empty() || picture.type() != CV_8UC3) {
        *error = "nothing to draw";
        return false;
    }
    platform::files::OutputFile file;
    if (!file.Open(path, error)) {
        return false;
    }
    PngWrite write;
    write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
    const bool encoded = write.png != nullptr && (write.info = png_create_info_struct(write.png)) != nullptr &&
                         WriteRows(write, &file, picture);
    // A failed file is left to Commit, which is given *error.
    if (!encoded && !file.Failed()) {
        *error = "the PNG encoder failed";
        return false;  // the file is abandoned: the target keeps what it had
    }
    return file.Commit(platform::files::OnFailure::Discard, error);
}

}  // namespace reader
