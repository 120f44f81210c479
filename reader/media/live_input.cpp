/*
 * Supplies a live source's bytes to FFmpeg. Prepare inspects the source and either leaves URLs and
 * V4L2 devices to FFmpeg's own inputs, or opens standard input, a FIFO or a regular file itself
 * and installs Read as custom I/O on the format context. Both the interrupt callback and Read go
 * through KeepGoing, which asks the caller's callback and latches stopped_ the first time it says
 * no, so a stop is never undone. Prepare must run before avformat_open_input, and the destructor
 * frees the I/O context and closes only a descriptor it opened.
 */
#include "reader/media/live_input.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace reader::media {

namespace {

// 64 KiB (1 << 16 = 65536 bytes) of buffer for the custom I/O context.
constexpr int kBufferBytes = 1 << 16;
// Each wait for data, and each pause on a file that has not grown, is at most 50 ms, so a silent
// source still lets the stop check run about 20 times a second.
constexpr int kPollMs = 50;

}  // namespace

LiveInput::LiveInput(std::function<bool()> keepGoing) : keepGoing_(std::move(keepGoing)) {}

LiveInput::~LiveInput() {
    if (io_ != nullptr) {
        // FFmpeg may replace the buffer it was given while reading, so the one the context holds
        // now is freed.
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    // Standard input leaves ownFd_ false and is never closed here.
    if (ownFd_ && fd_ >= 0) {
        close(fd_);
    }
}

bool LiveInput::KeepGoing() {
    // Once stopped, the caller's callback is not asked again.
    if (!stopped_ && !keepGoing_()) {
        stopped_ = true;
    }
    return !stopped_;
}

// Nonzero tells FFmpeg to abandon the blocking operation in progress.
int LiveInput::Interrupted(void* self) { return static_cast<LiveInput*>(self)->KeepGoing() ? 0 : 1; }

int LiveInput::Read(void* self, uint8_t* buffer, int size) {
    LiveInput& input = *static_cast<LiveInput*>(self);
    auto lastGrowth = std::chrono::steady_clock::now();
    for (;;) {
        if (!input.KeepGoing()) {
            // The decoding thread counts AVERROR_EXIT as an ordinary end, not a broken stream.
            return AVERROR_EXIT;
        }
        if (!input.plainFile_) {
            // A FIFO reports neither data nor a hang-up before its first writer comes, so the
            // reading waits for one; afterwards a hang-up with nothing left is the stream's end.
            pollfd watch{input.fd_, POLLIN, 0};
            // A timeout (0) or an EINTR falls through to the continue below, which loops back to
            // the stop check.
            const int ready = poll(&watch, 1, kPollMs);
            if (ready < 0 && errno != EINTR) {
                return AVERROR(errno);
            }
            if (ready <= 0) {
                continue;
            }
        }
        const ssize_t got = read(input.fd_, buffer, static_cast<std::size_t>(size));
        if (got > 0) {
            return static_cast<int>(got);
        }
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return AVERROR(errno);
        }
        // poll reported readiness, so zero bytes here means the writer hung up with nothing left.
        if (!input.plainFile_) {
            return AVERROR_EOF;
        }
        // A file still being written: its end is the stream's end once it has stopped growing.
        if (std::chrono::steady_clock::now() - lastGrowth >= kQuietFileEnd) {
            return AVERROR_EOF;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

LiveInput::Opening LiveInput::Prepare(const std::string& source, AVFormatContext& format) {
    Opening opening;
    format.interrupt_callback.callback = &LiveInput::Interrupted;
    format.interrupt_callback.opaque = this;
    // Protocol URLs get no custom I/O; the interrupt callback set above still lets FFmpeg's
    // protocol see a stop.
    if (source.find("://") != std::string::npos) {
        opening.url = source;  // FFmpeg's protocols: tcp, udp, rtsp, http...
        return opening;
    }
    if (source == "-") {
        fd_ = STDIN_FILENO;
    } else {
        struct stat info {};
        if (stat(source.c_str(), &info) != 0) {
            opening.problem = std::strerror(errno);
            return opening;
        }
        // Character devices go through the video4linux2 demuxer, which needs avdevice_register_all
        // before it can be found.
        if (S_ISCHR(info.st_mode)) {
            avdevice_register_all();
            opening.inputFormat = av_find_input_format("video4linux2");
            if (opening.inputFormat == nullptr) {
                opening.problem = "FFmpeg on this machine has no video4linux2 input";
                return opening;
            }
            opening.url = source;
            opening.device = true;
            return opening;
        }
        if (S_ISDIR(info.st_mode)) {
            opening.problem = "is a directory";
            return opening;
        }
        if (!S_ISFIFO(info.st_mode) && !S_ISREG(info.st_mode)) {
            opening.problem = "neither a device, a FIFO nor a file";
            return opening;
        }
        plainFile_ = S_ISREG(info.st_mode);
        // A FIFO is opened without waiting for its writer; the reads wait, asking to go on.
        fd_ = open(source.c_str(), O_RDONLY | O_CLOEXEC | (plainFile_ ? 0 : O_NONBLOCK));
        if (fd_ < 0) {
            opening.problem = std::strerror(errno);
            return opening;
        }
        // Set only after a successful open, so the destructor closes only this descriptor.
        ownFd_ = true;
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    io_ = buffer != nullptr ? avio_alloc_context(buffer, kBufferBytes, 0, this, &LiveInput::Read, nullptr, nullptr)
                            : nullptr;
    if (io_ == nullptr) {
        av_free(buffer);
        opening.problem = "out of memory";
        return opening;
    }
    // Stdin and FIFOs cannot seek back, and Read has no seek callback.
    io_->seekable = 0;
    format.pb = io_;
    // Tells avformat_close_input to leave pb alone; io_ stays owned and freed by LiveInput.
    format.flags |= AVFMT_FLAG_CUSTOM_IO;
    // The name only labels the input, since pb is already set.
    opening.url = source == "-" ? "pipe:" : source;
    return opening;
}

}  // namespace reader::media
