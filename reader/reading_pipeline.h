// Reading pictures on several threads: the caller decodes the next pictures while earlier
// ones are read, and the readings come back in the order the pictures were handed over. The
// pictures of a video are dealt out in turn to a fixed set of lanes, each following the
// screens through its own share of the frames (which only saves searching: a followed screen
// reads as a searched one would). A display's time code is then checked against its earlier
// readings in picture order, on the caller's thread, so the check sees every picture before
// it whatever the number of lanes, and what a picture reads as never depends on the machine.
#pragma once

#include <opencv2/core.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "reader/read_displays.h"
#include "reader/screen_tracker.h"
#include "reader/time_code_continuity.h"

namespace reader {

// The readings of one picture: `source` numbers the file it came from, `index` is its place
// in the file.
struct PictureReading {
    int source = 0;
    int index = 0;
    bool video = false;
    std::vector<DisplayReading> displays;
};

class ReadingPipeline {
public:
    using Done = std::function<void(const PictureReading&)>;

    // `lanes` pictures are read at once, each on its own thread; `done` is called for every
    // picture, in order, on the thread that calls Read, Then and Finish.
    ReadingPipeline(int lanes, const Options& options, Done done);
    ~ReadingPipeline();
    ReadingPipeline(const ReadingPipeline&) = delete;
    ReadingPipeline& operator=(const ReadingPipeline&) = delete;

    // Hands over picture `index` of file `source`; the pipeline keeps its own reference to the
    // picture, which the caller must not write to afterwards. Pictures of one source must come
    // in order; a new source starts the search afresh.
    void Read(int source, int index, bool video, const cv::Mat& picture);
    // Runs `action` once every picture handed over before it has been passed to `done`.
    void Then(std::function<void()> action);
    // Waits until every picture handed over has been passed to `done` and every action run.
    void Finish();

    // Over all pictures read so far: how many were read where their screens had been, and how
    // many searched in full.
    int tracked() const;
    int searched() const;

private:
    struct Task {
        int source = 0;
        cv::Mat picture;
        std::promise<std::vector<DisplayReading>> result;
    };
    struct Lane {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<Task> tasks;
        bool stop = false;
        ScreenTracker tracker;  // used by the lane's thread alone
        int source = -1;
        std::atomic<int> tracked{0}, searched{0};
        std::thread thread;
        explicit Lane(const Options& options) : tracker(options) {}
    };
    // A picture on its way, or an action waiting its turn.
    struct Pending {
        PictureReading reading;
        std::future<std::vector<DisplayReading>> result;
        std::function<void()> action;
    };

    void Work(Lane* lane);
    // Passes on what is finished at the front; with `wait`, everything, waiting for it.
    void Deliver(bool wait);

    Done done_;
    TimeCodeContinuity continuity_;  // used on the caller's thread alone, in picture order
    int continuitySource_ = -1;      // the file continuity_ follows
    std::vector<std::unique_ptr<Lane>> lanes_;
    std::deque<Pending> pending_;
    std::size_t next_ = 0;  // the lane the next picture goes to
};

// How many pictures to read at once on this machine: every core, and at least two so that
// decoding overlaps reading even on one.
int ReadingLanes();

}  // namespace reader
