#include "tests/reader/scene_maker.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace scene {
namespace {

constexpr double kPi = 3.14159265358979323846;

cv::Matx33d Rotation(double yaw, double pitch, double roll) {
    const double y = yaw * kPi / 180, p = pitch * kPi / 180, r = roll * kPi / 180;
    const cv::Matx33d ry(std::cos(y), 0, std::sin(y), 0, 1, 0, -std::sin(y), 0, std::cos(y));
    const cv::Matx33d rx(1, 0, 0, 0, std::cos(p), -std::sin(p), 0, std::sin(p), std::cos(p));
    const cv::Matx33d rz(std::cos(r), -std::sin(r), 0, std::sin(r), std::cos(r), 0, 0, 0, 1);
    return rz * ry * rx;
}

// A wall lit from one side, with a few soft patches so the screens are not the only shapes.
cv::Mat Room(const cv::Size& size, cv::RNG& rng) {
    const double base = rng.uniform(110.0, 190.0);
    cv::Mat across(1, size.width, CV_32F), down(size.height, 1, CV_32F);
    for (int x = 0; x < size.width; ++x) {
        across.at<float>(0, x) = static_cast<float>(0.8 + 0.3 * x / size.width);
    }
    for (int y = 0; y < size.height; ++y) {
        down.at<float>(y, 0) = static_cast<float>(base * (0.9 + 0.1 * y / size.height));
    }
    const cv::Mat light = down * across;  // outer product: the light falls off across and down
    cv::Mat room;
    cv::merge(std::vector<cv::Mat>{light * 0.92, light, light * 1.05}, room);
    room.convertTo(room, CV_8UC3);
    for (int k = 0; k < 3; ++k) {
        const cv::Point a(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const cv::Point b = a + cv::Point(rng.uniform(20, size.width / 5), rng.uniform(20, size.height / 5));
        const double shade = rng.uniform(80.0, 220.0);
        cv::rectangle(room, a, b, cv::Scalar(shade * 0.9, shade, shade), cv::FILLED);
    }
    cv::GaussianBlur(room, room, cv::Size(0, 0), 3.0);
    return room;
}

// Where the point (u, v) of a display's face lands in the picture: the face is one unit wide,
// centred on (0, 0), turned by the display's pose and set back so that it looks
// `apparentWidth` pixels wide.
cv::Point2f Project(const Display& display, const Camera& camera, double u, double v) {
    const double focal = camera.size.width;  // about a 53-degree view across
    const cv::Point2d principal(camera.size.width / 2.0, camera.size.height / 2.0);
    const double depth = focal / display.apparentWidth;
    const cv::Vec3d centre((display.centre.x * camera.size.width - principal.x) * depth / focal,
                           (display.centre.y * camera.size.height - principal.y) * depth / focal, depth);
    const cv::Vec3d point = centre + Rotation(display.yaw, display.pitch, display.roll) * cv::Vec3d(u, v, 0.0);
    return cv::Point2f(static_cast<float>(focal * point[0] / point[2] + principal.x),
                       static_cast<float>(focal * point[1] / point[2] + principal.y));
}

// Glare, vignetting and white balance change the light; barrel distortion and chromatic
// aberration move it, red and blue apart from green.
void ApplyLensAndLight(const Camera& camera, cv::Mat* picture) {
    const bool light = camera.glare > 0 || camera.vignetting > 0 || camera.whiteBalance != cv::Scalar(1.0, 1.0, 1.0);
    const bool moved = camera.barrel != 0 || camera.chromaticShift != 0;
    if (!light && !moved) {
        return;
    }
    const cv::Size size = picture->size();
    const double cx = size.width / 2.0, cy = size.height / 2.0, half = std::hypot(cx, cy);
    if (light) {
        cv::Mat wide;
        picture->convertTo(wide, CV_32FC3);
        const double glareRadius = 0.25 * size.width;
        for (int y = 0; y < size.height; ++y) {
            cv::Vec3f* row = wide.ptr<cv::Vec3f>(y);
            for (int x = 0; x < size.width; ++x) {
                const double r = std::hypot(x - cx, y - cy) / half;
                const double keep = 1.0 - camera.vignetting * r * r;
                const double g = std::hypot(x - camera.glareAt.x * size.width, y - camera.glareAt.y * size.height) / glareRadius;
                const double added = 255.0 * camera.glare * std::exp(-2.0 * g * g);
                for (int c = 0; c < 3; ++c) {
                    row[x][c] = static_cast<float>(row[x][c] * keep * camera.whiteBalance[c] + added);
                }
            }
        }
        wide.convertTo(*picture, CV_8UC3);
    }
    if (moved) {
        std::vector<cv::Mat> channels;
        cv::split(*picture, channels);
        for (int c = 0; c < 3; ++c) {
            // Where each picture pixel's light came from: a radial stretch, and for red and blue
            // a sideways shift against green.
            const double shift = c == 2 ? camera.chromaticShift : c == 0 ? -camera.chromaticShift : 0.0;
            cv::Mat mapX(size, CV_32F), mapY(size, CV_32F);
            for (int y = 0; y < size.height; ++y) {
                for (int x = 0; x < size.width; ++x) {
                    const double dx = (x - cx) / half, dy = (y - cy) / half;
                    const double k = 1.0 + camera.barrel * (dx * dx + dy * dy);
                    mapX.at<float>(y, x) = static_cast<float>(cx + dx * k * half - shift);
                    mapY.at<float>(y, x) = static_cast<float>(cy + dy * k * half);
                }
            }
            cv::remap(channels[static_cast<std::size_t>(c)], channels[static_cast<std::size_t>(c)], mapX, mapY,
                      cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        }
        cv::merge(channels, *picture);
    }
}

}  // namespace

std::vector<cv::Point2f> ScreenCorners(const Display& display, const Camera& camera) {
    const double hw = 0.5, hh = 0.5 * display.content.rows / display.content.cols;
    return {Project(display, camera, -hw, -hh), Project(display, camera, hw, -hh), Project(display, camera, hw, hh),
            Project(display, camera, -hw, hh)};
}

cv::Mat Blend(const cv::Mat& first, const cv::Mat& second, double weight) {
    cv::Mat blended;
    cv::addWeighted(first, weight, second, 1.0 - weight, 0.0, blended);
    return blended;
}

cv::Mat Tear(const cv::Mat& first, const cv::Mat& second, int row) {
    cv::Mat torn = first.clone();
    second.rowRange(row, second.rows).copyTo(torn.rowRange(row, torn.rows));
    return torn;
}

void RandomPose(cv::RNG& rng, double maxTurn, double maxRoll, Display* display) {
    // The turn is shared between yaw and pitch so that the whole tilt stays within the limit.
    const double turn = rng.uniform(0.0, maxTurn), direction = rng.uniform(0.0, 2 * kPi);
    display->yaw = turn * std::cos(direction);
    display->pitch = turn * std::sin(direction);
    display->roll = rng.uniform(-maxRoll, maxRoll);
}

cv::Mat MakeScene(const std::vector<Display>& displays, const Camera& camera,
                  std::vector<std::vector<cv::Point2f>>* corners) {
    cv::RNG rng(camera.seed);
    cv::Mat picture = Room(camera.size, rng);
    if (corners != nullptr) {
        corners->clear();
    }
    for (const Display& display : displays) {
        const double hw = 0.5, hh = 0.5 * display.content.rows / display.content.cols, bezel = 0.035;
        auto project = [&](double u, double v) { return Project(display, camera, u, v); };
        const cv::Point2f screen[4] = {project(-hw, -hh), project(hw, -hh), project(hw, hh), project(-hw, hh)};
        const cv::Point outer[4] = {project(-hw - bezel, -hh - bezel), project(hw + bezel, -hh - bezel),
                                    project(hw + bezel, hh + bezel), project(-hw - bezel, hh + bezel)};
        cv::fillConvexPoly(picture, outer, 4, display.bezel, cv::LINE_AA);

        // Shrink the frame close to its size in the picture first, so the warp does not alias.
        const double shrink = std::min(1.0, display.apparentWidth / display.content.cols);
        cv::Mat content;
        if (camera.moire) {
            // Each screen pixel as its red, green and blue stripes, each sensor pixel gathering
            // the stripes that fall on it: where the two pitches are close, their beat shows as
            // bands of colour across the screen.
            // Three stripes carry a pixel's light, so each is three times as bright as the pixel.
            cv::Mat stripes(display.content.rows, display.content.cols * 3, CV_32FC3, cv::Scalar::all(0));
            for (int y = 0; y < display.content.rows; ++y) {
                const cv::Vec3b* from = display.content.ptr<cv::Vec3b>(y);
                cv::Vec3f* to = stripes.ptr<cv::Vec3f>(y);
                for (int x = 0; x < display.content.cols; ++x) {
                    to[3 * x + 0][2] = 3.0f * from[x][2];
                    to[3 * x + 1][1] = 3.0f * from[x][1];
                    to[3 * x + 2][0] = 3.0f * from[x][0];
                }
            }
            const double seen = std::min(3.0, display.apparentWidth / display.content.cols);
            cv::resize(stripes, content, cv::Size(std::max(1, static_cast<int>(display.content.cols * seen)),
                                                  std::max(1, static_cast<int>(display.content.rows * seen))),
                       0, 0, cv::INTER_AREA);
            content.convertTo(content, CV_8UC3);
        } else {
            cv::resize(display.content, content, cv::Size(), shrink, shrink, cv::INTER_AREA);
        }
        content.convertTo(content, -1, camera.exposure, 0.0);
        const cv::Point2f source[4] = {{0, 0},
                                       {static_cast<float>(content.cols), 0},
                                       {static_cast<float>(content.cols), static_cast<float>(content.rows)},
                                       {0, static_cast<float>(content.rows)}};
        // Source pixel centres sit half a pixel in from the content's edge.
        cv::Point2f shifted[4];
        for (int k = 0; k < 4; ++k) {
            shifted[k] = screen[k];
        }
        // Only the part of the picture the display covers is warped and mixed.
        const cv::Rect area = cv::boundingRect(std::vector<cv::Point>(outer, outer + 4)) & cv::Rect(cv::Point(), camera.size);
        if (area.empty()) {
            continue;
        }
        cv::Matx33d map(cv::getPerspectiveTransform(source, shifted));
        map = map * cv::Matx33d(1, 0, 0.5, 0, 1, 0.5, 0, 0, 1);
        map = cv::Matx33d(1, 0, -0.5 - area.x, 0, 1, -0.5 - area.y, 0, 0, 1) * map;
        cv::Mat warped, mask;
        cv::warpPerspective(content, warped, cv::Mat(map), area.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        cv::Mat solid(content.size(), CV_8U, cv::Scalar(255));
        cv::warpPerspective(solid, mask, cv::Mat(map), area.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        // The screen's edge pixels are partly covered: mix by the warped coverage.
        cv::Mat coverage, cover, screenPart, roomPart;
        mask.convertTo(coverage, CV_32F, 1.0 / 255.0);
        cv::merge(std::vector<cv::Mat>{coverage, coverage, coverage}, cover);
        warped.convertTo(screenPart, CV_32FC3);
        cv::Mat region = picture(area);
        region.convertTo(roomPart, CV_32FC3);
        cv::Mat mixed = screenPart.mul(cover) + roomPart.mul(cv::Scalar(1, 1, 1) - cover);
        mixed.convertTo(region, CV_8UC3);
        if (corners != nullptr) {
            corners->push_back({screen[0], screen[1], screen[2], screen[3]});
        }
    }
    ApplyLensAndLight(camera, &picture);
    if (camera.motionBlur > 0) {
        const int length = std::max(1, static_cast<int>(std::lround(camera.motionBlur)));
        const cv::Mat kernel = cv::Mat::ones(1, length, CV_32F) / static_cast<float>(length);
        cv::filter2D(picture, picture, -1, kernel);
    }
    if (camera.blurSigma > 0) {
        cv::GaussianBlur(picture, picture, cv::Size(0, 0), camera.blurSigma);
    }
    if (camera.noiseSigma > 0) {
        cv::Mat noise(picture.size(), CV_16SC3);
        rng.fill(noise, cv::RNG::NORMAL, 0, camera.noiseSigma);
        cv::Mat wide;
        picture.convertTo(wide, CV_16SC3);
        wide += noise;
        wide.convertTo(picture, CV_8UC3);
    }
    if (camera.jpegQuality > 0) {
        std::vector<uchar> bytes;
        cv::imencode(".jpg", picture, bytes, {cv::IMWRITE_JPEG_QUALITY, camera.jpegQuality});
        picture = cv::imdecode(bytes, cv::IMREAD_COLOR);
    }
    return picture;
}

}  // namespace scene
