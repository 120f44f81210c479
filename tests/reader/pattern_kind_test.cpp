// The colour counts a pattern is told from, held to their plain definition: each channel split
// off, its percentiles selected from the values themselves, stretched by OpenCV's conversion,
// merged, and every test of a level made against its share of white in floating point. Seeded
// random screens of the patterns' colours under random white balance, veil and noise, from a
// single pixel to odd, wide and tall sizes, and flat ones that are left unstretched.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "reader/pattern_kind.h"

namespace {

std::uint8_t Percentile(const cv::Mat& channel, std::size_t k) {
    std::vector<std::uint8_t> values(channel.begin<std::uint8_t>(), channel.end<std::uint8_t>());
    std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
    return values[k];
}

cv::Mat PlainlyLevelled(const cv::Mat& overview) {
    std::vector<cv::Mat> channels;
    cv::split(overview, channels);
    for (cv::Mat& channel : channels) {
        if (channel.total() == 0) {
            return overview;
        }
        const double dark = Percentile(channel, channel.total() / 100);
        const double light = Percentile(channel, channel.total() * 99 / 100);
        if (light - dark < 32) {
            return overview;
        }
        channel.convertTo(channel, CV_8U, 255.0 / (light - dark), -dark * 255.0 / (light - dark));
    }
    cv::Mat levelled;
    cv::merge(channels, levelled);
    return levelled;
}

reader::PatternColours PlainlyCounted(const cv::Mat& original) {
    const cv::Mat overview = PlainlyLevelled(original);
    reader::PatternColours counts;
    counts.total = static_cast<int>(overview.total());
    if (overview.total() == 0) {
        return counts;
    }
    cv::Mat brightest(overview.size(), CV_8U);
    for (int y = 0; y < overview.rows; ++y) {
        for (int x = 0; x < overview.cols; ++x) {
            const cv::Vec3b p = overview.at<cv::Vec3b>(y, x);
            brightest.at<std::uint8_t>(y, x) = std::max({p[0], p[1], p[2]});
        }
    }
    const double white = std::max(32, static_cast<int>(Percentile(brightest, brightest.total() * 95 / 100)));
    for (int y = 0; y < overview.rows; ++y) {
        for (int x = 0; x < overview.cols; ++x) {
            const cv::Vec3b p = overview.at<cv::Vec3b>(y, x);
            const int b = p[0], g = p[1], r = p[2];
            const int hi = std::max({b, g, r}), lo = std::min({b, g, r});
            counts.blueish += (b > r + 0.2 * white && b > g && b > 0.25 * white) ? 1 : 0;
            counts.saturated += (hi - lo > 0.45 * white) ? 1 : 0;
            counts.light += (lo > 0.7 * white) ? 1 : 0;
            counts.dark += (hi < 0.35 * white) ? 1 : 0;
        }
    }
    return counts;
}

// A screen of the patterns' colours: dial blue, white, black, the bars' red, green and blue and
// greys, seen through a random white balance and veil, with noise; `flat` keeps every level
// within a narrow band, so the picture is not stretched.
cv::Mat RandomScreen(std::mt19937& random, cv::Size size, bool flat) {
    static const std::array<cv::Vec3b, 8> palette = {cv::Vec3b(150, 40, 20), cv::Vec3b(255, 255, 255), cv::Vec3b(0, 0, 0),
                                                     cv::Vec3b(0, 0, 255),   cv::Vec3b(0, 255, 0),     cv::Vec3b(255, 0, 0),
                                                     cv::Vec3b(128, 128, 128), cv::Vec3b(60, 60, 200)};
    std::uniform_real_distribution<double> gain(flat ? 0.05 : 0.5, flat ? 0.1 : 1.3), veil(0.0, flat ? 20.0 : 60.0);
    const std::array<double, 3> gains = {gain(random), gain(random), gain(random)};
    const double offset = veil(random);
    const int noise = 1 + static_cast<int>(random() % 12);
    const std::size_t colours = 2 + random() % (palette.size() - 1);  // two to all eight
    cv::Mat screen(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const cv::Vec3b& drawn = palette[random() % colours];
            for (int c = 0; c < 3; ++c) {
                const double seen = offset + gains[static_cast<std::size_t>(c)] * drawn[c] +
                                    static_cast<int>(random() % static_cast<unsigned>(2 * noise + 1)) - noise;
                screen.at<cv::Vec3b>(y, x)[c] = cv::saturate_cast<std::uint8_t>(seen);
            }
        }
    }
    return screen;
}

TEST(PatternColours, CountsAreTheirPlainDefinition) {
    std::mt19937 random(4711);
    const cv::Size sizes[] = {{1, 1}, {3, 2}, {5, 7}, {17, 1}, {1, 33}, {31, 9}, {64, 48}, {427, 240}, {241, 240}, {13, 200}};
    for (int trial = 0; trial < 120; ++trial) {
        const cv::Size size = sizes[static_cast<std::size_t>(trial) % std::size(sizes)];
        const bool flat = trial % 7 == 3;
        const cv::Mat screen = RandomScreen(random, size, flat);
        const cv::Mat fast = reader::Levelled(screen), plain = PlainlyLevelled(screen);
        ASSERT_EQ(cv::norm(fast, plain, cv::NORM_INF), 0.0) << "trial " << trial << ", " << size;
        const reader::PatternColours counted = reader::CountPatternColours(screen), expected = PlainlyCounted(screen);
        ASSERT_EQ(counted.total, expected.total) << "trial " << trial;
        EXPECT_EQ(counted.blueish, expected.blueish) << "trial " << trial;
        EXPECT_EQ(counted.saturated, expected.saturated) << "trial " << trial;
        EXPECT_EQ(counted.light, expected.light) << "trial " << trial;
        EXPECT_EQ(counted.dark, expected.dark) << "trial " << trial;
    }
    // An empty picture has nothing to count.
    EXPECT_EQ(reader::CountPatternColours(cv::Mat(0, 0, CV_8UC3)).total, 0);
}

// Blue's lead over red is tested as a difference of levels against the floor of a fifth of
// white, which holds only if adding red's level to that fifth never carries it across a whole
// number: every white the counts can have, every red level.
TEST(PatternColours, BlueLeadIsTheFloorOfAFifthOfWhite) {
    for (int white = 32; white < 256; ++white) {
        for (int r = 0; r < 256; ++r) {
            ASSERT_EQ(std::floor(r + 0.2 * white), r + std::floor(0.2 * white)) << "white " << white << ", red " << r;
        }
    }
}

}  // namespace
