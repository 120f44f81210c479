// Where the patterns put things in a viewport, as plain arithmetic: the dial's centre, radius,
// ticks and text rows; the bars' places and edges; the log's rows and columns; the cell size of
// each pattern's font and the rule that centres a line. The patterns draw with these numbers and
// ostrivan-read looks for what it reads at the same numbers, so the two cannot drift apart. Only
// the standard library: the reader links this without the device or any display.
#pragma once

#include <cstdint>

// The cell size a pattern asks CreateFontA for.
struct FontCell {
    std::int32_t height;
    std::int32_t width;
};

// The left edge of a line w pixels wide centred on centreX: an odd width puts the extra pixel
// right of the centre, and the line is exactly as wide as the text.
constexpr std::int32_t CentredLineLeft(std::int32_t centreX, std::int32_t w) { return centreX - w / 2; }

// ---- The clock dial ----

constexpr int kDialTicks = 60;

// Centre and radius of the dial in a viewport: r is half the smaller side.
struct DialShape {
    std::int32_t cx;
    std::int32_t cy;
    std::int32_t r;
};

DialShape DialShapeOf(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

// Outer and inner radius of tick i on a dial of radius r; every fifth tick reaches twice as far in.
struct TickRadii {
    float outer;
    float inner;
};

TickRadii TickRadiiOf(std::int32_t r, int i);

// Distance between the text rows: 6r/25, from r x 1.2 / 5.0 in double. The time code's row has
// its top half a step above the centre; the counter's is a step above it, the rate's a step below.
std::int32_t DialLineStep(std::int32_t r);

// The dial's font: a fifth of the radius high, a tenth wide.
constexpr FontCell DialFont(const DialShape& dial) { return FontCell{dial.r / 5, dial.r / 10}; }

// ---- The moving bars ----

constexpr int kBarPositions = 20;
constexpr int kBarsInBand = 10;

// The position (0..19) bar j of the band covers at frameCounter.
int BarPosition(std::uint32_t frameCounter, int j);

// Left and right edge of position d in a viewport starting at x: neighbouring positions share an
// edge, position 19 ends at x + width.
struct BarEdges {
    std::int32_t left;
    std::int32_t right;
};

BarEdges BarEdgesOf(std::int32_t x, std::int32_t width, int d);

// The bars' font: a sixteenth of the viewport's height high, a thirtieth of its width wide.
constexpr FontCell BarsFont(std::int32_t width, std::int32_t height) { return FontCell{height / 16, width / 30}; }

// ---- The frame log ----

constexpr int kLogLines = 60;
constexpr int kLogRows = kLogLines / 2;  // two columns of 30

// The log's font: one row of the viewport's 30 high, a sixtieth of its width wide. Line i is
// written one character in from its column's left edge (0 or width / 2), at row i % 30.
constexpr FontCell LogFont(std::int32_t width, std::int32_t height) {
    return FontCell{height / kLogRows, width / kLogLines};
}
