// What is known of a surface's pixels: nothing, or that every pixel holds one colour except inside
// a few boxes where something may have been drawn since. A fill in that colour then has only those
// boxes to restore: a frame that clears and draws the same few things again writes few pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/pixels.h"
#include "platform/core/retained_drawing.h"

namespace platform {

class PixelDamage {
public:
    // Past this many boxes a new box is merged into the one it enlarges least, so the record and
    // the work of restoring stay bounded whatever is drawn.
    static constexpr std::size_t kMostBoxes = 96;
    // Boxes of drawings that can be told apart and drawn again (see AddTagged) are kept apart,
    // up to this many; past it they are kept as ordinary boxes.
    static constexpr std::size_t kMostTagged = 2048;

    // Every pixel holds `pixel`.
    void SetUniform(std::uint16_t pixel) {
        known_ = true;
        pixel_ = pixel;
        boxes_.clear();
        tags_.clear();
        untagged_ = 0;
    }
    // The pixels were written in a way nobody accounted for: nothing is known of them any more.
    void Forget() {
        known_ = false;
        boxes_.clear();
        tags_.clear();
        untagged_ = 0;
    }
    // Whether every pixel outside the boxes holds `pixel`.
    bool Uniform(std::uint16_t pixel) const { return known_ && pixel_ == pixel; }
    bool Known() const { return known_; }
    std::uint16_t Pixel() const { return pixel_; }
    const std::vector<PixelBox>& Boxes() const { return boxes_; }
    // Beside each box, in order: the tag of the drawing it holds, or 0 for an ordinary box.
    const std::vector<std::uint32_t>& Tags() const { return tags_; }
    // Whether the box meets any box drawn into (outside them all, its pixels hold Pixel()).
    bool Meets(const PixelBox& box) const {
        return std::any_of(boxes_.begin(), boxes_.end(), [&](const PixelBox& b) { return BoxesMeet(b, box); });
    }
    // Something may have been drawn inside the box (cut to the surface already).
    void Add(const PixelBox& box);
    // A drawing its owner can name by `tag` (not 0) and draw again was drawn inside the box, over
    // what the record says was there. Kept as its own box, in drawing order, so the owner can tell
    // which places still hold exactly the known colour and the tagged drawings made since.
    void AddTagged(const PixelBox& box, std::uint32_t tag);
    // The box was filled with the known colour: boxes wholly inside it are clean again.
    void Restored(const PixelBox& box);

private:
    bool known_ = false;
    std::uint16_t pixel_ = 0;
    std::vector<PixelBox> boxes_;
    std::vector<std::uint32_t> tags_;  // beside boxes_
    std::size_t untagged_ = 0;
};

// The owner of a DC's pixels when it keeps the drawings made on them (a surface's scenes): GDI
// hands it its fills and text lines rather than writing them itself.
class DrawingKeeper {
public:
    // Fills the box with one colour.
    virtual void Fill(const PixelBox& box, std::uint16_t pixel) = 0;
    // Draws and keeps the drawing; false, with nothing done, when it keeps nothing now.
    virtual bool Keep(const std::shared_ptr<const RetainedDrawing>& drawing) = 0;

protected:
    ~DrawingKeeper() = default;
};

// Fills a box inside the pixels with one colour and keeps the record true. Over pixels known to
// hold that colour only the damaged parts of the box are written.
void FillKnown(std::uint16_t* pixels, int pitch, int width, int height, PixelDamage* damage, const PixelBox& box,
               std::uint16_t pixel);

}  // namespace platform
