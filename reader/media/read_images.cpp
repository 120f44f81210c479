// The plugin that decodes photos in the formats other than PNG and JPEG, with OpenCV's image
// codecs (see reader/media_plugin.h).
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>

#include <iostream>
#include <sstream>

#include "reader/media_plugin.h"

namespace {

// The codecs write some failures straight to std::cerr ("imread_('x.bmp'): can't read data:
// ..."), past OpenCV's log level; while one decodes, that stream goes nowhere. The program itself
// writes its lines with stdio, so none of its own is lost.
class QuietStandardError {
public:
    QuietStandardError() : previous_(std::cerr.rdbuf(discarded_.rdbuf())) {}
    ~QuietStandardError() { std::cerr.rdbuf(previous_); }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    std::ostringstream discarded_;
    std::streambuf* previous_;
};

bool Read(const std::string& path, const reader::PictureSink& sink, reader::SourceResult& result) {
    // The codecs' own lines ("imread_(...): can't read data") name no file in the program's words;
    // the reason goes into the one line the program writes instead.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    try {
        // The image decoders recognise their formats by the file's first bytes, not its name.
        if (!cv::haveImageReader(path)) {
            return false;
        }
        cv::Mat picture;
        {
            const QuietStandardError quiet;
            picture = cv::imread(path, cv::IMREAD_COLOR);
        }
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
