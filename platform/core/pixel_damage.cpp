#include "platform/core/pixel_damage.h"

#include <algorithm>

namespace platform {

void PixelDamage::Add(const PixelBox& box) {
    if (!known_ || box.Empty()) {
        return;
    }
    // What is drawn in a row usually meets what was drawn just before (the two triangles of a
    // quad, the pieces of one line): joined when the joint box is no larger than the two apart.
    if (!boxes_.empty() && tags_.back() == 0) {
        PixelBox& last = boxes_.back();
        const PixelBox joint = BoxUnion(last, box);
        if (joint.Area() <= last.Area() + box.Area()) {
            last = joint;
            return;
        }
    }
    if (untagged_ < kMostBoxes) {
        boxes_.push_back(box);
        tags_.push_back(0);
        ++untagged_;
        return;
    }
    // Full: into the ordinary box that grows least by taking this one in.
    std::size_t best = boxes_.size();
    long long bestGrowth = 0;
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        if (tags_[i] != 0) {
            continue;
        }
        const long long growth = BoxUnion(boxes_[i], box).Area() - boxes_[i].Area();
        if (best == boxes_.size() || growth < bestGrowth) {
            best = i;
            bestGrowth = growth;
        }
    }
    boxes_[best] = BoxUnion(boxes_[best], box);
}

void PixelDamage::AddTagged(const PixelBox& box, std::uint32_t tag) {
    if (!known_ || box.Empty()) {
        return;
    }
    if (tag == 0 || boxes_.size() - untagged_ >= kMostTagged) {
        Add(box);
        return;
    }
    boxes_.push_back(box);
    tags_.push_back(tag);
}

void PixelDamage::Restored(const PixelBox& box) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const PixelBox& b = boxes_[i];
        if (BoxContains(box, b)) {
            untagged_ -= tags_[i] == 0 ? 1 : 0;
            continue;
        }
        // A tagged drawing partly filled over no longer holds what its tag says: an ordinary box.
        if (tags_[i] != 0 && BoxesMeet(b, box)) {
            tags_[i] = 0;
            ++untagged_;
        }
        boxes_[kept] = b;
        tags_[kept] = tags_[i];
        ++kept;
    }
    boxes_.resize(kept);
    tags_.resize(kept);
}

void FillKnown(std::uint16_t* pixels, int pitch, int width, int height, PixelDamage* damage, const PixelBox& box,
               std::uint16_t pixel) {
    if (box.Empty()) {
        return;
    }
    auto fill = [&](const PixelBox& b) { FillBoxPixels(pixels, pitch, b, pixel); };
    if (damage == nullptr) {
        fill(box);
        return;
    }
    if (damage->Uniform(pixel)) {
        for (const PixelBox& b : damage->Boxes()) {
            fill(BoxIntersection(b, box));
        }
        damage->Restored(box);
        return;
    }
    fill(box);
    if (box.left <= 0 && box.top <= 0 && box.right >= width && box.bottom >= height) {
        damage->SetUniform(pixel);
    } else {
        damage->Add(box);
    }
}

}  // namespace platform
