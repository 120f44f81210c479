#include "reader/picture_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace reader {

namespace {

std::uint32_t BigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint32_t BigEndian16(const unsigned char* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }

enum class Kind { Other, Png, Jpeg, Bmp, Pnm, Tiff, Webp };

// The picture formats a file's name promises, by its extension (in any case), with the name a
// refusal gives each.
struct NamedKind {
    Kind kind;
    const char* name;
    std::vector<std::string> extensions;
};

const std::vector<NamedKind>& NamedKinds() {
    static const std::vector<NamedKind> kinds = {
        {Kind::Png, "PNG", {"png"}},
        {Kind::Jpeg, "JPEG", {"jpg", "jpeg"}},
        {Kind::Bmp, "BMP", {"bmp", "dib"}},
        {Kind::Pnm, "PPM", {"ppm", "pgm", "pbm", "pnm"}},
        {Kind::Tiff, "TIFF", {"tif", "tiff"}},
        {Kind::Webp, "WebP", {"webp"}},
    };
    return kinds;
}

Kind KindByName(const std::string& path) {
    const std::string::size_type dot = path.find_last_of('.');
    const std::string::size_type slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return Kind::Other;
    }
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const NamedKind& named : NamedKinds()) {
        if (std::find(named.extensions.begin(), named.extensions.end(), extension) != named.extensions.end()) {
            return named.kind;
        }
    }
    return Kind::Other;
}

const char* KindName(Kind kind) {
    for (const NamedKind& named : NamedKinds()) {
        if (named.kind == kind) {
            return named.name;
        }
    }
    return "";
}

std::uint32_t LittleEndian32(const unsigned char* p) {
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

// The kind the first bytes show, whatever the name says.
Kind KindByContent(const std::vector<unsigned char>& head) {
    const auto starts = [&head](const char* magic, std::size_t length) {
        return head.size() >= length && std::memcmp(head.data(), magic, length) == 0;
    };
    if (starts("\x89PNG\r\n\x1a\n", 8)) {
        return Kind::Png;
    }
    if (starts("\xFF\xD8\xFF", 3)) {
        return Kind::Jpeg;
    }
    if (starts("BM", 2) && head.size() >= 26) {
        return Kind::Bmp;
    }
    if (head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' && std::isspace(head[2])) {
        return Kind::Pnm;
    }
    if (starts("II*\0", 4) || starts("MM\0*", 4)) {
        return Kind::Tiff;
    }
    if (head.size() >= 12 && starts("RIFF", 4) && std::memcmp(&head[8], "WEBP", 4) == 0) {
        return Kind::Webp;
    }
    return Kind::Other;
}

// The size a BMP, PPM, TIFF or WebP header gives (0 by 0 where it cannot be found in the head; the
// decoder then keeps its own limits).
void OtherSize(Kind kind, const std::vector<unsigned char>& head, std::uint64_t* width, std::uint64_t* height) {
    if (kind == Kind::Bmp) {
        // BITMAPINFOHEADER and later: signed 32-bit sizes (a negative height is a top-down picture);
        // the old BITMAPCOREHEADER has 16-bit ones.
        if (LittleEndian32(&head[14]) == 12) {
            *width = head[18] | (std::uint64_t{head[19]} << 8);
            *height = head[20] | (std::uint64_t{head[21]} << 8);
        } else {
            const auto w = static_cast<std::int32_t>(LittleEndian32(&head[18]));
            const auto h = static_cast<std::int32_t>(LittleEndian32(&head[22]));
            *width = static_cast<std::uint64_t>(w < 0 ? -static_cast<std::int64_t>(w) : w);
            *height = static_cast<std::uint64_t>(h < 0 ? -static_cast<std::int64_t>(h) : h);
        }
    } else if (kind == Kind::Pnm) {
        // "P6 <width> <height> ...", with comments from '#' to the line's end between the fields.
        std::uint64_t fields[2] = {0, 0};
        std::size_t at = 2;
        for (std::uint64_t& field : fields) {
            while (at < head.size() && (std::isspace(head[at]) || head[at] == '#')) {
                if (head[at] == '#') {
                    while (at < head.size() && head[at] != '\n') {
                        ++at;
                    }
                } else {
                    ++at;
                }
            }
            while (at < head.size() && std::isdigit(head[at]) && field < (1ull << 40)) {
                field = field * 10 + (head[at++] - '0');
            }
        }
        *width = fields[0];
        *height = fields[1];
    } else if (kind == Kind::Tiff) {
        // The first directory's ImageWidth (256) and ImageLength (257), SHORT or LONG.
        const bool little = head[0] == 'I';
        const auto u16 = [&](std::size_t at) -> std::uint32_t {
            return little ? head[at] | (std::uint32_t{head[at + 1]} << 8) : BigEndian16(&head[at]);
        };
        const auto u32 = [&](std::size_t at) { return little ? LittleEndian32(&head[at]) : BigEndian32(&head[at]); };
        if (head.size() < 8) {
            return;
        }
        const std::size_t directory = u32(4);
        if (directory + 2 > head.size()) {
            return;
        }
        const std::size_t entries = u16(directory);
        for (std::size_t i = 0; i < entries && directory + 2 + 12 * (i + 1) <= head.size(); ++i) {
            const std::size_t entry = directory + 2 + 12 * i;
            const std::uint32_t tag = u16(entry), type = u16(entry + 2);
            const std::uint64_t value = type == 3 ? u16(entry + 8) : u32(entry + 8);
            if (tag == 256) {
                *width = value;
            } else if (tag == 257) {
                *height = value;
            }
        }
    } else if (kind == Kind::Webp && head.size() >= 30) {
        if (std::memcmp(&head[12], "VP8X", 4) == 0) {
            *width = 1 + (head[24] | (std::uint64_t{head[25]} << 8) | (std::uint64_t{head[26]} << 16));
            *height = 1 + (head[27] | (std::uint64_t{head[28]} << 8) | (std::uint64_t{head[29]} << 16));
        } else if (std::memcmp(&head[12], "VP8L", 4) == 0) {
            const std::uint32_t bits = LittleEndian32(&head[21]);
            *width = 1 + (bits & 0x3FFF);
            *height = 1 + ((bits >> 14) & 0x3FFF);
        } else if (std::memcmp(&head[12], "VP8 ", 4) == 0) {
            *width = (head[26] | (std::uint64_t{head[27]} << 8)) & 0x3FFF;
            *height = (head[28] | (std::uint64_t{head[29]} << 8)) & 0x3FFF;
        }
    }
}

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
    const Kind kind = KindByContent(head);
    const bool png = kind == Kind::Png;
    const bool jpeg = kind == Kind::Jpeg;
    const Kind named = KindByName(path);
    if (named != Kind::Other && named != kind) {
        return std::string("is named as a ") + KindName(named) + " picture but does not hold one";
    }
    std::uint64_t width = 0, height = 0;
    if (png && head.size() >= 24 && std::memcmp(&head[12], "IHDR", 4) == 0) {
        width = BigEndian32(&head[16]);
        height = BigEndian32(&head[20]);
    } else if (jpeg) {
        JpegSize(head, &width, &height);
    } else if (kind != Kind::Other) {
        OtherSize(kind, head, &width, &height);
    }
    if (width > kMaxPicturePixels || height > kMaxPicturePixels || width * height > kMaxPicturePixels) {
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
