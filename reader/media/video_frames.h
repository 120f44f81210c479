// What the file and live decoders share: FFmpeg's objects freed by their owners, the decoder of
// a video stream, and its frames turned into upright BGR pictures as OpenCV's capture makes them.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <opencv2/core.hpp>

#include <memory>
#include <string>

namespace reader::media {

struct CloseFormat {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct FreeCodec {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FreePacket {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FreeFrame {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct FreeScaler {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

// Frames to BGR pictures, converted as OpenCV's capture converts them, so that a video reads
// exactly as it did through OpenCV: swscale's bicubic set-up at the picture's own size, over the
// codec's coded area where its buffers hold one (H.264 decodes 1080 rows as 1088: a filter that
// reaches past the last row sees the decoded rows there, not a repeated edge), into rows of whole
// 32-pixel groups (swscale's vector code converts a row's last pixels only when the row has room
// for a whole group).
class Converter {
public:
    // An empty picture and the reason when the frame cannot be converted.
    cv::Mat Convert(const AVFrame& frame, const AVCodecContext& codec, std::string& error);

private:
    std::unique_ptr<SwsContext, FreeScaler> scaler_;
};

// How the frames of `stream` are turned to stand upright, as a phone that was held sideways
// records in the file (OpenCV's capture turns them the same way): -1 when they stand as decoded.
int Uprighting(const AVStream& stream);
// The picture turned by `uprighting` (as Uprighting gives it); as it is when -1 or empty.
cv::Mat Upright(const cv::Mat& picture, int uprighting);

// The decoder of a video stream, on as many threads as FFmpeg finds cores for (frame threading:
// the next frames decode while this one is handed on; the pictures are the same whatever the
// number of threads). Null, with the reason in `error`, when it cannot be opened.
std::unique_ptr<AVCodecContext, FreeCodec> OpenDecoder(const AVStream& stream, std::string& error);

// The index of the first video stream of `format`, -1 when it has none.
int FirstVideoStream(const AVFormatContext& format);

}  // namespace reader::media
