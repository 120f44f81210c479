#include "platform/virtual/png_writer.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/core/error_line.h"

namespace platform {

namespace {

// Where the encoder writes, and why it stopped: libpng's own message, or the system's reason
// for a failed write (libpng would only say "Write Error").
struct PngSink {
    std::FILE* file = nullptr;
    int writeErrno = 0;
    std::string message;
};

void OnPngError(png_structp png, png_const_charp message) {
    static_cast<PngSink*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Runs one operation on the sink's file; its failure, with the system's reason, stops the encoder.
template <typename Operation>
void OnSink(png_structp png, Operation operation) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    errno = 0;
    if (!operation(sink->file)) {
        sink->writeErrno = errno != 0 ? errno : EIO;
        png_error(png, "write failed");
    }
}

void WriteToSink(png_structp png, png_bytep data, png_size_t length) {
    OnSink(png, [&](std::FILE* file) { return std::fwrite(data, 1, length, file) == length; });
}

void FlushSink(png_structp png) {
    OnSink(png, [](std::FILE* file) { return std::fflush(file) == 0; });
}

// The name a picture for `path` is written under by this process: hidden, in the same folder (so
// the rename cannot cross file systems), unique to the process.
std::string TemporaryPngPath(const std::string& path) {
    const std::filesystem::path target(path);
    const std::string name = "." + target.filename().string() + "." + std::to_string(getpid()) + ".tmp";
    return (target.parent_path() / name).string();
}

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
    const std::string temporary = TemporaryPngPath(path);
    PngSink sink;
    sink.file = std::fopen(temporary.c_str(), "wbe");
    if (sink.file == nullptr) {
        *error = CannotWrite(path, std::strerror(errno));
        return false;
    }
    const bool encoded = EncodePng(pixels, width, height, alpha, &sink);
    // A full disk may only show when the last buffered bytes go out, at fclose.
    errno = 0;
    const bool closed = std::fclose(sink.file) == 0;
    const int closeErrno = errno != 0 ? errno : EIO;
    std::string reason;
    if (!encoded) {
        reason = sink.writeErrno != 0 ? std::strerror(sink.writeErrno) : "PNG encoder: " + sink.message;
    } else if (!closed) {
        reason = std::strerror(closeErrno);
    } else if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        reason = std::strerror(errno);
    }
    if (!reason.empty()) {
        std::remove(temporary.c_str());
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
