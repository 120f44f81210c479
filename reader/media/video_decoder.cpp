#include "reader/media/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <opencv2/core.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>

#include "reader/picture_check.h"

namespace reader::media {

namespace {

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

// FFmpeg's demuxers for single pictures: the image decoders read these formats as photos.
bool IsStillPictureFormat(const AVInputFormat& format) {
    const std::string_view name = format.name;
    return name == "image2" || name.ends_with("_pipe");
}

// Whether every plane of `frame` holds `width` x `height` pixels in its buffer: decoders that work
// in whole blocks allocate their coded area, but not every decoder does, and a damaged file may
// claim any size.
bool PlanesHoldArea(const AVFrame& frame, int width, int height) {
    const auto format = static_cast<AVPixelFormat>(frame.format);
    const AVPixFmtDescriptor* description = av_pix_fmt_desc_get(format);
    int rowBytes[4] = {};
    if (description == nullptr || (description->flags & AV_PIX_FMT_FLAG_HWACCEL) != 0 ||
        av_image_fill_linesizes(rowBytes, format, width) < 0) {
        return false;
    }
    const int planes = av_pix_fmt_count_planes(format);
    for (int plane = 0; plane < planes; ++plane) {
        const bool chroma = plane == 1 || plane == 2;
        const int rows = chroma ? AV_CEIL_RSHIFT(height, description->log2_chroma_h) : height;
        AVBufferRef* buffer = av_frame_get_plane_buffer(const_cast<AVFrame*>(&frame), plane);
        if (buffer == nullptr || frame.data[plane] == nullptr || frame.linesize[plane] < rowBytes[plane]) {
            return false;
        }
        const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(frame.data[plane]);
        const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(buffer->data);
        const std::uint64_t need = static_cast<std::uint64_t>(frame.linesize[plane]) * static_cast<unsigned>(rows);
        if (start < begin || start - begin + need > buffer->size) {
            return false;
        }
    }
    return true;
}

// Frames to BGR pictures, converted as OpenCV's capture converts them, so that a video reads
// exactly as it did through OpenCV: swscale's bicubic set-up at the picture's own size, over the
// codec's coded area where its buffers hold one (H.264 decodes 1080 rows as 1088: a filter that
// reaches past the last row sees the decoded rows there, not a repeated edge), into rows of whole
// 32-pixel groups (swscale's vector code converts a row's last pixels only when the row has room
// for a whole group).
class Converter {
public:
    // An empty picture and the reason when the frame cannot be converted.
    cv::Mat Convert(const AVFrame& frame, const AVCodecContext& codec, std::string& error) {
        const int width = frame.width, height = frame.height;
        if (width <= 0 || height <= 0) {
            error = "video frame without a size";
            return {};
        }
        if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxPicturePixels) {
            error = "video frames of " + std::to_string(width) + "x" + std::to_string(height) +
                    " pixels, over the limit of " + std::to_string(kMaxPicturePixels / 1'000'000) + " megapixels";
            return {};
        }
        int areaWidth = width, areaHeight = height;
        if (codec.coded_width >= width && codec.coded_height >= height &&
            PlanesHoldArea(frame, codec.coded_width, codec.coded_height)) {
            areaWidth = codec.coded_width;
            areaHeight = codec.coded_height;
        }
        scaler_.reset(sws_getCachedContext(scaler_.release(), areaWidth, areaHeight,
                                           static_cast<AVPixelFormat>(frame.format), areaWidth, areaHeight,
                                           AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!scaler_) {
            const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame.format));
            error = std::string("video frames are not in a colour format that can be read (") +
                    (name != nullptr ? name : "unknown") + ")";
            return {};
        }
        // One row more than the area, for vector stores past the last row's end.
        cv::Mat storage(areaHeight + 1, FFALIGN(areaWidth, 32), CV_8UC3);
        uint8_t* const target[4] = {storage.data, nullptr, nullptr, nullptr};
        const int targetStride[4] = {static_cast<int>(storage.step[0]), 0, 0, 0};
        sws_scale(scaler_.get(), frame.data, frame.linesize, 0, areaHeight, target, targetStride);
        return storage(cv::Rect(0, 0, width, height));
    }

private:
    std::unique_ptr<SwsContext, FreeScaler> scaler_;
};

// How the frames of `stream` are turned to stand upright, as a phone that was held sideways
// records in the file (OpenCV's capture turns them the same way): -1 when they stand as decoded.
int Uprighting(const AVStream& stream) {
    const std::uint8_t* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (matrix == nullptr) {
        return -1;
    }
    const double turn = av_display_rotation_get(reinterpret_cast<const std::int32_t*>(matrix));
    if (!std::isfinite(turn)) {
        return -1;
    }
    switch ((static_cast<int>(std::lround(turn)) % 360 + 360) % 360) {
        case 90: return cv::ROTATE_90_CLOCKWISE;
        case 180: return cv::ROTATE_180;
        case 270: return cv::ROTATE_90_COUNTERCLOCKWISE;
        default: return -1;  // other angles are not a sideways phone; left as decoded
    }
}

// The decoder of the file's first video stream, on as many threads as FFmpeg finds cores for
// (frame threading: the next frames decode while this one is handed on; the pictures are the same
// whatever the number of threads).
std::unique_ptr<AVCodecContext, FreeCodec> OpenDecoder(const AVStream& stream, std::string& error) {
    const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
    if (decoder == nullptr) {
        error = std::string("video is coded in a format that cannot be decoded (") +
                avcodec_get_name(stream.codecpar->codec_id) + ")";
        return nullptr;
    }
    std::unique_ptr<AVCodecContext, FreeCodec> codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream.codecpar) < 0) {
        error = "video decoder cannot be set up";
        return nullptr;
    }
    codec->thread_count = 0;
    codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        error = std::string("video is coded in a format that cannot be decoded (") + decoder->name + ")";
        return nullptr;
    }
    return codec;
}

}  // namespace

VideoOutcome DecodeVideo(const std::string& path, bool stillPicturesToo, const PictureSink& sink,
                         SourceResult& result) {
    // The reader names what went wrong in one line of its own; FFmpeg's own messages would only
    // repeat it in a form the user cannot act on.
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) {
        return VideoOutcome::NotVideo;
    }
    const std::unique_ptr<AVFormatContext, CloseFormat> format(opened);
    if (!stillPicturesToo && IsStillPictureFormat(*format->iformat)) {
        return VideoOutcome::NotVideo;
    }
    if (avformat_find_stream_info(format.get(), nullptr) < 0) {
        return VideoOutcome::NotVideo;
    }
    int index = -1;
    for (unsigned k = 0; k < format->nb_streams && index < 0; ++k) {
        if (format->streams[k]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            index = static_cast<int>(k);
        }
    }
    if (index < 0) {
        return VideoOutcome::NotVideo;
    }
    const std::unique_ptr<AVCodecContext, FreeCodec> codec = OpenDecoder(*format->streams[index], result.error);
    const std::unique_ptr<AVPacket, FreePacket> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, FreeFrame> frame(av_frame_alloc());
    if (!codec || !packet || !frame) {
        if (result.error.empty()) {
            result.error = "video decoder cannot be set up";
        }
        return VideoOutcome::Decoded;
    }
    Converter converter;
    const int uprighting = Uprighting(*format->streams[index]);
    bool more = true;  // false once the sink has had enough or a frame cannot be converted
    // Takes every frame the decoder has ready; a damaged frame the decoder gives up on is skipped.
    const auto takeFrames = [&] {
        while (more && avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            cv::Mat picture = converter.Convert(*frame, *codec, result.error);
            av_frame_unref(frame.get());
            if (uprighting >= 0 && !picture.empty()) {
                cv::Mat upright;
                cv::rotate(picture, upright, uprighting);
                picture = upright;
            }
            more = !picture.empty() && sink(result.pictures++, true, picture);
        }
    };
    while (more && av_read_frame(format.get(), packet.get()) >= 0) {
        // A packet the decoder refuses (damaged data) is dropped; the frames after it still come.
        if (packet->stream_index == index && avcodec_send_packet(codec.get(), packet.get()) >= 0) {
            takeFrames();
        }
        av_packet_unref(packet.get());
    }
    // The end of the file, or of what could be read of it: the frames still inside the decoder.
    if (more && avcodec_send_packet(codec.get(), nullptr) >= 0) {
        takeFrames();
    }
    if (result.pictures == 0 && result.error.empty()) {
        result.error = "video holds no frame that can be decoded";
    }
    return VideoOutcome::Decoded;
}

}  // namespace reader::media
