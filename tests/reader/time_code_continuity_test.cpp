// A display's time code followed through a video: the step between two readings is the frames
// counted at the rate shown, plus whole periods for missed retraces; a misread digit breaks it
// and that reading is refused, while pauses, gaps and rates off the refresh leave it alone.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "reader/time_code_continuity.h"

namespace {

using reader::DisplayReading;
using reader::Status;

TEST(TimeCodeContinuity, StepBetweenTwoReadings) {
    struct Case {
        const char* what;
        unsigned counter, timeMs;
        std::optional<unsigned> fps;
        unsigned counterBefore, timeBefore;
        std::optional<unsigned> fpsBefore;
        std::optional<bool> follows;
    };
    const std::optional<unsigned> none;
    const Case cases[] = {
        {"two frames on at 60 Hz", 228, 3840, 600, 226, 3806, 600, true},
        {"the last digit misread, 0 as 6", 228, 3846, 600, 226, 3806, 600, false},
        {"the last digit misread, 6 as 0", 208, 3500, 600, 206, 3473, 600, false},
        {"truncated to the millisecond and a late start", 230, 3875, 600, 226, 3806, 600, true},
        {"one retrace missed", 227, 3840, 600, 226, 3806, 600, true},
        {"the same frame filmed twice", 208, 3506, 600, 208, 3506, 600, true},
        {"the same frame with another time code", 208, 3500, 600, 208, 3506, 600, false},
        {"the rate shown only before", 228, 3846, none, 226, 3806, 600, false},
        {"at 59.94 Hz", 20, 1000 + 334, 599, 0, 1000, 599, true},
        {"at 144 Hz", 13, 1090, 1440, 10, 1069, 1440, true},
        {"no rate shown", 228, 3846, none, 226, 3806, none, std::nullopt},
        {"a rate far from any refresh rate: frames skipped in no fixed order", 228, 3860, 400, 226, 3806, 400, std::nullopt},
        {"a rate a stall brought below 60: a step shorter than a refresh", 208, 3500, 553, 207, 3490, 553, false},
        {"a rate a stall brought below 60: a refresh on", 208, 3507, 553, 207, 3490, 553, true},
        {"a rate a stall brought below 60: frames skipped", 208, 3540, 553, 207, 3490, 553, true},
        {"the counter went back", 226, 3806, 600, 228, 3840, 600, std::nullopt},
        {"more than 30 frames on", 300, 5846, 600, 226, 3806, 600, std::nullopt},
        {"the time code went back", 228, 100, 600, 226, 3806, 600, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reader::TimeCodeFollows(c.counter, c.timeMs, c.fps, c.counterBefore, c.timeBefore, c.fpsBefore), c.follows)
            << c.what;
    }
}

DisplayReading Reading(float left, unsigned counter, unsigned timeMs) {
    DisplayReading reading;
    reading.quad = {cv::Point2f(left, 100), cv::Point2f(left + 400, 100), cv::Point2f(left + 400, 400), cv::Point2f(left, 400)};
    reading.status = Status::Read;
    reading.counter = counter;
    reading.timeMs = timeMs;
    reading.fpsTenths = 600;
    reading.screenSize = {1024, 768};
    return reading;
}

// Two displays side by side, filmed every second display frame. Each picture lists what each
// display shows; the check must refuse exactly the readings marked.
TEST(TimeCodeContinuity, RefusesTheReadingThatBreaksTheStep) {
    struct Picture {
        unsigned leftCounter, leftTime, rightCounter, rightTime;
        bool leftRefused, rightRefused;
    };
    const Picture pictures[] = {
        {226, 3806, 224, 3773, false, false},
        {228, 3846, 226, 3806, true, false},   // the left's 3.840 misread
        {228, 3846, 226, 3806, true, false},   // the same frame filmed again, misread again
        {230, 3873, 228, 3840, false, false},  // follows the left's last reading let through
        {232, 3906, 230, 3873, false, false},
        {234, 9000, 232, 3906, true, false},   // the left paused (its time code jumps) ...
        {236, 9033, 234, 9000, false, true},   // ... and goes on from there; the right now jumps
        {238, 9066, 236, 9033, false, false},
    };
    reader::TimeCodeContinuity continuity;
    for (std::size_t p = 0; p < std::size(pictures); ++p) {
        const Picture& picture = pictures[p];
        std::vector<DisplayReading> displays = {Reading(50, picture.leftCounter, picture.leftTime),
                                                Reading(900, picture.rightCounter, picture.rightTime)};
        continuity.Check(displays);
        SCOPED_TRACE("picture " + std::to_string(p));
        EXPECT_EQ(displays[0].status == Status::Unreadable, picture.leftRefused);
        EXPECT_EQ(displays[1].status == Status::Unreadable, picture.rightRefused);
        for (const DisplayReading& display : displays) {
            if (display.status != Status::Read) {
                EXPECT_FALSE(display.counter || display.timeMs || display.fpsTenths);
                EXPECT_FALSE(display.reason.empty());
            }
        }
    }
    // Another video: nothing to compare with.
    continuity.Reset();
    std::vector<DisplayReading> fresh = {Reading(50, 100, 1)};
    continuity.Check(fresh);
    EXPECT_EQ(fresh[0].status, Status::Read);
}

}  // namespace
