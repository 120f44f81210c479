// ostrivan-read's loop over its files: every picture of every file read in order, the next
// pictures decoded while the earlier ones are read on the other cores.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "reader/read_displays.h"
#include "reader/reading_pipeline.h"

namespace reader {

struct FilesRead {
    int tracked = 0;   // pictures read where their screens had been in the video
    int searched = 0;  // pictures searched in full
};

// Calls `picture` for every picture of every file, in order, and `fileDone` after each file's
// pictures with the reason the file (or the rest of it) could not be read, empty when it was.
// Both are called on this thread.
FilesRead ReadFiles(const std::vector<std::string>& files, int lanes, const Options& options,
                    const std::function<void(const std::string& file, const PictureReading& reading)>& picture,
                    const std::function<void(const std::string& file, const std::string& error)>& fileDone);

}  // namespace reader
