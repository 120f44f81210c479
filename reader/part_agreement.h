// How well a glyph explains the part of a cell above a row and the part below it, for a few
// rows at once: the agreement of each part (normalised correlation, both means removed, 0 where
// either part is flat), with every sum taken in row order from the part's first row, so each
// agreement is exactly the one computed over that part alone. The sums that depend on one
// picture only are taken once for all the glyphs a cell is compared with.
#pragma once

#include <opencv2/core.hpp>

#include <array>

namespace reader {

// At most this many rows to cut at; a cut at row 0 is none.
inline constexpr std::size_t kMostCuts = 4;
using Cuts = std::array<int, kMostCuts>;

struct PartSums {
    double sum = 0.0, squares = 0.0;
};

// A CV_32F picture's sums over its part above each cut ([0]) and below it ([1]).
using CutSums = std::array<std::array<PartSums, 2>, kMostCuts>;
CutSums SumParts(const cv::Mat& picture, const Cuts& cuts);

// The agreement of `patch` and `glyph` (CV_32F, one size) above ([0]) and below ([1]) each cut,
// from their own sums; 0 for a cut that is none.
using CutAgreements = std::array<std::array<double, 2>, kMostCuts>;
CutAgreements AgreeParts(const cv::Mat& patch, const CutSums& patchSums, const cv::Mat& glyph, const CutSums& glyphSums,
                         const Cuts& cuts);

}  // namespace reader
