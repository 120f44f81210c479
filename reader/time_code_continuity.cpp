#include "reader/time_code_continuity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace reader {
namespace {

// Timing noise allowed between two time codes: each is truncated to the millisecond, and the
// tool's frame can start a little late on a busy machine. A misread last digit is off by
// more than this in most cases (a 0 read as 6 or 8, a 3 as 8 or 9) at ordinary refresh rates;
// from about 300 Hz on a period is no longer than this, and the step tells little.
constexpr double kToleranceMs = 3.0;
// Frames between two readings beyond which the rate shown, given to a tenth, no longer
// predicts the step to within a millisecond.
constexpr unsigned kMostFrames = 30;
// The step is only known while the tool keeps to the display's refresh: its rate then shows
// one of these (in tenths), and a missed retrace adds a whole period. At a rate in between,
// the tool skips retraces now and then and the frames are one or two periods apart in no
// fixed order.
constexpr unsigned kRefreshTenths[] = {240,  250,  300,  500,  599,  600,  720,  750,  850,  900,  1000, 1199,
                                       1200, 1440, 1650, 1700, 1750, 1800, 2000, 2400, 2700, 2800, 3000, 3600,
                                       3900, 4800, 5000, 5400, 10000};

bool AtRefreshRate(unsigned tenths) {
    return std::any_of(std::begin(kRefreshTenths), std::end(kRefreshTenths),
                       [&](unsigned refresh) { return tenths + 1 >= refresh && tenths <= refresh + 1; });
}

// The refresh rate a little above a rate shown, in tenths: a stall or a few missed retraces
// in the rate's half-second window bring 60.0 down to 55.3, say. Nothing when none is near.
std::optional<unsigned> RefreshAbove(unsigned tenths) {
    for (const unsigned refresh : kRefreshTenths) {
        if (refresh > tenths && tenths * 10 >= refresh * 9) {
            return refresh;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<bool> TimeCodeFollows(unsigned counter, unsigned timeMs, std::optional<unsigned> fpsTenths,
                                    unsigned counterBefore, unsigned timeBefore, std::optional<unsigned> fpsBefore) {
    if (counter == counterBefore) {
        // One frame shows one time code, however often it is filmed.
        return timeMs == timeBefore;
    }
    if (counter < counterBefore || counter - counterBefore > kMostFrames || timeMs < timeBefore) {
        return std::nullopt;
    }
    const std::optional<unsigned> tenths = fpsTenths ? fpsTenths : fpsBefore;
    if (!tenths) {
        return std::nullopt;
    }
    const double step = static_cast<double>(timeMs - timeBefore);
    if (!AtRefreshRate(*tenths)) {
        // Frames skipped or stalled lately: where they fall is not known, but none starts
        // sooner than a refresh after the one before.
        const std::optional<unsigned> refresh = RefreshAbove(*tenths);
        if (!refresh) {
            return std::nullopt;
        }
        return step >= (counter - counterBefore) * 10000.0 / *refresh - kToleranceMs;
    }
    const double period = 10000.0 / *tenths;
    const double beyond = step - (counter - counterBefore) * period;
    const double missed = std::max(0.0, std::round(beyond / period));
    return std::abs(beyond - missed * period) <= kToleranceMs;
}

void TimeCodeContinuity::Check(std::vector<DisplayReading>& displays) {
    std::vector<Track> next;
    std::vector<bool> continued(tracks_.size(), false);
    for (DisplayReading& display : displays) {
        if (display.status != Status::Read || !display.counter || !display.timeMs) {
            continue;
        }
        const cv::Point2f centre = (display.quad[0] + display.quad[1] + display.quad[2] + display.quad[3]) * 0.25f;
        const float size = static_cast<float>(cv::norm(display.quad[1] - display.quad[0]));
        // The same display: the track nearest, within a quarter of the screen's width.
        std::size_t nearest = tracks_.size();
        double closest = std::numeric_limits<double>::max();
        for (std::size_t t = 0; t < tracks_.size(); ++t) {
            const double distance = cv::norm(tracks_[t].centre - centre);
            if (!continued[t] && distance < 0.25 * std::max(size, tracks_[t].size) && distance < closest) {
                closest = distance;
                nearest = t;
            }
        }
        const Seen seen{*display.counter, *display.timeMs, display.fpsTenths};
        Track track{centre, size, seen, seen};
        if (nearest < tracks_.size()) {
            continued[nearest] = true;
            const Track& before = tracks_[nearest];
            auto follows = [&](const Seen& earlier) {
                return TimeCodeFollows(seen.counter, seen.timeMs, seen.fpsTenths, earlier.counter, earlier.timeMs,
                                       earlier.fpsTenths);
            };
            // A refused reading vouches for no other of its own frame: a misread digit stays
            // misread while the camera films the same frame again.
            const bool lastRefused = !before.passed || before.passed->counter != before.last.counter ||
                                     before.passed->timeMs != before.last.timeMs;
            const std::optional<bool> fromLast = lastRefused && before.last.counter == seen.counter
                                                     ? std::nullopt
                                                     : follows(before.last);
            const std::optional<bool> fromPassed = before.passed ? follows(*before.passed) : std::nullopt;
            // Refused only when some earlier reading can be compared and none agrees: after a
            // pause, say, the first reading is refused and the next one follows from it.
            if ((fromLast || fromPassed) && !fromLast.value_or(false) && !fromPassed.value_or(false)) {
                track.passed = before.passed;
                RefuseReading(display, "the time code does not follow the display's earlier one at the rate shown (a digit misread)");
            }
        }
        next.push_back(track);
    }
    // A display not read in this picture keeps its last reading for the next ones.
    for (std::size_t t = 0; t < tracks_.size(); ++t) {
        if (!continued[t]) {
            next.push_back(tracks_[t]);
        }
    }
    constexpr std::size_t kMostTracks = 8;
    if (next.size() > kMostTracks) {
        next.resize(kMostTracks);
    }
    tracks_ = std::move(next);
}

}  // namespace reader
