// The tool's own digits, rendered through the project's own text code in the font and size a
// pattern uses, and matched against what the camera saw.
#pragma once

#include <opencv2/core.hpp>

#include <string>

namespace reader {

// One font of the patterns (bold, fixed pitch, as the tool asks for it) at one size.
struct FontSize {
    int height = 0;  // the cell height asked for
    int width = 0;   // the average character width asked for; 0 keeps the face's proportions
    bool operator<(const FontSize& other) const {
        return height != other.height ? height < other.height : width < other.width;
    }
};

struct FontMetrics {
    int advance = 0;     // whole-pixel advance of every character
    int cellHeight = 0;  // the line's height as measured
};

// The metrics the text code gives this font. Thread-safe.
FontMetrics MeasureFont(const FontSize& font);

// Finds and loads the patterns' font (fontconfig's configuration, the face file), which the
// first measure or rendering would otherwise wait for: called on a reading lane while the first
// picture is decoded. Thread-safe; the later calls cost nothing.
void PrepareText();

// The ink of `text` drawn in the font with its cell's top-left at (0, 0): a CV_32F picture
// one cell high and text-length advances wide, 0 for background and 1 for full ink, scaled by
// `scale` (both sides) with area averaging. Cached; thread-safe.
cv::Mat RenderInk(const FontSize& font, const std::string& text, double scale);

}  // namespace reader
