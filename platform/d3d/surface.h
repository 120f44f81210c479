// Surfaces of the software device: R5G6B5 pixel arrays in memory, lockable,
// lending their pixels to GDI through GetDC.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/damage_region.h"
#include "platform/d3d/frame_drawing.h"
#include "platform/d3d/surface_memory.h"
#include "platform/d3d9.h"

namespace platform {

class SoftwareDevice;

class SoftwareSurface final : public IDirect3DSurface9 {
public:
    // How a surface's life is counted, as in Direct3D:
    // - Standalone (CreateOffscreenPlainSurface): created with one reference and destroyed when
    //   the count reaches 0; it holds a reference to its device for its whole life, so the device
    //   outlives every surface made from it.
    // - BackBuffer: owned by the device and destroyed with it; it starts with no reference, and
    //   while anyone holds one (GetBackBuffer), that holder keeps the device alive too.
    enum class Kind { Standalone, BackBuffer };

    // Zero-filled pixels. owner may be null for a surface on its own (then nothing is counted on
    // a device). Throws std::bad_alloc when the pixels cannot be had.
    SoftwareSurface(SoftwareDevice* owner, Kind kind, UINT width, UINT height, D3DPOOL pool, bool lockable);
    ~SoftwareSurface() override;

    SoftwareSurface(const SoftwareSurface&) = delete;
    SoftwareSurface& operator=(const SoftwareSurface&) = delete;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;
    HRESULT GetDC(HDC* dc) override;
    HRESULT ReleaseDC(HDC dc) override;

    // The pixels to read or draw into, every one of them final (the frame's list drawn first).
    PixelTarget Target() {
        Settle();
        return Extent();
    }
    // The pixels as they are, the frame's list not yet drawn: for their size and place only.
    PixelTarget Extent() { return {pixels_.data(), width_, height_, width_}; }
    // Clears all the pixels to one value: a new frame's list begins.
    void ClearAll(std::uint16_t pixel);
    // Fills a box inside the surface with one colour.
    void DrawBox(const PixelBox& box, std::uint16_t pixel);
    // Draws a triangle (see DrawTriangle).
    void DrawTriangle(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2, const RasterState& state);
    // Copies a box of another surface's pixels to (x, y), the box lying inside both surfaces.
    void CopyFrom(SoftwareSurface& source, const PixelBox& box, int x, int y);
    // The boxes whose pixels changed since the last call (the frame's list drawn first): what a
    // backend must bring to the screen for this frame.
    DamageRegion TakeDamage();
    int Width() const { return width_; }
    int Height() const { return height_; }
    D3DPOOL Pool() const { return pool_; }
    SoftwareDevice* Owner() const { return owner_; }
    // Locked, or its DC is out: nobody else may touch the pixels now.
    bool Busy() const { return locked_ || dc_ != nullptr; }
    // References held outside the device (a back buffer's GetBackBuffer references).
    ULONG References() const { return refs_; }

private:
    SoftwareDevice* owner_;
    Kind kind_;
    int width_;
    int height_;
    D3DPOOL pool_;
    bool lockable_;
    ULONG refs_;
    bool locked_ = false;
    HDC dc_ = nullptr;
    SurfacePixels pixels_;  // in huge pages where large (surface_memory.h)

    // What is drawn is kept as a list (frame_drawing.h) and drawn when the pixels are first read:
    // only where the list differs from the one the pixels show (frame_diff.h). While the pixels
    // hold something no list describes (written through a lock, copied from such a surface), each
    // drawing is made at once.
    void Record(FrameDrawing drawing);
    void Draw(const FrameDrawing& drawing);
    // Brings the pixels up to the list.
    void Settle();
    // The pixels inside the box were written outside any list.
    void Unlisted(const PixelBox& box);

    // GDI drawing through the DC joins the list.
    class Keeper final : public DrawingKeeper {
    public:
        explicit Keeper(SoftwareSurface& surface) : surface_(surface) {}
        void Fill(const PixelBox& box, std::uint16_t pixel) override { surface_.DrawBox(box, pixel); }
        void Keep(std::shared_ptr<const RetainedDrawing> drawing) override;

    private:
        SoftwareSurface& surface_;
    };

    // Past this many drawings the list is drawn and dropped: a frame that never clears cannot make
    // it grow without bound.
    static constexpr std::size_t kMostDrawings = 8192;

    bool listed_ = true;     // list_ describes the picture
    bool unsettled_ = false;  // the pixels do not show list_ yet
    bool shownKnown_ = true;  // the pixels show shown_ (else: nothing known of them)
    FrameList list_;
    FrameList shown_;
    DamageRegion damage_;  // changed since TakeDamage
    Keeper keeper_{*this};
};

}  // namespace platform
