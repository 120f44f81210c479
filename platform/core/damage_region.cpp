#include "platform/core/damage_region.h"

namespace platform {

void DamageRegion::Add(const PixelBox& added) {
    if (added.Empty()) {
        return;
    }
    PixelBox box = added;
    // Joining two boxes can make the joint meet a third: go round until it meets none.
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < boxes_.size(); ++i) {
            if (BoxesMeet(boxes_[i], box)) {
                box = BoxUnion(boxes_[i], box);
                boxes_[i] = boxes_.back();
                boxes_.pop_back();
                joined = true;
                break;
            }
        }
        if (!joined && boxes_.size() >= kMostBoxes) {
            std::size_t best = 0;
            long long bestGrowth = -1;
            for (std::size_t i = 0; i < boxes_.size(); ++i) {
                const long long growth = BoxUnion(boxes_[i], box).Area() - boxes_[i].Area() - box.Area();
                if (bestGrowth < 0 || growth < bestGrowth) {
                    best = i;
                    bestGrowth = growth;
                }
            }
            box = BoxUnion(boxes_[best], box);
            boxes_[best] = boxes_.back();
            boxes_.pop_back();
            joined = true;
        }
    }
    boxes_.push_back(box);
}

long long DamageRegion::Area() const {
    long long area = 0;
    for (const PixelBox& box : boxes_) {
        area += box.Area();
    }
    return area;
}

}  // namespace platform
