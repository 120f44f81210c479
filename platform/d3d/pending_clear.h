// A clear of a whole surface held back until its pixels are next looked at, so that the boxes
// drawn over it in the meantime are written once: the clear then fills only around them. A frame
// that clears to white and then covers half of it with bars writes every pixel once, not half of
// them twice.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d/rasterizer.h"

namespace platform {

class PendingClear {
public:
    // Holds back a clear of the whole target to `pixel`, replacing any clear still held back
    // (the boxes drawn over that one are gone under the new clear).
    void Hold(std::uint16_t pixel) {
        pending_ = true;
        pixel_ = pixel;
        boxes_.clear();
    }
    bool Pending() const { return pending_; }
    // Draws a box over the held-back clear, straight into the target. Returns false, drawing
    // nothing, when no clear is held back or too many boxes are already waiting; the caller then
    // resolves the clear and draws as usual.
    bool DrawBox(const RasterTarget& target, const PixelBox& box, std::uint16_t pixel);
    // Fills the target with the held-back clear wherever no box has been drawn since. The
    // target must be the one the clear and the boxes were meant for.
    void Resolve(const RasterTarget& target);
    // Forgets the clear without drawing it (the pixels are being replaced).
    void Drop() {
        pending_ = false;
        boxes_.clear();
    }

private:
    static constexpr std::size_t kMostBoxes = 64;
    bool pending_ = false;
    std::uint16_t pixel_ = 0;
    std::vector<PixelBox> boxes_;
};

}  // namespace platform
