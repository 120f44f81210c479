#include "platform/cli/run_options.h"

#include <cstdlib>

#include "platform/core/error_line.h"

namespace platform {

namespace {

// The highest rate either option takes: far above any display made, low enough that a slip of
// the keyboard (an extra digit) is caught.
constexpr double kMostHz = 10000.0;

RunOptions& Options() {
    static RunOptions options;
    return options;
}

// Digits with an optional decimal part, nothing else: no sign, no exponent, no blanks, no "inf".
bool PlainNumber(const std::string& text, double* value) {
    std::size_t digits = 0, points = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' && points == 0) {
            ++points;
        } else {
            return false;
        }
    }
    if (digits == 0 || text.front() == '.' || text.back() == '.') {
        return false;
    }
    *value = std::strtod(text.c_str(), nullptr);
    return true;
}

// One rate: a plain number above 0 and at most kMostHz.
bool Rate(const std::string& text, const std::string& what, double* value, std::string* error) {
    if (!PlainNumber(text, value)) {
        *error = what + " is not a number";
        return false;
    }
    if (*value <= 0.0) {
        *error = what + " must be above 0";
        return false;
    }
    if (*value > kMostHz) {
        *error = what + " must be at most 10000";
        return false;
    }
    return true;
}

}  // namespace

const RunOptions& CurrentRunOptions() { return Options(); }

void SetRunOptions(const RunOptions& options) { Options() = options; }

bool ParseRefreshRate(const std::string& text, double* hz, std::string* error) {
    return Rate(text, "the rate", hz, error);
}

bool ParseWarningRates(const std::string& text, RunOptions* options, std::string* error) {
    if (text == "auto") {
        options->warningRates = WarningRates::Automatic;
        return true;
    }
    const std::string::size_type dash = text.find('-');
    if (dash == std::string::npos) {
        *error = "expected MIN-MAX or auto";
        return false;
    }
    double lowest = 0, highest = 0;
    if (!Rate(text.substr(0, dash), "MIN", &lowest, error) || !Rate(text.substr(dash + 1), "MAX", &highest, error)) {
        return false;
    }
    if (lowest > highest) {
        *error = "MIN is above MAX";
        return false;
    }
    options->warningRates = WarningRates::Range;
    options->lowestFps = lowest;
    options->highestFps = highest;
    return true;
}

void WarningRateRange(const RunOptions& options, double refreshHz, double* lowest, double* highest) {
    *lowest = 40.0;
    *highest = 130.0;
    if (options.warningRates == WarningRates::Range) {
        *lowest = options.lowestFps;
        *highest = options.highestFps;
    } else if (options.warningRates == WarningRates::Automatic && refreshHz > 0.0) {
        // The standard range is the one for 60 Hz; at 60 Hz this gives exactly 40 and 130.
        *lowest = refreshHz * 40.0 / 60.0;
        *highest = refreshHz * 130.0 / 60.0;
    }
}

}  // namespace platform

void GetWarningRateRange(UINT refreshHz, double* lowest, double* highest) {
    const platform::RunOptions& options = platform::CurrentRunOptions();
    if (options.warningRates == platform::WarningRates::Automatic && refreshHz == 0) {
        platform::PrintErrorLine("--warning-rates auto: the display reports no refresh rate; the warning keeps 40 to 130 "
                                 "frames per second");
    }
    platform::WarningRateRange(options, static_cast<double>(refreshHz), lowest, highest);
}
