/*
 * Hands each live frame to a ReadingPipeline under its stream index, and the pipeline's readings
 * reach calls.picture. keepGoing is asked after each frame and while idle. Finish runs after the
 * source returns, so frames already handed over are still read.
 */
#include "reader/live/live_reading.h"

#include "reader/media_plugin.h"

namespace reader {

LiveResult ReadLive(const LiveRequest& request, int lanes, const Options& options, const LiveReadingCalls& calls,
                    LiveCounters& counters) {
    ReadingPipeline pipeline(lanes, options, calls.picture);
    LiveCalls live;
    live.picture = [&](std::int64_t index, const cv::Mat& bgr) {
        pipeline.Read(0, static_cast<int>(index), true, bgr);
        return calls.keepGoing();
    };
    live.idle = calls.keepGoing;
    LiveResult result = ReadLiveSource(request, live, counters);
    pipeline.Finish();
    return result;
}

}  // namespace reader
