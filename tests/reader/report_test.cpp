// The lag between two readings, its statistics, and the records scripts read.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include <filesystem>

#include "reader/lag.h"
#include "reader/plot.h"
#include "reader/report.h"

namespace {

using reader::DisplayReading;

// Builds a read clock-dial display at 600 tenths, printed as 60.0 fps, so each test sets only the
// position, counter and time.
DisplayReading Reading(const char* position, unsigned counter, unsigned timeMs) {
    DisplayReading d;
    d.status = reader::Status::Read;
    d.position = position;
    d.pattern = reader::Pattern::ClockDial;
    d.counter = counter;
    d.timeMs = timeMs;
    d.fpsTenths = 600;
    return d;
}

// The lag is positive when the first display is ahead: 2000 - 1966 = 34 ms and 120 - 118 = 2
// frames. Swapping the two displays flips both signs.
TEST(Lag, TakesTheShortWayRoundBothWraps) {
    const struct {
        unsigned counterA, timeA, counterB, timeB;
        int ms, frames;
    } cases[] = {
        {120, 2000, 118, 1966, 34, 2},
        {118, 1966, 120, 2000, -34, -2},
        {1, 10, 99999, 359999990, 20, 2},  // counter past 99999, time code past 99:59:59.999
        {500, 8333, 500, 8333, 0, 0},
    };
    // In the wrap case, the counter goes 99999 -> 0 -> 1, which is 2 frames. The time is 10 +
    // 360000000 - 359999990 = 20 ms.
    for (const auto& c : cases) {
        const auto lag = reader::LagOf({Reading("left", c.counterA, c.timeA), Reading("right", c.counterB, c.timeB)});
        ASSERT_TRUE(lag.has_value());
        EXPECT_EQ(lag->ms, c.ms);
        EXPECT_EQ(lag->frames, c.frames);
    }
    // A default reading carries no counter or time, so no lag can be formed from it.
    DisplayReading refused;
    refused.position = "right";
    EXPECT_FALSE(reader::LagOf({Reading("left", 1, 2), refused}).has_value());
    // With only one display in the picture there is nothing to pair it with.
    EXPECT_FALSE(reader::LagOf({Reading("centre", 1, 2)}).has_value());
}

// For 17, 33, 33 and 50 ms, the mean is 133 / 4 = 33.25 and the median is the average of the
// middle two, 33. The squared deviations sum to 544.75, and 544.75 / 3 gives the sample deviation
// 13.475.
TEST(Lag, SummaryOverPictures) {
    reader::LagStatistics statistics;
    // Lags of 17, 33, 33, 50 ms (1, 2, 2, 3 frames) and one picture without a lag.
    for (const auto& [behind, frames] : {std::pair{17u, 1u}, {33u, 2u}, {33u, 2u}, {50u, 3u}}) {
        // Each right reading lags the left one by `behind` ms and `frames` frames.
        statistics.Add({Reading("left", 100, 5000), Reading("right", 100 - frames, 5000 - behind)});
    }
    // A picture with one display counts in `pictures` but not in `read`.
    statistics.Add({Reading("left", 100, 5000)});
    const reader::LagSummary s = statistics.Summary();
    EXPECT_EQ(s.pictures, 5);
    EXPECT_EQ(s.read, 4);
    EXPECT_DOUBLE_EQ(s.mean, 33.25);
    EXPECT_DOUBLE_EQ(s.median, 33.0);
    EXPECT_NEAR(s.deviation, 13.475, 0.001);
    EXPECT_EQ(s.minimum, 17);
    EXPECT_EQ(s.maximum, 50);
    EXPECT_EQ(s.framesHistogram, (std::map<int, int>{{1, 1}, {2, 2}, {3, 1}}));
    EXPECT_EQ(s.first, "left");
    EXPECT_EQ(s.second, "right");
    // The mean's 95% interval: t with 3 degrees of freedom (3.182) times 13.475 / sqrt(4).
    ASSERT_TRUE(s.ci95.has_value());
    EXPECT_NEAR(s.ci95->first, 33.25 - 21.439, 0.002);
    EXPECT_NEAR(s.ci95->second, 33.25 + 21.439, 0.002);
    // Running gives the same mean and half-width as Summary, without sorting for a median.
    const reader::RunningLag running = statistics.Running();
    EXPECT_EQ(running.read, 4);
    EXPECT_NEAR(running.mean, 33.25, 1e-9);
    ASSERT_TRUE(running.halfWidth95.has_value());
    EXPECT_NEAR(*running.halfWidth95, 21.439, 0.002);
}

TEST(Lag, IntervalNeedsTwoReadingsAndNarrowsWithMore) {
    reader::LagStatistics statistics;
    statistics.Add({Reading("left", 100, 5000), Reading("right", 98, 4967)});
    // With one reading, the deviation has no degrees of freedom, so no interval exists.
    EXPECT_FALSE(statistics.Summary().ci95.has_value());
    EXPECT_FALSE(statistics.Running().halfWidth95.has_value());
    // Readings 2 and 3 frames apart in turn, as photos of a lag between the two take them; the
    // interval shrinks as one over the square root of their number.
    double lastWidth = 1e9;
    for (int n = 2; n <= 2000; ++n) {
        // Readings alternate between 3 and 2 frames, which are 51 and 34 ms, because each frame is
        // taken as 17 ms.
        const unsigned frames = n % 2 == 0 ? 3u : 2u;
        statistics.Add({Reading("left", 100, 5000), Reading("right", 100 - frames, 5000 - 17 * frames)});
        if (n == 10 || n == 100 || n == 2000) {
            const double width = *statistics.Running().halfWidth95;
            EXPECT_LT(width, lastWidth);
            lastWidth = width;
        }
    }
    // 2000 readings of 34 and 51 ms in equal shares: +-1.96 * 8.5 / sqrt(2000) = +-0.37 ms.
    EXPECT_NEAR(lastWidth, 0.373, 0.002);
    const struct {
        int degrees;
        double t;
    } points[] = {{1, 12.706}, {2, 4.303}, {30, 2.042}, {31, 2.040}, {60, 2.000}, {120, 1.980}, {100000, 1.960}};
    for (const auto& p : points) {
        // StudentT975 is the 97.5% point of t, the two-sided 95% factor. It falls toward 1.960 as
        // the degrees of freedom grow.
        EXPECT_NEAR(reader::StudentT975(p.degrees), p.t, 0.0011) << p.degrees;
    }
}

// open_memstream fills `buffer` and `size` only once the stream is flushed or closed, so fclose
// must come before copying. Each caller's Report lives inside `write`, so whatever it writes, even
// when it is destroyed, lands before that close.
std::string Captured(const std::function<void(std::FILE*)>& write) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    write(out);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST(Report, RecordsForScripts) {
    DisplayReading refused;
    refused.position = "right";
    refused.reason = "two ticks lit: two frames exposed together";
    refused.status = reader::Status::Blended;
    // The name is quoted because it holds a comma, and its inner quotes are doubled. 3723004 ms
    // prints as 01:02:03.004. The lag columns stay empty because the second display is blended,
    // not read. The file error becomes an "unreadable" row, and Finish with an empty summary adds
    // nothing to the CSV.
    const std::string csv = Captured([&](std::FILE* out) {
        reader::Report report(reader::ReportFormat::Csv, out);
        report.Picture("a,\"b\".jpg", 0, false, {Reading("left", 42, 3723004), refused});
        report.FileError("gone.png", "No such file or directory");
        report.Finish({});
    });
    EXPECT_EQ(csv,
              "file,picture,display,pattern,status,counter,time_ms,time_code,fps,warning,lag_ms,lag_frames,reason\n"
              "\"a,\"\"b\"\".jpg\",0,left,clock,read,42,3723004,01:02:03.004,60.0,0,,,\n"
              "\"a,\"\"b\"\".jpg\",0,right,unknown,blended,,,,,,,,two ticks lit: two frames exposed together\n"
              "gone.png,,,,unreadable,,,,,,,,No such file or directory\n");

    // The top display is ahead by 166 - 133 = 33 ms and 2 frames. Each display's record carries
    // the lag from its own side, so the values are 33 and -33. A single reading gives ci95 null,
    // and without a skipped count the key is left out.
    const std::string json = Captured([&](std::FILE* out) {
        reader::Report report(reader::ReportFormat::Json, out);
        report.Picture("v\n.mp4", 3, true, {Reading("top", 10, 166), Reading("bottom", 8, 133)});
        reader::LagStatistics statistics;
        statistics.Add({Reading("top", 10, 166), Reading("bottom", 8, 133)});
        report.Finish(statistics.Summary());
    });
    EXPECT_NE(json.find("\"file\": \"v\\n.mp4\", \"picture\": 3, \"display\": \"top\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"lag_ms\": -33, \"lag_frames\": -2"), std::string::npos) << json;
    EXPECT_NE(json.find("\"lag_ms\": 33, \"lag_frames\": 2"), std::string::npos) << json;
    EXPECT_NE(json.find("\"behind\": \"bottom\", \"ahead\": \"top\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"summary\": {\"pictures\": 1, \"pictures_with_lag\": 1,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"lag_ms\": {\"mean\": 33.000, \"ci95\": null, "), std::string::npos) << json;
    EXPECT_EQ(json.find("\"skipped\""), std::string::npos) << json;
    EXPECT_EQ(json.substr(json.size() - 3), "}}\n");

    // A live run's summary: the frames it skipped, and the interval once there are two readings.
    const std::string live = Captured([&](std::FILE* out) {
        reader::Report report(reader::ReportFormat::Json, out);
        reader::LagStatistics statistics;
        statistics.Add({Reading("left", 10, 166), Reading("right", 8, 133)});
        statistics.Add({Reading("left", 11, 183), Reading("right", 8, 133)});
        report.Finish(statistics.Summary(), 7);
    });
    EXPECT_NE(live.find("\"summary\": {\"pictures\": 2, \"pictures_with_lag\": 2, \"skipped\": 7, "), std::string::npos) << live;
    EXPECT_NE(live.find("\"lag_ms\": {\"mean\": 41.500, \"ci95\": [-66.501, 149.501], "), std::string::npos) << live;
}

// File names are UTF-8 on any current system: their characters come back as they are. Bytes
// that are no UTF-8 character (a stray Latin-1 byte, a cut-off sequence, an overlong form, a
// surrogate half) still give valid JSON, each escaped on its own.
TEST(Report, JsonNamesKeepTheirCharacters) {
    const struct {
        std::string name, json;
    } cases[] = {
        {"photo.jpg", "\"photo.jpg\""},
        {"\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x93\xb7.jpg", "\"\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x93\xb7.jpg\""},
        {"caf\xe9.png", "\"caf\\u00e9.png\""},
        {"cut\xe6\x97", "\"cut\\u00e6\\u0097\""},
        {"over\xc0\xaf", "\"over\\u00c0\\u00af\""},
        {"half\xed\xa0\x80", "\"half\\u00ed\\u00a0\\u0080\""},
        {"beyond\xf4\x90\x80\x80", "\"beyond\\u00f4\\u0090\\u0080\\u0080\""},
        {"tab\tdel\x7f\"q\"", "\"tab\\tdel\\u007f\\\"q\\\"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reader::JsonString(c.name), c.json);
    }
}

TEST(Report, OneLinePerPictureForPeople) {
    const std::string text = Captured([&](std::FILE* out) {
        reader::Report report(reader::ReportFormat::Text, out);
        DisplayReading left = Reading("left", 120, 2000);
        left.warning = true;
        report.Picture("shot.jpg", 0, false, {left, Reading("right", 119, 1983)});
        report.Picture("clip.mp4", 7, true, {});
    });
    // Counters are padded to five digits, and a warning adds "Warning". 2000 - 1983 = 17 ms is one
    // frame, written in the singular. A video frame appears as name#index, and an empty list reads
    // "no display found".
    EXPECT_EQ(text,
              "shot.jpg: left clock 00120 00:00:02.000 60.0fps Warning; right clock 00119 00:00:01.983 60.0fps; "
              "right behind by 17 ms (1 frame)\n"
              "clip.mp4#7: no display found\n");
}

TEST(Report, PlotIsWrittenOrRefused) {
    reader::LagStatistics statistics;
    for (unsigned k = 0; k < 20; ++k) {
        // The lag cycles 34 + k%3 ms and 2 + k%2 frames, so the plot shows more than one value.
        statistics.Add({Reading("left", 100 + k, 5000 + 17 * k), Reading("right", 98 + k - k % 2, 4966 + 17 * k - k % 3)});
    }
    const std::string path = (std::filesystem::temp_directory_path() / "ostrivan-read-plot-test.png").string();
    ASSERT_TRUE(reader::WritePlot(path, statistics.Summary()));
    const cv::Mat plot = cv::imread(path);
    std::filesystem::remove(path);
    // The plot is 900x640 whatever the data.
    EXPECT_EQ(plot.size(), cv::Size(900, 640));
    // Nothing read still gives a picture with empty frames; a folder that does not exist does not.
    EXPECT_TRUE(reader::WritePlot(path, reader::LagStatistics().Summary()));
    std::filesystem::remove(path);
    EXPECT_FALSE(reader::WritePlot("/nonexistent-folder/plot.png", statistics.Summary()));
}

}  // namespace
