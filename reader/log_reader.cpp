// The frame log: 60 lines in two columns of 30, the 30 newest written and the 30 after them
// empty. The newest line is the last written one before the empty run; the lines before it
// count down by one a line.
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "patterns/pattern_geometry.h"
#include "reader/pattern_readers.h"

namespace reader {
namespace {

enum class LineState { Empty, Partial, Full };

struct LogLayout {
    FontSize font;
    int rowHeight = 0, charWidth = 0, advance = 0, width = 0;
    cv::Point2d LineTopLeft(int line) const {
        const int column = line < kLogRows ? 0 : width / 2;
        return {static_cast<double>(column + charWidth), static_cast<double>((line % kLogRows) * rowHeight)};
    }
};

// With `inPlace`, only a counter standing where this screen size puts its line: a grid of a
// slightly different size still finds and reads the text a little off its rows, but measures
// the rows' ink across two lines.
std::optional<unsigned> ReadCounter(const ScreenView& view, const LogLayout& layout, int line, const Options& options,
                                    bool inPlace = false) {
    const LineRead read = ReadLine(view, Ink::DarkOnLight, {layout.font, layout.LineTopLeft(line), "ddddd"});
    if (!Confident(read, options)) {
        return std::nullopt;
    }
    if (inPlace && (std::abs(read.offset.y) > 0.15 * layout.rowHeight || std::abs(read.offset.x) > 0.3 * layout.advance)) {
        return std::nullopt;
    }
    return static_cast<unsigned>(std::stoul(read.text));
}

// "Warning" is the only red on the log: large dark-red letters across the centre. Whether the
// centre holds enough of their colour.
bool CentreLooksRed(const ScreenView& view, int width, int height) {
    const cv::Mat centre =
        view.Sample(cv::Rect2d(0.4 * width, 0.5 * height - height / 30.0, 0.2 * width, height / 15.0), cv::Size(80, 20));
    // The warning's red is dark; a lens's red fringe along black text on the white ground is as
    // bright as the ground.
    double ground = 0;
    for (int y = 0; y < centre.rows; ++y) {
        for (int x = 0; x < centre.cols; ++x) {
            const cv::Vec3b p = centre.at<cv::Vec3b>(y, x);
            ground = std::max(ground, static_cast<double>(std::max({p[0], p[1], p[2]})));
        }
    }
    int reddish = 0;
    for (int y = 0; y < centre.rows; ++y) {
        for (int x = 0; x < centre.cols; ++x) {
            const cv::Vec3b p = centre.at<cv::Vec3b>(y, x);
            reddish += (p[2] > p[1] + 40 && p[2] > p[0] + 40 && p[2] < 0.8 * ground) ? 1 : 0;
        }
    }
    return reddish > static_cast<int>(0.04 * centre.total());
}

// Under moiré the beat's bands of red across the white ground leave the picture's own colours
// unclear about the warning. In the copy with the beat smoothed away its absence still shows
// two ways: no red letters there, and no shape of the word in the brightness, which the
// smoothing keeps (the letters are dark on the white ground, whatever colour the copy left
// them). Where the word is written its dark shape matches well above this (a third and more in
// the pictures measured, 0.15 at most where it is not), red or not.
bool WarningAbsentInSmoothed(const ScreenView& smoothed, const FontSize& font, const cv::Point2d& at, int width, int height) {
    constexpr double kDarkWordAbsent = 0.2;
    return SeeWarning(smoothed, font, at, CentreLooksRed(smoothed, width, height)) == false &&
           WordScore(smoothed, Ink::DarkOnLight, font, at, "Warning") < kDarkWordAbsent;
}

}  // namespace

Finding ReadFrameLog(const ScreenView& view, const ScreenView* own, const Options& options) {
    LogLayout layout;
    layout.width = view.width();
    const int height = view.height();
    const FontCell cell = LogFont(layout.width, height);
    layout.rowHeight = cell.height;
    layout.charWidth = cell.width;
    layout.font = {layout.rowHeight, layout.charWidth};
    layout.advance = MeasureFont(layout.font).advance;

    // How much ink each line holds, measured where "Warning" can never lie: the left column's
    // first 18 characters and the right column's last 20.
    std::array<double, 60> ink{};
    for (int column = 0; column < 2; ++column) {
        const double left = column * (layout.width / 2) + layout.charWidth + (column == 0 ? 0 : 6 * layout.advance);
        const double chars = column == 0 ? 18 : 20;
        const cv::Mat strip = InkSample(view, Ink::DarkOnLight, cv::Rect2d(left, 0, chars * layout.advance, 30.0 * layout.rowHeight),
                                        cv::Size(static_cast<int>(chars * 3), 30 * 6));
        for (int row = 0; row < 30; ++row) {
            ink[static_cast<std::size_t>(column * 30 + row)] = cv::mean(strip.rowRange(row * 6, row * 6 + 6))[0];
        }
    }
    const double emptiest = *std::min_element(ink.begin(), ink.end());
    const double fullest = *std::max_element(ink.begin(), ink.end());
    if (fullest - emptiest < 0.04) {
        return Finding::Refused("no log lines to read");
    }
    std::array<LineState, 60> state{};
    bool partial = false;
    for (std::size_t i = 0; i < 60; ++i) {
        const double level = (ink[i] - emptiest) / (fullest - emptiest);
        state[i] = level > 0.62 ? LineState::Full : level < 0.3 ? LineState::Empty : LineState::Partial;
        partial = partial || state[i] == LineState::Partial;
    }

    auto at = [&](int line) { return state[static_cast<std::size_t>((line + 60) % 60)]; };
    auto levelAt = [&](int line) { return (ink[static_cast<std::size_t>((line + 60) % 60)] - emptiest) / (fullest - emptiest); };
    if (partial) {
        // A frame writes the line below its newest and empties the line 30 further on, so an
        // exposure over frames n and n + 1 shows the line below n's newest half written, with
        // only empty lines after it, and (once the ring is full) the line 30 on half emptied:
        // the two shares add up to one whole line. Anything else half inked is not two frames
        // but a picture the reader cannot tell lines apart in, and states nothing.
        int below = -1, places = 0;
        for (int line = 0; line < 60; ++line) {
            if (at(line) == LineState::Partial && at(line - 1) == LineState::Full && at(line + 1) == LineState::Empty) {
                below = line;
                ++places;
            }
        }
        bool shaped = places == 1;
        bool halfEmptied = false;
        for (int line = 0; line < 60 && shaped; ++line) {
            if (at(line) == LineState::Partial && line != below) {
                // The half-emptied oldest line: its share and the new line's add up to one.
                shaped = (line + 60 - below) % 60 == 30 && std::abs(levelAt(line) + levelAt(below) - 1.0) < 0.3;
                halfEmptied = shaped;
            }
        }
        // Once 29 whole lines stand above the half-written one the ring is full, and the next
        // frame must have emptied the oldest: without it there is no second sign of two frames.
        int whole = 0;
        while (whole < 29 && at(below - 1 - whole) == LineState::Full) {
            ++whole;
        }
        shaped = shaped && (whole < 29 || halfEmptied);
        if (!shaped) {
            return Finding::Refused("log lines neither whole nor empty where no frame writes them");
        }
        Finding blended;
        blended.status = Status::Blended;
        blended.reason = "a log line half written: two frames exposed together";
        // The pair is named only when the last whole line's counter fits its place and the
        // line above it counts one less.
        const int last = (below + 59) % 60;
        if (at(last - 1) == LineState::Full) {
            const auto counter = ReadCounter(view, layout, last, options, true);
            const auto before = ReadCounter(view, layout, (last + 59) % 60, options, true);
            if (counter && before && (static_cast<unsigned>(last) + 100000u - *counter) % 20u == 0 &&
                (*before + 1u) % 100000u == *counter) {
                blended.blendedFirst = counter;
            }
        }
        return blended;
    }

    // The newest line: the last written one before an empty one. Lines left from an earlier
    // showing of the log can make more than one such place; the newest is the highest count.
    int newest = -1;
    unsigned newestCounter = 0;
    for (int line = 0; line < 60; ++line) {
        if (at(line) != LineState::Full || at(line + 1) != LineState::Empty) {
            continue;
        }
        const auto counter = ReadCounter(view, layout, line, options);
        if (!counter) {
            return Finding::Refused("log line digits not clear enough to read (out of focus, too small, hidden or torn)");
        }
        if (newest < 0 || *counter > newestCounter) {
            newest = line;
            newestCounter = *counter;
        }
    }
    if (newest < 0) {
        return Finding::Refused("no newest log line (no written line is followed by an empty one)");
    }
    if ((static_cast<unsigned>(newest) + 100000u - newestCounter) % 20u != 0) {
        return Finding::Refused("counter " + std::to_string(newestCounter) + " does not fit its log line " +
                                std::to_string(newest));
    }
    // The line after the newest must be empty a second way: no counter reads there. A veil of
    // glare over the newest line's text lightens its ink until it measures as empty, and the
    // line before it would pass for the newest.
    if (const auto after = ReadCounter(view, layout, (newest + 1) % 60, options)) {
        return Finding::Refused("counter " + std::to_string(*after) + " stands in the line after the newest, measured empty");
    }
    // The lines before the newest must count down one a line; lines hidden under "Warning" or
    // not yet written are passed over, but a line that disagrees refuses the reading.
    int confirmed = 0;
    for (int back = 1; back <= 2; ++back) {
        if (at(newest - back) != LineState::Full) {
            break;
        }
        const auto earlier = ReadCounter(view, layout, (newest - back + 60) % 60, options);
        if (!earlier) {
            continue;
        }
        if ((*earlier + static_cast<unsigned>(back)) % 100000u != newestCounter) {
            return Finding::Refused("log lines not consecutive: " + std::to_string(*earlier) + " before " +
                                    std::to_string(newestCounter));
        }
        ++confirmed;
    }
    if (confirmed == 0 && at(newest - 1) == LineState::Full) {
        return Finding::Refused("the line before the newest cannot be read to confirm it");
    }

    const cv::Point2d topLeft = layout.LineTopLeft(newest);
    const LineRead timeLine =
        ReadLine(view, Ink::DarkOnLight, {layout.font, {topLeft.x + 6 * layout.advance, topLeft.y}, "dd:dd:dd.ddd"});
    if (!Confident(timeLine, options)) {
        return Finding::Refused("time code not clear enough to read (out of focus, too small, hidden or torn)");
    }
    const auto timeMs = ParseTimeCode(timeLine.text);
    if (!timeMs) {
        return Finding::Refused("the time code read is not a time: " + timeLine.text);
    }
    const RateRead rate = ReadRate(view, Ink::DarkOnLight, options, [&](const std::string& digits) {
        return TextLine{layout.font, {topLeft.x + 19 * layout.advance, topLeft.y}, "fps:" + digits};
    });
    if (!rate.confident || !rate.tenths) {
        return Finding::Refused("frame rate not clear enough to read");
    }

    Finding finding;
    finding.status = Status::Read;
    finding.counter = newestCounter;
    finding.timeMs = timeMs;
    // The log prints the rate from the first frame on, 0.0 before it is measured.
    finding.fpsTenths = rate.tenths;
    // Drawn centred in the warning font, half the log's rows high, with the face's own widths.
    const FontSize warningFont{height / 15, 0};
    const FontMetrics warningMetrics = MeasureFont(warningFont);
    const cv::Point2d warningAt(layout.width / 2 - 7 * warningMetrics.advance / 2, height / 2 - warningMetrics.cellHeight / 2);
    // Told from the picture's own colours when the view's were smoothed.
    const ScreenView& colour = own != nullptr ? *own : view;
    std::optional<bool> warning = SeeWarning(colour, warningFont, warningAt, CentreLooksRed(colour, layout.width, height));
    if (!warning && own != nullptr && WarningAbsentInSmoothed(view, warningFont, warningAt, layout.width, height)) {
        warning = false;
    }
    if (!warning) {
        return Finding::Refused("the centre is neither clearly \"Warning\" nor clearly without it");
    }
    finding.warning = *warning;
    return finding;
}

}  // namespace reader
