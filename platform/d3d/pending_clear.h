// A clear of a surface held back until its pixels are next looked at, so that the boxes drawn over
// it in the meantime are written once: the clear then fills only around them. A frame that clears
// to white and then covers half of it with bars writes every pixel once, not half of them twice.
// The clear may cover the whole surface or only some boxes of it (where the rest already holds the
// colour).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d/rasterizer.h"

namespace platform {

class PendingClear {
public:
    // Holds back a clear of the whole target to `pixel`. A clear still held back is not lost: its
    // pixels are filled too (the boxes drawn over it are gone under the new clear).
    void Hold(std::uint16_t pixel);
    // Holds back a clear to `pixel` of the given boxes only, as above.
    void HoldBoxes(std::uint16_t pixel, const std::vector<PixelBox>& region);
    bool Pending() const { return pending_; }
    // Draws a box over the held-back clear, straight into the target. Returns false, drawing
    // nothing, when no clear is held back or too many boxes are already waiting; the caller then
    // resolves the clear and draws as usual.
    bool DrawBox(const RasterTarget& target, const PixelBox& box, std::uint16_t pixel);
    // Fills the held-back clear's pixels wherever no box has been drawn since. The target must be
    // the one the clear and the boxes were meant for.
    void Resolve(const RasterTarget& target);
    // Forgets the clear without drawing it (the pixels are being replaced).
    void Drop() {
        pending_ = false;
        whole_ = false;
        region_.clear();
        boxes_.clear();
    }

private:
    static constexpr std::size_t kMostBoxes = 64;
    // Past this many boxes to clear, the clear covers the whole target.
    static constexpr std::size_t kMostRegionBoxes = 128;
    bool pending_ = false;
    bool whole_ = false;
    std::uint16_t pixel_ = 0;
    std::vector<PixelBox> region_;  // what the clear covers, unless whole_
    std::vector<PixelBox> boxes_;   // drawn over it since
};

}  // namespace platform
