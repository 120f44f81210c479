// A drawing its maker can make again, whole or inside any box, with the same pixels: what lets a
// surface keep a frame's drawings and write only the ones that change (see the Direct3D scene).
#pragma once

#include "platform/core/pixels.h"

namespace platform {

class PixelDamage;

class RetainedDrawing {
public:
    virtual ~RetainedDrawing() = default;
    // The box it writes into.
    virtual PixelBox Reach() const = 0;
    // Whether the other would write exactly the same pixels over the same ground.
    virtual bool Same(const RetainedDrawing& other) const = 0;
    // Draws it over pixels that `record` describes; it reads the record to choose how to draw,
    // and leaves recording the drawing to its keeper.
    virtual void DrawFirst(PixelDamage* record) const = 0;
    // Draws the part inside `clip` again, reading only the pixels under it.
    virtual void DrawAgain(const PixelBox& clip) const = 0;
};

}  // namespace platform
