// FillRect: a solid brush over a rectangle, right and bottom edges exclusive,
// clipped to the surface.
#include "platform/core/pixels.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/wingdi.h"

// Returns 0 when the DC, the rectangle or the brush is not found, or when the handle names a font;
// otherwise 1, even when the rectangle lies wholly outside the surface and nothing is drawn.
int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
    platform::gdi::DeviceContext* dc = platform::gdi::FindDeviceContext(handle);
    platform::gdi::GdiObject* brush = platform::gdi::FindGdiObject(brushHandle);
    if (dc == nullptr || rect == nullptr || brush == nullptr || brush->kind != platform::gdi::GdiObject::Kind::Brush) {
        return 0;
    }
    const platform::PixelBox filled = platform::BoxIntersection({rect->left, rect->top, rect->right, rect->bottom},
                                                                platform::TargetBox(dc->target));
    if (filled.Empty()) {
        return 1;
    }
    const std::uint16_t pixel = platform::ColorRefToR5G6B5(brush->brushColour);
    // When a keeper is set, it takes the fill and the pixels are not written here.
    if (dc->keeper != nullptr) {
        dc->keeper->Fill(filled, pixel);
    } else {
        platform::FillBox(dc->target, filled, pixel);
    }
    return 1;
}
