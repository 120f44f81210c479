#include "reader/reading_pipeline.h"

#include <algorithm>

#include "reader/glyphs.h"

namespace reader {
namespace {

// Pictures waiting to be read or passed on, per lane: enough to keep every lane busy while the
// caller decodes, few enough that a long video's frames never pile up in memory.
constexpr std::size_t kPendingPerLane = 3;

}  // namespace

ReadingPipeline::ReadingPipeline(int lanes, const Options& options, Done done) : done_(std::move(done)) {
    for (int k = 0; k < std::max(1, lanes); ++k) {
        lanes_.push_back(std::make_unique<Lane>(options));
    }
    for (auto& lane : lanes_) {
        lane->thread = std::thread(&ReadingPipeline::Work, this, lane.get());
    }
}

ReadingPipeline::~ReadingPipeline() {
    for (auto& lane : lanes_) {
        {
            const std::lock_guard<std::mutex> lock(lane->mutex);
            lane->stop = true;
        }
        lane->wake.notify_one();
    }
    for (auto& lane : lanes_) {
        lane->thread.join();
    }
}

void ReadingPipeline::Work(Lane* lane) {
    if (lane == lanes_.back().get()) {
        // The last lane takes its first picture last: it loads the font while the caller
        // decodes, and the first reading finds it ready. A failure here is the reading's
        // to meet and report.
        try {
            PrepareText();
        } catch (...) {
        }
    }
    for (;;) {
        Task task;
        {
            std::unique_lock<std::mutex> lock(lane->mutex);
            lane->wake.wait(lock, [&] { return lane->stop || !lane->tasks.empty(); });
            if (lane->stop) {
                return;
            }
            task = std::move(lane->tasks.front());
            lane->tasks.pop_front();
        }
        try {
            if (task.source != lane->source) {
                lane->tracker.Reset();
                lane->source = task.source;
            }
            std::vector<DisplayReading> displays = lane->tracker.Read(task.picture);
            task.picture.release();
            lane->tracked = lane->tracker.tracked();
            lane->searched = lane->tracker.searched();
            task.result.set_value(std::move(displays));
        } catch (...) {
            task.result.set_exception(std::current_exception());
        }
    }
}

void ReadingPipeline::Read(int source, int index, bool video, const cv::Mat& picture) {
    Task task;
    task.source = source;
    task.picture = picture;
    Pending pending;
    pending.reading.source = source;
    pending.reading.index = index;
    pending.reading.video = video;
    pending.result = task.result.get_future();
    pending_.push_back(std::move(pending));
    // Lanes take the pictures in turn, whatever their source: which lane reads a picture, and
    // so which earlier picture its screens are followed from, is fixed by the order alone.
    Lane& lane = *lanes_[next_];
    next_ = (next_ + 1) % lanes_.size();
    {
        const std::lock_guard<std::mutex> lock(lane.mutex);
        lane.tasks.push_back(std::move(task));
    }
    lane.wake.notify_one();
    Deliver(false);
    while (pending_.size() > kPendingPerLane * lanes_.size()) {
        const std::future<std::vector<DisplayReading>>& oldest = pending_.front().result;
        if (oldest.valid()) {
            oldest.wait();
        }
        Deliver(false);
    }
}

void ReadingPipeline::Then(std::function<void()> action) {
    Pending pending;
    pending.action = std::move(action);
    pending_.push_back(std::move(pending));
    Deliver(false);
}

void ReadingPipeline::Finish() { Deliver(true); }

void ReadingPipeline::Deliver(bool wait) {
    while (!pending_.empty()) {
        Pending& front = pending_.front();
        if (front.action) {
            const std::function<void()> action = std::move(front.action);
            pending_.pop_front();
            action();
            continue;
        }
        if (!wait && front.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return;
        }
        Pending finished = std::move(front);
        pending_.pop_front();
        // A reading that failed (out of memory, say) throws here, on the caller's thread.
        finished.reading.displays = finished.result.get();
        if (finished.reading.source != continuitySource_) {
            continuity_.Reset();
            continuitySource_ = finished.reading.source;
        }
        continuity_.Check(finished.reading.displays);
        done_(finished.reading);
    }
}

int ReadingPipeline::tracked() const {
    int total = 0;
    for (const auto& lane : lanes_) {
        total += lane->tracked;
    }
    return total;
}

int ReadingPipeline::searched() const {
    int total = 0;
    for (const auto& lane : lanes_) {
        total += lane->searched;
    }
    return total;
}

int ReadingLanes() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 2u, 16u));
}

}  // namespace reader
