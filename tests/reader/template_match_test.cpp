// The direct glyph matching against OpenCV's matchTemplate, which it replaces in the reading:
// seeded random pictures and glyphs, tiny and odd sizes, glyphs as large as the window, windows
// reaching past the picture, flat glyphs and flat windows. The scores agree within float
// rounding, and the placement found is one where OpenCV's score is the best too.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <random>

#include "reader/template_match.h"

namespace {

cv::Mat RandomInk(std::mt19937& random, int rows, int cols) {
    cv::Mat ink(rows, cols, CV_32F);
    cv::randu(ink, 0.0, 1.0);
    // Strokes as well as noise, and now and then a flat stretch.
    if (random() % 2 == 0) {
        cv::GaussianBlur(ink, ink, cv::Size(0, 0), 1.0);
    }
    if (random() % 5 == 0) {
        ink(cv::Rect(0, 0, cols, (rows + 1) / 2)).setTo(static_cast<double>(random() % 3) / 2.0);
    }
    return ink;
}

TEST(TemplateMatch, AgreesWithOpenCVOnSeededRandomWindows) {
    std::mt19937 random(2020);
    for (int trial = 0; trial < 3000; ++trial) {
        SCOPED_TRACE(trial);
        const int pictureRows = 1 + static_cast<int>(random() % 60), pictureCols = 1 + static_cast<int>(random() % 60);
        const cv::Mat picture = RandomInk(random, pictureRows, pictureCols);
        const int glyphRows = 1 + static_cast<int>(random() % std::min(pictureRows, 26));
        const int glyphCols = 1 + static_cast<int>(random() % std::min(pictureCols, 19));
        cv::Mat glyph = RandomInk(random, glyphRows, glyphCols);
        if (trial % 40 == 0) {
            glyph.setTo(0.5);  // flat
        } else if (trial % 17 == 0) {
            // The glyph cut out of the picture itself: a perfect fit somewhere.
            const int x = static_cast<int>(random() % static_cast<unsigned>(pictureCols - glyphCols + 1));
            const int y = static_cast<int>(random() % static_cast<unsigned>(pictureRows - glyphRows + 1));
            glyph = picture(cv::Rect(x, y, glyphCols, glyphRows)).clone();
        }
        const cv::Rect window(static_cast<int>(random() % 70) - 10, static_cast<int>(random() % 70) - 10,
                              static_cast<int>(random() % 50), static_cast<int>(random() % 50));
        // One prepared window serves several glyphs of a size, as a cell serves every digit: the
        // glyph looked at here comes after another through the same window.
        const reader::GlyphWindow prepared(picture, window, glyph.size());
        prepared.Best(RandomInk(random, glyphRows, glyphCols));
        const reader::TemplateMatch direct = prepared.Best(glyph);
        EXPECT_EQ(direct.score, reader::BestMatch(picture, glyph, window).score);
        const reader::TemplateMatch oracle = reader::BestMatchByOpenCV(picture, glyph, window);
        const cv::Rect inside = window & cv::Rect(0, 0, pictureCols, pictureRows);
        if (inside.width < glyphCols || inside.height < glyphRows) {
            EXPECT_EQ(direct.score, -1.0);
            EXPECT_EQ(oracle.score, -1.0);
            continue;
        }
        ASSERT_NEAR(direct.score, oracle.score, 2e-4);
        // Where the two choose different placements, OpenCV scores the direct one as its best too.
        if (direct.at != oracle.at) {
            cv::Mat scores;
            cv::matchTemplate(picture(cv::Rect(direct.at, glyph.size())), glyph, scores, cv::TM_CCOEFF_NORMED);
            EXPECT_NEAR(scores.at<float>(0, 0), oracle.score, 2e-4) << direct.at << " vs " << oracle.at;
        }
    }
}

}  // namespace
