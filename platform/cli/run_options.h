// What the command line asks of a run beyond the dialog's choice: the refresh
// the output runs at (--refresh) and the range of frame rates the on-screen
// warning accepts (--warning-rates). Set once, before the backend starts; read
// when the output opens. Without either option the run is as it always was.
#pragma once

#include <string>

#include "platform/win32_types.h"

namespace platform {

enum class WarningRates {
    Standard,  // 40 to 130 frames per second, whatever the refresh
    Range,     // the range the option gave
    Automatic, // 40 to 130 scaled by the refresh over 60
};

struct RunOptions {
    double refreshHz = 0;  // --refresh; 0: the mode's default refresh
    std::string refreshText;  // as typed, for the messages that name it
    WarningRates warningRates = WarningRates::Standard;
    double lowestFps = 40.0;
    double highestFps = 130.0;
};

// The options of this run (the defaults until the command line sets them).
const RunOptions& CurrentRunOptions();
void SetRunOptions(const RunOptions& options);

// --refresh HZ: a rate above 0 and at most 10000, digits with an optional decimal part. False
// with *error (what is wrong, without the option or its value) otherwise.
bool ParseRefreshRate(const std::string& text, double* hz, std::string* error);

// --warning-rates MIN-MAX or auto: MIN and MAX above 0, at most 10000, MIN not above MAX, each
// digits with an optional decimal part. False with *error (what is wrong, without the option or
// its value) otherwise.
bool ParseWarningRates(const std::string& text, RunOptions* options, std::string* error);

// The range the warning accepts for an output running at refreshHz (0 when the mode reports no
// rate): 40 to 130 unless --warning-rates said otherwise; "auto" gives refresh x 40/60 to
// refresh x 130/60, and 40 to 130 where the rate is unknown.
void WarningRateRange(const RunOptions& options, double refreshHz, double* lowest, double* highest);

// The range a mode's refresh offer is taken for --refresh: the nearest rate within this much.
inline constexpr double kRefreshTolerance = 0.5;

}  // namespace platform

// The tool's call: the range of measured frame rates the warning accepts for an output running
// at refreshHz (0: unknown), as this run's options set it.
void GetWarningRateRange(UINT refreshHz, double* lowest, double* highest);
