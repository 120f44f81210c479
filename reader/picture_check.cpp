#include "reader/picture_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace reader {

namespace {

enum class Kind { Other, Png, Jpeg };

Kind KindByName(const std::string& path) {
    const std::string::size_type dot = path.find_last_of('.');
    const std::string::size_type slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return Kind::Other;
    }
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "png") {
        return Kind::Png;
    }
    if (extension == "jpg" || extension == "jpeg") {
        return Kind::Jpeg;
    }
    return Kind::Other;
}

std::uint32_t BigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint32_t BigEndian16(const unsigned char* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }

// A JPEG's size from its first frame header (SOFn), walking the markers from the start; false when
// the header runs out before one.
bool JpegSize(const std::vector<unsigned char>& head, std::uint64_t* width, std::uint64_t* height) {
    std::size_t at = 2;
    while (at + 4 <= head.size()) {
        if (head[at] != 0xFF) {
            return false;
        }
        const unsigned char marker = head[at + 1];
        if (marker == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        const std::size_t length = BigEndian16(&head[at + 2]);
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            if (at + 9 > head.size()) {
                return false;
            }
            *height = BigEndian16(&head[at + 5]);
            *width = BigEndian16(&head[at + 7]);
            return true;
        }
        if (length < 2) {
            return false;
        }
        at += 2 + length;
    }
    return false;
}

// Where a JPEG's first scan (SOS) starts, walking the markers from the start; 0 when the header
// runs out before one.
std::size_t JpegScanStart(const std::vector<unsigned char>& head) {
    std::size_t at = 2;
    while (at + 4 <= head.size()) {
        if (head[at] != 0xFF) {
            return 0;
        }
        if (head[at + 1] == 0xFF) {
            ++at;
            continue;
        }
        if (head[at + 1] == 0xDA) {
            return at;
        }
        const std::size_t length = BigEndian16(&head[at + 2]);
        if (length < 2) {
            return 0;
        }
        at += 2 + length;
    }
    return 0;
}

// Whether a JPEG's data reach its end marker (EOI) after the first scan. The scan's data cannot
// hold the marker (a 0xFF byte in them is followed by 0), so a file cut short has none there; a
// thumbnail's own end marker sits before the scan and does not count.
bool JpegComplete(int fd, std::size_t scanStart) {
    std::vector<unsigned char> block(1 << 20);
    off_t at = static_cast<off_t>(scanStart);
    bool lastWasFF = false;
    for (;;) {
        const ssize_t got = pread(fd, block.data(), block.size(), at);
        if (got <= 0) {
            return false;
        }
        for (ssize_t i = 0; i < got; ++i) {
            if (lastWasFF && block[static_cast<std::size_t>(i)] == 0xD9) {
                return true;
            }
            lastWasFF = block[static_cast<std::size_t>(i)] == 0xFF;
        }
        at += got;
    }
}

// Whether a PNG ends with its end chunk (IEND) in its last bytes.
bool PngComplete(int fd, off_t size) {
    static const unsigned char kEnd[] = {'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    unsigned char tail[4096];
    const off_t from = size > static_cast<off_t>(sizeof tail) ? size - static_cast<off_t>(sizeof tail) : 0;
    const ssize_t got = pread(fd, tail, static_cast<std::size_t>(size - from), from);
    return got >= static_cast<ssize_t>(sizeof kEnd) &&
           std::search(tail, tail + got, kEnd, kEnd + sizeof kEnd) != tail + got;
}

std::string TooLarge(std::uint64_t width, std::uint64_t height) {
    return "is a picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels, over the limit of " +
           std::to_string(kMaxPicturePixels / 1'000'000) + " megapixels";
}

// The checks that read the file's first bytes (head) and, for a photo, its end.
std::string CheckHeader(int fd, off_t size, const std::string& path, const std::vector<unsigned char>& head) {
    if (head.empty()) {
        return "is empty";
    }
    const bool png = head.size() >= 8 && std::memcmp(head.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
    const bool jpeg = head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
    const Kind named = KindByName(path);
    if (named == Kind::Png && !png) {
        return "is named as a PNG picture but does not hold one";
    }
    if (named == Kind::Jpeg && !jpeg) {
        return "is named as a JPEG picture but does not hold one";
    }
    std::uint64_t width = 0, height = 0;
    if (png && head.size() >= 24 && std::memcmp(&head[12], "IHDR", 4) == 0) {
        width = BigEndian32(&head[16]);
        height = BigEndian32(&head[20]);
    } else if (jpeg) {
        JpegSize(head, &width, &height);
    }
    if (width * height > kMaxPicturePixels) {
        return TooLarge(width, height);
    }
    // A picture cut short is said to be so here, by its name: the decoders would only print a
    // line of their own that names no file, and then give part of a picture.
    if ((png && !PngComplete(fd, size)) || (jpeg && !JpegComplete(fd, JpegScanStart(head)))) {
        return "picture cannot be decoded (truncated: its data end early)";
    }
    return {};
}

}  // namespace

std::string CheckPictureFile(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return std::strerror(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return "is a folder, not a picture or video";
    }
    if (!S_ISREG(info.st_mode)) {
        // A FIFO without a writer would block, and one with data or a device has no end to read to.
        return "is not a regular file (a pipe, FIFO or device cannot be read)";
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::string("cannot be opened for reading: ") + std::strerror(errno);
    }
    // Enough for a PNG's header and the markers before a JPEG's frame header (EXIF included).
    std::vector<unsigned char> head(256 * 1024);
    const ssize_t got = pread(fd, head.data(), head.size(), 0);
    if (got < 0) {
        const int reason = errno;
        close(fd);
        return std::string("cannot be read: ") + std::strerror(reason);
    }
    head.resize(static_cast<std::size_t>(got));
    const std::string problem = CheckHeader(fd, info.st_size, path, head);
    close(fd);
    return problem;
}

}  // namespace reader
