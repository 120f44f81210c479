// A line read with a fit to reach, and the rate read by trying its lengths the likeliest first,
// held to their plain forms: on the tool's own log frames, softened, noisy, scaled and seen
// through slightly wrong corners, with lines placed on the text and off it at seeded random
// places. A line that comes back is the full reading in every field, and one is left unread
// only when its full reading falls short; the rate kept is the one every length read in full, in
// order, keeps.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "patterns/pattern_geometry.h"
#include "reader/pattern_readers.h"
#include "tests/reader/captured_runs.h"

namespace {

void ExpectSameLine(const reader::LineRead& a, const reader::LineRead& b) {
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.worstDigit, b.worstDigit);
    EXPECT_EQ(a.worstMargin, b.worstMargin);
    EXPECT_EQ(a.letters, b.letters);
    EXPECT_EQ(a.spill, b.spill);
    EXPECT_EQ(a.split, b.split);
    EXPECT_EQ(a.offset, b.offset);
}

double Fit(const reader::LineRead& line) { return line.letters + line.worstDigit - line.spill; }

// Every length read in full and the first of the best fits kept: the plain form of ReadRate.
template <typename Build>
reader::RateRead PlainRate(const reader::ScreenView& view, const reader::Options& options, Build build) {
    reader::RateRead best;
    double bestFit = -1.0;
    for (const std::string layout : {"d.d", "dd.d", "ddd.d"}) {
        const reader::TextLine described = build(layout);
        const reader::LineRead line = reader::ReadLine(view, reader::Ink::DarkOnLight, described);
        if (Fit(line) > bestFit) {
            bestFit = Fit(line);
            best.line = line;
            best.confident = reader::Confident(line, options) && line.letters > 0.5 && line.spill < 0.7;
            const std::size_t start = described.layout.rfind(layout);
            best.tenths = start == std::string::npos ? std::nullopt
                                                     : reader::ParseTenths(line.text.substr(start, layout.size()));
        }
    }
    return best;
}

// A log frame as a camera might show it, and the screen's corners in that picture (a little off).
struct Seen {
    cv::Mat picture;
    std::array<cv::Point2f, 4> corners;
};

Seen SeeFrame(const cv::Mat& frame, std::mt19937& random) {
    std::uniform_real_distribution<double> share(0.0, 1.0);
    Seen seen;
    const double scale = 0.45 + 0.6 * share(random);
    cv::resize(frame, seen.picture, cv::Size(), scale, scale, cv::INTER_AREA);
    if (random() % 2 == 0) {
        const double sigma = 0.3 + 1.2 * share(random);
        cv::GaussianBlur(seen.picture, seen.picture, cv::Size(0, 0), sigma);
    }
    if (random() % 2 == 0) {
        cv::Mat noise(seen.picture.size(), CV_16SC3);
        cv::randn(noise, 0.0, 2.0 + 6.0 * share(random));
        cv::Mat wide;
        seen.picture.convertTo(wide, CV_16SC3);
        wide += noise;
        wide.convertTo(seen.picture, CV_8UC3);
    }
    const float w = static_cast<float>(seen.picture.cols), h = static_cast<float>(seen.picture.rows);
    auto off = [&] { return static_cast<float>(3.0 * (share(random) - 0.5)); };
    seen.corners = {cv::Point2f(-0.5f + off(), -0.5f + off()), cv::Point2f(w - 0.5f + off(), -0.5f + off()),
                    cv::Point2f(w - 0.5f + off(), h - 0.5f + off()), cv::Point2f(-0.5f + off(), h - 0.5f + off())};
    return seen;
}

class TextLines : public testing::Test {
protected:
    static const scene::CapturedRun& Run() {
        static const scene::CapturedRun run = scene::CaptureRun(scene::Layout::Clone, {149, 171});
        return run;
    }
};

TEST_F(TextLines, LineLeftUnreadOnlyWhenItsFitFallsShortAndRateIsThePlainOne) {
    const scene::CapturedRun& run = Run();
    ASSERT_TRUE(run.error.empty()) << run.error;
    std::mt19937 random(4242);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    const reader::Options options;
    int unread = 0, lines = 0;
    for (int trial = 0; trial < 24; ++trial) {
        const cv::Mat& frame = run.frames.at(trial % 2 == 0 ? 149 : 171);
        const Seen seen = SeeFrame(frame, random);
        const reader::ScreenView view(seen.picture, seen.corners, frame.size());
        const FontCell cell = LogFont(frame.cols, frame.rows);
        const reader::FontSize font{cell.height, cell.width};
        const double advance = reader::MeasureFont(font).advance;
        // A log line's rate, now and then placed off its text or on no text at all.
        const int row = static_cast<int>(random() % kLogRows);
        const double dx = random() % 3 == 0 ? advance * (share(random) - 0.5) * 2.0 : 0.0;
        const double dy = random() % 4 == 0 ? cell.height * (share(random) - 0.5) : 0.0;
        const cv::Point2d topLeft(cell.width + 19 * advance + dx, row * cell.height + dy);
        auto build = [&](const std::string& digits) { return reader::TextLine{font, topLeft, "fps:" + digits}; };

        for (const std::string layout : {"d.d", "dd.d", "ddd.d"}) {
            const reader::TextLine line = build(layout);
            const reader::LineRead full = reader::ReadLine(view, reader::Ink::DarkOnLight, line);
            const double fit = Fit(full);
            const double inf = std::numeric_limits<double>::infinity();
            for (const double reach : {-inf, fit - 0.2, fit, std::nextafter(fit, inf), fit + 0.05, fit + 0.5, 3.0}) {
                SCOPED_TRACE("trial " + std::to_string(trial) + " " + layout + " reach " + std::to_string(reach));
                const auto read = reader::ReadLine(view, reader::Ink::DarkOnLight, line, reach);
                ++lines;
                if (!read) {
                    ++unread;
                    EXPECT_LT(fit, reach);
                    continue;
                }
                ExpectSameLine(*read, full);
            }
        }
        SCOPED_TRACE("trial " + std::to_string(trial));
        const reader::RateRead rate = reader::ReadRate(view, reader::Ink::DarkOnLight, options, build);
        const reader::RateRead plain = PlainRate(view, options, build);
        EXPECT_EQ(rate.confident, plain.confident);
        EXPECT_EQ(rate.tenths, plain.tenths);
        ExpectSameLine(rate.line, plain.line);
    }
    // The cases must include lines left unread, and lines read although a fit was asked for.
    EXPECT_GT(unread, 0);
    EXPECT_LT(unread, lines);
}

}  // namespace
