// A box of a frame, told apart into runs of rows that are one colour from edge to edge and the
// rows left. The X server can fill such a run itself, from one colour, where converting it would
// write every one of its pixels into the pixmap: a moving bar is one such run over almost all of
// its height.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/pixels.h"

namespace platform::sdl {

// A run of rows of one R5G6B5 colour.
struct SolidRun {
    PixelBox box;
    std::uint16_t colour;
};

// Splits `box` (inside the picture) into runs of whole rows of one colour of at
// least minPixels pixels, appended to *solid, and the rows between them, appended to *rest as
// boxes as wide as `box`, each as tall as it can be. Together they cover `box` once; each run is as
// tall as the rows of its colour allow. An empty box appends nothing.
void SplitSolidRows(const PixelView& picture, const PixelBox& box, long long minPixels, std::vector<SolidRun>* solid,
                    std::vector<PixelBox>* rest);

}  // namespace platform::sdl
