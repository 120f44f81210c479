// Following a display's time code through a video: the tool stamps every frame with the
// millisecond its drawing began and counts the frames, so between two pictures of one display
// the time code moves by the frames counted times the frame period, plus a whole period for
// every retrace the tool missed. A digit misread in one picture (a codec can wipe the stroke
// that tells a 0 from a 6) breaks that step, and the picture alone cannot show it.
#pragma once

#include <opencv2/core.hpp>

#include <optional>
#include <vector>

#include "reader/read_displays.h"

namespace reader {

class TimeCodeContinuity {
public:
    // Refuses every reading of `displays` (one picture of a video, the pictures handed over in
    // their order) whose time code does not follow from the last reading of the same display,
    // nor from the last one this check let through. A display is the same when its screen
    // stands where it stood. Readings with nothing to compare with (the first, or one after a
    // long gap) pass as they are. A frame the tool started late (a stall, a pause) breaks the
    // step as a misread digit does: the reading after it is refused, and the next one of a
    // later frame follows from it (another of the same frame does not).
    void Check(std::vector<DisplayReading>& displays);
    // Forgets every display: another video begins.
    void Reset() { tracks_.clear(); }

private:
    struct Seen {
        unsigned counter = 0;
        unsigned timeMs = 0;
        std::optional<unsigned> fpsTenths;
    };
    struct Track {
        cv::Point2f centre;
        float size = 0.0f;  // the screen's width in the picture, to tell whether it is the same
        Seen last;
        std::optional<Seen> passed;
    };
    std::vector<Track> tracks_;
};

// Whether a reading of `counter` at `timeMs` can follow one of `before`: the same counter
// with the same time code, or a later counter, at most 30 frames on, whose time code is on by
// the frames counted, or more by whole frame periods, within a few milliseconds of timing
// noise. The period is the frame rate shown (of either reading) when that is a refresh rate;
// a rate shown a little below one (frames stalled or skipped lately) only bounds the step from
// below, as no frame starts sooner than a refresh after the one before. Nothing when the two
// cannot be compared (no rate shown or none near a refresh rate, the counter went back or
// wrapped, too long a gap).
std::optional<bool> TimeCodeFollows(unsigned counter, unsigned timeMs, std::optional<unsigned> fpsTenths,
                                    unsigned counterBefore, unsigned timeBefore, std::optional<unsigned> fpsBefore);

}  // namespace reader
