// The plugin that decodes videos and the less common photo formats (see reader/media_plugin.h).
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "reader/media_plugin.h"

namespace {

reader::SourceResult Read(const std::string& path, const reader::PictureSink& sink) {
    reader::SourceResult result;
    try {
        // The image decoders recognise their formats by the file's first bytes, not its name.
        if (cv::haveImageReader(path)) {
            const cv::Mat picture = cv::imread(path, cv::IMREAD_COLOR);
            if (picture.empty()) {
                result.error = "picture cannot be decoded (truncated or corrupt)";
                return result;
            }
            result.pictures = 1;
            sink(0, false, picture);
            return result;
        }
        cv::VideoCapture video(path, cv::CAP_FFMPEG);
        if (!video.isOpened()) {
            result.error = "not a picture or video that can be decoded";
            return result;
        }
        for (;;) {
            // Each frame in a buffer of its own: the sink may keep it while the next is decoded.
            cv::Mat frame;
            if (!video.read(frame) || frame.empty()) {
                break;
            }
            if (frame.type() != CV_8UC3) {
                result.error = "video frames are not in a colour format that can be read";
                return result;
            }
            if (!sink(result.pictures++, true, frame)) {
                break;
            }
        }
        if (result.pictures == 0) {
            result.error = "video holds no frame that can be decoded";
        }
    } catch (const cv::Exception& e) {
        result.error = std::string("cannot be decoded: ") + e.err;
    }
    return result;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void ostrivan_read_media(const char* path,
                                                                           const reader::PictureSink* sink,
                                                                           reader::SourceResult* result) {
    static_assert(std::is_same_v<decltype(ostrivan_read_media), reader::ReadMediaFunction>);
    try {
        *result = Read(path, *sink);
    } catch (const std::exception& e) {
        result->error = std::string("cannot be decoded: ") + e.what();
    }
}
