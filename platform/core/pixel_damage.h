// What is known of a surface's pixels: nothing, or that every pixel holds one colour except inside
// a few boxes where something may have been drawn since. A fill in that colour then has only those
// boxes to restore: a frame that clears and draws the same few things again writes few pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/pixels.h"

namespace platform {

class PixelDamage {
public:
    // Past this many boxes a new box is merged into the one it enlarges least, so the record and
    // the work of restoring stay bounded whatever is drawn.
    static constexpr std::size_t kMostBoxes = 96;

    // Every pixel holds `pixel`.
    void SetUniform(std::uint16_t pixel) {
        known_ = true;
        pixel_ = pixel;
        boxes_.clear();
    }
    // The pixels were written in a way nobody accounted for: nothing is known of them any more.
    void Forget() {
        known_ = false;
        boxes_.clear();
    }
    // Whether every pixel outside the boxes holds `pixel`.
    bool Uniform(std::uint16_t pixel) const { return known_ && pixel_ == pixel; }
    bool Known() const { return known_; }
    std::uint16_t Pixel() const { return pixel_; }
    const std::vector<PixelBox>& Boxes() const { return boxes_; }
    // Whether the box meets any box drawn into (outside them all, its pixels hold Pixel()).
    bool Meets(const PixelBox& box) const {
        for (const PixelBox& b : boxes_) {
            if (!BoxIntersection(b, box).Empty()) {
                return true;
            }
        }
        return false;
    }
    // Something may have been drawn inside the box (cut to the surface already).
    void Add(const PixelBox& box);
    // The box was filled with the known colour: boxes wholly inside it are clean again.
    void Restored(const PixelBox& box);

private:
    bool known_ = false;
    std::uint16_t pixel_ = 0;
    std::vector<PixelBox> boxes_;
};

// Fills a box inside the pixels with one colour and keeps the record true. Over pixels known to
// hold that colour only the damaged parts of the box are written.
void FillKnown(std::uint16_t* pixels, int pitch, int width, int height, PixelDamage* damage, const PixelBox& box,
               std::uint16_t pixel);

}  // namespace platform
