// A live source read through the reading lanes: every frame handed over is read as a video's
// frame is, and the readings come back in frame order on the caller's thread.
#pragma once

#include <functional>

#include "reader/live/live_source.h"
#include "reader/read_displays.h"
#include "reader/reading_pipeline.h"

namespace reader {

struct LiveReadingCalls {
    // Every reading, in frame order; `index` is the frame's place in the stream.
    std::function<void(const PictureReading& reading)> picture;
    // Asked between frames and a few times a second while none come; false ends the reading.
    std::function<bool()> keepGoing;
};

// Reads `request`'s source until it ends or keepGoing says to stop, then passes on the readings
// of the frames already handed over before it returns.
LiveResult ReadLive(const LiveRequest& request, int lanes, const Options& options, const LiveReadingCalls& calls,
                    LiveCounters& counters);

}  // namespace reader
