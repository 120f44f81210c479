// The plugin that decodes photos in the formats other than PNG and JPEG, with OpenCV's image
// codecs (see reader/media_plugin.h).
#include <opencv2/imgcodecs.hpp>

#include "reader/media_plugin.h"

namespace {

bool Read(const std::string& path, const reader::PictureSink& sink, reader::SourceResult& result) {
    try {
        // The image decoders recognise their formats by the file's first bytes, not its name.
        if (!cv::haveImageReader(path)) {
            return false;
        }
        const cv::Mat picture = cv::imread(path, cv::IMREAD_COLOR);
        if (picture.empty()) {
            result.error = "picture cannot be decoded (truncated or corrupt)";
            return true;
        }
        result.pictures = 1;
        sink(0, false, picture);
    } catch (const cv::Exception& e) {
        result.error = std::string("cannot be decoded: ") + e.err;
    }
    return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool ostrivan_read_media(const char* path, bool /*everyFormat*/,
                                                                           const reader::PictureSink* sink,
                                                                           reader::SourceResult* result) {
    static_assert(std::is_same_v<decltype(ostrivan_read_media), reader::ReadMediaFunction>);
    try {
        return Read(path, *sink, *result);
    } catch (const std::exception& e) {
        result->error = std::string("cannot be decoded: ") + e.what();
        return true;
    }
}
