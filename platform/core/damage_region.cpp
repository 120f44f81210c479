#include "platform/core/damage_region.h"

namespace platform {

namespace {

// The parts of `box` outside `cut` (which it meets): up to four boxes, above, below, left, right.
int Subtract(const PixelBox& box, const PixelBox& cut, PixelBox parts[4]) {
    int n = 0;
    auto keep = [&](const PixelBox& part) {
        if (!part.Empty()) {
            parts[n++] = part;
        }
    };
    const int top = box.top > cut.top ? box.top : cut.top;
    const int bottom = box.bottom < cut.bottom ? box.bottom : cut.bottom;
    keep(PixelBox{box.left, box.top, box.right, top});
    keep(PixelBox{box.left, bottom, box.right, box.bottom});
    keep(PixelBox{box.left, top, cut.left, bottom});
    keep(PixelBox{cut.right, top, box.right, bottom});
    return n;
}

}  // namespace

void DamageRegion::Add(const PixelBox& added) {
    std::vector<PixelBox> waiting;
    if (!added.Empty()) {
        waiting.push_back(added);
    }
    while (!waiting.empty()) {
        PixelBox box = waiting.back();
        waiting.pop_back();
        // What another box already holds is left out: the rest goes on in pieces.
        std::size_t met = boxes_.size();
        for (std::size_t i = 0; i < boxes_.size() && met == boxes_.size(); ++i) {
            if (BoxesMeet(boxes_[i], box)) {
                met = i;
            }
        }
        if (met != boxes_.size()) {
            PixelBox parts[4];
            const int n = Subtract(box, boxes_[met], parts);
            waiting.insert(waiting.end(), parts, parts + n);
            continue;
        }
        if (boxes_.size() < kMostBoxes) {
            boxes_.push_back(box);
            continue;
        }
        // Full: the box joins the one that grows least by taking it in, and the joint takes in
        // every box it then meets, until it meets none.
        std::size_t best = 0;
        long long bestGrowth = -1;
        for (std::size_t i = 0; i < boxes_.size(); ++i) {
            const long long growth = BoxUnion(boxes_[i], box).Area() - boxes_[i].Area() - box.Area();
            if (bestGrowth < 0 || growth < bestGrowth) {
                best = i;
                bestGrowth = growth;
            }
        }
        PixelBox joint = BoxUnion(boxes_[best], box);
        boxes_[best] = boxes_.back();
        boxes_.pop_back();
        for (std::size_t i = 0; i < boxes_.size();) {
            if (BoxesMeet(boxes_[i], joint)) {
                joint = BoxUnion(joint, boxes_[i]);
                boxes_[i] = boxes_.back();
                boxes_.pop_back();
                i = 0;
            } else {
                ++i;
            }
        }
        boxes_.push_back(joint);
    }
}

long long DamageRegion::Area() const {
    long long area = 0;
    for (const PixelBox& box : boxes_) {
        area += box.Area();
    }
    return area;
}

}  // namespace platform
