#include "reader/part_agreement.h"

#include <algorithm>
#include <cmath>

namespace reader {
namespace {

PartSums SumRows(const cv::Mat& a, int from, int to) {
    PartSums part;
    for (int y = from; y < to; ++y) {
        const float* pa = a.ptr<float>(y);
        for (int x = 0; x < a.cols; ++x) {
            part.sum += pa[x];
            part.squares += static_cast<double>(pa[x]) * pa[x];
        }
    }
    return part;
}

double Agreement(const PartSums& a, const PartSums& b, double cross, double n) {
    const double va = a.squares - a.sum * a.sum / n, vb = b.squares - b.sum * b.sum / n;
    if (va <= 1e-9 || vb <= 1e-9) {
        return 0.0;
    }
    return (cross - a.sum * b.sum / n) / std::sqrt(va * vb);
}

}  // namespace

CutSums SumParts(const cv::Mat& picture, const Cuts& cuts) {
    CutSums sums{};
    for (std::size_t k = 0; k < kMostCuts; ++k) {
        if (cuts[k] > 0) {
            sums[k] = {SumRows(picture, 0, cuts[k]), SumRows(picture, cuts[k], picture.rows)};
        }
    }
    return sums;
}

CutAgreements AgreeParts(const cv::Mat& patch, const CutSums& patchSums, const cv::Mat& glyph, const CutSums& glyphSums,
                         const Cuts& cuts) {
    CutAgreements agreements{};
    // The products summed above each cut and below it, all in one pass down the rows: each sum
    // is still taken in its own order from its own first row (the one above a cut is read off as
    // the cut is passed; carrying it on further does not change what was read), and the
    // separate sums do not wait on each other.
    int deepest = 0;
    for (const int cut : cuts) {
        deepest = std::max(deepest, cut);
    }
    std::array<double, kMostCuts> above{}, below{};
    double cross = 0.0;
    for (int y = 0; y < patch.rows; ++y) {
        const float* pa = patch.ptr<float>(y);
        const float* pb = glyph.ptr<float>(y);
        const bool upper = y < deepest;
        std::array<bool, kMostCuts> lower{};
        for (std::size_t k = 0; k < kMostCuts; ++k) {
            lower[k] = cuts[k] > 0 && y >= cuts[k];
        }
        for (int x = 0; x < patch.cols; ++x) {
            const double product = static_cast<double>(pa[x]) * pb[x];
            if (upper) {
                cross += product;
            }
            for (std::size_t k = 0; k < kMostCuts; ++k) {
                if (lower[k]) {
                    below[k] += product;
                }
            }
        }
        for (std::size_t k = 0; k < kMostCuts; ++k) {
            if (cuts[k] == y + 1) {
                above[k] = cross;
            }
        }
    }
    const double cols = patch.cols;
    for (std::size_t k = 0; k < kMostCuts; ++k) {
        const int cut = cuts[k];
        if (cut <= 0) {
            continue;
        }
        agreements[k][0] = Agreement(patchSums[k][0], glyphSums[k][0], above[k], cut * cols);
        agreements[k][1] = Agreement(patchSums[k][1], glyphSums[k][1], below[k], (patch.rows - cut) * cols);
    }
    return agreements;
}

}  // namespace reader
