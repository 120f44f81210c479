#include "reader/template_match.h"

#include <opencv2/imgproc.hpp>

#include <cfloat>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>

namespace reader {

namespace {

// Eight floats worked on at once: one AVX register where the processor has AVX2, two SSE ones
// elsewhere, with the same sums in the same order either way, so every machine scores alike.
using Lanes = float __attribute__((vector_size(32)));
constexpr int kLanes = 8;

// Rows padded with zeros to whole groups of lanes, so every product is taken a group at a time
// and no read runs past a row's end.
constexpr int Padded(int n) { return (n + kLanes - 1) / kLanes * kLanes; }

double Sum(const Lanes& v) { return ((v[0] + v[1]) + (v[2] + v[3])) + ((v[4] + v[5]) + (v[6] + v[7])); }

// A placement's score from its product with the centred glyph and the product of the two
// spreads. As matchTemplate does: rounding may carry a perfect fit a little past 1, and a flat
// window (no spread) is no likeness at all.
double Score(double product, double spread) {
    if (std::fabs(product) < spread) {
        return product / spread;
    }
    if (std::fabs(product) < spread * 1.125) {
        return product > 0 ? 1.0 : -1.0;
    }
    return 0.0;
}

bool Holds(const cv::Rect& clipped, cv::Size glyph) {
    return glyph.width > 0 && glyph.height > 0 && clipped.width >= glyph.width && clipped.height >= glyph.height;
}

// The products of rows [from, to) of a centred glyph `groups` groups of lanes wide (`kGroups`
// when known at compile time, the loop then written out) with the window at four neighbouring
// placements, added to the four sums in the same order whatever the width.
template <int kGroups>
__attribute__((always_inline)) inline void ProductRows(const float* glyph, int groups, int from, int to, const float* patch,
                                                      int patchStride, int v, int u0, Lanes& sum0, Lanes& sum1, Lanes& sum2,
                                                      Lanes& sum3) {
    const int width = (kGroups > 0 ? kGroups : groups) * kLanes;
    for (int y = from; y < to; ++y) {
        const float* g = glyph + y * width;
        const float* p = patch + (v + y) * patchStride + u0;
        for (int x = 0; x < width; x += kLanes) {
            // Loaded by copying, as the rows need not be aligned to the lanes.
            Lanes glyphLanes, p0, p1, p2, p3;
            std::memcpy(&glyphLanes, g + x, sizeof glyphLanes);
            std::memcpy(&p0, p + x, sizeof p0);
            std::memcpy(&p1, p + x + 1, sizeof p1);
            std::memcpy(&p2, p + x + 2, sizeof p2);
            std::memcpy(&p3, p + x + 3, sizeof p3);
            sum0 += glyphLanes * p0;
            sum1 += glyphLanes * p1;
            sum2 += glyphLanes * p2;
            sum3 += glyphLanes * p3;
        }
    }
}

// The products of the centred glyph's rows [from, to) with the window at four neighbouring
// placements of row v, starting at u0, added to `sums`: they share the glyph's loads and their
// sums do not wait on each other. Rows taken in two calls add up exactly as in one. Glyphs one
// to three groups of lanes wide (the digits at every matching scale) have their rows written
// out, as a loop of two or three turns costs about as much as its work.
__attribute__((target_clones("avx2", "default"))) void Products(const float* glyph, int glyphStride, int from, int to,
                                                                 const float* patch, int patchStride, int v, int u0,
                                                                 Lanes sums[4]) {
    Lanes sum0 = sums[0], sum1 = sums[1], sum2 = sums[2], sum3 = sums[3];
    const int groups = glyphStride / kLanes;
    switch (groups) {
        case 1:
            ProductRows<1>(glyph, groups, from, to, patch, patchStride, v, u0, sum0, sum1, sum2, sum3);
            break;
        case 2:
            ProductRows<2>(glyph, groups, from, to, patch, patchStride, v, u0, sum0, sum1, sum2, sum3);
            break;
        case 3:
            ProductRows<3>(glyph, groups, from, to, patch, patchStride, v, u0, sum0, sum1, sum2, sum3);
            break;
        default:
            ProductRows<0>(glyph, groups, from, to, patch, patchStride, v, u0, sum0, sum1, sum2, sum3);
            break;
    }
    sums[0] = sum0;
    sums[1] = sum1;
    sums[2] = sum2;
    sums[3] = sum3;
}

}  // namespace

GlyphWindow::GlyphWindow(const cv::Mat& picture, const cv::Rect& window, cv::Size glyphSize)
    : clipped_(window & cv::Rect(0, 0, picture.cols, picture.rows)), glyph_(glyphSize) {
    CV_DbgAssert(picture.type() == CV_32F);
    if (!Holds(clipped_, glyph_)) {
        return;
    }
    const int w = clipped_.width, h = clipped_.height, rows = glyph_.height, cols = glyph_.width;
    placesX_ = w - cols + 1;
    placesY_ = h - rows + 1;
    // Room past the last placement for the four computed together and the glyph's padding.
    stride_ = (placesX_ + 3) / 4 * 4 + Padded(cols);
    patch_.assign(static_cast<std::size_t>(h * stride_), 0.f);
    // Sums and sums of squares as running totals (an integral image of the window alone), so each
    // placement's own takes four look-ups.
    // Only the first row and column start at 0; every other total is written before it is read.
    totals_ = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>((w + 1) * (h + 1)));
    squareTotals_ = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>((w + 1) * (h + 1)));
    double* totals = totals_.get();
    double* squareTotals = squareTotals_.get();
    std::fill(totals, totals + w + 1, 0.0);
    std::fill(squareTotals, squareTotals + w + 1, 0.0);
    for (int y = 0; y < h; ++y) {
        totals[static_cast<std::size_t>((y + 1) * (w + 1))] = 0.0;
        squareTotals[static_cast<std::size_t>((y + 1) * (w + 1))] = 0.0;
        const float* p = picture.ptr<float>(clipped_.y + y) + clipped_.x;
        std::memcpy(&patch_[static_cast<std::size_t>(y * stride_)], p, sizeof(float) * static_cast<std::size_t>(w));
        double row = 0.0, rowSquares = 0.0;
        for (int x = 0; x < w; ++x) {
            row += p[x];
            rowSquares += static_cast<double>(p[x]) * p[x];
            const std::size_t at = static_cast<std::size_t>((y + 1) * (w + 1) + x + 1);
            totals[at] = totals[at - static_cast<std::size_t>(w + 1)] + row;
            squareTotals[at] = squareTotals[at - static_cast<std::size_t>(w + 1)] + rowSquares;
        }
    }
    auto box = [&](const double* t, int x, int y) {
        const auto at = [&](int xx, int yy) { return t[static_cast<std::size_t>(yy * (w + 1) + xx)]; };
        return at(x + cols, y + rows) - at(x, y + rows) - at(x + cols, y) + at(x, y);
    };
    const double area = static_cast<double>(rows) * cols;
    spread_ = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(placesX_ * placesY_));
    for (int v = 0; v < placesY_; ++v) {
        for (int u = 0; u < placesX_; ++u) {
            const double s = box(totals, u, v);
            spread_[static_cast<std::size_t>(v * placesX_ + u)] = std::sqrt(std::max(box(squareTotals, u, v) - s * s / area, 0.0));
        }
    }
}

PreparedGlyph::PreparedGlyph(const cv::Mat& glyph) : size_(glyph.size()) {
    CV_DbgAssert(glyph.type() == CV_32F);
    const int rows = glyph.rows, cols = glyph.cols;
    const double area = static_cast<double>(rows) * cols;
    // The glyph with its mean removed: the window's mean then drops out of the products.
    double sum = 0.0, squares = 0.0;
    for (int y = 0; y < rows; ++y) {
        const float* g = glyph.ptr<float>(y);
        for (int x = 0; x < cols; ++x) {
            sum += g[x];
            squares += static_cast<double>(g[x]) * g[x];
        }
    }
    const double mean = area > 0 ? sum / area : 0.0;
    if (area == 0 || squares / area - mean * mean < DBL_EPSILON) {
        flat_ = true;
        return;
    }
    stride_ = Padded(cols);
    centred_.assign(static_cast<std::size_t>(rows * stride_), 0.f);
    double centredSquares = 0.0;
    for (int y = 0; y < rows; ++y) {
        const float* g = glyph.ptr<float>(y);
        for (int x = 0; x < cols; ++x) {
            const float c = static_cast<float>(g[x] - mean);
            centred_[static_cast<std::size_t>(y * stride_ + x)] = c;
            centredSquares += static_cast<double>(c) * c;
        }
    }
    norm_ = std::sqrt(centredSquares);
    // The shares of the rows still to come at each check, for telling early that a placement
    // cannot reach a score.
    for (int stage = 0; stage < kBoundStages; ++stage) {
        double restSum = 0.0, restSquares = 0.0;
        for (int y = BoundRow(rows, stage); y < rows; ++y) {
            for (int x = 0; x < cols; ++x) {
                const double c = centred_[static_cast<std::size_t>(y * stride_ + x)];
                restSum += c;
                restSquares += c * c;
            }
        }
        const double restCount = static_cast<double>(rows - BoundRow(rows, stage)) * cols;
        restSum_[static_cast<std::size_t>(stage)] = restSum;
        restNorm_[static_cast<std::size_t>(stage)] = std::sqrt(std::max(restSquares - restSum * restSum / restCount, 0.0));
    }
}

void GlyphWindow::PrepareBounds() const {
    const int w = clipped_.width, rows = glyph_.height, cols = glyph_.width;
    auto box = [&](const double* t, int x, int y, int height) {
        const auto at = [&](int xx, int yy) { return t[static_cast<std::size_t>(yy * (w + 1) + xx)]; };
        return at(x + cols, y + height) - at(x, y + height) - at(x + cols, y) + at(x, y);
    };
    bounds_ = std::make_unique_for_overwrite<Bound[]>(static_cast<std::size_t>(placesX_ * placesY_));
    for (int v = 0; v < placesY_; ++v) {
        for (int u = 0; u < placesX_; ++u) {
            Bound& bound = bounds_[static_cast<std::size_t>(v * placesX_ + u)];
            for (int stage = 0; stage < kBoundStages; ++stage) {
                const int split = BoundRow(rows, stage), restRows = rows - split;
                const double restArea = static_cast<double>(restRows) * cols;
                const double restSum = box(totals_.get(), u, v + split, restRows);
                const double restMean = restSum / restArea;
                const double restSquares = box(squareTotals_.get(), u, v + split, restRows);
                bound.restMean[static_cast<std::size_t>(stage)] = restMean;
                bound.restSpread[static_cast<std::size_t>(stage)] = std::sqrt(std::max(restSquares - restSum * restMean, 0.0));
            }
            bound.size = std::sqrt(std::max(box(squareTotals_.get(), u, v, rows), 0.0)) + 1.0;
        }
    }
}

double GlyphWindow::ScoreAt(const PreparedGlyph& glyph, cv::Point at) const {
    const int u = at.x - clipped_.x, v = at.y - clipped_.y;
    if (placesX_ == 0 || glyph.size() != glyph_ || u < 0 || v < 0 || u >= placesX_ || v >= placesY_) {
        return -1.0;
    }
    if (glyph.flat_) {
        return 1.0;
    }
    // The placement's products as Best takes them, in its group of four: the same terms in the
    // same lanes, and no read past the window's rows.
    Lanes sums[4] = {};
    Products(glyph.centred_.data(), glyph.stride_, 0, glyph.size_.height, patch_.data(), stride_, v, u / 4 * 4, sums);
    return Score(Sum(sums[u % 4]), spread_[static_cast<std::size_t>(v * placesX_ + u)] * glyph.norm_);
}

TemplateMatch GlyphWindow::Best(const cv::Mat& glyph) const { return Best(PreparedGlyph(glyph)); }

TemplateMatch GlyphWindow::Best(const PreparedGlyph& glyph, double floor) const {
    CV_DbgAssert(glyph.size() == glyph_);
    if (placesX_ == 0 || glyph.size() != glyph_) {
        return {};
    }
    if (glyph.flat_) {
        // A flat glyph is like every window alike.
        return {1.0, clipped_.tl()};
    }
    const int rows = glyph.size_.height, glyphStride = glyph.stride_;
    const double glyphNorm = glyph.norm_;
    // The most that float rounding can move a product, against the sum of its terms' sizes (at
    // most the glyph's norm times the placement's): each lane adds a term per group of lanes a
    // row and three more to join the lanes, each add off by at most half a float's unit, taken
    // four times over; the millionth covers the bound's own sums.
    const double rounding = 4.0 * (rows * (glyphStride / kLanes) + 4) * std::ldexp(1.0, -24) + 1e-6;
    const bool pruning = floor > -DBL_MAX;
    if (pruning && !bounds_) {
        PrepareBounds();
    }
    TemplateMatch best;
    best.score = -DBL_MAX;
    for (int v = 0; v < placesY_; ++v) {
        for (int u0 = 0; u0 < placesX_; u0 += 4) {
            Lanes sums[4] = {};
            const int valid = std::min(4, placesX_ - u0);
            // Above a floor, the upper rows alone can show that none of the four placements can
            // reach the score to beat: over the rows still to come, with the glyph's values and the
            // placement's each less their mean there, the products are those of the two less their
            // means (at most the product of the two spreads) plus the placement's mean there times
            // the glyph's sum there. Only scores that could never be chosen are left uncomputed,
            // so the best is the one a full computation finds.
            const double toBeat = std::max(floor, best.score);
            int done = 0;
            if (pruning && toBeat > 0.0) {
                bool reachable = true;
                for (int stage = 0; stage < kBoundStages && reachable; ++stage) {
                    const int split = BoundRow(rows, stage);
                    if (split <= done) {
                        continue;
                    }
                    Products(glyph.centred_.data(), glyphStride, done, split, patch_.data(), stride_, v, u0, sums);
                    done = split;
                    const std::size_t s = static_cast<std::size_t>(stage);
                    reachable = false;
                    for (int k = 0; k < valid && !reachable; ++k) {
                        const std::size_t at = static_cast<std::size_t>(v * placesX_ + u0 + k);
                        const Bound& bound = bounds_[at];
                        const double most = Sum(sums[k]) + glyph.restNorm_[s] * bound.restSpread[s] +
                                            bound.restMean[s] * glyph.restSum_[s] +
                                            rounding * glyphNorm * bound.size;
                        reachable = most >= toBeat * spread_[at] * glyphNorm;
                    }
                }
                if (!reachable) {
                    continue;
                }
            }
            Products(glyph.centred_.data(), glyphStride, done, rows, patch_.data(), stride_, v, u0, sums);
            for (int k = 0; k < valid; ++k) {
                const int u = u0 + k;
                const double score = Score(Sum(sums[k]), spread_[static_cast<std::size_t>(v * placesX_ + u)] * glyphNorm);
                if (score > best.score) {
                    best = {score, clipped_.tl() + cv::Point(u, v)};
                }
            }
        }
    }
    return best;
}

GlyphChoice BestGlyph(const GlyphWindow& window, const PreparedGlyph* glyphs, int count, double reached) {
    GlyphChoice choice;
    for (int g = 0; g < count; ++g) {
        // Below the floor a search may return some lower score, and that may stand for a while;
        // the glyph that reaches the best score returns it exactly and replaces it, and a later
        // glyph only as good does not.
        const TemplateMatch m = window.Best(glyphs[g], std::max(reached, choice.match.score));
        if (m.score > choice.match.score) {
            choice = {m, g};
        }
    }
    return choice;
}

TemplateMatch BestMatch(const cv::Mat& picture, const cv::Mat& glyph, const cv::Rect& window) {
    // Every score is at least -1, so with that floor the best is always the full search's, and
    // placements that cannot beat it are still given up early.
    return GlyphWindow(picture, window, glyph.size()).Best(PreparedGlyph(glyph), -1.0);
}

TemplateMatch BestMatchByOpenCV(const cv::Mat& picture, const cv::Mat& glyph, const cv::Rect& window) {
    const cv::Rect clipped = window & cv::Rect(0, 0, picture.cols, picture.rows);
    if (glyph.empty() || !Holds(clipped, glyph.size())) {
        return {};
    }
    cv::Mat scores;
    cv::matchTemplate(picture(clipped), glyph, scores, cv::TM_CCOEFF_NORMED);
    double best = 0;
    cv::Point at;
    cv::minMaxLoc(scores, nullptr, &best, nullptr, &at);
    if (!std::isfinite(best)) {
        return {};
    }
    return {best, at + clipped.tl()};
}

}  // namespace reader
