// Device contexts on surfaces: how a Direct3D surface (or the dialog's
// picture) lends its pixels to GDI drawing.
#pragma once

#include "platform/core/pixels.h"
#include "platform/core/retained_drawing.h"
#include "platform/win32_types.h"

namespace platform {

// A DC drawing into the target (whose memory must outlive the DC), in GDI's starting state: the
// default font, black text, OPAQUE background mode with a white background colour. With a keeper,
// fills and lines of text are handed to it instead of written (it must outlive the DC too). Never
// fails for a valid target.
HDC CreateSurfaceDC(const PixelTarget& target, DrawingKeeper* keeper = nullptr);
// Ends the DC. Objects selected into it are deselected, not deleted.
void DeleteSurfaceDC(HDC dc);

}  // namespace platform
