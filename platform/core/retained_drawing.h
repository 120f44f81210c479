// A drawing made through another part of the platform (GDI's lines of text) that a surface keeps in
// its frame's list as a value, to compare with the last frame's and to draw again inside a box.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/pixels.h"

namespace platform {

class RetainedDrawing {
public:
    virtual ~RetainedDrawing() = default;
    // The box it writes into, cut to the surface it was made on.
    virtual PixelBox Reach() const = 0;
    // Whether the other writes exactly the same pixels over the same ground.
    virtual bool Same(const RetainedDrawing& other) const = 0;
    // Draws the part inside `clip` into the target, over what the target holds there. Drawn inside
    // any clip, it writes there exactly the pixels it writes drawn whole.
    virtual void Draw(const PixelTarget& target, const PixelBox& clip) const = 0;
    // Where this drawing and `other`, drawn in its place over the same ground, can give different
    // pixels, when they can be told apart part by part (two lines of text a few letters apart):
    // those boxes go to `add`, and outside them the two write the same pixels. False, with nothing
    // added, when they cannot (then all of both boxes differ).
    virtual bool Differences(const RetainedDrawing& /*other*/,
                             const std::function<void(const PixelBox&)>& /*add*/) const {
        return false;
    }
};

// The owner of a DC's pixels when it keeps a list of what is drawn on them (a Direct3D surface): GDI
// hands it its fills and lines of text instead of writing them itself.
class DrawingKeeper {
public:
    // Fills the box (inside the surface) with one colour.
    virtual void Fill(const PixelBox& box, std::uint16_t pixel) = 0;
    // Draws the drawing, now or when the pixels are next read.
    virtual void Keep(std::shared_ptr<const RetainedDrawing> drawing) = 0;

protected:
    ~DrawingKeeper() = default;
};

}  // namespace platform
