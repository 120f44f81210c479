// The software device's triangle rasterizer: pre-transformed, coloured
// triangles into an R5G6B5 target, by Direct3D 9's rules for XYZRHW vertices.
//
// - Pixel centres sit at integer coordinates (no half-pixel offset).
// - A pixel is drawn when its centre is inside the triangle; a centre exactly on an edge is
//   drawn only for top and left edges, so triangles sharing an edge never draw a pixel twice
//   and never leave a gap. A quad from x = 0 to x = 50 covers columns 0 to 49.
// - Vertices snap to 1/256 pixel; edge tests are exact integer arithmetic on those positions.
// - No anti-aliasing; everything is clipped to the target.
// - Gouraud shading interpolates each 8-bit channel and rounds it, then narrows to R5G6B5
//   by rounding (the same conversion as a Clear of that colour).
// Pure: touches nothing but the target's pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/pixels.h"

namespace platform {

struct RasterVertex {
    float x;
    float y;
    std::uint32_t diffuse;  // D3DCOLOR 0xAARRGGBB; alpha is ignored
};

// Which winding, as seen on the screen (y down), is dropped.
enum class CullWinding { None, Clockwise, CounterClockwise };

struct RasterState {
    CullWinding cull = CullWinding::CounterClockwise;  // Direct3D's default, D3DCULL_CCW
    bool flatShade = false;                            // true: the whole triangle in v0's colour
};

// Draws one triangle. Culled, degenerate (zero area) and non-finite triangles draw nothing.
void DrawTriangle(const PixelTarget& target, const RasterVertex& v0, const RasterVertex& v1,
                  const RasterVertex& v2, const RasterState& state);
// The same, drawing only the pixels inside `clip`: a triangle drawn again in pieces, box by box,
// gives exactly the pixels it gives drawn whole.
void DrawTriangle(const PixelTarget& target, const RasterVertex& v0, const RasterVertex& v1,
                  const RasterVertex& v2, const RasterState& state, const PixelBox& clip);
// A box that holds every pixel the triangle can draw, cut to the target (empty when it can draw
// none for certain).
PixelBox TriangleReach(const PixelTarget& target, const RasterVertex& v0, const RasterVertex& v1,
                       const RasterVertex& v2);

// Whether the two triangles a strip makes of four vertices (v0 v1 v2, then v1 v3 v2) together are
// an axis-aligned rectangle of one colour. If they are, *box is set to exactly the pixels the two
// triangles would draw, cut to the target (empty when culled or of no area), and *pixel to their
// colour; false for any other four vertices.
bool StripQuadBox(const PixelTarget& target, const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2,
                  const RasterVertex& v3, const RasterState& state, PixelBox* box, std::uint16_t* pixel);

// StripQuadBox, then the box filled: the same pixels as the two triangles, filled row by row.
// Returns false, having drawn nothing, when the vertices are not such a rectangle.
bool DrawStripQuadAsBox(const PixelTarget& target, const RasterVertex& v0, const RasterVertex& v1,
                        const RasterVertex& v2, const RasterVertex& v3, const RasterState& state);

}  // namespace platform
