/*
 * Builds the drawings that make up a frame list, compares them, and draws them back inside a clip.
 * The three makers set the kind and the box, and each fills only its own kind's data. `operator==`
 * compares kind and box first, then that data. `DrawFrameDrawing` cuts each drawing to its box
 * within the clip before dispatching by kind. `ReplayFrame` chooses where in the list to start so
 * that it leaves the clip as the whole list would.
 */
#include "platform/d3d/frame_drawing.h"

#include <utility>

namespace platform {

namespace {

bool SameVertex(const RasterVertex& a, const RasterVertex& b) {
    // Equal floats snap alike (0 and -0 included), so equal vertices draw the same pixels.
    return a.x == b.x && a.y == b.y && a.diffuse == b.diffuse;
}

}  // namespace

// `kind` keeps its default, Box, so only the box and the pixel need setting.
FrameDrawing FrameDrawing::Fill(const PixelBox& box, std::uint16_t pixel) {
    FrameDrawing fill;
    fill.box = box;
    fill.pixel = pixel;
    return fill;
}

FrameDrawing FrameDrawing::Triangle(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2,
                                    const RasterState& state, const PixelBox& reach) {
    FrameDrawing triangle;
    triangle.kind = Kind::Triangle;
    triangle.vertex[0] = v0;
    triangle.vertex[1] = v1;
    triangle.vertex[2] = v2;
    triangle.state = state;
    triangle.box = reach;
    return triangle;
}

FrameDrawing FrameDrawing::Retain(std::shared_ptr<const RetainedDrawing> drawing, const PixelBox& reach) {
    FrameDrawing retained;
    retained.kind = Kind::Retained;
    retained.retained = std::move(drawing);
    retained.box = reach;
    return retained;
}

bool FrameDrawing::operator==(const FrameDrawing& other) const {
    // The box is compared for every kind, so the same content in another place never matches.
    if (kind != other.kind || !(box == other.box)) {
        return false;
    }
    switch (kind) {
    case Kind::Box:
        return pixel == other.pixel;
    case Kind::Retained:
        // Two drawings holding the same shared object match without comparing their contents.
        return retained == other.retained || retained->Same(*other.retained);
    case Kind::Triangle:
        break;
    }
    // Of the state, only `cull` and `flatShade` take part in the comparison.
    return state.cull == other.state.cull && state.flatShade == other.state.flatShade &&
           SameVertex(vertex[0], other.vertex[0]) && SameVertex(vertex[1], other.vertex[1]) &&
           SameVertex(vertex[2], other.vertex[2]);
}

void DrawFrameDrawing(const PixelTarget& target, const FrameDrawing& drawing, const PixelBox& clip) {
    // Cutting to the drawing's own box keeps a triangle or a line of text from writing past the
    // reach it was recorded with.
    const PixelBox inside = BoxIntersection(drawing.box, clip);
    if (inside.Empty()) {
        return;
    }
    switch (drawing.kind) {
    case FrameDrawing::Kind::Box:
        FillBox(target, inside, drawing.pixel);
        break;
    case FrameDrawing::Kind::Retained:
        drawing.retained->Draw(target, inside);
        break;
    case FrameDrawing::Kind::Triangle:
        DrawTriangle(target, drawing.vertex[0], drawing.vertex[1], drawing.vertex[2], drawing.state, inside);
        break;
    }
}

void ReplayFrame(const PixelTarget& target, const FrameList& list, const PixelBox& clip) {
    // A box of one colour over all of the clip hides what was drawn there before it: the replay
    // starts from the last such box (the bar that covers the clip), not from the clear colour.
    std::size_t first = list.drawings.size();
    // For example, with drawings [triangle, bar covering the clip, text], the walk stops with
    // first at 2. The decrement below then makes it 1, so only the bar and the text are drawn.
    // When no such box is found, first reaches 0 and the clip gets the clear colour.
    while (first > 0 && !(list.drawings[first - 1].kind == FrameDrawing::Kind::Box &&
                          BoxContains(list.drawings[first - 1].box, clip))) {
        --first;
    }
    if (first == 0) {
        FillBox(target, clip, list.clear);
    } else {
        --first;
    }
    for (std::size_t i = first; i < list.drawings.size(); ++i) {
        DrawFrameDrawing(target, list.drawings[i], clip);
    }
}

}  // namespace platform
