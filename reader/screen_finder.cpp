#include "reader/screen_finder.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace reader {
namespace {

// Pictures are searched at about this width: screens are large, and the corners are refined on
// the contour's straight sides, which keeps them within a pixel or two of the full picture's.
constexpr int kSearchWidth = 960;

// The brightest channel separates a lit screen (its darkest pattern, the dial's blue, still has
// a strong blue channel) from a bezel or a dark room.
cv::Mat BrightestChannel(const cv::Mat& bgr) {
    std::vector<cv::Mat> channels;
    cv::split(bgr, channels);
    cv::Mat brightest = cv::max(channels[0], channels[1]);
    return cv::max(brightest, channels[2]);
}

// A line through the points of one side, as (point, direction).
bool FitSide(const std::vector<cv::Point>& contour, std::size_t from, std::size_t to, cv::Vec4f* line) {
    const std::size_t n = contour.size();
    const std::size_t length = (to + n - from) % n;
    if (length < 6) {
        return false;
    }
    // The ends of a side bend round the blurred corner: keep the middle part only.
    const std::size_t trim = length / 8;
    std::vector<cv::Point2f> points;
    for (std::size_t k = trim; k <= length - trim; ++k) {
        points.emplace_back(contour[(from + k) % n]);
    }
    cv::fitLine(points, *line, cv::DIST_HUBER, 0, 0.01, 0.01);
    return true;
}

bool Intersect(const cv::Vec4f& a, const cv::Vec4f& b, cv::Point2f* point) {
    const double det = a[0] * b[1] - a[1] * b[0];
    if (std::abs(det) < 1e-6) {
        return false;
    }
    const double t = ((b[2] - a[2]) * b[1] - (b[3] - a[3]) * b[0]) / det;
    *point = cv::Point2f(static_cast<float>(a[2] + t * a[0]), static_cast<float>(a[3] + t * a[1]));
    return true;
}

// Corners in the reading order: the one nearest the top-left first, then clockwise on the
// screen (y grows downwards).
std::array<cv::Point2f, 4> OrderCorners(std::array<cv::Point2f, 4> corners) {
    cv::Point2f centre(0, 0);
    for (const auto& c : corners) {
        centre += c * 0.25f;
    }
    std::sort(corners.begin(), corners.end(), [&](const cv::Point2f& a, const cv::Point2f& b) {
        return std::atan2(a.y - centre.y, a.x - centre.x) < std::atan2(b.y - centre.y, b.x - centre.x);
    });
    // atan2 order runs from the left through the top (negative y) clockwise on screen.
    std::size_t first = 0;
    for (std::size_t k = 1; k < 4; ++k) {
        if (corners[k].x + corners[k].y < corners[first].x + corners[first].y) {
            first = k;
        }
    }
    std::array<cv::Point2f, 4> ordered;
    for (std::size_t k = 0; k < 4; ++k) {
        ordered[k] = corners[(first + k) % 4];
    }
    return ordered;
}

// The brightest channel at a sub-pixel position of the full picture, by bilinear weighting.
double BrightestAt(const cv::Mat& bgr, double x, double y) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    if (x0 < 0 || y0 < 0 || x0 + 1 >= bgr.cols || y0 + 1 >= bgr.rows) {
        return -1.0;
    }
    const double fx = x - x0, fy = y - y0;
    auto at = [&](int xx, int yy) {
        const cv::Vec3b p = bgr.at<cv::Vec3b>(yy, xx);
        return static_cast<double>(std::max({p[0], p[1], p[2]}));
    };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) + (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

// Moves each side of a rough quad onto the screen's edge in the full picture: along the side,
// the edge is where the brightness crosses half-way from the dark surround to the lit screen,
// which a blurred step crosses exactly at the step. The corners are where the fitted sides meet.
bool RefineOnPicture(const cv::Mat& bgr, std::array<cv::Point2f, 4>* corners, double reach) {
    std::array<cv::Vec4f, 4> sides{};
    cv::Point2f centre(0, 0);
    for (const auto& c : *corners) {
        centre += c * 0.25f;
    }
    const int steps = std::max(6, static_cast<int>(std::ceil(2 * reach)));
    for (std::size_t k = 0; k < 4; ++k) {
        const cv::Point2f a = (*corners)[k], b = (*corners)[(k + 1) % 4];
        const cv::Point2f along = b - a;
        const double length = cv::norm(along);
        if (length < 8) {
            return false;
        }
        cv::Point2f normal(-along.y / static_cast<float>(length), along.x / static_cast<float>(length));
        // Point the normal outwards, away from the screen's centre.
        if (normal.dot((a + b) * 0.5f - centre) < 0) {
            normal = -normal;
        }
        std::vector<cv::Point2f> edge;
        for (int i = 1; i < 24; ++i) {
            const cv::Point2f base = a + along * (0.1f + 0.8f * static_cast<float>(i) / 24.0f);
            std::vector<double> profile;
            for (int s = -steps; s <= steps; ++s) {
                const cv::Point2f p = base + normal * static_cast<float>(s * reach / steps);
                profile.push_back(BrightestAt(bgr, p.x, p.y));
            }
            if (profile.front() < 0 || profile.back() < 0) {
                continue;
            }
            // A screen is mostly brighter than its frame, but a blue dial in a silver or white
            // frame is darker: the edge is then found on the profile turned over.
            if (profile.front() < profile.back()) {
                for (double& level : profile) {
                    level = 255.0 - level;
                }
            }
            const double inside = profile.front(), outside = profile.back();
            if (inside - outside < 20) {
                continue;
            }
            const double half = 0.5 * (inside + outside);
            // The last crossing seen from inside, so that text near the edge cannot pull it in.
            for (std::size_t j = profile.size() - 1; j > 0; --j) {
                if (profile[j - 1] >= half && profile[j] < half) {
                    const double t = (profile[j - 1] - half) / (profile[j - 1] - profile[j]);
                    const double offset = (static_cast<double>(j) - 1.0 + t - steps) * reach / steps;
                    edge.push_back(base + normal * static_cast<float>(offset));
                    break;
                }
            }
        }
        if (edge.size() < 8) {
            return false;
        }
        cv::fitLine(edge, sides[k], cv::DIST_HUBER, 0, 0.01, 0.01);
    }
    std::array<cv::Point2f, 4> refined{};
    for (std::size_t k = 0; k < 4; ++k) {
        if (!Intersect(sides[(k + 3) % 4], sides[k], &refined[k]) || cv::norm(refined[k] - (*corners)[k]) > 2 * reach) {
            return false;
        }
    }
    *corners = refined;
    return true;
}

bool TouchesEdge(const cv::Rect& box, const cv::Size& size) {
    return box.x <= 1 || box.y <= 1 || box.x + box.width >= size.width - 1 || box.y + box.height >= size.height - 1;
}

}  // namespace

namespace {

// The level below which `share` of the picture's pixels lie, for an 8-bit picture.
double Percentile(const cv::Mat& plane, double share) {
    int histogram[256] = {};
    for (int y = 0; y < plane.rows; ++y) {
        const std::uint8_t* row = plane.ptr<std::uint8_t>(y);
        for (int x = 0; x < plane.cols; ++x) {
            ++histogram[row[x]];
        }
    }
    const long total = static_cast<long>(plane.total());
    const long above = static_cast<long>(std::lround((1.0 - share) * static_cast<double>(total)));
    long seen = 0;
    for (int v = 255; v >= 0; --v) {
        seen += histogram[v];
        if (seen >= std::max(1L, above)) {
            return v;
        }
    }
    return 0;
}

// The filled quadrilaterals among the lit regions of `lit` (a mask of the reduced picture
// `small`, `scale` times the full picture's size), refined on the full picture.
std::vector<ScreenQuad> QuadsIn(const cv::Mat& bgr, const cv::Mat& small, const cv::Mat& lit, double scale,
                                double minArea, bool wholeOnly, bool refine = true) {
    std::vector<ScreenQuad> screens;
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(lit, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
    const double smallMinArea = minArea * scale * scale;
    const double pictureArea = static_cast<double>(small.total());
    for (std::size_t i = 0; i < contours.size(); ++i) {
        if (hierarchy[i][3] >= 0) {
            continue;  // a hole: dark ink inside a lit region
        }
        const auto& contour = contours[i];
        const double area = cv::contourArea(contour);
        if (area < smallMinArea || area > pictureArea * 0.95) {
            continue;
        }
        std::vector<cv::Point> hull;
        cv::convexHull(contour, hull);
        std::vector<cv::Point> polygon;
        cv::approxPolyDP(hull, polygon, 0.03 * cv::arcLength(hull, true), true);
        const cv::Rect box = cv::boundingRect(contour);
        const bool cutOff = TouchesEdge(box, small.size());
        if (cutOff && wholeOnly) {
            continue;
        }
        if (polygon.size() != 4 && !cutOff) {
            continue;
        }
        // A screen fills its outline; the surroundings of other screens or a lamp's glow do not.
        if (area < 0.85 * cv::contourArea(hull)) {
            continue;
        }
        ScreenQuad screen;
        screen.cutOff = cutOff;
        if (cutOff || polygon.size() != 4) {
            if (area < pictureArea * 0.01) {
                continue;  // too little of it shows to call it a screen at all
            }
            screen.corners = {cv::Point2f(box.x, box.y), cv::Point2f(box.x + box.width, box.y),
                              cv::Point2f(box.x + box.width, box.y + box.height),
                              cv::Point2f(box.x, box.y + box.height)};
        } else {
            // Refine each corner as the meeting point of its two sides' fitted lines.
            std::array<std::size_t, 4> at{};
            for (std::size_t k = 0; k < 4; ++k) {
                at[k] = static_cast<std::size_t>(
                    std::min_element(contour.begin(), contour.end(),
                                     [&](const cv::Point& a, const cv::Point& b) {
                                         return cv::norm(a - polygon[k]) < cv::norm(b - polygon[k]);
                                     }) -
                    contour.begin());
            }
            std::array<cv::Vec4f, 4> sides{};
            bool fitted = true;
            for (std::size_t k = 0; k < 4 && fitted; ++k) {
                const std::size_t a = at[k], b = at[(k + 1) % 4];
                // The contour may run either way round; take the shorter arc between the corners.
                const std::size_t n = contour.size();
                fitted = ((b + n - a) % n <= (a + n - b) % n) ? FitSide(contour, a, b, &sides[k])
                                                               : FitSide(contour, b, a, &sides[k]);
            }
            std::array<cv::Point2f, 4> corners{};
            for (std::size_t k = 0; k < 4 && fitted; ++k) {
                fitted = Intersect(sides[(k + 3) % 4], sides[k], &corners[k]);
                // A refined corner far from the rough one means a side was not straight.
                fitted = fitted && cv::norm(corners[k] - cv::Point2f(polygon[k])) < 0.05 * std::sqrt(area) + 3;
            }
            if (!fitted) {
                for (std::size_t k = 0; k < 4; ++k) {
                    corners[k] = cv::Point2f(polygon[k]);
                }
            }
            // Contour pixels sit on the lit side of the edge: half a pixel inwards of it.
            screen.corners = OrderCorners(corners);
        }
        for (auto& corner : screen.corners) {
            corner = cv::Point2f(static_cast<float>((corner.x + 0.5) / scale - 0.5),
                                 static_cast<float>((corner.y + 0.5) / scale - 0.5));
        }
        if (!screen.cutOff && refine) {
            // Searched within a few of the reduced picture's pixels of the rough edge.
            RefineOnPicture(bgr, &screen.corners, 3.0 / scale);
        }
        screens.push_back(screen);
    }
    return screens;
}

// The picture reduced to about the search width, and the scale it was reduced by.
cv::Mat Reduced(const cv::Mat& bgr, double* scale) {
    *scale = bgr.cols > kSearchWidth ? static_cast<double>(kSearchWidth) / bgr.cols : 1.0;
    cv::Mat small;
    if (*scale < 1.0) {
        cv::resize(bgr, small, cv::Size(), *scale, *scale, cv::INTER_AREA);
    } else {
        small = bgr;
    }
    return small;
}

}  // namespace

std::vector<ScreenQuad> FindScreens(const cv::Mat& bgr, double minArea) {
    if (bgr.empty()) {
        return {};
    }
    double scale = 1.0;
    const cv::Mat small = Reduced(bgr, &scale);
    cv::Mat brightest = BrightestChannel(small);
    cv::GaussianBlur(brightest, brightest, cv::Size(3, 3), 0);
    // Dark is judged against the picture's own light: a dim photo has a dim screen too. The
    // 98th percentile stands for the picture's white, untroubled by a few hot pixels.
    const double lightest = Percentile(brightest, 0.98);
    const double threshold = std::max(24.0, lightest * 0.22);
    cv::Mat lit;
    cv::threshold(brightest, lit, threshold, 255, cv::THRESH_BINARY);
    return QuadsIn(bgr, small, lit, scale, minArea, false);
}

std::vector<ScreenQuad> FindScreensInLightFrames(const cv::Mat& bgr, double minArea) {
    std::vector<ScreenQuad> screens;
    if (bgr.empty()) {
        return screens;
    }
    double scale = 1.0;
    const cv::Mat small = Reduced(bgr, &scale);
    std::vector<cv::Mat> channels;
    cv::split(small, channels);
    const cv::Mat dimmest = cv::min(cv::min(channels[0], channels[1]), channels[2]);
    // The light of a screen's grounds: full for white and for pure red, green or blue, and
    // full too where a soft picture mixes two of the bars (both half lit); a grey frame or wall
    // has only its grey level. The channels above the dimmest, added, give it.
    cv::Mat light;
    {
        cv::Mat sum;
        cv::add(channels[0], channels[1], sum, cv::noArray(), CV_16U);
        cv::add(sum, channels[2], sum, cv::noArray(), CV_16U);
        cv::Mat twice;
        dimmest.convertTo(twice, CV_16U, 2.0);
        cv::subtract(sum, twice, sum);
        sum.convertTo(light, CV_8U);  // saturates at 255
    }
    cv::GaussianBlur(light, light, cv::Size(3, 3), 0);
    const double lightest = Percentile(light, 0.98);
    // A white or lit screen stands out from a grey, silver or white frame and a lit wall only
    // near its own full light: the search is repeated ever closer to it.
    for (const double share : {0.5, 0.7, 0.85, 0.95}) {
        cv::Mat lit;
        cv::threshold(light, lit, std::max(24.0, lightest * share), 255, cv::THRESH_BINARY);
        for (const ScreenQuad& screen : QuadsIn(bgr, small, lit, scale, minArea, true)) {
            screens.push_back(screen);
        }
    }
    // The dial's blue is darker than a silver frame or a lit wall, but it is the one strongly
    // coloured surface: found by how far its brightest channel stands above its dimmest.
    cv::Mat colour = BrightestChannel(small) - dimmest;
    cv::GaussianBlur(colour, colour, cv::Size(3, 3), 0);
    const double strongest = Percentile(colour, 0.98);
    if (strongest >= 40) {
        cv::Mat lit;
        cv::threshold(colour, lit, 0.5 * strongest, 255, cv::THRESH_BINARY);
        for (const ScreenQuad& screen : QuadsIn(bgr, small, lit, scale, minArea, true)) {
            screens.push_back(screen);
        }
    }
    return screens;
}

bool RefineScreenEdges(const cv::Mat& bgr, std::array<cv::Point2f, 4>* corners, double reach) {
    return RefineOnPicture(bgr, corners, reach);
}

std::vector<ScreenQuad> FindScreensBetweenDarkEdges(const cv::Mat& bgr, double minArea, bool coarse) {
    if (bgr.empty()) {
        return {};
    }
    double scale = 1.0;
    cv::Mat small;
    if (coarse) {
        // Every other pixel of the search's own reduction, taken without averaging.
        scale = std::min(1.0, kSearchWidth / 2.0 / bgr.cols);
        cv::resize(bgr, small, cv::Size(), scale, scale, cv::INTER_NEAREST);
    } else {
        small = Reduced(bgr, &scale);
    }
    cv::Mat brightest = BrightestChannel(small);
    cv::GaussianBlur(brightest, brightest, cv::Size(3, 3), 0);
    // A bezel is a dark band a screen's edge wide; under a lamp's veil it is lifted as high as
    // a lit wall, yet it stays darker than the lit surfaces on both of its sides. Closing the
    // brightness over a window wider than the band (a thirtieth of the picture holds the
    // bezels of screens up to half the picture wide) fills the band with its sides' light: a
    // place more than a quarter below that filled level lies in a dark band, however bright
    // the veil made it; text and ticks inside a screen are such places too, holes in its region.
    const int band = (std::max(small.cols, small.rows) / 30) | 1;
    cv::Mat filled;
    cv::morphologyEx(brightest, filled, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(band, band)));
    cv::Mat margin;
    filled.convertTo(margin, CV_8U, 0.25);
    margin = cv::max(margin, 24);
    cv::Mat inBand;
    cv::compare(filled - brightest, margin, inBand, cv::CMP_GT);
    // Surfaces dark in their own right (a dark room) are no screen either, as in the first search.
    const double lightest = Percentile(brightest, 0.98);
    cv::Mat lit;
    cv::threshold(brightest, lit, std::max(24.0, lightest * 0.22), 255, cv::THRESH_BINARY);
    lit.setTo(0, inBand);
    return QuadsIn(bgr, small, lit, scale, minArea, true, !coarse);
}

}  // namespace reader
