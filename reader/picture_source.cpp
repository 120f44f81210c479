/*
 * Checks the file first, then picks a decoder from the file's first bytes, not its name: PNG and
 * JPEG go to the photo decoders, anything else goes to ReadMedia. A JPEG the decoders leave alone
 * also goes to ReadMedia. A decoded photo goes to the sink once, as picture 0 of a non-video.
 */
#include "reader/picture_source.h"

#include <cstdio>
#include <cstring>

#include "reader/media_plugin.h"
#include "reader/photo_decoders.h"
#include "reader/picture_check.h"

namespace reader {

namespace {

enum class Kind { Png, Jpeg, Other };

// By the file's first bytes, as the decoders recognise their formats, not by its name.
Kind KindOf(const std::string& path) {
    unsigned char head[8] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return Kind::Other;
    }
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    // A file shorter than eight bytes can never count as PNG, even if its bytes so far match.
    if (got == 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) {
        return Kind::Png;
    }
    if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
        return Kind::Jpeg;
    }
    return Kind::Other;
}

}  // namespace

SourceResult ReadPictures(const std::string& path, const PictureSink& sink) {
    SourceResult result;
    result.error = CheckPictureFile(path);
    if (!result.error.empty()) {
        return result;
    }
    const Kind kind = KindOf(path);
    if (kind == Kind::Other) {
        return ReadMedia(path, sink);
    }
    cv::Mat picture;
    const DecodeResult decoded = kind == Kind::Png ? DecodePng(path, picture) : DecodeJpeg(path, picture);
    if (decoded == DecodeResult::NotHandled) {
        return ReadMedia(path, sink);
    }
    if (decoded == DecodeResult::Failed) {
        result.error = "picture cannot be decoded (truncated or corrupt)";
        return result;
    }
    result.pictures = 1;
    // The sink's answer is not used, since no picture follows this one.
    sink(0, false, picture);
    return result;
}

}  // namespace reader
