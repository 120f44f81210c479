// Where a live source's bytes come from. Standard input, FIFOs and plain files are read by the
// reader itself, waiting for data in short polls so that a stop is seen even while the writer is
// silent, and following a file that is still being written until it stops growing. Devices and
// URLs are left to FFmpeg's own inputs, which ask the same stop check while they wait.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

namespace reader::media {

// How long a plain file may stay the same size before its end is taken as the stream's end.
inline constexpr std::chrono::seconds kQuietFileEnd{2};

class LiveInput {
public:
    // `keepGoing` is asked whenever the input waits (it returns false to stop); it must be safe to
    // call on whichever thread reads.
    explicit LiveInput(std::function<bool()> keepGoing);
    ~LiveInput();
    LiveInput(const LiveInput&) = delete;
    LiveInput& operator=(const LiveInput&) = delete;

    // Sets `format` up to read `source` (its input format and I/O when the reader reads the bytes
    // itself) and gives the name to open it by; the reason instead when it cannot be read at all
    // (empty name). `device` tells whether the source is a V4L2 device.
    struct Opening {
        std::string url;
        const AVInputFormat* inputFormat = nullptr;
        std::string problem;
        bool device = false;
    };
    Opening Prepare(const std::string& source, AVFormatContext& format);

    // Whether a stop was asked while waiting.
    bool stopped() const { return stopped_; }

private:
    static int Read(void* self, uint8_t* buffer, int size);
    static int Interrupted(void* self);
    bool KeepGoing();

    std::function<bool()> keepGoing_;
    std::atomic<bool> stopped_{false};
    int fd_ = -1;
    bool ownFd_ = false;
    bool plainFile_ = false;
    AVIOContext* io_ = nullptr;
};

}  // namespace reader::media
