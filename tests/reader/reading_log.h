// Every field of every display read, one line a display, written to the file named by
// READER_ACCURACY_READINGS when it is set: two builds' lines compared show whether a change to
// how the reader works changed anything it reads, beyond the counts of the accuracy tables.
#pragma once

#include <string>
#include <vector>

#include "reader/read_displays.h"

namespace scene {

// Appends one line per display of `displays` read from the picture named `what`; nothing when
// the variable is not set.
void LogReadings(const std::string& what, const std::vector<reader::DisplayReading>& displays);

}  // namespace scene
