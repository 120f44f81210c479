// A drawing its maker can make again, whole or inside any box, with the same pixels: what lets a
// surface keep a frame's drawings and write only the ones that change (see the Direct3D scene).
#pragma once

#include "platform/core/pixels.h"

namespace platform {

class PixelDamage;
class PixelWriteHook;

class RetainedDrawing {
public:
    virtual ~RetainedDrawing() = default;
    // A box that holds every pixel it writes, as far as its maker can tell beforehand.
    virtual PixelBox Reach() const = 0;
    // Whether the other would write exactly the same pixels over the same ground.
    virtual bool Same(const RetainedDrawing& other) const = 0;
    // Draws it over pixels that `record` describes, telling `hook` first where it will write
    // beyond Reach(); returns the box it wrote into.
    virtual PixelBox DrawFirst(PixelDamage* record, PixelWriteHook* hook) const = 0;
    // Draws the part inside `clip` again, reading only the pixels under it.
    virtual void DrawAgain(const PixelBox& clip) const = 0;
};

}  // namespace platform
