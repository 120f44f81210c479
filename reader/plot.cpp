/*
 * WritePlot draws a summary of lags on a 900 by 640 white picture and saves it as a PNG. It has a
 * title line, a top panel counting pictures per lag in frames, a bottom panel plotting each lag in
 * ms in order, and a line of statistics. It takes every value from the LagSummary it is given.
 */
#include "reader/plot.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "reader/png_writer.h"

namespace reader {
namespace {

const cv::Scalar kInk(40, 40, 40), kBar(180, 110, 30), kLine(40, 90, 200), kGrid(220, 220, 220);

void Label(cv::Mat& picture, const std::string& text, cv::Point at, double size = 0.45) {
    cv::putText(picture, text, at, cv::FONT_HERSHEY_SIMPLEX, size, kInk, 1, cv::LINE_AA);
}

}  // namespace

bool WritePlot(const std::string& path, const LagSummary& s, std::string* error) {
    constexpr int kWidth = 900, kHeight = 640, kLeft = 70, kRight = 20;
    cv::Mat picture(kHeight, kWidth, CV_8UC3, cv::Scalar(255, 255, 255));
    // The count is of pictures that gave a lag (two displays read), which is not every picture read.
    const std::string pictures = std::to_string(s.pictures) + (s.pictures == 1 ? " picture" : " pictures");
    // When no picture gave a lag, the title says so and still gives the count of pictures.
    Label(picture,
          s.read > 0 ? "Lag of " + s.second + " behind " + s.first + ": from " + std::to_string(s.read) + " of " +
                           pictures
                     : "No lag: none of the " + pictures + " showed two displays read",
          {kLeft, 24}, 0.6);

    // Histogram in frames.
    const cv::Rect top(kLeft, 50, kWidth - kLeft - kRight, 220);
    cv::rectangle(picture, top, kGrid);
    Label(picture, "pictures per lag in frames", {kLeft, 44});
    if (!s.framesHistogram.empty()) {
        // The histogram's keys come in order, so lo and hi are the smallest and largest lag in
        // frames. Every lag between them gets a column, even one with no pictures. For example, lo
        // 2 and hi 5 give 4 columns of 810/4 = 202.5 px each.
        const int lo = s.framesHistogram.begin()->first, hi = s.framesHistogram.rbegin()->first;
        // Starting at 1 keeps the division in the bar height from ever being by zero.
        int most = 1;
        for (const auto& entry : s.framesHistogram) {
            most = std::max(most, entry.second);
        }
        const int columns = hi - lo + 1;
        const double slot = static_cast<double>(top.width) / columns;
        for (const auto& [frames, count] : s.framesHistogram) {
            // Each bar drops 15% of its slot on both sides. For frames 3 with lo 2, x0 is 70 +
            // int(202.5 + 30.375) = 302 and x1 is 70 + int(405 - 30.375) = 444.
            const int x0 = top.x + static_cast<int>((frames - lo) * slot + slot * 0.15);
            const int x1 = top.x + static_cast<int>((frames - lo + 1) * slot - slot * 0.15);
            // The tallest bar stops 20 px short of the top, which leaves room for its count label
            // above it.
            const int h = count * (top.height - 20) / most;
            // A bar is at least one pixel wide, even when slots are narrow.
            cv::rectangle(picture, cv::Point(x0, top.y + top.height - h), cv::Point(std::max(x0 + 1, x1), top.y + top.height),
                          kBar, cv::FILLED);
            Label(picture, std::to_string(count), {x0, top.y + top.height - h - 4}, 0.4);
            Label(picture, std::to_string(frames), {x0, top.y + top.height + 16}, 0.4);
        }
    }

    // Lag in ms over the pictures read.
    const cv::Rect bottom(kLeft, 330, kWidth - kLeft - kRight, 270);
    cv::rectangle(picture, bottom, kGrid);
    Label(picture, "lag in ms over the pictures read", {kLeft, 324});
    if (!s.lagsMs.empty()) {
        // lo is never above 0, so the zero line lies within the range. hi is at least lo + 1, so y
        // never divides by zero. For example, minimum 5 and maximum 30 give lo 0 and hi 30, and
        // then y(15) = 600 - 135 = 465.
        const int lo = std::min(0, s.minimum), hi = std::max(s.maximum, lo + 1);
        auto y = [&](int ms) { return bottom.y + bottom.height - (ms - lo) * bottom.height / (hi - lo); };
        const int n = static_cast<int>(s.lagsMs.size());
        // A single lag sits mid-panel. Otherwise the first and last lags sit at the panel's two
        // edges.
        auto x = [&](int i) { return bottom.x + (n > 1 ? i * (bottom.width - 1) / (n - 1) : bottom.width / 2); };
        cv::line(picture, {bottom.x, y(0)}, {bottom.x + bottom.width, y(0)}, kGrid);
        Label(picture, std::to_string(hi), {8, bottom.y + 12}, 0.4);
        Label(picture, std::to_string(lo), {8, bottom.y + bottom.height}, 0.4);
        for (int i = 0; i < n; ++i) {
            const cv::Point p(x(i), y(s.lagsMs[static_cast<std::size_t>(i)]));
            if (i > 0) {
                cv::line(picture, {x(i - 1), y(s.lagsMs[static_cast<std::size_t>(i - 1)])}, p, kLine, 1, cv::LINE_AA);
            }
            cv::circle(picture, p, 2, kLine, cv::FILLED, cv::LINE_AA);
        }
        // This stays empty unless the summary has a 95% interval, so the stats line then leaves it
        // out.
        char interval[64] = "";
        if (s.ci95) {
            std::snprintf(interval, sizeof interval, " (95%%: %.1f to %.1f)", s.ci95->first, s.ci95->second);
        }
        char stats[224];
        std::snprintf(stats, sizeof stats, "mean %.1f ms%s   median %.1f ms   deviation %.1f ms   min %d ms   max %d ms",
                      s.mean, interval, s.median, s.deviation, s.minimum, s.maximum);
        Label(picture, stats, {kLeft, kHeight - 12});
    }
    std::string reason;
    const bool written = WritePng(path, picture, &reason);
    // The reason is passed on only when the caller asked for it.
    if (error != nullptr) {
        *error = reason;
    }
    return written;
}

}  // namespace reader
