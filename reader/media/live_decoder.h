// Live sources decoded with FFmpeg: the source is opened on the caller's thread (so a source that
// cannot be opened is known before anything is read), then demuxed and decoded on a thread of its
// own while the caller converts and reads the frames (see reader/live/live_source.h).
#pragma once

#include "reader/live/live_source.h"

namespace reader::media {

void DecodeLive(const LiveRequest& request, const LiveCalls& calls, LiveCounters& counters, LiveResult& result);

}  // namespace reader::media
