// Device contexts on surfaces: how a Direct3D surface (or the dialog's
// picture) lends its pixels to GDI drawing.
#pragma once

#include <cstdint>

#include "platform/core/pixel_damage.h"
#include "platform/win32_types.h"

namespace platform {

// Pixels a DC draws into: R5G6B5, pitch in pixels. The memory stays owned by the caller and must
// outlive the DC, and so must the record of what is known of the pixels and their keeper, when
// given: every drawing call asks the record what is known where it draws, then adds the box it
// drew into; with a keeper, fills and text lines are handed to it instead.
struct PixelTarget {
    std::uint16_t* pixels;
    int width;
    int height;
    int pitch;
    PixelDamage* damage = nullptr;
    DrawingKeeper* keeper = nullptr;
};

// A DC drawing into the target, in GDI's starting state: the default font, black text, OPAQUE
// background mode with a white background colour. Never fails for a valid target.
HDC CreateSurfaceDC(const PixelTarget& target);
// Ends the DC. Objects selected into it are deselected, not deleted.
void DeleteSurfaceDC(HDC dc);

}  // namespace platform
