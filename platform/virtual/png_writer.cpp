#include "platform/virtual/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/core/error_line.h"
#include "platform/files/output_file.h"

namespace platform {

namespace {

// Where the encoder writes, and why it stopped: libpng's own message, or the system's reason
// for a failed write (libpng would only say "Write Error").
struct PngSink {
    files::OutputFile* file = nullptr;
    std::string message;
};

void OnPngError(png_structp png, png_const_charp message) {
    static_cast<PngSink*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void WriteToSink(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (!sink->file->Write(std::string_view(reinterpret_cast<const char*>(data), length))) {
        png_error(png, "write failed");
    }
}

void FlushSink(png_structp) {}

std::string CannotWrite(const std::string& path, const std::string& reason) {
    return "cannot write " + QuotedValue(path, kMaxShownPath) + ": " + reason;
}

// The libpng part lives in its own function with no C++ objects of its own, since libpng
// reports errors by longjmp.
bool EncodePng(const std::uint8_t* pixels, int width, int height, bool alpha, PngSink* sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, OnPngError, OnPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);  // nothing to destroy where png is null
        sink->message = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, WriteToSink, FlushSink);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(width) * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, pixels + stride * static_cast<std::size_t>(y));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool WritePng(const std::string& path, const std::uint8_t* pixels, int width, int height, bool alpha,
              std::string* error) {
    if (width <= 0 || height <= 0) {
        *error = CannotWrite(path, "empty picture");
        return false;
    }
    // The picture is written beside its name and renamed into place once whole.
    files::OutputFile file;
    std::string reason;
    if (!file.Open(path, &reason)) {
        *error = CannotWrite(path, reason);
        return false;
    }
    PngSink sink;
    sink.file = &file;
    if (!EncodePng(pixels, width, height, alpha, &sink)) {
        *error = CannotWrite(path, file.Failed() ? std::strerror(file.FailureErrno()) : "PNG encoder: " + sink.message);
        return false;  // abandoned: an earlier picture of that name is kept
    }
    if (!file.Commit(files::OnFailure::Discard, &reason)) {
        *error = CannotWrite(path, reason);
        return false;
    }
    return true;
}

}  // namespace

bool WriteRgbPng(const std::string& path, const std::uint8_t* rgb, int width, int height, std::string* error) {
    return WritePng(path, rgb, width, height, false, error);
}

bool WriteRgbaPng(const std::string& path, const std::uint8_t* rgba, int width, int height, std::string* error) {
    return WritePng(path, rgba, width, height, true, error);
}

bool WriteR5G6B5Png(const std::string& path, const PixelView& picture, std::string* error) {
    if (picture.width <= 0 || picture.height <= 0) {
        *error = CannotWrite(path, "empty picture");
        return false;
    }
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3);
    ExpandPictureToRgb(picture, rgb.data());
    return WriteRgbPng(path, rgb.data(), picture.width, picture.height, error);
}

}  // namespace platform
