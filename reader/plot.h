// The lag as a picture: the histogram in frames above, the lag over the pictures below.
#pragma once

#include <string>

#include "reader/lag.h"

namespace reader {

// Writes a PNG, whole or not at all; false, with the system's reason in *error where one is given,
// when it cannot be written.
bool WritePlot(const std::string& path, const LagSummary& summary, std::string* error = nullptr);

}  // namespace reader
