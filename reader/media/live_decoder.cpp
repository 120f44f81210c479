#include "reader/media/live_decoder.h"

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "reader/media/live_input.h"
#include "reader/media/video_frames.h"

namespace reader::media {

namespace {

using Clock = std::chrono::steady_clock;

// The caller is asked to go on at least this often, whether frames come or not.
constexpr auto kIdleEvery = std::chrono::milliseconds(100);
// A frame that has waited this long is skipped when a newer one waits behind it: with the
// frames the reading lanes hold, the reading stays within about half a second of the source.
constexpr auto kMostWaited = std::chrono::milliseconds(250);
// Decoded frames held at most, whatever their age: the memory stays flat however fast the source.
constexpr std::size_t kMostHeld = 8;

std::string FfmpegError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Decoded frames on their way from the decoding thread to the caller's.
class FrameQueue {
public:
    struct Waiting {
        std::int64_t index = 0;
        AVFrame* frame = nullptr;
        Clock::time_point arrived;
    };

    explicit FrameQueue(LiveCounters& counters) : counters_(counters) {}
    ~FrameQueue() {
        for (Waiting& w : frames_) {
            av_frame_free(&w.frame);
        }
    }

    // Takes the frame (a reference of its own); the oldest is dropped when too many wait.
    void Push(std::int64_t index, AVFrame* frame) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            frames_.push_back({index, frame, Clock::now()});
            if (frames_.size() > kMostHeld) {
                DropFront();
            }
        }
        wake_.notify_one();
    }
    void End(std::string error) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
            error_ = std::move(error);
        }
        wake_.notify_one();
    }
    // The next frame to read (nullptr frame: none within `wait`); `ended` once none will come.
    Waiting Take(Clock::duration wait, bool& ended, std::string& error) {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_for(lock, wait, [&] { return !frames_.empty() || ended_; });
        // Frames that waited too long give way to the newest ones.
        while (frames_.size() > 1 && Clock::now() - frames_.front().arrived > kMostWaited) {
            DropFront();
        }
        Waiting next;
        if (!frames_.empty()) {
            next = frames_.front();
            frames_.pop_front();
        }
        ended = ended_ && frames_.empty() && next.frame == nullptr;
        error = error_;
        return next;
    }

private:
    void DropFront() {
        av_frame_free(&frames_.front().frame);
        frames_.pop_front();
        ++counters_.skipped;
    }

    LiveCounters& counters_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Waiting> frames_;
    bool ended_ = false;
    std::string error_;
};

// Demuxes and decodes every frame of the stream into the queue until it ends or `stop` is set.
void Decode(AVFormatContext& format, AVCodecContext& codec, int stream, FrameQueue& queue, LiveCounters& counters,
            const std::atomic<bool>& stop) {
    const std::unique_ptr<AVPacket, FreePacket> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, FreeFrame> frame(av_frame_alloc());
    if (!packet || !frame) {
        queue.End("out of memory");
        return;
    }
    const auto takeFrames = [&] {
        while (avcodec_receive_frame(&codec, frame.get()) == 0) {
            AVFrame* kept = av_frame_clone(frame.get());
            av_frame_unref(frame.get());
            const std::int64_t index = counters.seen++;
            if (kept == nullptr) {
                ++counters.skipped;
                continue;
            }
            queue.Push(index, kept);
        }
    };
    int status = 0;
    while (!stop && (status = av_read_frame(&format, packet.get())) >= 0) {
        // A packet the decoder refuses (damaged data) is dropped; the frames after it still come.
        if (packet->stream_index == stream && avcodec_send_packet(&codec, packet.get()) >= 0) {
            takeFrames();
        }
        av_packet_unref(packet.get());
    }
    if (!stop && avcodec_send_packet(&codec, nullptr) >= 0) {
        takeFrames();
    }
    // The end of the stream is its ordinary end; any other failure is said, the frames read stand.
    const bool ordinary = stop || status >= 0 || status == AVERROR_EOF || status == AVERROR_EXIT;
    queue.End(ordinary ? std::string() : "the stream broke off: " + FfmpegError(status));
}

// The options the source is given, by FFmpeg's names, with the reader's own for messages.
struct SourceOption {
    const char* ffmpegName;
    const char* optionName;
    const std::string LiveRequest::*value;
};
constexpr SourceOption kSourceOptions[] = {{"video_size", "--live-size", &LiveRequest::size},
                                           {"framerate", "--live-rate", &LiveRequest::rate},
                                           {"input_format", "--live-format", &LiveRequest::format}};

}  // namespace

void DecodeLive(const LiveRequest& request, const LiveCalls& calls, LiveCounters& counters, LiveResult& result) {
    av_log_set_level(AV_LOG_QUIET);
    // While the source is opened the caller's thread waits in FFmpeg, and is asked to go on
    // there; once the frames come it is asked between them, and the decoding thread only
    // follows `stop`.
    std::atomic<bool> stop{false};
    std::atomic<bool> opening{true};
    auto lastAsked = Clock::now();
    LiveInput input([&] {
        if (stop) {
            return false;
        }
        if (opening && Clock::now() - lastAsked >= kIdleEvery) {
            lastAsked = Clock::now();
            if (!calls.idle()) {
                stop = true;
            }
        }
        return !stop.load();
    });
    AVFormatContext* allocated = avformat_alloc_context();
    if (allocated == nullptr) {
        result.error = "out of memory";
        return;
    }
    const LiveInput::Opening how = input.Prepare(request.source, *allocated);
    if (!how.problem.empty()) {
        avformat_free_context(allocated);
        result.error = how.problem;
        return;
    }
    AVDictionary* options = nullptr;
    for (const SourceOption& option : kSourceOptions) {
        if (!(request.*option.value).empty()) {
            av_dict_set(&options, option.ffmpegName, (request.*option.value).c_str(), 0);
        }
    }
    // On failure FFmpeg frees the context itself.
    const int opened = avformat_open_input(&allocated, how.url.c_str(), how.inputFormat, &options);
    std::string unused;
    for (const SourceOption& option : kSourceOptions) {
        if (av_dict_get(options, option.ffmpegName, nullptr, 0) != nullptr) {
            unused += std::string(unused.empty() ? "" : ", ") + option.optionName;
        }
    }
    av_dict_free(&options);
    if (opened < 0) {
        if (!input.stopped()) {
            result.error = "cannot be opened: " + FfmpegError(opened);
        }
        return;
    }
    const std::unique_ptr<AVFormatContext, CloseFormat> format(allocated);
    if (!unused.empty()) {
        result.error = "this source does not take " + unused;
        return;
    }
    const int found = avformat_find_stream_info(format.get(), nullptr);
    if (input.stopped()) {
        return;
    }
    const int stream = found < 0 ? -1 : FirstVideoStream(*format);
    if (stream < 0) {
        result.error = found < 0 ? "not a video stream: " + FfmpegError(found) : "holds no video stream";
        return;
    }
    const std::unique_ptr<AVCodecContext, FreeCodec> codec = OpenDecoder(*format->streams[stream], result.error);
    if (!codec) {
        return;
    }
    result.opened = true;
    opening = false;

    FrameQueue queue(counters);
    std::thread decoding(Decode, std::ref(*format), std::ref(*codec), stream, std::ref(queue), std::ref(counters),
                         std::cref(stop));
    // However the reading ends, a reading that threw included, the decoding thread ends first.
    struct StopDecoding {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~StopDecoding() {
            stop = true;
            thread.join();
        }
    } stopDecoding{stop, decoding};
    Converter converter;
    const int uprighting = Uprighting(*format->streams[stream]);
    auto idleAsked = Clock::now();
    for (;;) {
        bool ended = false;
        std::string error;
        FrameQueue::Waiting next = queue.Take(kIdleEvery, ended, error);
        if (next.frame != nullptr) {
            cv::Mat picture = Upright(converter.Convert(*next.frame, *codec, result.error), uprighting);
            av_frame_free(&next.frame);
            if (picture.empty()) {
                break;
            }
            ++counters.read;
            if (!calls.picture(next.index, picture)) {
                break;
            }
        } else if (ended) {
            result.error = error;
            break;
        }
        if (Clock::now() - idleAsked >= kIdleEvery) {
            idleAsked = Clock::now();
            if (!calls.idle()) {
                break;
            }
        }
    }
}

}  // namespace reader::media
