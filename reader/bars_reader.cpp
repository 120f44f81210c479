// The moving bars: ten red, green and blue bars over 20 positions, the band starting at the
// counter modulo 20 with its first bar's colour at the counter modulo 3; one text row on top.
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "reader/pattern_readers.h"

namespace reader {
namespace {

enum Colour { kRed = 0, kGreen = 1, kBlue = 2, kWhite = 3, kPartial = 4 };

}  // namespace

Finding ReadMovingBars(const ScreenView& view, const cv::Mat& /*overview*/, const Options& options) {
    const int width = view.width(), height = view.height();
    // Bar colours below the text rows and above the corner texts.
    constexpr int kSamplesPerPosition = 6;
    const cv::Mat strip =
        view.Sample(cv::Rect2d(0, 0.45 * height, width, 0.35 * height), cv::Size(20 * kSamplesPerPosition, 8));
    std::array<cv::Vec3d, 20> colours{};
    double white = 1.0;
    for (int d = 0; d < 20; ++d) {
        // The middle of the position only: its edges mix with the neighbours through blur.
        const cv::Mat middle = strip.colRange(d * kSamplesPerPosition + 2, d * kSamplesPerPosition + 4);
        const cv::Scalar mean = cv::mean(middle);
        colours[static_cast<std::size_t>(d)] = cv::Vec3d(mean[0], mean[1], mean[2]);
        white = std::max(white, std::min({mean[0], mean[1], mean[2]}));
    }
    std::array<int, 20> kind{};
    int coloured = 0;
    bool partial = false;
    for (int d = 0; d < 20; ++d) {
        const cv::Vec3d& c = colours[static_cast<std::size_t>(d)];
        const double hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
        const double saturation = (hi - lo) / white;
        int k = kPartial;
        if (saturation < 0.25) {
            k = kWhite;
        } else if (saturation > 0.6) {
            k = c[2] == hi ? kRed : c[1] == hi ? kGreen : kBlue;
            ++coloured;
        }
        partial = partial || k == kPartial;
        kind[static_cast<std::size_t>(d)] = k;
    }
    if (partial) {
        Finding blended;
        blended.status = Status::Blended;
        blended.reason = "a bar half lit: two frames exposed together";
        return blended;
    }
    int phase = -1;
    for (int d = 0; d < 20; ++d) {
        if (kind[static_cast<std::size_t>(d)] != kWhite && kind[static_cast<std::size_t>((d + 19) % 20)] == kWhite) {
            if (phase >= 0) {
                return Finding::Refused("the bars do not form one band");
            }
            phase = d;
        }
    }
    if (coloured != 10 || phase < 0) {
        return Finding::Refused("the bars do not form one band of ten");
    }
    const int firstColour = kind[static_cast<std::size_t>(phase)];
    for (int j = 0; j < 10; ++j) {
        if (kind[static_cast<std::size_t>((phase + j) % 20)] != (firstColour + j) % 3) {
            return Finding::Refused("the bars' colours are out of order");
        }
    }

    const FontSize font{height / 16, width / 30};
    const FontMetrics metrics = MeasureFont(font);
    const int cx = width / 2;
    const RateRead row = ReadRate(view, Ink::DarkOnLight, options, [&](const std::string& digits) {
        const std::string layout = "ddddd dd:dd:dd.ddd " + digits + "fps";
        const int textWidth = static_cast<int>(layout.size()) * metrics.advance;
        return LineSpec{font, {static_cast<double>(cx - textWidth / 2), 0.0}, layout};
    });
    if (!Confident(row.line, options) || !row.confident || !row.tenths) {
        return Finding::Refused("digits not clear enough to read (out of focus, too small or blended)");
    }
    const auto timeMs = ParseTimeCode(row.line.text.substr(6, 12));
    if (!timeMs) {
        return Finding::Refused("the time code read is not a time: " + row.line.text.substr(6, 12));
    }
    const unsigned counter = static_cast<unsigned>(std::stoul(row.line.text.substr(0, 5)));
    if (counter % 20u != static_cast<unsigned>(phase) || static_cast<int>(counter % 3u) != firstColour) {
        return Finding::Refused("counter " + row.line.text.substr(0, 5) + " does not match the bars (band at " +
                                std::to_string(phase) + ")");
    }

    Finding finding;
    finding.status = Status::Read;
    finding.counter = counter;
    finding.timeMs = timeMs;
    finding.fpsTenths = row.tenths;
    // The second row holds "Warning" in dark red or the screen's size in black. The size may be
    // seven letters long too, so the word's shape alone does not decide: the cores of the
    // letters do, which stay near black for the size and keep the warning's red.
    const double top2 = metrics.cellHeight + 4;
    const cv::Mat second = view.Sample(cv::Rect2d(cx - 4.0 * metrics.advance, top2, 8.0 * metrics.advance, metrics.cellHeight),
                                    cv::Size(160, 24));
    std::vector<std::pair<int, int>> cores;  // (brightest channel, red lead) of every sample
    for (int y = 0; y < second.rows; ++y) {
        for (int x = 0; x < second.cols; ++x) {
            const cv::Vec3b p = second.at<cv::Vec3b>(y, x);
            cores.emplace_back(std::max({p[0], p[1], p[2]}), p[2] - std::max(p[0], p[1]));
        }
    }
    std::sort(cores.begin(), cores.end());
    const std::size_t darkest = std::max<std::size_t>(1, cores.size() / 25);
    double level = 0, redLead = 0;
    for (std::size_t i = 0; i < darkest; ++i) {
        level += cores[i].first;
        redLead += cores[i].second;
    }
    level /= static_cast<double>(darkest) * white;
    redLead /= static_cast<double>(darkest) * white;
    const bool redLetters = level > 0.22 && redLead > 0.03;
    finding.warning = redLetters && WordScore(view, Ink::DarkOnLight, font, {cx - 7.0 * metrics.advance / 2, top2}, "Warning") > 0.4;
    return finding;
}

}  // namespace reader
