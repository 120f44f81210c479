// The lag as a picture: the histogram in frames above, the lag over the pictures below.
#pragma once

#include <string>

#include "reader/lag.h"

namespace reader {

// Writes a PNG; false when it cannot be written.
bool WritePlot(const std::string& path, const LagSummary& summary);

}  // namespace reader
