// One-line messages on standard error. Values in a message come from the user
// (paths, script words, variables) and may hold any bytes: a line break would
// split the message, ESC would drive the terminal, a NUL would cut it short,
// and a 200 KB word would bury everything else. Every error line goes through
// here, so what reaches the terminal is one readable line of bounded length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// How many characters a value shown in a message, and a whole error line, may take.
inline constexpr std::size_t kMaxShownValue = 64;
inline constexpr std::size_t kMaxShownPath = 120;  // a file's name is at the end of its path
inline constexpr std::size_t kMaxErrorLine = 200;

// The text with control bytes written as escapes (\n, \r, \t, \x1b), bytes that are not UTF-8 as
// \xNN and invisible or direction-changing characters as \uXXXX; longer than maxLength
// characters, it is cut and ends with "...". Valid UTF-8 text stays as it is.
std::string EscapeForLine(std::string_view text, std::size_t maxLength);

// A value for a message: escaped, cut to maxLength characters, in single quotes.
std::string QuotedValue(std::string_view value, std::size_t maxLength = kMaxShownValue);

// "ostrivan: <text>" as one line (escaped, at most kMaxErrorLine characters), without a line end.
std::string FormatErrorLine(std::string_view text);

// Writes FormatErrorLine(text) and a line end to standard error and flushes it.
void PrintErrorLine(std::string_view text);

// A message box given as one line on standard error where none can be shown: "CAPTION: TEXT",
// line breaks in the text read as spaces (the box would have wrapped them), then escaped and
// bounded like an error line.
void PrintMessageBoxLine(std::string_view caption, std::string_view text);

}  // namespace platform
