#include "reader/template_match.h"

#include <opencv2/imgproc.hpp>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace reader {

namespace {

// The window clipped to the picture, and whether it still holds the glyph whole.
bool Clip(const cv::Mat& picture, const cv::Mat& glyph, const cv::Rect& window, cv::Rect& clipped) {
    clipped = window & cv::Rect(0, 0, picture.cols, picture.rows);
    return !glyph.empty() && clipped.width >= glyph.cols && clipped.height >= glyph.rows;
}

// Four floats worked on at once (SSE on every x86-64, NEON on ARM; GCC and Clang lower it to
// plain code elsewhere).
using Lanes = float __attribute__((vector_size(16)));

Lanes Load(const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Rows of floats padded with zeros to whole groups of four, so every product is taken four at a
// time and no read runs past a row's end.
constexpr int Padded(int n) { return (n + 3) / 4 * 4; }

}  // namespace

TemplateMatch BestMatch(const cv::Mat& picture, const cv::Mat& glyph, const cv::Rect& window) {
    CV_DbgAssert(picture.type() == CV_32F && glyph.type() == CV_32F);
    cv::Rect clipped;
    if (!Clip(picture, glyph, window, clipped)) {
        return {};
    }
    const int rows = glyph.rows, cols = glyph.cols;
    const double area = static_cast<double>(rows) * cols;
    // The glyph with its mean removed: the picture's mean then drops out of the products.
    double sum = 0.0, squares = 0.0;
    for (int y = 0; y < rows; ++y) {
        const float* g = glyph.ptr<float>(y);
        for (int x = 0; x < cols; ++x) {
            sum += g[x];
            squares += static_cast<double>(g[x]) * g[x];
        }
    }
    const double mean = sum / area;
    const double variance = squares / area - mean * mean;
    const int placesX = clipped.width - cols + 1, placesY = clipped.height - rows + 1;
    if (variance < DBL_EPSILON) {
        // A flat glyph is like every window alike.
        return {1.0, clipped.tl()};
    }
    const int glyphStride = Padded(cols);
    thread_local std::vector<float> centred;
    centred.assign(static_cast<std::size_t>(rows * glyphStride), 0.f);
    double centredSquares = 0.0;
    for (int y = 0; y < rows; ++y) {
        const float* g = glyph.ptr<float>(y);
        for (int x = 0; x < cols; ++x) {
            const float c = static_cast<float>(g[x] - mean);
            centred[static_cast<std::size_t>(y * glyphStride + x)] = c;
            centredSquares += static_cast<double>(c) * c;
        }
    }
    const double glyphNorm = std::sqrt(centredSquares);

    // Sums and sums of squares of the window's pixels, as running totals (an integral image of
    // the window alone), so each placement's own takes four look-ups.
    const int w = clipped.width, h = clipped.height;
    const int windowStride = Padded(placesX) + glyphStride;
    thread_local std::vector<float> patch;
    patch.assign(static_cast<std::size_t>(h * windowStride), 0.f);
    thread_local std::vector<double> totals, squareTotals;
    totals.assign(static_cast<std::size_t>((w + 1) * (h + 1)), 0.0);
    squareTotals.assign(totals.size(), 0.0);
    for (int y = 0; y < h; ++y) {
        const float* p = picture.ptr<float>(clipped.y + y) + clipped.x;
        std::memcpy(&patch[static_cast<std::size_t>(y * windowStride)], p, sizeof(float) * static_cast<std::size_t>(w));
        double row = 0.0, rowSquares = 0.0;
        for (int x = 0; x < w; ++x) {
            row += p[x];
            rowSquares += static_cast<double>(p[x]) * p[x];
            const std::size_t at = static_cast<std::size_t>((y + 1) * (w + 1) + x + 1);
            totals[at] = totals[at - static_cast<std::size_t>(w + 1)] + row;
            squareTotals[at] = squareTotals[at - static_cast<std::size_t>(w + 1)] + rowSquares;
        }
    }
    auto box = [&](const std::vector<double>& t, int x, int y) {
        const auto at = [&](int xx, int yy) { return t[static_cast<std::size_t>(yy * (w + 1) + xx)]; };
        return at(x + cols, y + rows) - at(x, y + rows) - at(x + cols, y) + at(x, y);
    };

    TemplateMatch best;
    best.score = -DBL_MAX;
    for (int v = 0; v < placesY; ++v) {
        // Four neighbouring placements at once: they share the glyph's loads and their sums do
        // not wait on each other. The patch's padding holds the placements past the last.
        for (int u0 = 0; u0 < placesX; u0 += 4) {
            Lanes sums[4] = {};
            for (int y = 0; y < rows; ++y) {
                const float* g = &centred[static_cast<std::size_t>(y * glyphStride)];
                const float* p = &patch[static_cast<std::size_t>((v + y) * windowStride + u0)];
                for (int x = 0; x < glyphStride; x += 4) {
                    const Lanes glyphLanes = Load(g + x);
                    sums[0] += glyphLanes * Load(p + x);
                    sums[1] += glyphLanes * Load(p + x + 1);
                    sums[2] += glyphLanes * Load(p + x + 2);
                    sums[3] += glyphLanes * Load(p + x + 3);
                }
            }
            for (int k = 0; k < 4 && u0 + k < placesX; ++k) {
                const int u = u0 + k;
                const double product = (sums[k][0] + sums[k][1]) + (sums[k][2] + sums[k][3]);
                const double s = box(totals, u, v);
                const double spread = std::sqrt(std::max(box(squareTotals, u, v) - s * s / area, 0.0)) * glyphNorm;
                // As matchTemplate does: rounding may carry a perfect fit a little past 1, and a
                // flat window (no spread) is no likeness at all.
                double score;
                if (std::fabs(product) < spread) {
                    score = product / spread;
                } else if (std::fabs(product) < spread * 1.125) {
                    score = product > 0 ? 1.0 : -1.0;
                } else {
                    score = 0.0;
                }
                if (score > best.score) {
                    best = {score, clipped.tl() + cv::Point(u, v)};
                }
            }
        }
    }
    return best;
}

TemplateMatch BestMatchByOpenCV(const cv::Mat& picture, const cv::Mat& glyph, const cv::Rect& window) {
    cv::Rect clipped;
    if (!Clip(picture, glyph, window, clipped)) {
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
