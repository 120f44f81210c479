#include <cstdio>
#include <memory>

#include "reader/photo_decoders.h"

namespace reader {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Opens the file and hands the stream to the decoder; a file that cannot be opened decodes to nothing.
DecodeResult DecodeFile(const std::string& path, cv::Mat& picture, DecodeResult (*decode)(std::FILE*, cv::Mat&)) {
    picture.release();
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return DecodeResult::Failed;
    }
    return decode(file.get(), picture);
}

}  // namespace

DecodeResult DecodePng(const std::string& path, cv::Mat& picture) {
    return DecodeFile(path, picture, static_cast<DecodeResult (*)(std::FILE*, cv::Mat&)>(DecodePng));
}

DecodeResult DecodeJpeg(const std::string& path, cv::Mat& picture) {
    return DecodeFile(path, picture, static_cast<DecodeResult (*)(std::FILE*, cv::Mat&)>(DecodeJpeg));
}

}  // namespace reader
