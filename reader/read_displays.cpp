// ReadDisplays: find the screens, view each one upright, tell its pattern and hand it to that
// pattern's reader; then name the displays by where they sit.
#include "reader/read_displays.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "reader/channel_alignment.h"
#include "reader/moire.h"
#include "reader/pattern_readers.h"
#include "reader/screen_finder.h"
#include "reader/screen_light.h"
#include "reader/screen_sizes.h"
#include "reader/screen_veil.h"
#include "reader/veil.h"

namespace reader {
namespace {

// Below this many picture pixels of text cell height, digits cannot be told apart reliably.
constexpr double kSmallestCell = 9.0;

// The text cell the pattern's digits use, in screen pixels, to judge whether they can be read.
double DigitCellHeight(Pattern pattern, int width, int height) {
    switch (pattern) {
        case Pattern::ClockDial:
            return std::min(width, height) / 2 / 5;
        case Pattern::FrameLog:
            return height / 30;
        case Pattern::MovingBars:
            return height / 16;
        case Pattern::Unknown:
            break;
    }
    return 0;
}

void NamePositions(std::vector<DisplayReading>* displays) {
    auto centre = [](const DisplayReading& d) {
        cv::Point2f c(0, 0);
        for (const auto& p : d.quad) {
            c += p * 0.25f;
        }
        return c;
    };
    if (displays->size() == 1) {
        (*displays)[0].position = "centre";
        return;
    }
    float spreadX = 0, spreadY = 0;
    for (const auto& a : *displays) {
        for (const auto& b : *displays) {
            spreadX = std::max(spreadX, std::abs(centre(a).x - centre(b).x));
            spreadY = std::max(spreadY, std::abs(centre(a).y - centre(b).y));
        }
    }
    const bool sideBySide = spreadX >= spreadY;
    std::sort(displays->begin(), displays->end(), [&](const DisplayReading& a, const DisplayReading& b) {
        return sideBySide ? centre(a).x < centre(b).x : centre(a).y < centre(b).y;
    });
    for (std::size_t i = 0; i < displays->size(); ++i) {
        if (displays->size() == 2) {
            (*displays)[i].position = sideBySide ? (i == 0 ? "left" : "right") : (i == 0 ? "top" : "bottom");
        } else {
            (*displays)[i].position = (sideBySide ? "left-" : "top-") + std::to_string(i + 1);
        }
    }
}

// Displays of one picture show frames of one run, so between any two the time codes differ by
// about as many frame periods as the counters differ by frames. A screen torn by scan-out (its
// counter from one frame, its time code from the next) breaks that by a whole period, which no
// check within one screen can see when the lit tick or the band sits above the tear. Both
// displays of a pair that disagrees are refused: which of them is torn cannot be told.
void CheckAgainstEachOther(std::vector<DisplayReading>* displays) {
    constexpr long kTimeCodeWrap = 100L * 3600L * 1000L, kCounterWrap = 100000L;
    auto shortWay = [](long difference, long wrap) {
        difference = ((difference % wrap) + wrap) % wrap;
        return difference > wrap / 2 ? difference - wrap : difference;
    };
    std::vector<bool> torn(displays->size(), false);
    for (std::size_t i = 0; i < displays->size(); ++i) {
        for (std::size_t j = i + 1; j < displays->size(); ++j) {
            const DisplayReading &a = (*displays)[i], &b = (*displays)[j];
            if (a.status != Status::Read || b.status != Status::Read) {
                continue;
            }
            // One counter is one frame, drawn with one time code on every display: the same
            // count with two time codes is a digit misread on one of them.
            if (*a.counter == *b.counter && *a.timeMs != *b.timeMs) {
                torn[i] = torn[j] = true;
                continue;
            }
            // The period from the rate the displays print; before the first rate is measured
            // there is none to check against.
            const unsigned tenths = std::max(a.fpsTenths.value_or(0), b.fpsTenths.value_or(0));
            if (tenths == 0) {
                continue;
            }
            const double period = 10000.0 / tenths;
            // Each time code is truncated to its millisecond, so two of them may differ by up to
            // one more or less than their frames' distance: at 1000 Hz that is a whole period.
            const double tolerance = std::max(0.5 * period, 1.5);
            const long frames = shortWay(static_cast<long>(*a.counter) - static_cast<long>(*b.counter), kCounterWrap);
            const long ms = shortWay(static_cast<long>(*a.timeMs) - static_cast<long>(*b.timeMs), kTimeCodeWrap);
            if (std::abs(static_cast<double>(ms) - static_cast<double>(frames) * period) > tolerance) {
                torn[i] = torn[j] = true;
            }
        }
    }
    for (std::size_t i = 0; i < displays->size(); ++i) {
        if (torn[i]) {
            RefuseReading((*displays)[i], "counter and time code disagree with the other display's (a screen torn "
                                          "between two frames, or a digit misread)");
        }
    }
}

constexpr const char* kNoPattern = "no test pattern recognised on the screen";

// What the screen shows when it is `size` pixels large; `overview` is the whole screen, upright.
// `ownBgr`, when given, is the picture itself, `bgr` a copy of it with its colours smoothed.
Finding ReadAtSize(const cv::Mat& bgr, const cv::Mat* ownBgr, const std::array<cv::Point2f, 4>& corners,
                   Pattern pattern, const cv::Mat& overview, cv::Size size, const Options& options) {
    const ScreenView view(bgr, corners, size);
    const std::optional<ScreenView> own =
        ownBgr != nullptr ? std::optional<ScreenView>(std::in_place, *ownBgr, corners, size) : std::nullopt;
    const double cell = DigitCellHeight(pattern, view.width(), view.height()) * view.pictureScale();
    if (cell < kSmallestCell) {
        return Finding::Refused("too small: its text is " + std::to_string(static_cast<int>(cell)) + " pixels high");
    }
    switch (pattern) {
        case Pattern::ClockDial:
            return ReadClockDial(view, own ? &*own : nullptr, overview, options);
        case Pattern::FrameLog:
            return ReadFrameLog(view, own ? &*own : nullptr, options);
        case Pattern::MovingBars:
            return ReadMovingBars(view, overview, options);
        case Pattern::Unknown:
            break;
    }
    return Finding::Refused(kNoPattern);
}

// The whole screen, upright, 240 rows high, as if it were `size` pixels large.
cv::Mat Overview(const cv::Mat& bgr, const std::array<cv::Point2f, 4>& corners, cv::Size size) {
    const ScreenView whole(bgr, corners, size);
    const int overviewHeight = 240;
    return whole.Sample(cv::Rect2d(0, 0, whole.width(), whole.height()),
                        cv::Size(std::max(1, static_cast<int>(std::lround(overviewHeight * whole.aspect()))), overviewHeight));
}

// The pattern a screen shows, told from its colours.
Pattern TellPattern(const cv::Mat& bgr, const std::array<cv::Point2f, 4>& corners) {
    return ClassifyPattern(Overview(bgr, corners, CandidateSizes(SeenAspect(bgr, corners)).front()));
}

// `readAt`, when given, is the size the same screen was read at in an earlier picture: tried first.
// With `anyProportions`, the common sizes of other proportions are tried last.
// `pattern`, when known, is taken as the screen's pattern rather than told from its colours.
// `ownBgr`, when given, is the picture itself, `bgr` a copy of it with its colours smoothed:
// the warning's colour is told there.
DisplayReading ReadScreen(const cv::Mat& bgr, const std::array<cv::Point2f, 4>& corners, const Options& options,
                          const cv::Size& readAt = {}, bool anyProportions = false, Pattern pattern = Pattern::Unknown,
                          const cv::Mat* ownBgr = nullptr) {
    DisplayReading display;
    display.quad = corners;
    std::vector<cv::Size> sizes = CandidateSizes(SeenAspect(bgr, corners));
    if (const auto at = std::find(sizes.begin(), sizes.end(), readAt); at != sizes.end()) {
        std::rotate(sizes.begin(), at, at + 1);
    } else if (readAt.area() > 0) {
        sizes.insert(sizes.begin(), readAt);
    }
    if (anyProportions) {
        for (const cv::Size& size : CommonSizes()) {
            if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) {
                sizes.push_back(size);
            }
        }
    }
    const cv::Mat overview = Overview(bgr, corners, sizes.front());
    display.pattern = pattern != Pattern::Unknown ? pattern : ClassifyPattern(overview);
    if (display.pattern == Pattern::Unknown) {
        display.reason = kNoPattern;
        return display;
    }
    // The screen is read in the pixel grid of each size it may have, the likeliest first; a
    // wrong grid puts the text where it is not, so its digits fail their checks and are refused.
    // A reading is taken from the first size that gives one. Short of that, two frames seen
    // together are worth reporting over a plain refusal (the more so when they are named), and
    // otherwise the likeliest size's reason stands.
    std::optional<Finding> chosen;
    for (const cv::Size& size : sizes) {
        Finding finding = ReadAtSize(bgr, ownBgr, corners, display.pattern, overview, size, options);
        if (finding.status == Status::Read) {
            chosen = std::move(finding);
            display.screenSize = size;
            break;
        }
        if (!chosen || (finding.status == Status::Blended && chosen->status != Status::Blended) ||
            (finding.status == Status::Blended && finding.blendedFirst && !chosen->blendedFirst)) {
            chosen = std::move(finding);
        }
    }
    display.status = chosen->status;
    display.reason = chosen->reason;
    if (chosen->status == Status::Read) {
        display.counter = chosen->counter;
        display.timeMs = chosen->timeMs;
        display.fpsTenths = chosen->fpsTenths;
        display.warning = chosen->warning;
    } else if (chosen->status == Status::Blended) {
        display.blendedFirst = chosen->blendedFirst;
    }
    return display;
}

// A second reading of a screen replaces the first when it reads.
void KeepIfRead(DisplayReading& display, DisplayReading again) {
    if (again.status == Status::Read) {
        display = std::move(again);
    }
}

// A screen read as it is and, when that gives no reading, again with the veil of added light
// its bezel shows taken away: a lamp's light lifts the dial's black ticks and the text's ink
// until no reader can tell them from what is lit.
DisplayReading ReadUnderVeil(const cv::Mat& bgr, const std::array<cv::Point2f, 4>& corners, const Options& options) {
    DisplayReading display = ReadScreen(bgr, corners, options);
    if (display.status != Status::Read) {
        if (const auto clear = WithoutVeilOverScreen(bgr, corners)) {
            KeepIfRead(display, ReadScreen(*clear, corners, options));
        }
    }
    return display;
}

// A screen the search found, read as it is and, where that gives no reading, again with one
// of a camera's faults mended over it; the first of those readings that reads is kept, and
// every check applies to it as to any other.
DisplayReading ReadMendingCameraFaults(const cv::Mat& picture, const std::array<cv::Point2f, 4>& corners,
                                       const Options& options) {
    DisplayReading display = ReadScreen(picture, corners, options);
    const cv::Rect area = cv::boundingRect(std::vector<cv::Point2f>(corners.begin(), corners.end()));
    if (display.status != Status::Read && !display.blendedFirst) {
        // Colour fringes from the lens cost many readings: the same screen is read again
        // with red and blue moved back onto green where it stands (not a blend whose two
        // frames were named: the picture showed that two ways).
        if (const auto aligned = AlignChannels(picture, area)) {
            KeepIfRead(display, ReadScreen(*aligned, corners, options));
        }
    }
    if (display.status != Status::Read) {
        // A camera's white balance and its lens's falloff change the screen's colours and
        // its white across it: read again with its light levelled. A blend named too: where
        // the light falls off towards a corner, the log's newest line there looks half
        // written and its neighbours still count in order, so a pair is named that the
        // screen never showed. Levelling takes away only the smooth falloff (a line really
        // half written keeps half its ink), so a whole frame read once it is levelled is
        // what the screen showed.
        if (const auto levelled = LevelScreenLight(picture, corners)) {
            KeepIfRead(display, ReadScreen(*levelled, corners, options));
        }
    }
    if (display.status != Status::Read && display.reason == kNoPattern) {
        // The screen's subpixels beating with the sensor's pitch colour it in bands, and its
        // pattern is not told by its colours: told again with the beat smoothed away, the
        // screen is then read in the picture's own pixels, through every check, and where the
        // bands still cost its text, from the smoothed pixels (the warning, whose thin red
        // letters the smoothing takes colour from, told from the picture's own colours). Where
        // even the smoothed colours leave the pattern untold (bands wider than the smoothing's
        // reach), the screen is read as a log: its white ground and black lines keep their
        // light through the beat, and its thirty lines counting down one a line, through every
        // check, make no other screen pass for one.
        const double screenPixel =
            cv::norm(corners[1] - corners[0]) / CandidateSizes(SeenAspect(picture, corners)).front().width;
        if (const auto smoothed = WithoutMoire(picture, area, screenPixel)) {
            Pattern told = TellPattern(*smoothed, corners);
            told = told != Pattern::Unknown ? told : Pattern::FrameLog;
            KeepIfRead(display, ReadScreen(picture, corners, options, {}, false, told));
            if (display.status != Status::Read) {
                KeepIfRead(display, ReadScreen(*smoothed, corners, options, {}, false, told, &picture));
            }
        }
    }
    return display;
}

// The ways a picture can be the screens themselves, with no room around them: a screenshot,
// the tool's captured frame or a capture card's frame is one screen; the span layouts put two
// side by side or one above the other. Corners lie on the picture's outer edges (picture
// coordinates count pixel centres, so the edge is half a pixel out).
std::vector<std::vector<std::array<cv::Point2f, 4>>> WholePictureLayouts(const cv::Size& size) {
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    auto quad = [](float x0, float y0, float x1, float y1) {
        return std::array<cv::Point2f, 4>{cv::Point2f(x0 - 0.5f, y0 - 0.5f), cv::Point2f(x1 - 0.5f, y0 - 0.5f),
                                          cv::Point2f(x1 - 0.5f, y1 - 0.5f), cv::Point2f(x0 - 0.5f, y1 - 0.5f)};
    };
    return {{quad(0, 0, w, h)},
            {quad(0, 0, w / 2, h), quad(w / 2, 0, w, h)},
            {quad(0, 0, w, h / 2), quad(0, h / 2, w, h)}};
}

// The screen's own pixel size when the quad is an upright rectangle of the picture: a
// screenshot is read first in the grid it was taken in.
cv::Size UprightSize(const std::array<cv::Point2f, 4>& corners) {
    return cv::Size(static_cast<int>(std::lround(corners[1].x - corners[0].x)),
                    static_cast<int>(std::lround(corners[3].y - corners[0].y)));
}

bool IsWholePictureQuad(const std::array<cv::Point2f, 4>& corners, const cv::Size& size) {
    for (const auto& layout : WholePictureLayouts(size)) {
        for (const auto& quad : layout) {
            if (quad == corners) {
                return true;
            }
        }
    }
    return false;
}

// Reads the picture as the screens themselves: the layout with the most displays read, and
// among equals the simplest. Nothing when no layout reads a display.
std::optional<std::vector<DisplayReading>> ReadAsScreens(const cv::Mat& picture, const Options& options) {
    std::optional<std::vector<DisplayReading>> best;
    std::size_t bestRead = 0;
    for (const auto& layout : WholePictureLayouts(picture.size())) {
        std::vector<DisplayReading> displays;
        for (const auto& corners : layout) {
            // A picture that is one screen may be that screen stretched to other proportions.
            displays.push_back(ReadScreen(picture, corners, options, UprightSize(corners), layout.size() == 1));
        }
        CheckAgainstEachOther(&displays);
        const auto read = static_cast<std::size_t>(std::count_if(
            displays.begin(), displays.end(), [](const DisplayReading& d) { return d.status == Status::Read; }));
        if (read > bestRead) {
            bestRead = read;
            best = std::move(displays);
            if (read == layout.size()) {
                break;
            }
        }
    }
    return best;
}

cv::Point2f Centre(const std::array<cv::Point2f, 4>& corners) {
    return (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
}

bool Contains(const std::array<cv::Point2f, 4>& corners, const cv::Point2f& point) {
    const std::vector<cv::Point2f> outline(corners.begin(), corners.end());
    return cv::pointPolygonTest(outline, point, false) >= 0;
}

// Screens a further search found (in frames or rooms that are not dark, or under a lamp's
// veil): each one is read unless a display read already covers it; one that reads replaces the
// unread displays it lies in (its frame and the wall taken together for a screen, say).
void ReadFoundScreens(const cv::Mat& picture, const std::vector<ScreenQuad>& found, const Options& options,
                      std::vector<DisplayReading>* displays) {
    std::vector<std::array<cv::Point2f, 4>> tried;
    for (const ScreenQuad& screen : found) {
        const cv::Point2f centre = Centre(screen.corners);
        const bool covered = std::any_of(displays->begin(), displays->end(), [&](const DisplayReading& d) {
            return d.status == Status::Read && Contains(d.quad, centre);
        });
        // The same screen found at another level of light is read once.
        const bool again = std::any_of(tried.begin(), tried.end(), [&](const std::array<cv::Point2f, 4>& quad) {
            double far = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                far = std::max(far, static_cast<double>(cv::norm(quad[k] - screen.corners[k])));
            }
            return far < 0.02 * cv::norm(quad[2] - quad[0]);
        });
        if (covered || again) {
            continue;
        }
        tried.push_back(screen.corners);
        DisplayReading display = ReadUnderVeil(picture, screen.corners, options);
        if (display.status != Status::Read) {
            continue;
        }
        displays->erase(std::remove_if(displays->begin(), displays->end(),
                                       [&](const DisplayReading& d) {
                                           return d.status != Status::Read && Contains(d.quad, centre);
                                       }),
                        displays->end());
        displays->push_back(std::move(display));
    }
}

// Every display of the picture found and read, before they are named by position.
std::vector<DisplayReading> FindAndRead(const cv::Mat& picture, const Options& options) {
    std::vector<DisplayReading> displays;
    for (const ScreenQuad& screen : FindScreens(picture, options.minScreenArea)) {
        if (screen.cutOff) {
            // Only a region that shows a pattern is a display cut off; the rest is the room.
            // Its inner part only, so that no bezel or room at its sides joins in.
            cv::Rect box = cv::Rect(cv::Point(screen.corners[0]), cv::Point(screen.corners[2])) &
                           cv::Rect(0, 0, picture.cols, picture.rows);
            box = cv::Rect(box.x + box.width / 10, box.y + box.height / 10, box.width * 8 / 10, box.height * 8 / 10);
            if (box.width < 8 || box.height < 8) {
                continue;
            }
            cv::Mat overview;
            cv::resize(picture(box), overview, cv::Size(160, std::max(8, 160 * box.height / box.width)), 0, 0, cv::INTER_AREA);
            if (ClassifyPattern(overview) == Pattern::Unknown) {
                continue;
            }
            DisplayReading display;
            display.pattern = ClassifyPattern(overview);
            display.quad = screen.corners;
            display.reason = "cut off at the picture's edge";
            displays.push_back(display);
            continue;
        }
        displays.push_back(ReadMendingCameraFaults(picture, screen.corners, options));
    }
    const bool unread =
        displays.empty() ||
        !std::all_of(displays.begin(), displays.end(), [](const DisplayReading& d) { return d.status == Status::Read; });
    if (unread) {
        ReadFoundScreens(picture, FindScreensInLightFrames(picture, options.minScreenArea), options, &displays);
    }
    // A lamp's veil can lift a bezel as high as the wall beside it, and the first search then
    // loses that screen without a trace: the bezels are followed when a screen is left unread,
    // and otherwise when a cheap coarse look at them shows a screen no display read covers.
    bool glimpsed = false;
    if (!unread) {
        for (const ScreenQuad& screen : FindScreensBetweenDarkEdges(picture, options.minScreenArea, true)) {
            const cv::Point2f centre = Centre(screen.corners);
            glimpsed = glimpsed || std::none_of(displays.begin(), displays.end(),
                                                [&](const DisplayReading& d) { return Contains(d.quad, centre); });
        }
    }
    if (unread || glimpsed) {
        ReadFoundScreens(picture, FindScreensBetweenDarkEdges(picture, options.minScreenArea), options, &displays);
    }
    CheckAgainstEachOther(&displays);
    // With no screen read inside the picture, the picture may be the screen itself.
    if (std::none_of(displays.begin(), displays.end(), [](const DisplayReading& d) { return d.status == Status::Read; })) {
        if (auto whole = ReadAsScreens(picture, options)) {
            displays = std::move(*whole);
        }
    }
    return displays;
}

std::size_t ReadCount(const std::vector<DisplayReading>& displays) {
    return static_cast<std::size_t>(
        std::count_if(displays.begin(), displays.end(), [](const DisplayReading& d) { return d.status == Status::Read; }));
}

}  // namespace

void RefuseReading(DisplayReading& display, std::string reason) {
    display.status = Status::Unreadable;
    display.reason = std::move(reason);
    display.counter.reset();
    display.timeMs.reset();
    display.fpsTenths.reset();
    display.warning = false;
    display.screenSize = {};
}

std::vector<DisplayReading> ReadDisplays(const cv::Mat& picture, const Options& options) {
    std::vector<DisplayReading> displays;
    if (picture.empty() || picture.type() != CV_8UC3) {
        return displays;
    }
    displays = FindAndRead(picture, options);
    const bool blendSeen =
        std::any_of(displays.begin(), displays.end(), [](const DisplayReading& d) { return d.status == Status::Blended; });
    if ((displays.empty() || ReadCount(displays) < displays.size()) && !blendSeen) {
        // Under a lamp's veil the search may have lost screens in the light: searched again
        // with the veil taken away, and read there with every check, the readings that come
        // out are kept when they are more. A display seen blended keeps that finding: the
        // picture showed two frames there, and no second search may make it one.
        if (const auto clear = WithoutVeil(picture)) {
            std::vector<DisplayReading> again = FindAndRead(*clear, options);
            if (ReadCount(again) > ReadCount(displays)) {
                displays = std::move(again);
            }
        }
    }
    NamePositions(&displays);
    return displays;
}

std::optional<std::vector<DisplayReading>> ReadDisplaysNear(const cv::Mat& picture, const std::vector<DisplayReading>& before,
                                                            double reach, const Options& options) {
    if (picture.empty() || picture.type() != CV_8UC3 || before.empty()) {
        return std::nullopt;
    }
    const cv::Rect2f inside(static_cast<float>(reach), static_cast<float>(reach),
                            static_cast<float>(picture.cols - 1 - 2 * reach), static_cast<float>(picture.rows - 1 - 2 * reach));
    std::vector<DisplayReading> displays;
    for (const DisplayReading& seen : before) {
        std::array<cv::Point2f, 4> corners = seen.quad;
        if (IsWholePictureQuad(corners, picture.size())) {
            // The picture was the screen itself: it still is, with no edge to find.
            displays.push_back(ReadScreen(picture, corners, options, seen.screenSize));
            if (displays.back().status != Status::Read) {
                return std::nullopt;
            }
            continue;
        }
        // The same tests as a screen found afresh: whole, large enough, its edges lit against
        // their surround, then read with every check.
        if (!RefineScreenEdges(picture, &corners, reach)) {
            return std::nullopt;
        }
        const std::vector<cv::Point2f> outline(corners.begin(), corners.end());
        if (!cv::isContourConvex(outline) || cv::contourArea(outline) < options.minScreenArea) {
            return std::nullopt;
        }
        for (const cv::Point2f& corner : corners) {
            if (!inside.contains(corner)) {
                return std::nullopt;
            }
        }
        displays.push_back(ReadScreen(picture, corners, options, seen.screenSize));
        if (displays.back().status != Status::Read) {
            return std::nullopt;
        }
    }
    CheckAgainstEachOther(&displays);
    if (std::any_of(displays.begin(), displays.end(), [](const DisplayReading& d) { return d.status != Status::Read; })) {
        return std::nullopt;
    }
    NamePositions(&displays);
    return displays;
}

const char* PatternName(Pattern pattern) {
    switch (pattern) {
        case Pattern::ClockDial:
            return "clock";
        case Pattern::FrameLog:
            return "log";
        case Pattern::MovingBars:
            return "bars";
        case Pattern::Unknown:
            break;
    }
    return "unknown";
}

const char* StatusName(Status status) {
    switch (status) {
        case Status::Read:
            return "read";
        case Status::Blended:
            return "blended";
        case Status::Unreadable:
            break;
    }
    return "unreadable";
}

}  // namespace reader
