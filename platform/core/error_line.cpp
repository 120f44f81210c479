#include "platform/core/error_line.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace platform {

namespace {

constexpr std::string_view kEllipsis = "...";

// Characters that print as nothing or reorder the text around them: shown escaped, so what a
// message quotes is what the file or variable holds.
bool IsHiddenCharacter(std::uint32_t c) {
    return (c >= 0x80 && c <= 0x9F) ||      // C1 controls (0x9B starts a terminal sequence)
           c == 0xAD ||                      // soft hyphen
           (c >= 0x200B && c <= 0x200F) ||   // zero-width spaces and marks
           (c >= 0x2028 && c <= 0x202E) ||   // line and paragraph separators, embeddings
           (c >= 0x2060 && c <= 0x2069) ||   // word joiner, isolates
           c == 0xFEFF;                      // byte-order mark
}

// The length of the valid UTF-8 sequence at text[i] and its code point; 0 when it is not one
// (overlong forms, surrogates and values past U+10FFFF included).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, std::uint32_t* codePoint) {
    const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t value = 0;
    std::uint32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u, minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) {
            return 0;
        }
        value = (value << 6) | (byte(i + k) & 0x3Fu);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    *codePoint = value;
    return length;
}

// Splits the text into what is shown for each character: itself, or its escape.
std::vector<std::string> ShownCharacters(std::string_view text) {
    std::vector<std::string> shown;
    char escape[16];
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::uint32_t codePoint = c;
        // 0 for a byte that starts no valid UTF-8 sequence: it is shown escaped, alone.
        const std::size_t length = c < 0x80 ? 1 : DecodeUtf8(text, i, &codePoint);
        if (c == '\n' || c == '\r' || c == '\t') {
            shown.emplace_back(c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t");
        } else if (length == 0 || c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            shown.emplace_back(escape);
        } else if (IsHiddenCharacter(codePoint)) {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(codePoint));
            shown.emplace_back(escape);
        } else {
            shown.emplace_back(text.substr(i, length));
        }
        i += length != 0 ? length : 1;
    }
    return shown;
}

// Display width counted in characters: an escape is as wide as it is written, a UTF-8
// character counts once.
std::size_t Width(const std::string& piece) {
    std::size_t width = 0;
    for (const char c : piece) {
        width += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
    }
    return width;
}

}  // namespace

std::string EscapeForLine(std::string_view text, std::size_t maxLength) {
    const std::vector<std::string> pieces = ShownCharacters(text);
    std::size_t total = 0;
    for (const std::string& piece : pieces) {
        total += Width(piece);
    }
    const bool cut = total > maxLength;
    // Whole characters and whole escapes only: a cut never splits "\x1b" or a UTF-8 sequence.
    const std::size_t room = cut ? (maxLength > kEllipsis.size() ? maxLength - kEllipsis.size() : 0) : maxLength;
    std::string result;
    std::size_t width = 0;
    for (const std::string& piece : pieces) {
        if (width + Width(piece) > room) {
            break;
        }
        result += piece;
        width += Width(piece);
    }
    if (cut) {
        result += kEllipsis;
    }
    return result;
}

std::string QuotedValue(std::string_view value, std::size_t maxLength) {
    // Appended rather than built with operator+ on a literal, which GCC 12 at -O3 misreads as an
    // overlapping copy (-Wrestrict).
    std::string quoted = "'";
    quoted += EscapeForLine(value, maxLength);
    quoted += '\'';
    return quoted;
}

std::string FormatErrorLine(std::string_view text) {
    constexpr std::string_view kPrefix = "ostrivan: ";
    return std::string(kPrefix) + EscapeForLine(text, kMaxErrorLine - kPrefix.size());
}

void PrintErrorLine(std::string_view text) {
    std::fprintf(stderr, "%s\n", FormatErrorLine(text).c_str());
    std::fflush(stderr);
}

void PrintMessageBoxLine(std::string_view caption, std::string_view text) {
    std::string line = std::string(caption) + ": " + std::string(text);
    for (char& c : line) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    std::fprintf(stderr, "%s\n", EscapeForLine(line, kMaxErrorLine).c_str());
    std::fflush(stderr);
}

}  // namespace platform
