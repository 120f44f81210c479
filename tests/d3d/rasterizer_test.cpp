/*
 * Tests the triangle rasterizer and the box shortcut for strip quads. The triangle tests cover
 * which pixels a triangle covers, colour, culling and clipping. A pixel is drawn when its centre,
 * at integer coordinates, lies inside, and a centre on an edge counts only on a top or left edge.
 * Most tests go through CoverageCounts, which draws each triangle alone into a padded Canvas,
 * checks the padding, and counts covered pixels. A mesh that tiles a rectangle must then give
 * exactly 1 everywhere: 2 marks an overlap and 0 a gap. The box tests require DrawStripQuadAsBox
 * to give exactly the pixels of the quad's two triangles, or to draw nothing and return false.
 */
#include "platform/d3d/rasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/pixels.h"
#include "tests/d3d/raster_canvas.h"

namespace {

using d3dtest::Canvas;
using platform::CullWinding;
using platform::DrawTriangle;
using platform::RasterState;
using platform::RasterVertex;

// White converts to a non-zero pixel, so a covered pixel always differs from the cleared 0.
constexpr std::uint32_t kWhite = 0xffffffff;
// The second member is flat shading, so this is Gouraud with no culling.
const RasterState kNoCull{CullWinding::None, false};

struct Triangle {
    RasterVertex a, b, c;
};

RasterVertex V(float x, float y, std::uint32_t colour = kWhite) { return RasterVertex{x, y, colour}; }

// How many of the triangles cover each pixel: each one is drawn alone into a cleared canvas.
std::vector<int> CoverageCounts(int w, int h, const std::vector<Triangle>& triangles, RasterState state = kNoCull) {
    // Counts are kept row by row without the canvas padding, so they compare directly with
    // ExpectedRect.
    std::vector<int> counts(static_cast<std::size_t>(w * h), 0);
    Canvas canvas(w, h);
    for (const Triangle& t : triangles) {
        // Clearing between triangles lets one triangle's pixels be told from another's; only a
        // non-zero pixel counts as covered.
        canvas.Fill(0);
        DrawTriangle(canvas.Target(), t.a, t.b, t.c, state);
        // A write past a row's end, or a wrong pitch, changes the sentinel padding and fails here.
        EXPECT_TRUE(canvas.PaddingIntact());
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                counts[static_cast<std::size_t>(y * w + x)] += canvas.At(x, y) != 0 ? 1 : 0;
            }
        }
    }
    return counts;
}

// A rectangle as two triangles sharing the diagonal, in the order a triangle strip would give.
std::vector<Triangle> Quad(float l, float t, float r, float b, bool otherDiagonal = false) {
    // The other diagonal runs from the top-left corner to the bottom-right one, so both split
    // directions get the same check.
    if (otherDiagonal) {
        return {{V(l, t), V(r, t), V(r, b)}, {V(l, t), V(r, b), V(l, b)}};
    }
    // Both triangles share the edge from (r, t) to (l, b).
    return {{V(l, t), V(r, t), V(l, b)}, {V(l, b), V(r, t), V(r, b)}};
}

// Pixels whose centre lies in [l, r) x [t, b).
std::vector<int> ExpectedRect(int w, int h, int l, int t, int r, int b) {
    // A box with l == r or t == b gives all zeros, which is what the zero-width case expects.
    std::vector<int> counts(static_cast<std::size_t>(w * h), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            counts[static_cast<std::size_t>(y * w + x)] = (x >= l && x < r && y >= t && y < b) ? 1 : 0;
        }
    }
    return counts;
}

TEST(RasterizerCoverage, QuadOnIntegerEdgesCoversHalfOpenRectangle) {
    struct Case {
        int l, t, r, b;
    };
    const Case cases[] = {
        {0, 0, 16, 12},    // the whole target
        {3, 2, 9, 7},      // inside
        {5, 5, 6, 6},      // one pixel
        {-4, -3, 5, 4},    // over the top-left corner
        {10, 8, 40, 30},   // over the bottom-right corner
        {-20, -20, -1, -1}, {16, 0, 30, 12},  // wholly outside
        {4, 4, 4, 9},      // zero width
    };
    for (const Case& c : cases) {
        for (bool other : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.l << "," << c.t << "," << c.r << "," << c.b << " other=" << other);
            // Each rectangle is checked with both diagonals, so a pixel centre on the shared
            // diagonal must land in exactly one triangle.
            const auto counts = CoverageCounts(16, 12, Quad(static_cast<float>(c.l), static_cast<float>(c.t),
                                                            static_cast<float>(c.r), static_cast<float>(c.b), other));
            EXPECT_EQ(counts, ExpectedRect(16, 12, c.l, c.t, c.r, c.b));
        }
    }
}

TEST(RasterizerCoverage, TwentyPositionsTileWidthThirty) {
    // Edges x * 30 / 20 truncated: 0, 1, 3, 4, ..., 30.
    std::vector<Triangle> all;
    for (int d = 0; d < 20; ++d) {
        // Each quad's right edge is the next quad's left edge, and neighbouring quads are 1 or 2
        // pixels wide. An edge rule that drew both sides, or neither, would show up as a 2 or a 0.
        const auto quad = Quad(static_cast<float>(d * 30 / 20), 0.0f, static_cast<float>((d + 1) * 30 / 20), 4.0f);
        all.insert(all.end(), quad.begin(), quad.end());
    }
    EXPECT_EQ(CoverageCounts(30, 4, all), ExpectedRect(30, 4, 0, 0, 30, 4));
}

TEST(RasterizerCoverage, MeshWithSharedNonIntegerEdgesDrawsEveryPixelOnce) {
    // A 6 x 5 grid of cells over [0, 24) x [0, 20): inner grid points are moved off the pixel
    // grid (some onto pixel centres and half-way points), each cell is split along a diagonal.
    constexpr int kCols = 6, kRows = 5;
    // Border points stay on the 4-pixel grid, so the mesh's outline is the exact rectangle [0, 24)
    // x [0, 20).
    auto point = [](int i, int j) {
        float x = static_cast<float>(i * 4), y = static_cast<float>(j * 4);
        if (i > 0 && i < kCols && j > 0 && j < kRows) {
            const float offsets[] = {0.37f, -0.5f, 1.0f, -1.21f, 0.0f, 0.5f, 0.73f};
            // No offset is larger than 1.21, so two neighbouring points 4 apart stay at least 1.58
            // apart and never cross.
            x += offsets[(i * 3 + j) % 7];
            y += offsets[(i + j * 5) % 7];
        }
        return V(x, y);
    };
    std::vector<Triangle> mesh;
    for (int j = 0; j < kRows; ++j) {
        for (int i = 0; i < kCols; ++i) {
            const RasterVertex p00 = point(i, j), p10 = point(i + 1, j), p01 = point(i, j + 1), p11 = point(i + 1, j + 1);
            // Cells alternate their diagonal, so edges of both slopes are shared between
            // triangles.
            if ((i + j) % 2 == 0) {
                mesh.push_back({p00, p10, p11});
                mesh.push_back({p00, p11, p01});
            } else {
                mesh.push_back({p00, p10, p01});
                mesh.push_back({p10, p11, p01});
            }
        }
    }
    EXPECT_EQ(CoverageCounts(24, 20, mesh), ExpectedRect(24, 20, 0, 0, 24, 20));
}

TEST(RasterizerCoverage, FanAroundAnOffGridCentreDrawsNoPixelTwice) {
    // Sixteen thin slices of a polygon around (10.3, 9.7): the union is the polygon, so every
    // pixel is drawn at most once, and the pixels next to the centre exactly once.
    std::vector<Triangle> fan;
    const float cx = 10.3f, cy = 9.7f;
    for (int k = 0; k < 16; ++k) {
        // Each slice's second edge is the next slice's first, computed from the same angle, so
        // neighbours meet along identical edges.
        const double a0 = k * 2 * M_PI / 16, a1 = (k + 1) * 2 * M_PI / 16;
        fan.push_back({V(cx, cy), V(cx + static_cast<float>(8 * std::cos(a0)), cy + static_cast<float>(8 * std::sin(a0))),
                       V(cx + static_cast<float>(8 * std::cos(a1)), cy + static_cast<float>(8 * std::sin(a1)))});
    }
    const auto counts = CoverageCounts(20, 20, fan);
    for (int c : counts) {
        EXPECT_LE(c, 1);
    }
    // The farthest pixel tested, (13, 12), is about 3.6 from (10.3, 9.7). The inscribed radius of
    // the 16-sided polygon is 8 * cos(pi / 16), about 7.85, so all 36 tested pixels lie well
    // inside.
    for (int y = 7; y <= 12; ++y) {
        for (int x = 8; x <= 13; ++x) {
            EXPECT_EQ(counts[static_cast<std::size_t>(y * 20 + x)], 1) << x << "," << y;
        }
    }
}

TEST(RasterizerCoverage, SubPixelTrianglesFollowTheCentreAndTopLeftRules) {
    using Pixels = std::set<std::pair<int, int>>;
    struct Case {
        const char* what;
        Triangle t;
        Pixels drawn;
    };
    // The centre of pixel (3, 3) is the point (3, 3). The sliver lies on row 2 from x = 0.5 to
    // 6.5, so it covers centres 1 to 6; 0 is left of its start, and 7 is past its end.
    const Case cases[] = {
        {"contains one centre", {V(2.6f, 2.7f), V(3.4f, 2.7f), V(3.0f, 3.3f)}, {{3, 3}}},
        {"contains no centre", {V(2.1f, 2.1f), V(2.9f, 2.1f), V(2.1f, 2.9f)}, {}},
        {"centre on a left edge", {V(3.0f, 2.5f), V(3.4f, 3.0f), V(3.0f, 3.5f)}, {{3, 3}}},
        {"centre on a right edge", {V(3.0f, 2.5f), V(3.0f, 3.5f), V(2.6f, 3.0f)}, {}},
        {"centre on a top edge", {V(2.5f, 3.0f), V(3.5f, 3.0f), V(3.0f, 3.4f)}, {{3, 3}}},
        {"centre on a bottom edge", {V(2.5f, 3.0f), V(3.0f, 2.6f), V(3.5f, 3.0f)}, {}},
        {"vertex on the centre, top-left corner", {V(3.0f, 3.0f), V(3.4f, 3.0f), V(3.0f, 3.4f)}, {{3, 3}}},
        {"vertex on the centre, bottom-right corner", {V(3.0f, 3.0f), V(2.6f, 3.0f), V(3.0f, 2.6f)}, {}},
        {"a sliver along a row of centres", {V(0.5f, 2.0f), V(6.5f, 2.0f), V(0.5f, 2.01f)}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}}},
        {"snapped to nothing", {V(3.0f, 3.0f), V(3.001f, 3.0f), V(3.0f, 3.001f)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each triangle is drawn alone into an 8x8 canvas, and the covered pixels are compared as
        // a set, so any extra or missing pixel is named.
        const auto counts = CoverageCounts(8, 8, {c.t});
        Pixels drawn;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                if (counts[static_cast<std::size_t>(y * 8 + x)] != 0) {
                    drawn.insert({x, y});
                }
            }
        }
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST(RasterizerCoverage, FarAndBrokenVerticesAreClippedOrDropped) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Triangle t;
        std::vector<int> expected;
    };
    // The huge triangle must be clipped and still keep its top-edge rule, so row 5 is drawn. In
    // the rectangle half, x = 4 is a right edge, so only columns 0 to 3 are drawn. A triangle with
    // an infinite or NaN vertex draws nothing, so the expected result is all zeros.
    const Case cases[] = {
        // A huge triangle whose top edge is y = 5: rows 5 and below are full.
        {"beyond the guard band", {V(-1e8f, 5.0f), V(1e8f, 5.0f), V(0.0f, 1e8f)}, ExpectedRect(10, 10, 0, 5, 10, 10)},
        {"huge rectangle half", {V(-3e9f, -3e9f), V(4.0f, -3e9f), V(4.0f, 3e9f)}, ExpectedRect(10, 10, 0, 0, 4, 10)},
        {"infinite vertex", {V(0, 0), V(inf, 0), V(0, 9)}, ExpectedRect(10, 10, 0, 0, 0, 0)},
        {"NaN vertex", {V(0, 0), V(nan, 0), V(0, 9)}, ExpectedRect(10, 10, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CoverageCounts(10, 10, {c.t}), c.expected);
    }
}

// A triangle drawn again box by box, as a frame is redrawn where it changed, gives exactly the
// pixels it gives drawn whole: edges, colours and the guard band do not depend on the box.
TEST(RasterizerCoverage, DrawnInPiecesItGivesThePixelsOfTheWhole) {
    // The three triangles are a Gouraud one, one reaching far past the guard band, and one with
    // its hypotenuse crossing the canvas.
    const Triangle cases[] = {
        {V(3.3f, 1.7f, 0xffff0000), V(27.9f, 9.1f, 0xff00ff00), V(8.5f, 22.4f, 0xff0000ff)},
        {V(-1e8f, 5.0f, 0xff808080), V(1e8f, 5.0f, 0xff808080), V(0.0f, 1e8f, 0xff808080)},
        {V(0, 0), V(31, 0), V(0, 23)},
    };
    // The first four boxes tile the 32x24 target. The last box overlaps rows 20 to 23 and reaches
    // past every side, so a pixel drawn twice, or a box off the target, must change nothing.
    const platform::PixelBox pieces[] = {{0, 0, 7, 9}, {7, 0, 32, 9}, {0, 9, 13, 24}, {13, 9, 32, 24}, {-5, 20, 40, 99}};
    for (const Triangle& t : cases) {
        Canvas whole(32, 24), inPieces(32, 24);
        DrawTriangle(whole.Target(), t.a, t.b, t.c, kNoCull);
        for (const platform::PixelBox& piece : pieces) {
            // The last argument limits which pixels the call may write.
            DrawTriangle(inPieces.Target(), t.a, t.b, t.c, kNoCull, piece);
        }
        EXPECT_EQ(inPieces.pixels, whole.pixels);
    }
    // Seeded random triangles, each drawn again one pixel at a time.
    std::uint32_t seed = 12345;
    // A linear congruential step; the result is a quarter-pixel value from -4 up to range - 4.25.
    // With range 40 that is -4 to 35.75, so vertices also fall outside the 32x24 canvas.
    auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>((seed >> 8) % static_cast<std::uint32_t>(range * 4)) * 0.25f - 4.0f;
    };
    for (int i = 0; i < 200; ++i) {
        const Triangle t{V(next(40), next(32), 0xffff0000), V(next(40), next(32), 0xff00ff00),
                         V(next(40), next(32), 0xff0000ff)};
        Canvas whole(32, 24), inPieces(32, 24);
        DrawTriangle(whole.Target(), t.a, t.b, t.c, kNoCull);
        // Every one of the 768 pixels is drawn by its own call, the harshest split of a frame.
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 32; ++x) {
                DrawTriangle(inPieces.Target(), t.a, t.b, t.c, kNoCull, platform::PixelBox{x, y, x + 1, y + 1});
            }
        }
        // ASSERT stops at the first triangle that differs and prints its vertices, so the failure
        // can be replayed.
        ASSERT_EQ(inPieces.pixels, whole.pixels) << "triangle " << i << ": (" << t.a.x << ", " << t.a.y << ") ("
                                                 << t.b.x << ", " << t.b.y << ") (" << t.c.x << ", " << t.c.y << ")";
    }
}

TEST(RasterizerCulling, WindingAgainstCullMode) {
    // On the screen (y down) top-left, top-right, bottom-left runs clockwise.
    const Triangle clockwise{V(1, 1), V(7, 1), V(1, 7)};
    const Triangle counterClockwise{V(1, 1), V(1, 7), V(7, 1)};
    struct Case {
        CullWinding cull;
        bool clockwiseDrawn, counterClockwiseDrawn;
    };
    const Case cases[] = {
        {CullWinding::CounterClockwise, true, false},
        {CullWinding::Clockwise, false, true},
        {CullWinding::None, true, true},
    };
    for (const Case& c : cases) {
        const RasterState state{c.cull, false};
        // Only pixel (2, 2) is read; it is inside both triangles.
        auto drawn = [&](const Triangle& t) { return CoverageCounts(8, 8, {t}, state)[2 * 8 + 2] == 1; };
        EXPECT_EQ(drawn(clockwise), c.clockwiseDrawn) << static_cast<int>(c.cull);
        EXPECT_EQ(drawn(counterClockwise), c.counterClockwiseDrawn) << static_cast<int>(c.cull);
    }
    // The default culls counter-clockwise triangles, as Direct3D's default cull mode does.
    EXPECT_EQ(RasterState{}.cull, CullWinding::CounterClockwise);
}

TEST(RasterizerColour, SolidColoursRoundToR5G6B5) {
    // 0xff004080 has green 64 and blue 128, and its pixel 0x0210 holds green 16 and blue 16; the
    // last case shows the top byte has no effect.
    const std::pair<std::uint32_t, std::uint16_t> cases[] = {
        {0xff004080, 0x0210}, {0xffffffff, 0xffff}, {0xffff0000, 0xf800}, {0xff00ff00, 0x07e0},
        {0xff0000ff, 0x001f}, {0x00000000, 0x0000}, {0x12ffffff, 0xffff},  // alpha ignored
    };
    for (const auto& [colour, pixel] : cases) {
        Canvas canvas(4, 4);
        canvas.Fill(0x5555);
        // The quad covers the whole 4x4 canvas, so every pixel must replace the 0x5555 fill.
        for (const Triangle& t : Quad(0, 0, 4, 4)) {
            DrawTriangle(canvas.Target(), V(t.a.x, t.a.y, colour), V(t.b.x, t.b.y, colour), V(t.c.x, t.c.y, colour), kNoCull);
        }
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                ASSERT_EQ(canvas.At(x, y), pixel) << std::hex << colour;
            }
        }
    }
}

TEST(RasterizerColour, GouraudInterpolatesEachChannelThenRounds) {
    // Across x = 0..255 red rises 0 -> 255 and blue falls 255 -> 0; green is 64 down the left
    // edge and 192 down the right. Pixel x has each channel at exactly x / 255 of the way.
    const std::uint32_t left = 0xff0040ff, right = 0xffffc000;
    Canvas canvas(256, 2);
    // Left and right colours do not vary down their edges, so the colour depends only on x. Pixel
    // centres x = 0 to 254 lie inside the quad.
    DrawTriangle(canvas.Target(), V(0, 0, left), V(255, 0, right), V(255, 2, right), kNoCull);
    DrawTriangle(canvas.Target(), V(0, 0, left), V(255, 2, right), V(0, 2, left), kNoCull);
    for (int x : {0, 1, 64, 100, 127, 128, 200, 254}) {
        const double t = x / 255.0;
        const auto round = [](double v) { return static_cast<std::uint32_t>(std::floor(v + 0.5)); };
        const std::uint32_t r = round(255 * t), g = round(64 + 128 * t), b = round(255 * (1 - t));
        // The expected value rounds each 8-bit channel first and only then converts to R5G6B5.
        // Interpolating in 16-bit values instead would be caught.
        EXPECT_EQ(canvas.At(x, 0), platform::D3DColorToR5G6B5((r << 16) | (g << 8) | b)) << "x=" << x;
        EXPECT_EQ(canvas.At(x, 1), canvas.At(x, 0)) << "x=" << x;
    }
}

TEST(RasterizerColour, FlatShadingUsesTheFirstVertex) {
    Canvas canvas(8, 8);
    // All three pixels checked lie next to the green and blue corners, yet they must take the
    // first vertex's red.
    DrawTriangle(canvas.Target(), V(0, 0, 0xffff0000), V(8, 0, 0xff00ff00), V(0, 8, 0xff0000ff), RasterState{CullWinding::None, true});
    EXPECT_EQ(canvas.At(0, 0), 0xf800);
    EXPECT_EQ(canvas.At(6, 0), 0xf800);
    EXPECT_EQ(canvas.At(0, 6), 0xf800);
}

}  // namespace

namespace {

// A strip's quad drawn as one box against its two triangles drawn one by one: the same pixels for
// edges on, off and between pixel centres, at and over the target's sides, in both strip orders,
// every cull mode and flat shading; and no box for anything but a one-colour rectangle.
TEST(RasterizerBoxes, StripQuadAsBoxDrawsExactlyItsTwoTriangles) {
    // The edges cover integers, half-way points, values just off either (-1/256, 0.5 + 1/256,
    // 2.998), and values past both sides of the 10-wide canvas. Because l and r each run over all
    // of them, equal and reversed edges are included too.
    const float edges[] = {-2.5f, -0.00390625f, 0.0f, 0.5f, 0.50390625f, 1.0f, 2.998f, 3.0f, 6.5f, 9.0f, 10.0f, 11.25f};
    const RasterState states[] = {kNoCull, {CullWinding::Clockwise, false}, {CullWinding::CounterClockwise, false},
                                  {CullWinding::None, true}};
    const std::uint32_t colour = 0xff3080c0;
    for (const RasterState& state : states) {
        for (float l : edges) {
            for (float r : edges) {
                for (float t : {-1.0f, 0.5f, 2.0f, 2.75f}) {
                    for (float b : {2.0f, 4.5f, 7.0f, 9.0f}) {
                        for (bool rowsFirst : {false, true}) {
                            // With rowsFirst the corners go top-left, top-right, bottom-left,
                            // bottom-right; otherwise top-left, bottom-left, top-right,
                            // bottom-right. The triangles are then q0 q1 q2 and q1 q3 q2, the
                            // strip order.
                            const RasterVertex q[4] = {V(l, t, colour), rowsFirst ? V(r, t, colour) : V(l, b, colour),
                                                       rowsFirst ? V(l, b, colour) : V(r, t, colour), V(r, b, colour)};
                            Canvas box(10, 8), triangles(10, 8);
                            // Every rectangle here is one colour with axis-aligned sides, so the
                            // shortcut must accept it. That includes reversed ones, whose winding
                            // then has to meet culling just as the triangles do.
                            ASSERT_TRUE(platform::DrawStripQuadAsBox(box.Target(), q[0], q[1], q[2], q[3], state));
                            DrawTriangle(triangles.Target(), q[0], q[1], q[2], state);
                            DrawTriangle(triangles.Target(), q[1], q[3], q[2], state);
                            // Whole buffers are compared, padding included, so the box may not
                            // write past the target's sides either.
                            ASSERT_EQ(box.pixels, triangles.pixels) << "l " << l << " r " << r << " t " << t << " b " << b
                                                                    << (rowsFirst ? " rows first" : " columns first");
                        }
                    }
                }
            }
        }
    }
}

TEST(RasterizerBoxes, AnythingButAOneColourRectangleIsLeftToTheTriangles) {
    const std::uint32_t red = 0xffff0000, blue = 0xff0000ff;
    struct Case {
        const char* name;
        RasterVertex v[4];
        RasterState state;
    } cases[] = {
        {"slanted side", {V(1, 1, red), V(1, 5, red), V(6, 1, red), V(6.5f, 5, red)}, kNoCull},
        {"corners out of strip order", {V(1, 1, red), V(6, 5, red), V(1, 5, red), V(6, 1, red)}, kNoCull},
        {"Gouraud", {V(1, 1, red), V(1, 5, red), V(6, 1, blue), V(6, 5, blue)}, kNoCull},
        {"flat, second triangle's first vertex differs", {V(1, 1, red), V(1, 5, blue), V(6, 1, red), V(6, 5, red)},
         {CullWinding::None, true}},
        {"beyond the guard band", {V(1, 1, red), V(1, 5, red), V(3e6f, 1, red), V(3e6f, 5, red)}, kNoCull},
        {"not a number", {V(1, 1, red), V(1, NAN, red), V(6, 1, red), V(6, NAN, red)}, kNoCull},
    };
    for (const Case& c : cases) {
        Canvas canvas(8, 8);
        EXPECT_FALSE(platform::DrawStripQuadAsBox(canvas.Target(), c.v[0], c.v[1], c.v[2], c.v[3], c.state)) << c.name;
        // Comparing against a fresh canvas shows that a refusal writes nothing, not even partly.
        EXPECT_EQ(canvas.pixels, Canvas(8, 8).pixels) << c.name;
    }
}

}  // namespace
