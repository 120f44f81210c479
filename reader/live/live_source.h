// A camera, a capture card or a stream read as it comes. The frames are decoded on a thread of
// their own as fast as the source sends them; the caller takes the oldest one not yet read, and
// frames that waited too long (the reading fell behind) are skipped, so the reading never trails
// the source by more than about half a second and the frames held stay few.
#pragma once

#include <opencv2/core.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace reader {

struct LiveRequest {
    // A V4L2 device (/dev/video0), "-" for standard input, a FIFO, a file still being written, or
    // a URL FFmpeg opens (tcp://127.0.0.1:PORT?listen).
    std::string source;
    // Passed to the source when not empty: the frame size (WxH), the frame rate, and the pixel
    // or compression format (a V4L2 device's input_format: mjpeg, yuyv422...).
    std::string size, rate, format;
};

// Counted while the source is read; any thread may look at them.
struct LiveCounters {
    std::atomic<std::int64_t> seen{0};     // frames decoded
    std::atomic<std::int64_t> read{0};     // frames handed to the reader
    std::atomic<std::int64_t> skipped{0};  // frames dropped because the reading was behind
};

struct LiveCalls {
    // A frame to read: its place in the stream (skipped frames counted) and its picture, which the
    // callee may keep. Returns false to end the reading.
    std::function<bool(std::int64_t index, const cv::Mat& bgr)> picture;
    // Called on the caller's thread a few times a second whatever comes; returns false to end the
    // reading (a stop signal, a time limit).
    std::function<bool()> idle;
};

struct LiveResult {
    bool opened = false;  // the source was opened and held a video stream
    std::string error;    // why it could not be opened, or why reading it ended early; empty at its end
};

// Reads the source until it ends or a call says to stop; both calls come on this thread.
// Never throws.
LiveResult ReadLiveSource(const LiveRequest& request, const LiveCalls& calls, LiveCounters& counters);

}  // namespace reader
