#include "platform/d3d/surface.h"

#include <cstring>

#include "platform/core/backend.h"
#include "platform/d3d/device.h"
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
    damage_.SetUniform(0);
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
    Target();
    // The holder of a lock may write anywhere through the pointer: nothing is known after it,
    // unless it promised only to read.
    if ((flags & D3DLOCK_READONLY) == 0) {
        damage_.Forget();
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
    // The DC says where it draws, so what is known of the pixels stays true.
    dc_ = CreateSurfaceDC(PixelTarget{pixels_.data(), width_, height_, width_, &damage_, &sceneKeeper_});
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

void SoftwareSurface::ClearAll(std::uint16_t pixel) {
    // Whoever holds a lock or a DC writes straight into the pixels, in order with this clear.
    if (Busy()) {
        const RasterTarget t = Target();
        FillKnown(t.pixels, t.pitch, t.width, t.height, &damage_, PixelBox{0, 0, t.width, t.height}, pixel);
        return;
    }
    scene_.Begin(Extent(), pixel);
}

void SoftwareSurface::DrawBox(const PixelBox& box, std::uint16_t pixel) {
    if (scene_.Open()) {
        scene_.Draw(Extent(), SceneDrawing::Fill(box, pixel));
        return;
    }
    const RasterTarget t = Target();
    FillKnown(t.pixels, t.pitch, t.width, t.height, &damage_, box, pixel);
}

void SoftwareSurface::DrawTriangle(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2,
                                   const RasterState& state) {
    const PixelBox reach = TriangleReach(Extent(), v0, v1, v2);
    if (reach.Empty()) {
        return;
    }
    if (!scene_.Open()) {
        platform::DrawTriangle(Target(), v0, v1, v2, state);
        damage_.Add(reach);
        return;
    }
    SceneDrawing triangle;
    triangle.kind = SceneDrawing::Kind::Triangle;
    triangle.vertex[0] = v0;
    triangle.vertex[1] = v1;
    triangle.vertex[2] = v2;
    triangle.state = state;
    triangle.box = reach;
    scene_.Draw(Extent(), triangle);
}

void SoftwareSurface::SceneKeeper::Fill(const PixelBox& box, std::uint16_t pixel) {
    if (!surface_.scene_.BeginInside(surface_.Extent(), box, pixel)) {
        surface_.DrawBox(box, pixel);
    }
}

bool SoftwareSurface::SceneKeeper::Keep(const std::shared_ptr<const RetainedDrawing>& drawing) {
    if (!surface_.scene_.Open()) {
        return false;
    }
    SceneDrawing kept;
    kept.kind = SceneDrawing::Kind::Retained;
    kept.retained = drawing;
    kept.box = BoxIntersection(drawing->Reach(), PixelBox{0, 0, surface_.width_, surface_.height_});
    if (!kept.box.Empty()) {
        surface_.scene_.Draw(surface_.Extent(), kept);
    }
    return true;
}

void SoftwareSurface::CopyFrom(SoftwareSurface& source, const PixelBox& box, int x, int y) {
    const PixelBox to{x, y, x + (box.right - box.left), y + (box.bottom - box.top)};
    if (to.Empty()) {
        return;
    }
    const RasterTarget from = source.Target(), dst = Target();
    for (int row = 0; row < to.bottom - to.top; ++row) {
        std::memcpy(dst.pixels + static_cast<std::ptrdiff_t>(to.top + row) * dst.pitch + to.left,
                    from.pixels + static_cast<std::ptrdiff_t>(box.top + row) * from.pitch + box.left,
                    static_cast<std::size_t>(to.right - to.left) * sizeof(std::uint16_t));
    }
    // A copy over all of this surface brings what is known of the source's pixels along with them.
    const PixelDamage& known = source.damage_;
    if (!known.Known() || to.left != 0 || to.top != 0 || to.right != width_ || to.bottom != height_) {
        damage_.Add(to);
        return;
    }
    damage_.SetUniform(known.Pixel());
    for (const PixelBox& b : known.Boxes()) {
        damage_.Add(BoxIntersection(PixelBox{b.left - box.left + x, b.top - box.top + y, b.right - box.left + x,
                                             b.bottom - box.top + y},
                                    to));
    }
}

}  // namespace platform
