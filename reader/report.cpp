/*
 * Writes picture readings as plain text lines, CSV rows or one JSON document on the given stream.
 * The constructor writes the CSV header or opens the JSON records array. Picture and FileError are
 * then called any number of times, and Finish once at the end. For JSON, file errors are held back
 * until Finish, because the records array is still open. Finish closes the document and adds the
 * lag summary; in text it prints the summary and a frame histogram.
 */
#include "reader/report.h"

#include <cmath>

#include "platform/core/error_line.h"

namespace reader {
namespace {

// An absent value becomes an empty string: CSV leaves the field blank, and JSON turns it into null
// through orNull.
std::string Number(const std::optional<unsigned>& value) { return value ? std::to_string(*value) : ""; }

std::string Tenths(const std::optional<unsigned>& tenths) {
    if (!tenths) {
        return "";
    }
    // One digit after the point, since tenths % 10 is 0..9: 299 gives "29.9" and 50 gives "5.0".
    return std::to_string(*tenths / 10) + "." + std::to_string(*tenths % 10);
}

// A read display relies on `counter` and `timeMs` being set. For any other status the line gives
// the status, the blended frame pair when known, and the reason.
std::string DescribeDisplay(const DisplayReading& d) {
    std::string text = d.position + " ";
    if (d.status == Status::Read) {
        char counter[16];
        std::snprintf(counter, sizeof counter, "%05u", *d.counter);
        text += std::string(PatternName(d.pattern)) + " " + counter + " " + FormatTimeCode(*d.timeMs);
        text += d.fpsTenths ? " " + Tenths(d.fpsTenths) + "fps" : " (no rate yet)";
        if (d.warning) {
            text += " Warning";
        }
        return text;
    }
    text += StatusName(d.status);
    if (d.blendedFirst) {
        char pair[32];
        // The second counter wraps like the five-digit counter: a first counter of 99999 gives
        // "99999+00000".
        std::snprintf(pair, sizeof pair, " frames %05u+%05u", *d.blendedFirst, (*d.blendedFirst + 1) % 100000u);
        text += pair;
    }
    return text + " (" + d.reason + ")";
}

}  // namespace

namespace {

// The length of the well-formed UTF-8 sequence starting at `at` (shortest form, no surrogate
// halves, at most U+10FFFF), or 0 when the bytes there are not one.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // Some lead bytes narrow the second byte's range: E0 needs A0..BF (no overlong form), ED needs
    // 80..9F (no surrogate halves), F0 needs 90..BF, and F4 needs 80..8F (nothing above U+10FFFF).
    // C0, C1 and F5..FF are never leads.
    unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    // The length is checked before any byte past `at` is read, so a sequence cut off at the end of
    // the string yields 0.
    if (at + length > text.size() || byte(1) < low || byte(1) > high) {
        return 0;
    }
    // The third and fourth bytes, when there are any, must be plain continuation bytes 80..BF.
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(k) < 0x80 || byte(k) > 0xbf) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            // JSON is UTF-8: a name's characters go out as they are. A byte that is not part of
            // a UTF-8 character (a name from an older system's code page) is escaped as the
            // Latin-1 character of its value, so the document stays valid and the name readable.
            if (const std::size_t length = Utf8Length(text, at)) {
                out.append(text, at, length);
                at += length;
                continue;
            }
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c >= 0x7f) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
        // Single bytes, escaped or not, advance by one; valid multi-byte characters have already
        // advanced by their whole length.
        ++at;
    }
    return out + "\"";
}

std::string CsvField(const std::string& text) {
    // Only a field holding a comma, quote or line break is quoted; inner quotes are doubled, so
    // a"b,c becomes "a""b,c".
    if (text.find_first_of(",\"\n\r") == std::string::npos) {
        return text;
    }
    std::string out = "\"";
    for (const char c : text) {
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return out + "\"";
}

Report::Report(ReportFormat format, std::FILE* out) : format_(format), out_(out) {
    if (format_ == ReportFormat::Csv) {
        // Thirteen columns, in the same order as the rows Picture and FileError write.
        std::fputs("file,picture,display,pattern,status,counter,time_ms,time_code,fps,warning,lag_ms,lag_frames,reason\n",
                   out_);
    } else if (format_ == ReportFormat::Json) {
        std::fputs("{\"records\": [", out_);
    }
}

void Report::Picture(const std::string& file, int index, bool video, const std::vector<DisplayReading>& displays) {
    const auto lag = LagOf(displays);
    if (format_ == ReportFormat::Text) {
        // A name may hold a line break or terminal codes: one picture stays one readable line.
        std::string line =
            platform::EscapeForLine(file, file.size() * 6) + (video ? "#" + std::to_string(index) : "") + ":";
        if (displays.empty()) {
            line += " no display found";
        }
        for (std::size_t i = 0; i < displays.size(); ++i) {
            line += (i == 0 ? " " : "; ") + DescribeDisplay(displays[i]);
        }
        if (lag) {
            if (lag->ms == 0 && lag->frames == 0) {
                line += "; no lag";
            } else {
                // The sign picks which display is behind. A positive ms, or zero ms with positive
                // frames, names the second display; otherwise the first. For example, ms -17 and
                // frames -1 read as the first display behind by 17 ms (1 frame).
                const bool secondBehind = lag->ms > 0 || (lag->ms == 0 && lag->frames > 0);
                const std::string& behind = displays[secondBehind ? 1 : 0].position;
                line += "; " + behind + " behind by " + std::to_string(std::abs(lag->ms)) + " ms (" +
                        std::to_string(std::abs(lag->frames)) + (std::abs(lag->frames) == 1 ? " frame)" : " frames)");
            }
        }
        std::fprintf(out_, "%s\n", line.c_str());
        return;
    }
    // Scripts get one record per display; a picture without any display still gets one record.
    std::vector<const DisplayReading*> records;
    for (const auto& d : displays) {
        records.push_back(&d);
    }
    // A default reading stands in for the missing display, so a picture without displays still
    // yields one record. Because `found` is false, it is written as unreadable with the reason "no
    // display found".
    const DisplayReading none;
    if (records.empty()) {
        records.push_back(&none);
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        const DisplayReading& d = *records[i];
        const bool found = !displays.empty();
        // Each display's own lag: how far it is behind the other one.
        std::string lagMs, lagFrames;
        if (lag) {
            // The first record gets the lag negated and the second gets it as is, so a positive
            // value always means that display is behind. A lag of 17 ms writes -17 for the first
            // display and 17 for the second.
            const int sign = i == 0 ? -1 : 1;
            lagMs = std::to_string(sign * lag->ms);
            lagFrames = std::to_string(sign * lag->frames);
        }
        const std::string reason = found ? d.reason : "no display found";
        const std::string status = found ? StatusName(d.status) : "unreadable";
        const std::string timeCode = d.timeMs ? FormatTimeCode(*d.timeMs) : "";
        if (format_ == ReportFormat::Csv) {
            std::fprintf(out_, "%s,%d,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s\n", CsvField(file).c_str(), index,
                         CsvField(d.position).c_str(), found ? PatternName(d.pattern) : "", status.c_str(),
                         Number(d.counter).c_str(), Number(d.timeMs).c_str(), timeCode.c_str(),
                         Tenths(d.fpsTenths).c_str(), d.status == Status::Read ? (d.warning ? "1" : "0") : "",
                         lagMs.c_str(), lagFrames.c_str(), CsvField(reason).c_str());
        } else {
            // Empty strings, meaning absent numbers or lag, become the literal null; numbers are
            // written unquoted.
            auto orNull = [](const std::string& v) { return v.empty() ? std::string("null") : v; };
            std::fprintf(out_,
                         "%s\n  {\"file\": %s, \"picture\": %d, \"display\": %s, \"pattern\": %s, \"status\": %s, "
                         "\"counter\": %s, \"time_ms\": %s, \"time_code\": %s, \"fps\": %s, \"warning\": %s, "
                         "\"lag_ms\": %s, \"lag_frames\": %s, \"reason\": %s}",
                         firstRecord_ ? "" : ",", JsonString(file).c_str(), index,
                         found ? JsonString(d.position).c_str() : "null",
                         found ? JsonString(PatternName(d.pattern)).c_str() : "null", JsonString(status).c_str(),
                         orNull(Number(d.counter)).c_str(), orNull(Number(d.timeMs)).c_str(),
                         timeCode.empty() ? "null" : JsonString(timeCode).c_str(), orNull(Tenths(d.fpsTenths)).c_str(),
                         d.status == Status::Read ? (d.warning ? "true" : "false") : "null", orNull(lagMs).c_str(),
                         orNull(lagFrames).c_str(), reason.empty() ? "null" : JsonString(reason).c_str());
            firstRecord_ = false;
        }
    }
}

// The text format writes nothing here. CSV writes a row whose status is "unreadable" and whose
// reason column holds the error. JSON keeps the entry to print after the records.
void Report::FileError(const std::string& file, const std::string& error) {
    if (format_ == ReportFormat::Csv) {
        std::fprintf(out_, "%s,,,,unreadable,,,,,,,,%s\n", CsvField(file).c_str(), CsvField(error).c_str());
    } else if (format_ == ReportFormat::Json) {
        errors_.push_back("{\"file\": " + JsonString(file) + ", \"error\": " + JsonString(error) + "}");
    }
    // People see the error on standard error, where the program writes it for every format.
}

void Report::Finish(const LagSummary& s, std::optional<std::int64_t> skipped) {
    if (format_ == ReportFormat::Csv) {
        return;
    }
    // JSON closes the records array, writes the held errors, then the summary. Without Finish the
    // document stays unterminated.
    if (format_ == ReportFormat::Json) {
        std::fputs("\n], \"errors\": [", out_);
        for (std::size_t i = 0; i < errors_.size(); ++i) {
            std::fprintf(out_, "%s\n  %s", i == 0 ? "" : ",", errors_[i].c_str());
        }
        // The pictures whose lag was measured (both displays read): a count of its own, not the
        // records' "status": "read", which one display gets.
        std::fprintf(out_, "\n], \"summary\": {\"pictures\": %d, \"pictures_with_lag\": %d", s.pictures, s.read);
        if (skipped) {
            std::fprintf(out_, ", \"skipped\": %lld", static_cast<long long>(*skipped));
        }
        // Lag statistics appear only when at least one picture was measured. The "behind" display
        // is s.second and the "ahead" one is s.first.
        if (s.read > 0) {
            char interval[64] = "null";
            if (s.ci95) {
                std::snprintf(interval, sizeof interval, "[%.3f, %.3f]", s.ci95->first, s.ci95->second);
            }
            std::fprintf(out_,
                         ", \"behind\": %s, \"ahead\": %s, \"lag_ms\": {\"mean\": %.3f, \"ci95\": %s, "
                         "\"median\": %.1f, \"deviation\": %.3f, \"min\": %d, \"max\": %d}, "
                         "\"lag_frames_histogram\": {",
                         JsonString(s.second).c_str(), JsonString(s.first).c_str(), s.mean, interval, s.median,
                         s.deviation, s.minimum, s.maximum);
            bool first = true;
            // The frame counts become quoted keys, because JSON object keys are strings: {"1": 40,
            // "2": 3}.
            for (const auto& [frames, count] : s.framesHistogram) {
                std::fprintf(out_, "%s\"%d\": %d", first ? "" : ", ", frames, count);
                first = false;
            }
            std::fputs("}", out_);
        }
        std::fputs("}}\n", out_);
        return;
    }
    // The text summary is skipped for fewer than two pictures.
    if (s.pictures < 2) {
        return;
    }
    std::fprintf(out_, "\nSummary: %d of %d pictures read with both displays", s.read, s.pictures);
    if (skipped) {
        std::fprintf(out_, "; %lld camera frames skipped", static_cast<long long>(*skipped));
    }
    std::fputs("\n", out_);
    if (s.read == 0) {
        return;
    }
    std::string interval;
    if (s.ci95) {
        char text[96];
        std::snprintf(text, sizeof text, " (95%% confidence %.1f to %.1f ms)", s.ci95->first, s.ci95->second);
        interval = text;
    }
    std::fprintf(out_,
                 "Lag of %s behind %s: mean %.1f ms%s, median %.1f ms, standard deviation %.1f ms, min %d ms, max %d "
                 "ms\n",
                 s.second.c_str(), s.first.c_str(), s.mean, interval.c_str(), s.median, s.deviation, s.minimum,
                 s.maximum);
    // Starting at 1 keeps the divisor non-zero even for an empty histogram.
    int most = 1;
    for (const auto& entry : s.framesHistogram) {
        most = std::max(most, entry.second);
    }
    std::fprintf(out_, "Lag in frames:\n");
    for (const auto& [frames, count] : s.framesHistogram) {
        // The largest count gets 50 marks, and every other count at least one. For counts 200 and
        // 3, the bars are 50 and max(1, 150/200 = 0), which is 1.
        const int bar = std::max(1, count * 50 / most);
        // %-50s pads every bar to the same width, so the counts line up in one column.
        std::fprintf(out_, "%6d  %-50s %d\n", frames, std::string(static_cast<std::size_t>(bar), '#').c_str(), count);
    }
}

}  // namespace reader
