#include "platform/d3d/surface.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/core/backend.h"
#include "platform/d3d/device.h"
#include "platform/d3d/frame_diff.h"
#include "platform/gdi/surface_dc.h"

namespace platform {

SoftwareSurface::SoftwareSurface(SoftwareDevice* owner, Kind kind, UINT width, UINT height, D3DPOOL pool, bool lockable)
    : owner_(owner),
      kind_(kind),
      width_(static_cast<int>(width)),
      height_(static_cast<int>(height)),
      pool_(pool),
      lockable_(lockable),
      refs_(kind == Kind::Standalone ? 1 : 0),
      pixels_(static_cast<std::size_t>(width) * height, 0) {
    // Zero-filled: an empty list over black. Whatever showed before it is for the screen to replace.
    damage_.Add(PixelBox{0, 0, width_, height_});
    if (owner_ != nullptr && kind_ == Kind::Standalone) {
        owner_->AddRef();
        owner_->SurfaceCreated(this);
    }
}

SoftwareSurface::~SoftwareSurface() {
    if (dc_ != nullptr) {
        DeleteSurfaceDC(dc_);  // released without ReleaseDC: the DC must not outlive the pixels
    }
}

ULONG SoftwareSurface::AddRef() {
    if (++refs_ == 1 && kind_ == Kind::BackBuffer && owner_ != nullptr) {
        owner_->AddRef();
    }
    return refs_;
}

ULONG SoftwareSurface::Release() {
    if (refs_ == 0) {
        return 0;  // one Release too many: ignored rather than freeing memory twice
    }
    const ULONG left = --refs_;
    if (left != 0) {
        return left;
    }
    SoftwareDevice* owner = owner_;
    if (kind_ == Kind::Standalone) {
        if (owner != nullptr) {
            owner->SurfaceDestroyed(this);
        }
        delete this;
    }
    // The last reference may have been all that kept the device alive; the device may then take
    // its back buffers (this one too) with it, so nothing of `this` is touched after.
    if (owner != nullptr) {
        owner->Release();
    }
    return 0;
}

HRESULT SoftwareSurface::GetDesc(D3DSURFACE_DESC* desc) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = D3DSURFACE_DESC{D3DFMT_R5G6B5, pool_, static_cast<UINT>(width_), static_cast<UINT>(height_)};
    return D3D_OK;
}

HRESULT SoftwareSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (locked == nullptr || !lockable_ || Busy()) {
        return D3DERR_INVALIDCALL;
    }
    RECT whole{0, 0, width_, height_};
    const RECT r = rect != nullptr ? *rect : whole;
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > width_ || r.bottom > height_) {
        return D3DERR_INVALIDCALL;
    }
    Settle();
    // The holder of a lock may write anywhere through the pointer: no list describes the pixels
    // after it, unless it promised only to read.
    if ((flags & D3DLOCK_READONLY) == 0) {
        Unlisted(PixelBox{0, 0, width_, height_});
    }
    locked->Pitch = static_cast<INT_PTR>(width_) * static_cast<INT_PTR>(sizeof(std::uint16_t));
    locked->pBits = pixels_.data() + static_cast<std::size_t>(r.top) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(r.left);
    locked_ = true;
    return D3D_OK;
}

HRESULT SoftwareSurface::UnlockRect() {
    if (!locked_) {
        return D3DERR_INVALIDCALL;
    }
    locked_ = false;
    return D3D_OK;
}

HRESULT SoftwareSurface::GetDC(HDC* dc) {
    if (CurrentBackend().ShouldFail("GetDC")) {
        return D3DERR_INVALIDCALL;
    }
    if (dc == nullptr || !lockable_ || Busy()) {
        return D3DERR_INVALIDCALL;
    }
    // What GDI draws through the DC joins the frame's list.
    dc_ = CreateSurfaceDC(Extent(), &keeper_);
    *dc = dc_;
    return dc_ != nullptr ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT SoftwareSurface::ReleaseDC(HDC dc) {
    if (dc_ == nullptr || dc != dc_) {
        return D3DERR_INVALIDCALL;
    }
    DeleteSurfaceDC(dc_);
    dc_ = nullptr;
    return D3D_OK;
}

void SoftwareSurface::ClearAll(std::uint16_t pixel) { DrawBox(PixelBox{0, 0, width_, height_}, pixel); }

void SoftwareSurface::DrawBox(const PixelBox& box, std::uint16_t pixel) {
    const PixelBox inside = BoxIntersection(box, PixelBox{0, 0, width_, height_});
    if (inside.Empty()) {
        return;
    }
    if (!locked_ && inside == PixelBox{0, 0, width_, height_}) {
        list_ = FrameList{pixel, {}};  // a new frame, whatever the pixels held
        listed_ = true;
        unsettled_ = true;
        return;
    }
    if (listed_) {
        // An opaque box hides every earlier drawing wholly inside it: they leave the list, so that
        // a frame drawn over its last one in boxes keeps a list of one frame's length.
        std::erase_if(list_.drawings, [&](const FrameDrawing& drawn) { return BoxContains(inside, drawn.box); });
    }
    Record(FrameDrawing::Fill(inside, pixel));
}

void SoftwareSurface::DrawTriangle(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2,
                                   const RasterState& state) {
    const PixelBox reach = TriangleReach(Extent(), v0, v1, v2);
    if (!reach.Empty()) {
        Record(FrameDrawing::Triangle(v0, v1, v2, state, reach));
    }
}

void SoftwareSurface::Keeper::Keep(std::shared_ptr<const RetainedDrawing> drawing) {
    const PixelBox reach = BoxIntersection(drawing->Reach(), PixelBox{0, 0, surface_.width_, surface_.height_});
    if (!reach.Empty()) {
        surface_.Record(FrameDrawing::Retain(std::move(drawing), reach));
    }
}

void SoftwareSurface::Record(FrameDrawing drawing) {
    if (!listed_ || locked_) {
        Draw(drawing);
        return;
    }
    list_.drawings.push_back(std::move(drawing));
    unsettled_ = true;
    if (list_.drawings.size() > kMostDrawings) {
        Settle();
        Unlisted(PixelBox{});
    }
}

void SoftwareSurface::Draw(const FrameDrawing& drawing) {
    Settle();
    DrawFrameDrawing(Extent(), drawing, PixelBox{0, 0, width_, height_});
    Unlisted(drawing.box);
}

void SoftwareSurface::Unlisted(const PixelBox& box) {
    listed_ = false;
    unsettled_ = false;
    shownKnown_ = false;
    damage_.Add(box);
}

void SoftwareSurface::Settle() {
    if (!unsettled_) {
        return;
    }
    unsettled_ = false;
    const PixelBox whole{0, 0, width_, height_};
    DamageRegion changed;
    if (shownKnown_) {
        changed = FrameDamage(shown_, list_, whole);
    } else {
        changed.Add(whole);
    }
    for (const PixelBox& box : changed.Boxes()) {
        ReplayFrame(Extent(), list_, box);
        damage_.Add(box);
    }
    shown_ = list_;
    shownKnown_ = true;
}

DamageRegion SoftwareSurface::TakeDamage() {
    Settle();
    DamageRegion taken = std::move(damage_);
    damage_.Clear();
    return taken;
}

void SoftwareSurface::CopyFrom(SoftwareSurface& source, const PixelBox& box, int x, int y) {
    const PixelBox to{x, y, x + (box.right - box.left), y + (box.bottom - box.top)};
    if (to.Empty()) {
        return;
    }
    // A copy of all of a listed surface over all of this one takes its list: the pixels follow
    // when read, and only where that list differs from the one shown here.
    const PixelBox whole{0, 0, width_, height_};
    if (&source != this && source.listed_ && !source.locked_ && !locked_ && to == whole &&
        box == PixelBox{0, 0, source.width_, source.height_}) {
        list_ = source.list_;
        listed_ = true;
        unsettled_ = true;
        return;
    }
    const PixelTarget from = source.Target();
    Settle();
    const PixelTarget dst = Extent();
    for (int row = 0; row < to.bottom - to.top; ++row) {
        std::memmove(dst.pixels + static_cast<std::ptrdiff_t>(to.top + row) * dst.pitch + to.left,
                     from.pixels + static_cast<std::ptrdiff_t>(box.top + row) * from.pitch + box.left,
                     static_cast<std::size_t>(to.right - to.left) * sizeof(std::uint16_t));
    }
    Unlisted(to);
}

}  // namespace platform
