#include "reader/part_agreement.h"

#include <algorithm>
#include <array>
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

namespace {

// Adds each product of a row's values to every one of `count` running sums, in the row's order:
// with the number of sums fixed, they stay in registers and the loop holds no test.
template <int count>
void AddProducts(const float* a, const float* b, int cols, double* sums) {
    std::array<double, count> running;
    for (int i = 0; i < count; ++i) {
        running[static_cast<std::size_t>(i)] = sums[i];
    }
    for (int x = 0; x < cols; ++x) {
        const double product = static_cast<double>(a[x]) * b[x];
        for (int i = 0; i < count; ++i) {
            running[static_cast<std::size_t>(i)] += product;
        }
    }
    for (int i = 0; i < count; ++i) {
        sums[i] = running[static_cast<std::size_t>(i)];
    }
}

void AddProducts(const float* a, const float* b, int cols, double* sums, int count) {
    switch (count) {
        case 1:
            return AddProducts<1>(a, b, cols, sums);
        case 2:
            return AddProducts<2>(a, b, cols, sums);
        case 3:
            return AddProducts<3>(a, b, cols, sums);
        case 4:
            return AddProducts<4>(a, b, cols, sums);
        case 5:
            return AddProducts<5>(a, b, cols, sums);
        default:
            return;
    }
}

}  // namespace

CutAgreements AgreeParts(const cv::Mat& patch, const CutSums& patchSums, const cv::Mat& glyph, const CutSums& glyphSums,
                         const Cuts& cuts) {
    CutAgreements agreements{};
    // The products summed above each cut and below it, all in one pass down the rows: each sum
    // is still taken in its own order from its own first row (the one above a cut is read off as
    // the cut is passed; carrying it on further does not change what was read), and the
    // separate sums do not wait on each other. Between two cuts the same sums run on every row,
    // so the rows there are added up with those sums alone.
    int deepest = 0;
    for (const int cut : cuts) {
        deepest = std::max(deepest, cut);
    }
    std::array<double, kMostCuts> above{}, below{};
    double cross = 0.0;
    int y = 0;
    while (y < patch.rows) {
        // The rows up to the next cut (or the end) all feed the same sums.
        int end = patch.rows;
        for (const int cut : cuts) {
            if (cut > y && cut < end) {
                end = cut;
            }
        }
        // The sums these rows feed: the one above every cut while a cut lies below, and the one
        // below each cut already passed.
        std::array<double, kMostCuts + 1> sums{};
        std::array<std::size_t, kMostCuts> which{};
        int count = 0;
        const bool upper = y < deepest;
        if (upper) {
            sums[0] = cross;
            ++count;
        }
        int lowerCount = 0;
        for (std::size_t k = 0; k < kMostCuts; ++k) {
            if (cuts[k] > 0 && y >= cuts[k]) {
                which[static_cast<std::size_t>(lowerCount++)] = k;
                sums[static_cast<std::size_t>(count++)] = below[k];
            }
        }
        for (int row = y; row < end; ++row) {
            AddProducts(patch.ptr<float>(row), glyph.ptr<float>(row), patch.cols, sums.data(), count);
        }
        if (upper) {
            cross = sums[0];
        }
        for (int i = 0; i < lowerCount; ++i) {
            below[which[static_cast<std::size_t>(i)]] = sums[static_cast<std::size_t>(i + (upper ? 1 : 0))];
        }
        for (std::size_t k = 0; k < kMostCuts; ++k) {
            if (cuts[k] == end) {
                above[k] = cross;
            }
        }
        y = end;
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
