/*
 * Turns FFmpeg's decoded frames into BGR OpenCV pictures and supplies what the video decoders
 * share: opening a stream's decoder, finding its first video stream, and turning frames upright
 * from the stream's display matrix. Convert rejects frames without a size or over the pixel limit.
 * It widens the converted area to the codec's coded size only when every plane's buffer is shown
 * to hold it, and it keeps one swscale context in the Converter from frame to frame. Uprighting
 * gives the rotation code that Upright then applies to each converted picture.
 */
#include "reader/media/video_frames.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>
#include <cstdint>

#include "reader/picture_check.h"

namespace reader::media {

namespace {

// Whether every plane of `frame` holds `width` x `height` pixels in its buffer: decoders that work
// in whole blocks allocate their coded area, but not every decoder does, and a damaged file may
// claim any size.
bool PlanesHoldArea(const AVFrame& frame, int width, int height) {
    const auto format = static_cast<AVPixelFormat>(frame.format);
    const AVPixFmtDescriptor* description = av_pix_fmt_desc_get(format);
    // The fewest bytes a row of each plane needs at `width`. A hardware-surface format has no
    // planes in memory to measure, so it fails the test.
    int rowBytes[4] = {};
    if (description == nullptr || (description->flags & AV_PIX_FMT_FLAG_HWACCEL) != 0 ||
        av_image_fill_linesizes(rowBytes, format, width) < 0) {
        return false;
    }
    const int planes = av_pix_fmt_count_planes(format);
    for (int plane = 0; plane < planes; ++plane) {
        // Planes 1 and 2 are chroma, and their rows are rounded up. With 4:2:0 (log2_chroma_h 1),
        // 1088 rows give 544 and 1081 give 541. Any other plane, such as alpha, is full height.
        const bool chroma = plane == 1 || plane == 2;
        const int rows = chroma ? AV_CEIL_RSHIFT(height, description->log2_chroma_h) : height;
        // The cast only serves the lookup's non-const signature; the frame is not changed.
        AVBufferRef* buffer = av_frame_get_plane_buffer(const_cast<AVFrame*>(&frame), plane);
        if (buffer == nullptr || frame.data[plane] == nullptr || frame.linesize[plane] < rowBytes[plane]) {
            return false;
        }
        const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(frame.data[plane]);
        const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(buffer->data);
        const std::uint64_t need = static_cast<std::uint64_t>(frame.linesize[plane]) * static_cast<unsigned>(rows);
        // The plane must start inside its buffer and run linesize × rows bytes before the buffer
        // ends. For example, 1920 × 1088 needs 2,088,960 bytes past the start offset.
        if (start < begin || start - begin + need > buffer->size) {
            return false;
        }
    }
    return true;
}

}  // namespace

cv::Mat Converter::Convert(const AVFrame& frame, const AVCodecContext& codec, std::string& error) {
    const int width = frame.width, height = frame.height;
    if (width <= 0 || height <= 0) {
        error = "video frame without a size";
        return {};
    }
    // Multiplied in 64 bits so that a damaged size cannot overflow int.
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxPicturePixels) {
        error = "video frames of " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels, over the limit of " + std::to_string(kMaxPicturePixels / 1'000'000) + " megapixels";
        return {};
    }
    int areaWidth = width, areaHeight = height;
    // Otherwise only the visible size is converted, and the filter sees a repeated edge past the
    // last row.
    if (codec.coded_width >= width && codec.coded_height >= height &&
        PlanesHoldArea(frame, codec.coded_width, codec.coded_height)) {
        areaWidth = codec.coded_width;
        areaHeight = codec.coded_height;
    }
    // Ownership goes out through release and comes back through reset. An unchanged set-up keeps
    // the same context.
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
    // BGR24 is packed, so only the first plane and stride are used. The padded width makes each
    // row hold whole 32-pixel groups, so an area width of 1366 is stored 1376 wide.
    uint8_t* const target[4] = {storage.data, nullptr, nullptr, nullptr};
    const int targetStride[4] = {static_cast<int>(storage.step[0]), 0, 0, 0};
    sws_scale(scaler_.get(), frame.data, frame.linesize, 0, areaHeight, target, targetStride);
    // The visible part from the top-left. It shares `storage`, which stays alive as long as the
    // returned picture does.
    return storage(cv::Rect(0, 0, width, height));
}

int Uprighting(const AVStream& stream) {
    const std::uint8_t* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (matrix == nullptr) {
        return -1;
    }
    const double turn = av_display_rotation_get(reinterpret_cast<const std::int32_t*>(matrix));
    if (!std::isfinite(turn)) {
        return -1;
    }
    // Normalised into 0–359 before matching, so -90 gives (-90 % 360 + 360) % 360 = 270, and 89.6
    // rounds to 90.
    switch ((static_cast<int>(std::lround(turn)) % 360 + 360) % 360) {
        case 90: return cv::ROTATE_90_CLOCKWISE;
        case 180: return cv::ROTATE_180;
        case 270: return cv::ROTATE_90_COUNTERCLOCKWISE;
        default: return -1;  // other angles are not a sideways phone; left as decoded
    }
}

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
    // A count of 0 lets FFmpeg pick the number of threads.
    codec->thread_count = 0;
    codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        error = std::string("video is coded in a format that cannot be decoded (") + decoder->name + ")";
        return nullptr;
    }
    return codec;
}

cv::Mat Upright(const cv::Mat& picture, int uprighting) {
    if (uprighting < 0 || picture.empty()) {
        return picture;
    }
    cv::Mat upright;
    cv::rotate(picture, upright, uprighting);
    return upright;
}

int FirstVideoStream(const AVFormatContext& format) {
    for (unsigned k = 0; k < format.nb_streams; ++k) {
        if (format.streams[k]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

}  // namespace reader::media
