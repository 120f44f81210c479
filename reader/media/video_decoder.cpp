#include "reader/media/video_decoder.h"

#include <memory>
#include <string_view>

#include "reader/media/video_frames.h"

namespace reader::media {

namespace {

// FFmpeg's demuxers for single pictures: the image decoders read these formats as photos.
bool IsStillPictureFormat(const AVInputFormat& format) {
    const std::string_view name = format.name;
    return name == "image2" || name.ends_with("_pipe");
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
    const int index = FirstVideoStream(*format);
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
            picture = Upright(picture, uprighting);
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
