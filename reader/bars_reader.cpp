// The moving bars: ten red, green and blue bars over 20 positions, the band starting at the
// counter modulo 20 with its first bar's colour at the counter modulo 3; one text row on top.
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "patterns/pattern_geometry.h"
#include "reader/pattern_readers.h"

namespace reader {
namespace {

enum Colour { kRed = 0, kGreen = 1, kBlue = 2, kWhite = 3, kPartial = 4 };

// Frames n and n + 1 seen together: the band has moved one position, so its first position
// (n modulo 20) and the one after its last are half lit, and the nine between keep their colours
// (the colour of a position stays while the band passes). The first of those, n + 1 modulo 3,
// with the band's start gives n modulo 60; the counter's cells, holding both counts, give n,
// which must agree with it.
template <typename RowLine>
std::optional<unsigned> BlendedPair(const ScreenView& view, const std::array<int, 20>& kind, RowLine rowLine,
                                    const Options& options) {
    int start = -1;
    for (int d = 0; d < 20; ++d) {
        if (kind[static_cast<std::size_t>(d)] == kPartial && kind[static_cast<std::size_t>((d + 10) % 20)] == kPartial) {
            start = d;
            break;
        }
    }
    if (start < 0) {
        return std::nullopt;
    }
    const int second = kind[static_cast<std::size_t>((start + 1) % 20)];
    if (second > kBlue) {
        return std::nullopt;
    }
    for (int d = 0; d < 20; ++d) {
        const int k = kind[static_cast<std::size_t>((start + d) % 20)];
        const bool expected = d == 0 || d == 10 ? k == kPartial
                              : d < 10          ? k == (second + d - 1) % 3
                                                : k == kWhite;
        if (!expected) {
            return std::nullopt;
        }
    }
    // The rate's length, from the part of the row the two frames most likely share: the rate
    // and "fps" at its end.
    std::optional<TextLine> row;
    double bestFit = -1.0;
    for (const char* rate : {"d.d", "dd.d", "ddd.d"}) {
        const TextLine candidate = rowLine(rate);
        const LineRead tail = ReadLine(view, Ink::DarkOnLight,
                                       {candidate.font, {candidate.topLeft.x + 19 * MeasureFont(candidate.font).advance, candidate.topLeft.y},
                                        std::string(rate) + "fps"});
        const double fit = tail.letters + tail.worstDigit - tail.spill;
        if (fit > bestFit && Confident(tail, options) && tail.letters > 0.5) {
            bestFit = fit;
            row = candidate;
        }
    }
    if (!row) {
        return std::nullopt;
    }
    const auto count = ReadBlendedCount(view, Ink::DarkOnLight, {row->font, row->topLeft, "ddddd"}, options.minDigitScore,
                                        options.minDigitMargin);
    if (!count || *count % 20u != static_cast<unsigned>(start) || (*count + 1) % 3u != static_cast<unsigned>(second)) {
        return std::nullopt;
    }
    return count;
}

// The kind of every position in a strip of the screen sampled kSamplesPerPosition wide per
// position: its colour, white, or partly lit.
constexpr int kSamplesPerPosition = 6;
struct Positions {
    std::array<int, 20> kind{};
    int coloured = 0;
    bool partial = false;
};
Positions ClassifyPositions(const cv::Mat& strip) {
    std::array<cv::Vec3d, 20> colours{};
    double white = 1.0;
    for (int d = 0; d < 20; ++d) {
        // The middle of the position only: its edges mix with the neighbours through blur.
        const cv::Mat middle = strip.colRange(d * kSamplesPerPosition + 2, d * kSamplesPerPosition + 4);
        const cv::Scalar mean = cv::mean(middle);
        colours[static_cast<std::size_t>(d)] = cv::Vec3d(mean[0], mean[1], mean[2]);
        white = std::max(white, std::min({mean[0], mean[1], mean[2]}));
    }
    Positions positions;
    for (int d = 0; d < 20; ++d) {
        const cv::Vec3d& c = colours[static_cast<std::size_t>(d)];
        const double hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
        const double saturation = (hi - lo) / white;
        int k = kPartial;
        if (saturation < 0.25) {
            k = kWhite;
        } else if (saturation > 0.6) {
            k = c[2] == hi ? kRed : c[1] == hi ? kGreen : kBlue;
            ++positions.coloured;
        }
        positions.partial = positions.partial || k == kPartial;
        positions.kind[static_cast<std::size_t>(d)] = k;
    }
    return positions;
}

// The first row, from the cell's top, that any digit inks.
int DigitInkTop(const FontSize& font) {
    const cv::Mat ink = RenderInk(font, "0123456789", 1.0);
    for (int y = 0; y < ink.rows; ++y) {
        double most = 0.0;
        cv::minMaxLoc(ink.row(y), nullptr, &most);
        if (most > 0.05) {
            return y;
        }
    }
    return 0;
}

// Whether the bars in the screen's top rows, above the digits' ink, stand one position away
// from the band at `phase` below: the screen then holds two frames, torn somewhere between
// (scan-out shows the older frame above the tear, a rolling shutter too). A tear through the
// digits can leave the top of one frame's digit over the bottom of the next one's that still
// looks like a digit of neither frame, and reading the bars there is a second account of it
// that does not depend on the glyphs. Both ends of the band must show the move, as a colour
// fringe along the screen's edge can colour a white position but not whiten a bar.
bool BandMovedAboveText(const ScreenView& view, const FontSize& font, int phase) {
    const double digitTop = static_cast<double>(DigitInkTop(font));
    const double top = 0.25 * digitTop, bottom = 0.75 * digitTop;
    // Rows thinner than a picture pixel or two are blurred into the bezel and the digits.
    if ((bottom - top) * view.pictureScale() < 1.5) {
        return false;
    }
    const Positions above = ClassifyPositions(
        view.Sample(cv::Rect2d(0, top, view.width(), bottom - top), cv::Size(kBarPositions * kSamplesPerPosition, 2)));
    auto kindAt = [&](int d) { return above.kind[static_cast<std::size_t>((d + 20) % 20)]; };
    auto isColour = [](int k) { return k <= kBlue; };
    // The older frame's band starts a position to the left, the newer one's a position right.
    const bool older = isColour(kindAt(phase - 1)) && kindAt(phase + 9) == kWhite;
    const bool newer = kindAt(phase) == kWhite && isColour(kindAt(phase + 10));
    return older || newer;
}

}  // namespace

Finding ReadMovingBars(const ScreenView& view, const cv::Mat& /*overview*/, const Options& options) {
    const int width = view.width(), height = view.height();
    // Bar colours below the text rows and above the corner texts.
    const Positions positions = ClassifyPositions(
        view.Sample(cv::Rect2d(0, 0.45 * height, width, 0.35 * height), cv::Size(kBarPositions * kSamplesPerPosition, 8)));
    const std::array<int, 20>& kind = positions.kind;
    const int coloured = positions.coloured;
    const bool partial = positions.partial;
    const FontCell cell = BarsFont(width, height);
    const FontSize font{cell.height, cell.width};
    const FontMetrics metrics = MeasureFont(font);
    const int cx = width / 2;
    // The first row, centred: where it starts depends on how long the rate printed at its end is.
    auto rowLine = [&](const std::string& rate) {
        const std::string layout = "ddddd dd:dd:dd.ddd " + rate + "fps";
        const int textWidth = static_cast<int>(layout.size()) * metrics.advance;
        return TextLine{font, {static_cast<double>(CentredLineLeft(cx, textWidth)), 0.0}, layout};
    };
    if (partial) {
        Finding blended;
        blended.status = Status::Blended;
        blended.reason = "a bar half lit: two frames exposed together";
        blended.blendedFirst = BlendedPair(view, kind, rowLine, options);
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
    if (BandMovedAboveText(view, font, phase)) {
        return Finding::Refused("torn: the bars above the text are another frame's than below it");
    }

    const RateRead row = ReadRate(view, Ink::DarkOnLight, options, rowLine);
    if (!Confident(row.line, options) || !row.confident || !row.tenths) {
        return Finding::Refused("digits not clear enough to read (out of focus, too small, blended or torn)");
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
    // The second row holds "Warning" or the screen's size, both centred. Which one is told by
    // shape: the screen is read in its own pixel grid, so the size it would print is known. The
    // warning's dark red over the bars blurs into their colours, so colour alone cannot tell it.
    const double top2 = metrics.cellHeight + 4;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const double warningScore =
        WordScore(view, Ink::DarkOnLight, font, {cx - 7.0 * metrics.advance / 2, top2}, "Warning");
    const double sizeScore = WordScore(
        view, Ink::DarkOnLight, font, {cx - static_cast<double>(size.size()) * metrics.advance / 2, top2}, size);
    constexpr double kWordLead = 0.1, kWordScore = 0.4;
    if (std::max(warningScore, sizeScore) < kWordScore || std::abs(warningScore - sizeScore) < kWordLead) {
        return Finding::Refused("the second row is neither clearly \"Warning\" nor the screen's size");
    }
    finding.warning = warningScore > sizeScore;
    return finding;
}

}  // namespace reader
