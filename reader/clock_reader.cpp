// The clock dial: four centred rows inside a ring of 60 ticks, one of them lit. The lit tick
// moves one place a frame, in step with the counter.
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

#include "patterns/pattern_geometry.h"
#include "reader/pattern_readers.h"

namespace reader {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Brightness of the dimmest channel: white ticks and text are bright in all three, the black
// ticks and the blue ground are not.
double Whiteness(const cv::Mat& overview, cv::Point2d at) {
    double sum = 0;
    int count = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int x = static_cast<int>(std::lround(at.x)) + dx, y = static_cast<int>(std::lround(at.y)) + dy;
            if (x < 0 || y < 0 || x >= overview.cols || y >= overview.rows) {
                continue;
            }
            const cv::Vec3b p = overview.at<cv::Vec3b>(y, x);
            sum += std::min({p[0], p[1], p[2]});
            ++count;
        }
    }
    return count > 0 ? sum / count : 0.0;
}

}  // namespace

Finding ReadClockDial(const ScreenView& view, const ScreenView* own, const cv::Mat& overview, const Options& options) {
    const int width = view.width(), height = view.height();
    const DialShape dial = DialShapeOf(0, 0, width, height);
    const int cx = dial.cx, cy = dial.cy, r = dial.r;
    const int step = DialLineStep(r);
    const int y0 = cy - step / 2;
    const FontCell cell = DialFont(dial);
    const FontSize font{cell.height, cell.width};
    const FontMetrics metrics = MeasureFont(font);

    // The lit tick, sampled half-way along each tick.
    const double sx = static_cast<double>(overview.cols) / width, sy = static_cast<double>(overview.rows) / height;
    std::array<double, kDialTicks> ticks{};
    int lit = 0;
    for (int i = 0; i < kDialTicks; ++i) {
        const double angle = i / static_cast<double>(kDialTicks) * 2.0 * kPi, radius = 0.87 * r;
        ticks[static_cast<std::size_t>(i)] =
            Whiteness(overview, {(cx + std::sin(angle) * radius) * sx, (cy - std::cos(angle) * radius) * sy});
        if (ticks[static_cast<std::size_t>(i)] > ticks[static_cast<std::size_t>(lit)]) {
            lit = i;
        }
    }
    const double litValue = ticks[static_cast<std::size_t>(lit)];
    double runnerUp = 0;
    for (int i = 0; i < 60; ++i) {
        if (i != lit) {
            runnerUp = std::max(runnerUp, ticks[static_cast<std::size_t>(i)]);
        }
    }
    // The text is as white as the lit tick: the brightest of the overview stands for it.
    double white = 0;
    cv::Mat dimmest;
    {
        std::vector<cv::Mat> channels;
        cv::split(overview, channels);
        dimmest = cv::min(cv::min(channels[0], channels[1]), channels[2]);
        cv::minMaxLoc(dimmest, nullptr, &white);
    }
    if (litValue < 0.35 * white) {
        return Finding::Refused("no lit tick on the dial");
    }
    const TextLine counterAt{
        font, {static_cast<double>(CentredLineLeft(cx, 5 * metrics.advance)), static_cast<double>(y0 - step)}, "ddddd"};
    if (runnerUp > 0.25 * litValue) {
        Finding blended;
        blended.status = Status::Blended;
        blended.reason = "two ticks lit: two frames exposed together";
        // Two neighbouring ticks, and no third, are frames n and n + 1: the counter's cells then
        // hold both counts, and the one that explains them must sit on the earlier tick.
        const int before = (lit + 59) % 60, after = (lit + 1) % 60;
        const int other = ticks[static_cast<std::size_t>(before)] > ticks[static_cast<std::size_t>(after)] ? before : after;
        const int first = other == before ? before : lit;
        double third = 0;
        for (int i = 0; i < 60; ++i) {
            if (i != lit && i != other) {
                third = std::max(third, ticks[static_cast<std::size_t>(i)]);
            }
        }
        if (third < 0.25 * runnerUp) {
            const auto count = ReadBlendedCount(view, Ink::LightOnDark, counterAt, options.minDigitScore, options.minDigitMargin);
            if (count && (static_cast<unsigned>(first) + 100000u - *count) % 20u == 0) {
                blended.blendedFirst = count;
            }
        }
        return blended;
    }

    const LineRead counterLine = ReadLine(view, Ink::LightOnDark, counterAt);
    const LineRead timeLine =
        ReadLine(view, Ink::LightOnDark, {font, {static_cast<double>(CentredLineLeft(cx, 12 * metrics.advance)), static_cast<double>(y0)}, "dd:dd:dd.ddd"});
    if (!Confident(counterLine, options) || !Confident(timeLine, options)) {
        return Finding::Refused("digits not clear enough to read (out of focus, too small, blended or torn)");
    }
    const auto timeMs = ParseTimeCode(timeLine.text);
    if (!timeMs) {
        return Finding::Refused("the time code read is not a time: " + timeLine.text);
    }
    const unsigned counter = static_cast<unsigned>(std::stoul(counterLine.text));
    // The tick counts frames modulo 60 and the counter modulo 100000; since 100000 is 40 modulo 60,
    // after each wrap of the counter they agree only modulo 20.
    if ((static_cast<unsigned>(lit) + 100000u - counter) % 20u != 0) {
        return Finding::Refused("counter " + counterLine.text + " does not match the lit tick " + std::to_string(lit));
    }

    Finding finding;
    finding.status = Status::Read;
    finding.counter = counter;
    finding.timeMs = timeMs;

    // The rate row is missing until the first rate is measured.
    const FontMetrics m = metrics;
    const double rateInk = cv::mean(InkSample(view, Ink::LightOnDark,
                                              cv::Rect2d(cx - 2.0 * m.advance, y0 + step, 4.0 * m.advance, m.cellHeight),
                                              cv::Size(32, 16)))[0];
    const double groundInk = cv::mean(InkSample(view, Ink::LightOnDark,
                                                cv::Rect2d(cx - 2.0 * m.advance, y0 + step - 0.25 * m.cellHeight,
                                                           4.0 * m.advance, 0.2 * m.cellHeight),
                                                cv::Size(32, 4)))[0];
    // How much ink a row of text holds on this screen, from the counter's row: a dim or
    // underexposed picture has less between its text and ground, and a missing rate must not be
    // taken from that alone. Clearly below a tenth of it is no rate; between, it is unclear.
    const double counterInk = cv::mean(InkSample(view, Ink::LightOnDark,
                                                 cv::Rect2d(cx - 2.0 * m.advance, y0 - step, 4.0 * m.advance, m.cellHeight),
                                                 cv::Size(32, 16)))[0];
    const double textInk = counterInk - groundInk;
    if (textInk <= 0.0) {
        return Finding::Refused("the counter's row shows no ink to compare the rate's row with");
    }
    const double rateShare = (rateInk - groundInk) / textInk;
    if (rateShare > 0.1 && rateShare < 0.3) {
        return Finding::Refused("the frame rate's row is neither clearly written nor clearly empty");
    }
    if (rateShare >= 0.3) {
        const RateRead rate = ReadRate(view, Ink::LightOnDark, options, [&](const std::string& digits) {
            const std::string layout = digits + "fps";
            const int textWidth = static_cast<int>(layout.size()) * m.advance;
            return TextLine{font, {static_cast<double>(CentredLineLeft(cx, textWidth)), static_cast<double>(y0 + step)}, layout};
        });
        if (!rate.confident || !rate.tenths) {
            return Finding::Refused("frame rate not clear enough to read");
        }
        finding.fpsTenths = rate.tenths;
    }

    // "Warning" is dark red on the blue ground: red above both other channels. Told from the
    // picture's own colours when the view's were smoothed.
    const ScreenView& colour = own != nullptr ? *own : view;
    const cv::Mat row = colour.Sample(cv::Rect2d(cx - 3.5 * m.advance, y0 + 2 * step, 7.0 * m.advance, m.cellHeight),
                                    cv::Size(70, 20));
    int reddish = 0;
    for (int y = 0; y < row.rows; ++y) {
        for (int x = 0; x < row.cols; ++x) {
            const cv::Vec3b p = row.at<cv::Vec3b>(y, x);
            // The warning's red is dark; a lens's red fringe along the white text is as bright
            // as the text itself.
            reddish += (p[2] > p[1] + 0.12 * white && p[2] > p[0] + 0.12 * white && p[2] < 0.8 * white) ? 1 : 0;
        }
    }
    const auto warning = SeeWarning(colour, font, {cx - 3.5 * m.advance, static_cast<double>(y0 + 2 * step)},
                                    reddish > static_cast<int>(0.05 * row.total()));
    if (!warning) {
        return Finding::Refused("the fourth row is neither clearly \"Warning\" nor clearly without it");
    }
    finding.warning = *warning;
    return finding;
}

}  // namespace reader
