#include "reader/template_match.h"

#include <opencv2/imgproc.hpp>

#include <cfloat>
#include <cmath>
#include <cstring>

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

bool Holds(const cv::Rect& clipped, cv::Size glyph) {
    return glyph.width > 0 && glyph.height > 0 && clipped.width >= glyph.width && clipped.height >= glyph.height;
}

// The products of the centred glyph with the window at four neighbouring placements of row v,
// starting at u0: they share the glyph's loads and their sums do not wait on each other.
__attribute__((target_clones("avx2", "default"))) void Products(const float* glyph, int glyphStride, int rows,
                                                                 const float* patch, int patchStride, int v, int u0,
                                                                 double out[4]) {
    Lanes sum0 = {}, sum1 = {}, sum2 = {}, sum3 = {};
    for (int y = 0; y < rows; ++y) {
        const float* g = glyph + y * glyphStride;
        const float* p = patch + (v + y) * patchStride + u0;
        for (int x = 0; x < glyphStride; x += kLanes) {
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
    const Lanes* sums[4] = {&sum0, &sum1, &sum2, &sum3};
    for (int k = 0; k < 4; ++k) {
        out[k] = Sum(*sums[k]);
    }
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
    std::vector<double> totals(static_cast<std::size_t>((w + 1) * (h + 1)), 0.0), squareTotals(totals.size(), 0.0);
    for (int y = 0; y < h; ++y) {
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
    auto box = [&](const std::vector<double>& t, int x, int y) {
        const auto at = [&](int xx, int yy) { return t[static_cast<std::size_t>(yy * (w + 1) + xx)]; };
        return at(x + cols, y + rows) - at(x, y + rows) - at(x + cols, y) + at(x, y);
    };
    const double area = static_cast<double>(rows) * cols;
    spread_.resize(static_cast<std::size_t>(placesX_ * placesY_));
    for (int v = 0; v < placesY_; ++v) {
        for (int u = 0; u < placesX_; ++u) {
            const double s = box(totals, u, v);
            spread_[static_cast<std::size_t>(v * placesX_ + u)] = std::sqrt(std::max(box(squareTotals, u, v) - s * s / area, 0.0));
        }
    }
}

TemplateMatch GlyphWindow::Best(const cv::Mat& glyph) const {
    CV_DbgAssert(glyph.type() == CV_32F && glyph.size() == glyph_);
    if (placesX_ == 0 || glyph.size() != glyph_) {
        return {};
    }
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
    const double mean = sum / area;
    if (squares / area - mean * mean < DBL_EPSILON) {
        // A flat glyph is like every window alike.
        return {1.0, clipped_.tl()};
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

    TemplateMatch best;
    best.score = -DBL_MAX;
    for (int v = 0; v < placesY_; ++v) {
        for (int u0 = 0; u0 < placesX_; u0 += 4) {
            double products[4];
            Products(centred.data(), glyphStride, rows, patch_.data(), stride_, v, u0, products);
            for (int k = 0; k < 4 && u0 + k < placesX_; ++k) {
                const int u = u0 + k;
                const double product = products[k];
                const double spread = spread_[static_cast<std::size_t>(v * placesX_ + u)] * glyphNorm;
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
                    best = {score, clipped_.tl() + cv::Point(u, v)};
                }
            }
        }
    }
    return best;
}

TemplateMatch BestMatch(const cv::Mat& picture, const cv::Mat& glyph, const cv::Rect& window) {
    return GlyphWindow(picture, window, glyph.size()).Best(glyph);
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
