#include "reader/screen_light.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "reader/byte_counts.h"

namespace reader {
namespace {

// The screen is measured at most this many samples a side: the light changes slowly across it.
constexpr int kMostSamples = 256;
// Cells a side of the grid whose whites trace the falloff.
constexpr int kCells = 8;
// The level a screen's white is brought to: below full, so noise and the brighter lit tick keep
// their room.
constexpr double kLevelledWhite = 230.0;
// Changes smaller than this share leave the screen as it was read.
constexpr double kLeastChange = 0.04;

// Where the picture's light falls off: the squared distance from its centre, as a share of the
// squared half diagonal (1 at the corners).
struct Falloff {
    double cx, cy, halfSquared;
    explicit Falloff(const cv::Size& picture)
        : cx(picture.width / 2.0), cy(picture.height / 2.0), halfSquared(cx * cx + cy * cy) {}
    double Reach(double x, double y) const { return ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / halfSquared; }
};

struct Cell {
    double reach;  // the squared distance of its pixels from the picture's centre, on average
    double white;  // the brightest channel's level that a twentieth of its pixels reach
};

// The line level = a + b * reach through the cells chosen, by least squares; a level alone when
// the cells lie too close to one distance to tell a slope, or when the line rises outwards (no
// lens gives more light towards the corners: the cells' own contents made it so, the dial's
// text filling some cells more than others).
cv::Vec2d FitLine(const std::vector<Cell>& cells, const std::vector<bool>& chosen) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, least = 1e9, most = -1e9;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!chosen[i]) {
            continue;
        }
        const double x = cells[i].reach, y = cells[i].white;
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        least = std::min(least, x);
        most = std::max(most, x);
    }
    if (n == 0) {
        return {0, 0};
    }
    const double spread = n * sxx - sx * sx;
    const double b = spread > 0 ? (n * sxy - sx * sy) / spread : 0.0;
    if (most - least < 0.08 || b >= 0) {
        return {sy / n, 0};
    }
    return {(sy - b * sx) / n, b};
}

}  // namespace

std::optional<ScreenLight> MeasureScreenLight(const cv::Mat& bgr, const std::array<cv::Point2f, 4>& corners) {
    const cv::Rect area =
        cv::boundingRect(std::vector<cv::Point2f>(corners.begin(), corners.end())) & cv::Rect(0, 0, bgr.cols, bgr.rows);
    if (area.width < 32 || area.height < 32) {
        return std::nullopt;
    }
    const double scale = std::min(1.0, static_cast<double>(kMostSamples) / std::max(area.width, area.height));
    cv::Mat small;
    cv::resize(bgr(area), small, cv::Size(std::max(1, static_cast<int>(area.width * scale)),
                                          std::max(1, static_cast<int>(area.height * scale))),
               0, 0, cv::INTER_AREA);
    const double sx = static_cast<double>(area.width) / small.cols, sy = static_cast<double>(area.height) / small.rows;
    // The screen within a tenth of its corners: its edges blur into the bezel.
    const cv::Point2f middle = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    std::vector<cv::Point> inner;
    for (const cv::Point2f& corner : corners) {
        const cv::Point2f p = middle + (corner - middle) * 0.9f;
        inner.emplace_back(static_cast<int>(std::lround((p.x - area.x) / sx)), static_cast<int>(std::lround((p.y - area.y) / sy)));
    }
    cv::Mat mask = cv::Mat::zeros(small.size(), CV_8U);
    cv::fillConvexPoly(mask, inner, cv::Scalar(255));
    const Falloff falloff(bgr.size());
    auto reachAt = [&](int u, int v) { return falloff.Reach(area.x + (u + 0.5) * sx - 0.5, area.y + (v + 0.5) * sy - 0.5); };

    // Each cell's white: the brightest channel is full on white and on the bars' colours alike,
    // and a cell with none of them (the dial's blue ground) lies well below the others.
    std::vector<Cell> cells;
    for (int cy = 0; cy < kCells; ++cy) {
        for (int cx = 0; cx < kCells; ++cx) {
            const int u0 = cx * small.cols / kCells, u1 = (cx + 1) * small.cols / kCells;
            const int v0 = cy * small.rows / kCells, v1 = (cy + 1) * small.rows / kCells;
            ByteCounts levels;
            double reach = 0;
            for (int v = v0; v < v1; ++v) {
                const cv::Vec3b* row = small.ptr<cv::Vec3b>(v);
                const std::uint8_t* inside = mask.ptr<std::uint8_t>(v);
                for (int u = u0; u < u1; ++u) {
                    if (inside[u] != 0) {
                        levels.Add(std::max({row[u][0], row[u][1], row[u][2]}));
                        reach += reachAt(u, v);
                    }
                }
            }
            const std::size_t cellPixels = static_cast<std::size_t>((u1 - u0) * (v1 - v0));
            if (levels.total() < 16 || levels.total() * 4 < cellPixels) {
                continue;
            }
            cells.push_back({reach / static_cast<double>(levels.total()), static_cast<double>(levels.NthSmallest(levels.total() * 95 / 100))});
        }
    }
    if (cells.size() < 4) {
        return std::nullopt;
    }
    // The white's falloff is the upper edge of the cells' levels: first the cells near the
    // brightest, then those near the line through them, again and again as the line settles.
    double brightest = 0;
    for (const Cell& cell : cells) {
        brightest = std::max(brightest, cell.white);
    }
    cv::Vec2d line(brightest, 0);
    double share = 0.7;
    for (int round = 0; round < 4; ++round) {
        std::vector<bool> chosen(cells.size());
        int count = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            chosen[i] = cells[i].white >= share * (line[0] + line[1] * cells[i].reach);
            count += chosen[i] ? 1 : 0;
        }
        if (count < 3) {
            return std::nullopt;
        }
        line = FitLine(cells, chosen);
        share = 0.85;
    }
    if (line[0] < 32) {
        return std::nullopt;  // too dark to tell
    }
    const double slope = line[1] / line[0];
    ScreenLight light;
    light.cornerKeep = 1.0 + slope;
    // No lens loses most of its light at the corners: the cells traced something else (a glare,
    // a screen unevenly lit by itself).
    if (light.cornerKeep < 0.25) {
        return std::nullopt;
    }

    // The white's own colour: the pixels that are white once the falloff is taken away, bright
    // in their brightest channel and not far below it in their dimmest (the bars' colours and
    // their mixes, the warning's red and the blue ground fall out); of those, the brightest
    // quarter, as the edges of thin white strokes mix with the ground around them (the dial's
    // text takes on its blue).
    std::vector<cv::Vec3d> whites;
    std::size_t inside = 0;
    for (int v = 0; v < small.rows; ++v) {
        const cv::Vec3b* row = small.ptr<cv::Vec3b>(v);
        const std::uint8_t* in = mask.ptr<std::uint8_t>(v);
        for (int u = 0; u < small.cols; ++u) {
            if (in[u] == 0) {
                continue;
            }
            ++inside;
            const double keep = 1.0 + slope * reachAt(u, v);
            const cv::Vec3d level(row[u][0] / keep, row[u][1] / keep, row[u][2] / keep);
            if (std::max({level[0], level[1], level[2]}) >= 0.8 * line[0] &&
                std::min({level[0], level[1], level[2]}) >= 0.45 * line[0]) {
                whites.push_back(level);
            }
        }
    }
    if (whites.size() < 20 || whites.size() * 300 < inside) {
        return std::nullopt;
    }
    const auto brighter = [](const cv::Vec3d& a, const cv::Vec3d& b) { return a[0] + a[1] + a[2] > b[0] + b[1] + b[2]; };
    const std::size_t quarter = std::max<std::size_t>(8, whites.size() / 4);
    std::nth_element(whites.begin(), whites.begin() + static_cast<std::ptrdiff_t>(quarter), whites.end(), brighter);
    for (int c = 0; c < 3; ++c) {
        std::vector<double> levels;
        for (std::size_t i = 0; i < quarter; ++i) {
            levels.push_back(whites[i][c]);
        }
        std::nth_element(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(quarter / 2), levels.end());
        light.white[c] = std::max(1.0, levels[quarter / 2]);
    }
    return light;
}

std::optional<cv::Mat> LevelScreenLight(const cv::Mat& bgr, const std::array<cv::Point2f, 4>& corners) {
    const auto light = MeasureScreenLight(bgr, corners);
    if (!light) {
        return std::nullopt;
    }
    const Falloff falloff(bgr.size());
    const double slope = light->cornerKeep - 1.0;
    double nearest = 1e9, furthest = 0;
    for (const cv::Point2f& corner : corners) {
        const double reach = falloff.Reach(corner.x, corner.y);
        nearest = std::min(nearest, reach);
        furthest = std::max(furthest, reach);
    }
    // The picture's centre within the screen is its nearest point.
    if (cv::pointPolygonTest(std::vector<cv::Point2f>(corners.begin(), corners.end()),
                             cv::Point2f(static_cast<float>(falloff.cx), static_cast<float>(falloff.cy)), false) >= 0) {
        nearest = 0;
    }
    const double keepA = 1.0 + slope * nearest, keepB = 1.0 + slope * furthest;
    const double falloffChange = std::max(keepA, keepB) / std::min(keepA, keepB) - 1.0;
    const double whiteChange = std::max({light->white[0], light->white[1], light->white[2]}) /
                                   std::min({light->white[0], light->white[1], light->white[2]}) -
                               1.0;
    if (falloffChange < kLeastChange && whiteChange < kLeastChange) {
        return std::nullopt;
    }
    // The screen and a small margin: it is sampled within its corners, and the rest of the
    // picture may be large.
    const int margin = 4;
    const cv::Rect area = cv::boundingRect(std::vector<cv::Point2f>(corners.begin(), corners.end())) +
                          cv::Size(2 * margin, 2 * margin) - cv::Point(margin, margin);
    const cv::Rect inside = area & cv::Rect(0, 0, bgr.cols, bgr.rows);
    cv::Mat levelled = bgr.clone();
    const cv::Vec3d gain(kLevelledWhite / light->white[0], kLevelledWhite / light->white[1], kLevelledWhite / light->white[2]);
    for (int y = inside.y; y < inside.y + inside.height; ++y) {
        cv::Vec3b* row = levelled.ptr<cv::Vec3b>(y);
        for (int x = inside.x; x < inside.x + inside.width; ++x) {
            const double keep = 1.0 + slope * falloff.Reach(x, y);
            for (int c = 0; c < 3; ++c) {
                row[x][c] = cv::saturate_cast<std::uint8_t>(row[x][c] * gain[c] / keep);
            }
        }
    }
    return levelled;
}

}  // namespace reader
