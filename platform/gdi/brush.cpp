// FillRect: a solid brush over a rectangle, right and bottom edges exclusive,
// clipped to the surface.
#include "platform/core/pixels.h"
#include "platform/gdi/blend.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/wingdi.h"

int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
    platform::gdi::DeviceContext* dc = platform::gdi::FindDeviceContext(handle);
    platform::gdi::GdiObject* brush = platform::gdi::FindGdiObject(brushHandle);
    if (dc == nullptr || rect == nullptr || brush == nullptr || brush->kind != platform::gdi::GdiObject::Kind::Brush) {
        return 0;
    }
    const platform::gdi::ClipBox box =
        platform::gdi::Intersect({rect->left, rect->top, rect->right, rect->bottom}, platform::gdi::SurfaceBox(dc->target));
    if (box.Empty()) {
        return 1;
    }
    const platform::PixelBox filled{static_cast<int>(box.left), static_cast<int>(box.top), static_cast<int>(box.right),
                                    static_cast<int>(box.bottom)};
    const std::uint16_t pixel = platform::ColorRefToR5G6B5(brush->brushColour);
    if (dc->keeper != nullptr) {
        dc->keeper->Fill(filled, pixel);
    } else {
        platform::FillBoxPixels(dc->target.pixels, dc->target.pitch, filled, pixel);
    }
    return 1;
}
