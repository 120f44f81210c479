// A frame as a list of values: the colour the surface was cleared to, then each drawing made on it
// in order (a triangle, a box of one colour, a line of text), each with the box it can write into.
// Two lists are compared to find where two frames can differ (frame_diff.h), and a list is drawn
// again inside any box to bring the pixels there up to date.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/retained_drawing.h"
#include "platform/d3d/rasterizer.h"

namespace platform {

struct FrameDrawing {
    enum class Kind : std::uint8_t { Triangle, Box, Retained };
    Kind kind = Kind::Box;
    RasterVertex vertex[3]{};  // Triangle
    RasterState state;         // Triangle
    std::uint16_t pixel = 0;   // Box
    std::shared_ptr<const RetainedDrawing> retained;  // Retained
    PixelBox box;              // Box: the pixels filled; the others: all they can write into

    static FrameDrawing Fill(const PixelBox& box, std::uint16_t pixel);
    static FrameDrawing Triangle(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2,
                                 const RasterState& state, const PixelBox& reach);
    static FrameDrawing Retain(std::shared_ptr<const RetainedDrawing> drawing, const PixelBox& reach);
    // Whether the two write the same pixels over the same ground.
    bool operator==(const FrameDrawing& other) const;
};

struct FrameList {
    std::uint16_t clear = 0;  // every pixel holds this before the first drawing
    std::vector<FrameDrawing> drawings;
};

// Draws one drawing, only inside `clip` (which lies inside the target).
void DrawFrameDrawing(const PixelTarget& target, const FrameDrawing& drawing, const PixelBox& clip);
// Gives the pixels inside `clip` exactly the values the whole list gives them: the clear colour,
// then each drawing that reaches into the clip, in order.
void ReplayFrame(const PixelTarget& target, const FrameList& list, const PixelBox& clip);

}  // namespace platform
