#include "reader/lag.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace reader {
namespace {

constexpr long kTimeCodeWrap = 100L * 3600L * 1000L;  // the hours field counts modulo 100
constexpr long kCounterWrap = 100000L;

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
    lag.ms = static_cast<int>(ShortWay(static_cast<long>(*a.timeMs) - static_cast<long>(*b.timeMs), kTimeCodeWrap));
    lag.frames = static_cast<int>(ShortWay(static_cast<long>(*a.counter) - static_cast<long>(*b.counter), kCounterWrap));
    return lag;
}

void LagStatistics::Add(const std::vector<DisplayReading>& displays) {
    ++summary_.pictures;
    const auto lag = LagOf(displays);
    if (!lag) {
        return;
    }
    if (summary_.read == 0) {
        summary_.first = displays[0].position;
        summary_.second = displays[1].position;
    }
    ++summary_.read;
    summary_.lagsMs.push_back(lag->ms);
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
    std::vector<int> sorted = lags;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    summary.median = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
    summary.minimum = sorted.front();
    summary.maximum = sorted.back();
    for (const int frames : frames_) {
        ++summary.framesHistogram[frames];
    }
    return summary;
}

std::string FormatTimeCode(unsigned ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", ms / 3600000u % 100u, ms / 60000u % 60u, ms / 1000u % 60u,
                  ms % 1000u);
    return text;
}

}  // namespace reader
