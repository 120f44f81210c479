// Device contexts on pixels, the objects selected into them and their text
// state: CreateSurfaceDC, CreateFontA, CreateSolidBrush, SelectObject,
// DeleteObject, SetBkMode, SetBkColor, SetTextColor.
#include <cstring>
#include <utility>

#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/surface_dc.h"
#include "platform/wingdi.h"

namespace platform {

using namespace gdi;

// A target without pixels, with no width or height, or whose rows are shorter than its width gets
// no DC. The new DC starts with the stock font and brush, each counted as one more selection, so
// that DeleteSurfaceDC can give the counts back.
HDC CreateSurfaceDC(const PixelTarget& target, DrawingKeeper* keeper) {
    if (target.pixels == nullptr || target.width <= 0 || target.height <= 0 || target.pitch < target.width) {
        return nullptr;
    }
    const DeviceContext dc{.target = target, .keeper = keeper, .font = DefaultFont(), .brush = DefaultBrush()};
    FindGdiObject(dc.font)->selections++;
    FindGdiObject(dc.brush)->selections++;
    return AddDeviceContext(dc);
}

// Gives back one selection for the font and the brush the DC holds at its end, so objects last
// selected into it can then be deleted; an unknown handle does nothing.
void DeleteSurfaceDC(HDC handle) {
    DeviceContext* dc = FindDeviceContext(handle);
    if (dc == nullptr) {
        return;
    }
    for (HGDIOBJ selected : {dc->font, dc->brush}) {
        if (GdiObject* object = FindGdiObject(selected)) {
            object->selections--;
        }
    }
    RemoveDeviceContext(handle);
}

}  // namespace platform

using platform::gdi::DeviceContext;
using platform::gdi::FindDeviceContext;
using platform::gdi::FindGdiObject;
using platform::gdi::GdiObject;

// Only the size, weight, styles, pitch and family, and face name are kept. No face is looked up
// here; that happens on the first measure or draw.
HFONT CreateFontA(int height, int width, int /*escapement*/, int /*orientation*/, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD /*charSet*/, DWORD /*outPrecision*/,
                  DWORD /*clipPrecision*/, DWORD /*quality*/, DWORD pitchAndFamily, LPCSTR faceName) {
    auto object = std::make_unique<GdiObject>();
    object->kind = GdiObject::Kind::Font;
    // A face name holds at most 31 characters, as in a LOGFONT.
    object->font = platform::gdi::LogicalFont{
        .height = height, .width = width, .weight = weight, .italic = italic, .underline = underline,
        .strikeOut = strikeOut, .pitchAndFamily = pitchAndFamily,
        .faceName = faceName != nullptr ? std::string(faceName, strnlen(faceName, 31)) : std::string()};
    return platform::gdi::AddGdiObject(std::move(object));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    auto object = std::make_unique<GdiObject>();
    object->kind = GdiObject::Kind::Brush;
    // The top byte is dropped, keeping only the three colour bytes.
    object->brushColour = colour & 0x00FFFFFFu;
    return platform::gdi::AddGdiObject(std::move(object));
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ objectHandle) {
    DeviceContext* dc = FindDeviceContext(handle);
    GdiObject* object = FindGdiObject(objectHandle);
    if (dc == nullptr || object == nullptr) {
        return nullptr;
    }
    // A font goes to the font slot, and the other kind, a brush, goes to the brush slot.
    HGDIOBJ& slot = object->kind == GdiObject::Kind::Font ? dc->font : dc->brush;
    HGDIOBJ previous = slot;
    // Selecting the object already in the slot changes no count. Otherwise the replaced object
    // loses one selection and this one gains one, so each count matches the live DCs holding it.
    if (previous != objectHandle) {
        if (GdiObject* old = FindGdiObject(previous)) {
            old->selections--;
        }
        object->selections++;
        slot = objectHandle;
    }
    return previous;
}

// Unknown or still selected objects give FALSE. A stock object answers TRUE but stays, so
// DefaultFont and DefaultBrush keep returning a live handle.
BOOL DeleteObject(HGDIOBJ handle) {
    GdiObject* object = FindGdiObject(handle);
    if (object == nullptr || object->selections > 0) {
        return FALSE;
    }
    if (!object->stock) {
        platform::gdi::RemoveGdiObject(handle);
    }
    return TRUE;
}

namespace {

// Sets one of a DC's text settings and gives back the one it replaces; `refused` where the handle
// is no DC.
template <typename Value>
Value ReplaceSetting(HDC handle, Value DeviceContext::*setting, Value value, Value refused) {
    DeviceContext* dc = FindDeviceContext(handle);
    // std::exchange stores the new value and returns the one it replaces.
    return dc == nullptr ? refused : std::exchange(dc->*setting, value);
}

}  // namespace

int SetBkMode(HDC handle, int mode) {
    // Only TRANSPARENT and OPAQUE are taken; any other mode, like an unknown DC, returns 0 and
    // changes nothing.
    return mode == TRANSPARENT || mode == OPAQUE ? ReplaceSetting(handle, &DeviceContext::bkMode, mode, 0) : 0;
}

COLORREF SetBkColor(HDC handle, COLORREF colour) {
    // The stored colour keeps only its three colour bytes; an unknown DC gets CLR_INVALID.
    return ReplaceSetting(handle, &DeviceContext::bkColour, colour & 0x00FFFFFFu, CLR_INVALID);
}

COLORREF SetTextColor(HDC handle, COLORREF colour) {
    return ReplaceSetting(handle, &DeviceContext::textColour, colour & 0x00FFFFFFu, CLR_INVALID);
}
