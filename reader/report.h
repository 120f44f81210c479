// What ostrivan-read prints: one line per picture for people, or CSV or JSON records (one per
// picture and display) for scripts, and the lag's summary at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "reader/lag.h"
#include "reader/read_displays.h"

namespace reader {

enum class ReportFormat { Text, Csv, Json };

class Report {
public:
    Report(ReportFormat format, std::FILE* out);

    // One picture: `index` counts the pictures of a video; a photo is picture 0 of its file.
    void Picture(const std::string& file, int index, bool video, const std::vector<DisplayReading>& displays);
    // A file that could not be read at all (for CSV and JSON a record with the reason).
    void FileError(const std::string& file, const std::string& error);
    // Ends the output; the summary is printed for text after more than one picture, and is
    // always part of the JSON document. A live run gives the camera frames it skipped.
    void Finish(const LagSummary& summary, std::optional<std::int64_t> skipped = std::nullopt);

private:
    ReportFormat format_;
    std::FILE* out_;
    bool firstRecord_ = true;
    std::vector<std::string> errors_;
};

// A JSON string literal for any bytes (file names may hold anything): UTF-8 characters as they
// are, other bytes escaped one by one.
std::string JsonString(const std::string& text);
// A CSV field, quoted when it must be.
std::string CsvField(const std::string& text);

}  // namespace reader
