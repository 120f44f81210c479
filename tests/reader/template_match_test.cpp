// The direct glyph matching against the definition computed plainly in double precision, and
// against OpenCV's matchTemplate, which it replaces in the reading: seeded random pictures and
// glyphs, tiny and odd sizes, glyphs as large as the window, windows reaching past the picture,
// flat glyphs and flat windows. The scores agree within float rounding, and the placement found
// is one the definition scores best too. A search that gives up placements early, below a floor
// or the best so far, finds exactly the placement and score of the full search.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <random>
#include <vector>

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

// The definition itself, in double precision, placement by placement: the measure both are
// held to.
reader::TemplateMatch ByDefinition(const cv::Mat& picture, const cv::Mat& glyph, const cv::Rect& window) {
    const cv::Rect clipped = window & cv::Rect(0, 0, picture.cols, picture.rows);
    if (clipped.width < glyph.cols || clipped.height < glyph.rows) {
        return {};
    }
    cv::Mat g, p;
    glyph.convertTo(g, CV_64F);
    picture.convertTo(p, CV_64F);
    const cv::Mat centredGlyph = g - cv::mean(g)[0];
    const double glyphNorm = cv::norm(centredGlyph);
    reader::TemplateMatch best;
    best.score = -2.0;
    for (int v = clipped.y; v + glyph.rows <= clipped.y + clipped.height; ++v) {
        for (int u = clipped.x; u + glyph.cols <= clipped.x + clipped.width; ++u) {
            const cv::Mat under = p(cv::Rect(u, v, glyph.cols, glyph.rows));
            const cv::Mat centred = under - cv::mean(under)[0];
            const double spread = cv::norm(centred) * glyphNorm;
            const double score = glyphNorm < 1e-7 ? 1.0 : spread < 1e-9 ? 0.0 : centred.dot(centredGlyph) / spread;
            if (score > best.score) {
                best = {score, {u, v}};
            }
        }
    }
    return best;
}

TEST(TemplateMatch, AgreesWithTheDefinitionAndOpenCVOnSeededRandomWindows) {
    std::mt19937 random(2020);
    cv::theRNG().state = 2020;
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
        // The direct sums are single-precision over a few hundred products; OpenCV's go through a
        // single-precision Fourier transform of the whole window and stray further near +-1.
        const reader::TemplateMatch exact = ByDefinition(picture, glyph, window);
        ASSERT_NEAR(direct.score, exact.score, 2e-5);
        ASSERT_NEAR(oracle.score, exact.score, 2e-3);
        // Where the direct and the definition choose different placements, the definition scores
        // the direct one as its best too (a tie within rounding).
        if (direct.at != exact.at) {
            const reader::TemplateMatch there = ByDefinition(picture, glyph, cv::Rect(direct.at, glyph.size()));
            EXPECT_NEAR(there.score, exact.score, 2e-5) << direct.at << " vs " << exact.at;
        }
    }
}

// Ten glyphs of one size through one window, the best of them sought as a line's first pass
// does (each glyph's search given the best score so far as its floor), against every glyph
// searched in full: the same glyph, placement and score, bit for bit. Glyphs cut from the picture
// (perfect fits), the same with a little noise (near ties), strokes and noise, faint windows.
// Started from a score reached at a placement (ScoreAt), the choice is the same again.
TEST(TemplateMatch, GivingUpEarlyFindsWhatTheFullSearchFinds) {
    std::mt19937 random(2024);
    cv::theRNG().state = 2024;
    for (int trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE(trial);
        const int pictureRows = 8 + static_cast<int>(random() % 50), pictureCols = 8 + static_cast<int>(random() % 50);
        cv::Mat picture = RandomInk(random, pictureRows, pictureCols);
        if (trial % 4 == 1) {
            picture = picture * 0.02 + 0.4;  // a faint, nearly flat window
        }
        const int glyphRows = 1 + static_cast<int>(random() % std::min(pictureRows, 26));
        const int glyphCols = 1 + static_cast<int>(random() % std::min(pictureCols, 19));
        std::vector<cv::Mat> glyphs;
        for (int g = 0; g < 10; ++g) {
            if (random() % 3 == 0) {
                const int x = static_cast<int>(random() % static_cast<unsigned>(pictureCols - glyphCols + 1));
                const int y = static_cast<int>(random() % static_cast<unsigned>(pictureRows - glyphRows + 1));
                cv::Mat cut = picture(cv::Rect(x, y, glyphCols, glyphRows)).clone();
                if (random() % 2 == 0) {
                    cv::Mat noise(cut.size(), CV_32F);
                    cv::randn(noise, 0.0, 1e-4);
                    cut += noise;
                }
                glyphs.push_back(cut);
            } else {
                glyphs.push_back(RandomInk(random, glyphRows, glyphCols));
            }
        }
        const cv::Rect window(static_cast<int>(random() % 20) - 5, static_cast<int>(random() % 20) - 5,
                              glyphCols + static_cast<int>(random() % 30), glyphRows + static_cast<int>(random() % 30));
        const reader::GlyphWindow full(picture, window, cv::Size(glyphCols, glyphRows));
        const reader::GlyphWindow early(picture, window, cv::Size(glyphCols, glyphRows));
        reader::TemplateMatch fullBest, earlyBest;
        int fullWhich = -1, earlyWhich = -1;
        for (int g = 0; g < 10; ++g) {
            const reader::PreparedGlyph glyph(glyphs[static_cast<std::size_t>(g)]);
            const reader::TemplateMatch plain = full.Best(glyph);
            const reader::TemplateMatch floored = early.Best(glyph, earlyBest.score);
            if (plain.score >= earlyBest.score) {
                ASSERT_EQ(floored.score, plain.score) << "glyph " << g;
                ASSERT_EQ(floored.at, plain.at) << "glyph " << g;
            } else {
                ASSERT_LT(floored.score, earlyBest.score) << "glyph " << g;
            }
            if (plain.score > fullBest.score) {
                fullBest = plain;
                fullWhich = g;
            }
            if (floored.score > earlyBest.score) {
                earlyBest = floored;
                earlyWhich = g;
            }
        }
        ASSERT_EQ(earlyWhich, fullWhich);
        ASSERT_EQ(earlyBest.score, fullBest.score);
        ASSERT_EQ(earlyBest.at, fullBest.at);
        // The same choice when the search starts from a score some glyph reaches at some
        // placement, as a line's cells start from where the cell before them fitted: the
        // best of those scores at a random placement, or the best placement itself (the floor
        // then is the best score, and ties with it must still be found first).
        std::vector<reader::PreparedGlyph> prepared;
        for (const cv::Mat& glyph : glyphs) {
            prepared.emplace_back(glyph);
        }
        const cv::Point seed = trial % 3 == 0 && fullBest.score > -1.0
                                   ? fullBest.at
                                   : (window & cv::Rect(0, 0, pictureCols, pictureRows)).tl() +
                                         cv::Point(static_cast<int>(random() % 8), static_cast<int>(random() % 8));
        double reached = -1.0;
        for (const reader::PreparedGlyph& glyph : prepared) {
            reached = std::max(reached, early.ScoreAt(glyph, seed));
        }
        if (fullWhich >= 0) {
            ASSERT_EQ(early.ScoreAt(prepared[static_cast<std::size_t>(fullWhich)], fullBest.at), fullBest.score);
        }
        const reader::GlyphChoice seeded = reader::BestGlyph(early, prepared.data(), 10, reached);
        ASSERT_EQ(seeded.which, fullWhich);
        ASSERT_EQ(seeded.match.score, fullBest.score);
        ASSERT_EQ(seeded.match.at, fullBest.at);
    }
}

}  // namespace
