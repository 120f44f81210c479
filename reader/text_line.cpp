#include "reader/text_line.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "reader/part_agreement.h"
#include "reader/template_match.h"

namespace reader {
namespace {

constexpr char kDigits[] = "0123456789";
// The blur of the soft digits, in samples (about picture pixels at the matching scale).
constexpr double kSoftSigma = 0.9;

}  // namespace

int MatchCellHeight(const ScreenView& view, const FontSize& font) {
    const double seen = MeasureFont(font).cellHeight * view.pictureScale();
    return std::clamp(static_cast<int>(std::lround(seen)), 16, 32);
}

cv::Mat InkSample(const ScreenView& view, Ink ink, const cv::Rect2d& area, const cv::Size& size) {
    const cv::Mat bgr = view.Sample(area, size);
    std::vector<cv::Mat> channels;
    cv::split(bgr, channels);
    cv::Mat result;
    if (ink == Ink::LightOnDark) {
        // The dial's white text is the only thing brighter than its blue in every channel's maximum.
        cv::Mat brightest = cv::max(cv::max(channels[0], channels[1]), channels[2]);
        brightest.convertTo(result, CV_32F, 1.0 / 255.0);
        return result;
    }
    if (ink == Ink::Red) {
        // White, black and blue grounds and the log's black text all have red at or below
        // another channel; only the warning's letters stand above. Matching is normalised, so
        // how far above does not matter, only where.
        cv::Mat red, other = cv::max(channels[0], channels[1]);
        cv::subtract(channels[2], other, red);  // saturates at 0
        red.convertTo(result, CV_32F, 1.0 / 255.0);
        return result;
    }
    // Every ground the dark text stands on is full in its brightest channel: white, red, green,
    // blue, and their mixes at the bars' edges with white. Where a soft picture mixes two bars,
    // red with green say, neither channel is full, but the two add up to full; the channels
    // above the dimmest one, added, give the ground's full light in either case, and the text's
    // darkness takes its share from that.
    cv::Mat wide[3], dimmest;
    for (int c = 0; c < 3; ++c) {
        channels[static_cast<std::size_t>(c)].convertTo(wide[c], CV_32F, 1.0 / 255.0);
    }
    dimmest = cv::min(cv::min(wide[0], wide[1]), wide[2]);
    cv::Mat light = wide[0] + wide[1] + wide[2] - 2.0 * dimmest;
    result = 1.0 - cv::min(light, 1.0);
    return result;
}

namespace {

// Where a cell is cut into a part above and a part below to see whether one digit explains
// both (see SplitGain), as shares of the digit's height: parts of a third of the digit and
// more, as thinner ones hold too little of it to tell digits apart reliably.
constexpr std::array<double, kMostCuts> kSplitShares = {0.35, 0.45, 0.55, 0.65};

// The rows a cell of `rows` rows is cut at, 0 where the part above or below would be too thin.
Cuts SplitRows(int rows) {
    Cuts cuts{};
    for (std::size_t k = 0; k < kSplitShares.size(); ++k) {
        const int cut = static_cast<int>(std::lround(kSplitShares[k] * rows));
        cuts[k] = cut < 3 || rows - cut < 3 ? 0 : cut;
    }
    return cuts;
}

// The ten digits of one font at one matching scale, as every line in that font and scale
// matches them: made once and shared, as the same rows are read in every picture of a video.
struct GlyphSet {
    // The digits cut to the box their ink shares, and that box within a cell.
    std::array<cv::Mat, 10> digits;
    // The same digits as a soft camera shows them: a blurred picture's digits resemble these
    // more, and the right one's lead over the others grows.
    std::array<cv::Mat, 10> softDigits;
    std::array<PreparedGlyph, 10> prepared, preparedSoft;
    cv::Rect inkBox;
    // Where a digit is cut, and per digit (sharp ones, then soft ones) the sums over the parts
    // above and below each cut.
    Cuts cuts{};
    std::array<CutSums, 20> parts;

    // Glyph d of the twenty: the sharp digits, then the soft ones.
    const cv::Mat& Glyph(int d) const {
        return d < 10 ? digits[static_cast<std::size_t>(d)] : softDigits[static_cast<std::size_t>(d - 10)];
    }
};

std::array<PreparedGlyph, 10> Prepare(const std::array<cv::Mat, 10>& glyphs) {
    return {PreparedGlyph(glyphs[0]), PreparedGlyph(glyphs[1]), PreparedGlyph(glyphs[2]), PreparedGlyph(glyphs[3]),
            PreparedGlyph(glyphs[4]), PreparedGlyph(glyphs[5]), PreparedGlyph(glyphs[6]), PreparedGlyph(glyphs[7]),
            PreparedGlyph(glyphs[8]), PreparedGlyph(glyphs[9])};
}

std::shared_ptr<const GlyphSet> MakeGlyphSet(const FontSize& font, double scale) {
    std::array<cv::Mat, 10> digits, softDigits;
    cv::Rect inkBox;
    // Digits are matched on the box their ink shares, not the whole cell: the empty margins of
    // the cell agree for every digit and would only narrow the lead of the right one.
    for (int d = 0; d < 10; ++d) {
        digits[static_cast<std::size_t>(d)] = RenderInk(font, std::string(1, kDigits[d]), scale);
        cv::Mat inked;
        cv::compare(digits[static_cast<std::size_t>(d)], 0.1, inked, cv::CMP_GT);
        const cv::Rect box = cv::boundingRect(inked);
        inkBox = inkBox.area() == 0 ? box : (inkBox | box);
    }
    const cv::Rect cellBox(0, 0, digits[0].cols, digits[0].rows);
    inkBox = cv::Rect(inkBox.x - 1, inkBox.y - 1, inkBox.width + 2, inkBox.height + 2) & cellBox;
    if (inkBox.area() == 0) {
        inkBox = cellBox;
    }
    for (std::size_t d = 0; d < digits.size(); ++d) {
        cv::Mat soft;
        cv::GaussianBlur(digits[d], soft, cv::Size(0, 0), kSoftSigma, kSoftSigma, cv::BORDER_CONSTANT);
        softDigits[d] = soft(inkBox).clone();
        digits[d] = digits[d](inkBox).clone();
    }
    auto set = std::make_shared<GlyphSet>(
        GlyphSet{digits, softDigits, Prepare(digits), Prepare(softDigits), inkBox, SplitRows(inkBox.height), {}});
    for (int d = 0; d < 20; ++d) {
        set->parts[static_cast<std::size_t>(d)] = SumParts(set->Glyph(d), set->cuts);
    }
    return set;
}

// The digits of `font` matched at `cell` samples a cell (the scale follows from the two).
std::shared_ptr<const GlyphSet> DigitsAt(const FontSize& font, int cell, double scale) {
    using Key = std::tuple<int, int, int>;
    static std::mutex lock;
    static std::map<Key, std::shared_ptr<const GlyphSet>> cache;
    const Key key{font.height, font.width, cell};
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (const auto found = cache.find(key); found != cache.end()) {
            return found->second;
        }
    }
    // Made outside the lock (the text code takes its own); a set made twice at once is the same.
    std::shared_ptr<const GlyphSet> set = MakeGlyphSet(font, scale);
    const std::lock_guard<std::mutex> hold(lock);
    return cache.emplace(key, std::move(set)).first->second;
}

// A line's sample, its glyphs at the sample's scale, and where the line really sits in it.
struct PlacedLine {
    bool found = false;
    cv::Mat sample;
    double scale = 1.0, advance = 0.0;
    int cell = 0;
    std::shared_ptr<const GlyphSet> glyphs;
    cv::Point shift;  // the line's displacement from where it was expected, in samples
    // Where cell i's top-left corner is expected, before the shift.
    cv::Point Nominal(int i) const {
        return cv::Point(static_cast<int>(std::lround((i + 1) * advance)), static_cast<int>(std::lround(0.4 * cell)));
    }
};

PlacedLine Place(const ScreenView& view, Ink ink, const TextLine& line) {
    PlacedLine placed;
    const FontMetrics metrics = MeasureFont(line.font);
    const int cell = placed.cell = MatchCellHeight(view, line.font);
    const double scale = placed.scale = static_cast<double>(cell) / metrics.cellHeight;
    const int n = static_cast<int>(line.layout.size());
    const double advance = placed.advance = metrics.advance * scale;
    // The sample holds one spare cell on either side and a little above and below.
    const cv::Rect2d area(line.topLeft.x - metrics.advance, line.topLeft.y - 0.4 * metrics.cellHeight,
                          (n + 2) * metrics.advance, 1.8 * metrics.cellHeight);
    const cv::Size size(std::max(1, static_cast<int>(std::lround(area.width * scale))),
                        std::max(1, static_cast<int>(std::lround(area.height * scale))));
    const cv::Mat& sample = placed.sample = InkSample(view, ink, area, size);

    placed.glyphs = DigitsAt(line.font, cell, scale);
    const GlyphSet& glyphs = *placed.glyphs;
    const cv::Rect& inkBox = glyphs.inkBox;
    auto nominal = [&](int i) { return placed.Nominal(i); };

    // First pass: where does the line really sit? Each cell finds its best fit within a wide
    // window; the median displacement is the line's.
    std::vector<int> dxs, dys;
    // Where the last digit cell found its fit, against where it was expected: the next cell most
    // likely fits the same way, and a score reached there lets the search give up early.
    cv::Point lastFit(0, 0);
    const int wideX = std::max(2, static_cast<int>(0.4 * advance)), wideY = std::max(2, static_cast<int>(0.3 * cell));
    for (int i = 0; i < n; ++i) {
        const char c = line.layout[static_cast<std::size_t>(i)];
        if (c == ' ') {
            continue;
        }
        const cv::Point at = nominal(i);
        TemplateMatch best;
        auto consider = [&](const cv::Mat& glyph, cv::Point origin) {
            const TemplateMatch m = BestMatch(sample, glyph, cv::Rect(origin.x - wideX, origin.y - wideY, glyph.cols + 2 * wideX,
                                                           glyph.rows + 2 * wideY));
            if (m.score > best.score) {
                best = m;
            }
        };
        if (c == 'd') {
            // Every digit has the ink box's size: the cell's window is prepared once for all ten.
            const cv::Point origin = at + inkBox.tl();
            const GlyphWindow window(sample,
                                     cv::Rect(origin.x - wideX, origin.y - wideY, inkBox.width + 2 * wideX,
                                              inkBox.height + 2 * wideY),
                                     inkBox.size());
            // Only a placement that beats the best digit so far matters: the others are given
            // up as soon as it is clear they cannot. The digits' scores where the last cell fitted
            // are reached, so placements below the best of them are given up from the start.
            double reached = -1.0;
            for (const PreparedGlyph& glyph : glyphs.prepared) {
                reached = std::max(reached, window.ScoreAt(glyph, origin + lastFit));
            }
            best = BestGlyph(window, glyphs.prepared.data(), static_cast<int>(glyphs.prepared.size()), reached).match;
            best.at -= inkBox.tl();
            if (best.score > 0.3) {
                lastFit = best.at - at;
            }
        } else {
            consider(RenderInk(line.font, std::string(1, c), scale), at);
        }
        if (best.score > 0.3) {
            dxs.push_back(best.at.x - at.x);
            dys.push_back(best.at.y - at.y);
        }
    }
    if (dxs.empty()) {
        return placed;
    }
    std::nth_element(dxs.begin(), dxs.begin() + static_cast<long>(dxs.size() / 2), dxs.end());
    std::nth_element(dys.begin(), dys.begin() + static_cast<long>(dys.size() / 2), dys.end());
    placed.shift = cv::Point(dxs[dxs.size() / 2], dys[dys.size() / 2]);
    placed.found = true;
    return placed;
}

// The digit that scores highest so far, and its score: the first of equal scores keeps the lead.
struct Leader {
    double score = -1.0;
    int which = 0;
    void Offer(double candidate, int digit) {
        if (candidate > score) {
            score = candidate;
            which = digit;
        }
    }
};

// A screen torn by scan-out between two frames shows, in each cell its tear crosses, the top of
// one digit over the bottom of another: as a whole the cell may still resemble a third digit
// (or the top one) well enough. The digit read must also be the best account of the cell's
// part above any row and of its part below it. The result is the most that another digit
// explains one of those parts better than the digit read does, counted only where the parts
// above and below are best explained by two different digits: near 0 for a whole digit.
double SplitGain(const cv::Mat& sample, const GlyphSet& glyphs, int which, const TemplateMatch& where) {
    const cv::Rect box(where.at, glyphs.inkBox.size());
    if (where.score < 0 || (box & cv::Rect(0, 0, sample.cols, sample.rows)) != box) {
        return 0.0;
    }
    const cv::Mat patch = sample(box);
    const CutSums patchSums = SumParts(patch, glyphs.cuts);
    std::array<CutAgreements, 20> agree;
    for (std::size_t d = 0; d < 20; ++d) {
        agree[d] = AgreeParts(patch, patchSums, glyphs.Glyph(static_cast<int>(d)), glyphs.parts[d], glyphs.cuts);
    }
    double gain = 0.0;
    for (std::size_t k = 0; k < kMostCuts; ++k) {
        if (glyphs.cuts[k] == 0) {
            continue;
        }
        double topOwn = -1.0, bottomOwn = -1.0;
        Leader topBest{-1.0, which}, bottomBest{-1.0, which};
        for (int d = 0; d < 10; ++d) {
            // A digit's part is explained by its sharp glyph or its soft one, whichever fits better.
            double top = -1.0, bottom = -1.0;
            for (const std::size_t glyph : {static_cast<std::size_t>(d), static_cast<std::size_t>(d + 10)}) {
                top = std::max(top, agree[glyph][k][0]);
                bottom = std::max(bottom, agree[glyph][k][1]);
            }
            if (d == which) {
                topOwn = top;
                bottomOwn = bottom;
            }
            topBest.Offer(top, d);
            bottomBest.Offer(bottom, d);
        }
        if (topBest.which == bottomBest.which) {
            continue;
        }
        gain = std::max({gain, topBest.score - topOwn, bottomBest.score - bottomOwn});
    }
    return gain;
}

}  // namespace

LineRead ReadLine(const ScreenView& view, Ink ink, const TextLine& line) {
    return *ReadLine(view, ink, line, -std::numeric_limits<double>::infinity());
}

std::optional<LineRead> ReadLine(const ScreenView& view, Ink ink, const TextLine& line, double reach) {
    LineRead read;
    read.text = line.layout;
    const PlacedLine placed = Place(view, ink, line);
    if (!placed.found) {
        return read;
    }
    const cv::Mat& sample = placed.sample;
    const GlyphSet& glyphs = *placed.glyphs;
    const cv::Rect& inkBox = glyphs.inkBox;
    const cv::Point shift = placed.shift;
    const double scale = placed.scale, advance = placed.advance;
    const int cell = placed.cell;
    const int n = static_cast<int>(line.layout.size());
    auto nominal = [&](int i) { return placed.Nominal(i); };
    read.offset = cv::Point2d(shift.x / scale, shift.y / scale);

    // Second pass: every cell at the line's own place, allowing a pixel or two for the
    // perspective's residue. The letters first, then the line's spill, then the digits.
    const int narrow = std::max(2, static_cast<int>(0.1 * advance));
    auto cellAt = [&](int i) {
        const char c = line.layout[static_cast<std::size_t>(i)];
        return nominal(i) + shift + (c == 'd' ? inkBox.tl() : cv::Point());
    };
    double letterSum = 0.0;
    int letterCount = 0;
    for (int i = 0; i < n; ++i) {
        const char c = line.layout[static_cast<std::size_t>(i)];
        if (c == ' ' || c == 'd') {
            continue;
        }
        const cv::Point at = cellAt(i);
        const cv::Mat glyph = RenderInk(line.font, std::string(1, c), scale);
        const double score =
            BestMatch(sample, glyph, cv::Rect(at.x - narrow, at.y - narrow, glyph.cols + 2 * narrow, glyph.rows + 2 * narrow))
                .score;
        letterSum += std::max(0.0, score);
        ++letterCount;
    }
    read.letters = letterCount > 0 ? letterSum / letterCount : 1.0;

    // Column ink over the cell's height, the ground taken from the emptiest columns.
    const cv::Rect cellRows(0, std::clamp(shift.y + static_cast<int>(0.4 * cell), 0, sample.rows - 1), sample.cols,
                            std::min(cell, sample.rows - std::clamp(shift.y + static_cast<int>(0.4 * cell), 0, sample.rows - 1)));
    cv::Mat columns;
    cv::reduce(sample(cellRows), columns, 0, cv::REDUCE_AVG);
    std::vector<float> sorted(columns.begin<float>(), columns.end<float>());
    std::sort(sorted.begin(), sorted.end());
    const double ground = sorted[sorted.size() / 10];
    auto inkOf = [&](double from, double to) {
        const int a = std::clamp(static_cast<int>(std::lround(from)) + shift.x, 0, columns.cols);
        const int b = std::clamp(static_cast<int>(std::lround(to)) + shift.x, 0, columns.cols);
        return b > a ? cv::mean(columns.colRange(a, b))[0] - ground : 0.0;
    };
    const double text = inkOf(advance, (n + 1) * advance);
    if (text > 1e-3) {
        // The spare cells' inner halves: the outer halves may hold the neighbouring text.
        read.spill = std::max(inkOf(0.4 * advance, advance), inkOf((n + 1) * advance, (n + 1.6) * advance)) / text;
    }
    // No digit scores above 1, so the line's fit is at most its letters and a whole 1 less its
    // spill: a line that cannot reach `reach` even so is not read further.
    if (read.letters + 1.0 - read.spill < reach) {
        return std::nullopt;
    }

    read.worstDigit = 1.0;
    read.worstMargin = 1.0;
    for (int i = 0; i < n; ++i) {
        if (line.layout[static_cast<std::size_t>(i)] != 'd') {
            continue;
        }
        const cv::Point at = cellAt(i);
        // The sharp and soft digits all have the ink box's size: one window serves all twenty.
        const GlyphWindow window(sample, cv::Rect(at.x - narrow, at.y - narrow, inkBox.width + 2 * narrow, inkBox.height + 2 * narrow),
                                 inkBox.size());
        double best = -1.0, second = -1.0;
        int which = 0;
        // The digit is told twice: by the sharp glyphs and by the soft ones. Each is a fair
        // account of the cell on its own, so a cell the two name differently (a codec's ghost
        // of the last frame's digit, two digits torn together) is no digit at all.
        Leader bestSharp, bestSoft;
        std::array<TemplateMatch, 10> sharpMatches;
        for (int d = 0; d < 10; ++d) {
            // Every score is at least -1: with that floor each glyph's own best is exact.
            sharpMatches[static_cast<std::size_t>(d)] = window.Best(glyphs.prepared[static_cast<std::size_t>(d)], -1.0);
            const double sharp = sharpMatches[static_cast<std::size_t>(d)].score;
            const double soft = window.Best(glyphs.preparedSoft[static_cast<std::size_t>(d)], -1.0).score;
            bestSharp.Offer(sharp, d);
            bestSoft.Offer(soft, d);
            const double s = std::max(sharp, soft);
            if (s > best) {
                second = best;
                best = s;
                which = d;
            } else if (s > second) {
                second = s;
            }
        }
        read.text[static_cast<std::size_t>(i)] = kDigits[which];
        read.worstDigit = std::min(read.worstDigit, best);
        read.split = std::max(read.split, SplitGain(sample, glyphs, which, sharpMatches[static_cast<std::size_t>(which)]));
        // The lead is judged against what the second best leaves unexplained, so that a sharp
        // picture's small but clear lead counts as much as a soft picture's larger one.
        read.worstMargin = std::min(read.worstMargin, bestSharp.which != bestSoft.which
                                                          ? 0.0
                                                          : (best - second) / std::max(1e-3, 1.0 - second));
    }
    return read;
}

std::optional<unsigned> ReadBlendedCount(const ScreenView& view, Ink ink, const TextLine& line, double minScore,
                                         double minMargin) {
    const PlacedLine placed = Place(view, ink, line);
    const int n = static_cast<int>(line.layout.size());
    if (!placed.found || n < 1 || n > 9 || line.layout.find_first_not_of('d') != std::string::npos) {
        return std::nullopt;
    }
    const int narrow = std::max(2, static_cast<int>(0.1 * placed.advance));
    // Every glyph laid over a cell has the ink box's size: each cell's window is prepared once.
    std::vector<GlyphWindow> windows;
    windows.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const cv::Rect& inkBox = placed.glyphs->inkBox;
        const cv::Point at = placed.Nominal(i) + placed.shift + inkBox.tl();
        windows.emplace_back(placed.sample,
                             cv::Rect(at.x - narrow, at.y - narrow, inkBox.width + 2 * narrow, inkBox.height + 2 * narrow),
                             inkBox.size());
    }
    auto scoreAt = [&](int i, const cv::Mat& glyph) { return windows[static_cast<std::size_t>(i)].Best(glyph).score; };
    auto digit = [&](int d) -> const cv::Mat& { return placed.glyphs->digits[static_cast<std::size_t>(d)]; };
    // The cells both counts share are plain digits and must read as clearly as any reading's.
    std::vector<int> plain(static_cast<std::size_t>(n), 0);
    std::vector<double> plainScore(static_cast<std::size_t>(n), 0.0);
    std::vector<bool> plainClear(static_cast<std::size_t>(n), false);
    for (int i = 0; i < n; ++i) {
        double best = -1.0, second = -1.0;
        for (int d = 0; d < 10; ++d) {
            const double s = windows[static_cast<std::size_t>(i)].Best(placed.glyphs->prepared[static_cast<std::size_t>(d)]).score;
            if (s > best) {
                second = best;
                best = s;
                plain[static_cast<std::size_t>(i)] = d;
            } else if (s > second) {
                second = s;
            }
        }
        plainScore[static_cast<std::size_t>(i)] = best;
        plainClear[static_cast<std::size_t>(i)] = best >= minScore && (best - second) / std::max(1e-3, 1.0 - second) >= minMargin;
    }
    // From n to n + 1 the last k digits change: a digit x below 9 followed by k - 1 nines
    // becomes x + 1 followed by zeros. Each such change, at a few shares of the light, is laid
    // over the cells; the count whose change explains its worst cell best wins.
    struct Candidate {
        unsigned first = 0;
        double worst = -1.0;
    };
    Candidate best, runnerUp;
    for (int k = 1; k <= n; ++k) {
        bool leadingClear = true;
        unsigned leading = 0;
        double worstLeading = 1.0;
        for (int i = 0; i < n - k; ++i) {
            leadingClear = leadingClear && plainClear[static_cast<std::size_t>(i)];
            leading = leading * 10 + static_cast<unsigned>(plain[static_cast<std::size_t>(i)]);
            worstLeading = std::min(worstLeading, plainScore[static_cast<std::size_t>(i)]);
        }
        if (!leadingClear) {
            continue;
        }
        for (int x = 0; x < 9; ++x) {
            double worst = -1.0;
            for (const double share : {0.35, 0.5, 0.65}) {
                double cells = worstLeading;
                for (int i = n - k; i < n; ++i) {
                    const bool changing = i == n - k;
                    cv::Mat laid;
                    cv::addWeighted(digit(changing ? x : 9), share, digit(changing ? x + 1 : 0), 1.0 - share, 0.0, laid);
                    cells = std::min(cells, scoreAt(i, laid));
                }
                worst = std::max(worst, cells);
            }
            unsigned first = leading * 10 + static_cast<unsigned>(x);
            for (int i = 1; i < k; ++i) {
                first = first * 10 + 9;
            }
            if (worst > best.worst) {
                runnerUp = best;
                best = {first, worst};
            } else if (worst > runnerUp.worst) {
                runnerUp = {first, worst};
            }
        }
    }
    if (best.worst < minScore || (best.worst - runnerUp.worst) / std::max(1e-3, 1.0 - runnerUp.worst) < minMargin) {
        return std::nullopt;
    }
    return best.first;
}

double WordScore(const ScreenView& view, Ink ink, const FontSize& font, const cv::Point2d& topLeft,
                 const std::string& word) {
    const FontMetrics metrics = MeasureFont(font);
    const int cell = MatchCellHeight(view, font);
    const double scale = static_cast<double>(cell) / metrics.cellHeight;
    const cv::Mat glyph = RenderInk(font, word, scale);
    const double marginX = 0.5 * metrics.advance, marginY = 0.25 * metrics.cellHeight;
    const cv::Rect2d area(topLeft.x - marginX, topLeft.y - marginY, metrics.advance * word.size() + 2 * marginX,
                          metrics.cellHeight + 2 * marginY);
    const cv::Size size(static_cast<int>(std::lround(area.width * scale)), static_cast<int>(std::lround(area.height * scale)));
    const cv::Mat sample = InkSample(view, ink, area, size);
    return BestMatch(sample, glyph, cv::Rect(0, 0, sample.cols, sample.rows)).score;
}

}  // namespace reader
