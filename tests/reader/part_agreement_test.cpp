// The agreements of a cell's parts above and below each cut, taken from sums shared between
// glyphs, are exactly (bit for bit) the agreement computed over each part alone in its plain
// form: seeded random patches and glyphs of odd and tiny sizes, flat parts, and cuts given in
// any order, repeated or absent.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cmath>
#include <random>

#include "reader/part_agreement.h"

namespace {

double PlainAgreement(const cv::Mat& a, const cv::Mat& b) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int y = 0; y < a.rows; ++y) {
        for (int x = 0; x < a.cols; ++x) {
            const float pa = a.at<float>(y, x), pb = b.at<float>(y, x);
            sa += pa;
            sb += pb;
            saa += static_cast<double>(pa) * pa;
            sbb += static_cast<double>(pb) * pb;
            sab += static_cast<double>(pa) * pb;
        }
    }
    const double n = static_cast<double>(a.total());
    const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    if (va <= 1e-9 || vb <= 1e-9) {
        return 0.0;
    }
    return (sab - sa * sb / n) / std::sqrt(va * vb);
}

TEST(PartAgreement, IsThePlainAgreementOfEachPart) {
    std::mt19937 random(808);
    std::uniform_real_distribution<float> level(0.0f, 1.0f);
    for (int trial = 0; trial < 300; ++trial) {
        const int rows = 2 + static_cast<int>(random() % 30), cols = 1 + static_cast<int>(random() % 25);
        cv::Mat patch(rows, cols, CV_32F), glyph(rows, cols, CV_32F);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < cols; ++x) {
                patch.at<float>(y, x) = level(random);
                // Some glyphs are flat in their top rows, as a digit's empty margin is.
                glyph.at<float>(y, x) = trial % 5 == 0 && y < rows / 2 ? 0.25f : level(random);
            }
        }
        reader::Cuts cuts{};
        for (int& cut : cuts) {
            cut = random() % 4 == 0 ? 0 : 1 + static_cast<int>(random() % static_cast<unsigned>(rows - 1));
        }
        const reader::CutAgreements agreed =
            reader::AgreeParts(patch, reader::SumParts(patch, cuts), glyph, reader::SumParts(glyph, cuts), cuts);
        for (std::size_t k = 0; k < cuts.size(); ++k) {
            if (cuts[k] == 0) {
                EXPECT_EQ(agreed[k][0], 0.0);
                EXPECT_EQ(agreed[k][1], 0.0);
                continue;
            }
            const cv::Range above(0, cuts[k]), below(cuts[k], rows);
            ASSERT_EQ(agreed[k][0], PlainAgreement(patch.rowRange(above), glyph.rowRange(above)))
                << "trial " << trial << ", cut " << cuts[k] << " of " << rows;
            ASSERT_EQ(agreed[k][1], PlainAgreement(patch.rowRange(below), glyph.rowRange(below)))
                << "trial " << trial << ", cut " << cuts[k] << " of " << rows;
        }
    }
}

}  // namespace
