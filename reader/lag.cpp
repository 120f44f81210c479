/*
 * Works out how far the second of two displays lags the first, and gathers those lags over many
 * pictures. LagOf gives one picture's lag in milliseconds and in frames, each difference taken the
 * short way round its wrap. Add counts every picture, keeps each lag in order and updates
 * Welford's running mean and sum of squares. Running turns those sums into a mean and a Student's
 * t half width, while Summary recomputes the mean and deviation from the kept lags and adds the
 * median, the extremes and the frames histogram.
 */
#include "reader/lag.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace reader {
namespace {

// 100 hours in milliseconds, 360,000,000.
constexpr long kTimeCodeWrap = 100L * 3600L * 1000L;  // the hours field counts modulo 100
constexpr long kCounterWrap = 100000L;

// Brings a difference into the range above -wrap/2 up to wrap/2: with wrap 100000, 99998 becomes
// -2 and -99999 becomes 1. The % keeps the dividend's sign, hence the correction below zero.
long ShortWay(long difference, long wrap) {
    difference %= wrap;
    if (difference < 0) {
        difference += wrap;
    }
    return difference > wrap / 2 ? difference - wrap : difference;
}

}  // namespace

std::optional<PairLag> LagOf(const std::vector<DisplayReading>& displays) {
    if (displays.size() != 2 || displays[0].status != Status::Read || displays[1].status != Status::Read) {
        return std::nullopt;
    }
    const DisplayReading &a = displays[0], &b = displays[1];
    PairLag lag;
    // Both values are widened to long before subtracting, so a difference can fall below zero
    // before ShortWay folds it.
    lag.ms = static_cast<int>(ShortWay(static_cast<long>(*a.timeMs) - static_cast<long>(*b.timeMs), kTimeCodeWrap));
    lag.frames = static_cast<int>(ShortWay(static_cast<long>(*a.counter) - static_cast<long>(*b.counter), kCounterWrap));
    return lag;
}

void LagStatistics::Add(const std::vector<DisplayReading>& displays) {
    // Every picture counts, with or without a lag.
    ++summary_.pictures;
    const auto lag = LagOf(displays);
    if (!lag) {
        return;
    }
    // The positions come only from the first picture that has a lag.
    if (summary_.read == 0) {
        summary_.first = displays[0].position;
        summary_.second = displays[1].position;
    }
    ++summary_.read;
    summary_.lagsMs.push_back(lag->ms);
    // Welford's update: step uses the old mean and the second factor uses the new one. The lags 10
    // then 14 give a mean of 12 and squares of 4 × 2 = 8.
    const double step = lag->ms - runningMean_;
    runningMean_ += step / summary_.read;
    runningSquares_ += step * (lag->ms - runningMean_);
    frames_.push_back(lag->frames);
}

LagSummary LagStatistics::Summary() const {
    LagSummary summary = summary_;
    const std::vector<int>& lags = summary.lagsMs;
    if (lags.empty()) {
        return summary;
    }
    double sum = 0;
    for (const int lag : lags) {
        sum += lag;
    }
    summary.mean = sum / static_cast<double>(lags.size());
    double squares = 0;
    for (const int lag : lags) {
        squares += (lag - summary.mean) * (lag - summary.mean);
    }
    // The spread of the readings themselves: the sample standard deviation.
    summary.deviation = lags.size() > 1 ? std::sqrt(squares / static_cast<double>(lags.size() - 1)) : 0.0;
    // The interval is centred on the two-pass mean but takes its half width from the running sums.
    if (const RunningLag running = Running(); running.halfWidth95) {
        summary.ci95 = std::make_pair(summary.mean - *running.halfWidth95, summary.mean + *running.halfWidth95);
    }
    std::vector<int> sorted = lags;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    // Sorted {1, 2, 5, 9} gives (2 + 5) / 2.0 = 3.5.
    summary.median = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
    summary.minimum = sorted.front();
    summary.maximum = sorted.back();
    for (const int frames : frames_) {
        ++summary.framesHistogram[frames];
    }
    return summary;
}

RunningLag LagStatistics::Running() const {
    RunningLag running;
    running.read = summary_.read;
    running.mean = runningMean_;
    // With the lags 10 and 14, s = √8 and the half width is 12.706 × √8 / √2 = 25.4.
    if (running.read > 1) {
        const double deviation = std::sqrt(runningSquares_ / (running.read - 1));
        running.halfWidth95 = StudentT975(running.read - 1) * deviation / std::sqrt(static_cast<double>(running.read));
    }
    return running;
}

double StudentT975(int degrees) {
    // Exact to three decimals up to 30 degrees; beyond, the Cornish-Fisher series around the
    // normal point, within 0.0005 of the exact value from 30 on.
    static constexpr double kTable[] = {12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228,
                                        2.201,  2.179, 2.160, 2.145, 2.131, 2.120, 2.110, 2.101, 2.093, 2.086,
                                        2.080,  2.074, 2.069, 2.064, 2.060, 2.056, 2.052, 2.048, 2.045, 2.042};
    // Fewer than one degree is treated as one, giving 12.706.
    if (degrees < 1) {
        degrees = 1;
    }
    if (degrees <= 30) {
        return kTable[degrees - 1];
    }
    // z is the standard normal's 97.5% point, and the series adds terms in 1/v, 1/v² and 1/v³.
    const double z = 1.959963984540054, v = degrees;
    const double z3 = z * z * z, z5 = z3 * z * z, z7 = z5 * z * z;
    return z + (z3 + z) / (4 * v) + (5 * z5 + 16 * z3 + 3 * z) / (96 * v * v) +
           (3 * z7 + 19 * z5 + 17 * z3 - 15 * z) / (384 * v * v * v);
}

// Hours wrap at 100: 3723004 ms prints 01:02:03.004.
std::string FormatTimeCode(unsigned ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", ms / 3600000u % 100u, ms / 60000u % 60u, ms / 1000u % 60u,
                  ms % 1000u);
    return text;
}

}  // namespace reader
