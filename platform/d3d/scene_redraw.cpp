#include "platform/d3d/scene_redraw.h"

namespace platform {

namespace {

bool SameVertex(const RasterVertex& a, const RasterVertex& b) {
    // Equal floats snap alike (0 and -0 included), so equal vertices draw the same pixels.
    return a.x == b.x && a.y == b.y && a.diffuse == b.diffuse;
}

// Past this many drawings in one frame the scene is closed and the rest drawn as they come: every
// retirement draws the frame's drawings again, so their number must stay bounded.
constexpr std::size_t kMostDrawings = PixelDamage::kMostTagged;

// Retiring may write this many pixels on top of four whole frames before the scene is flattened:
// small surfaces keep their scenes however their drawings overlap.
constexpr long long kRetireAllowance = 1 << 20;

}  // namespace

bool SceneDrawing::operator==(const SceneDrawing& other) const {
    if (kind != other.kind || !(box == other.box)) {
        return false;
    }
    if (kind == Kind::Box) {
        return pixel == other.pixel;
    }
    if (kind == Kind::Retained) {
        return retained->Same(*other.retained);
    }
    return state.cull == other.state.cull && state.flatShade == other.state.flatShade &&
           SameVertex(vertex[0], other.vertex[0]) && SameVertex(vertex[1], other.vertex[1]) &&
           SameVertex(vertex[2], other.vertex[2]);
}

void DrawSceneDrawing(const RasterTarget& target, const SceneDrawing& drawing, const PixelBox& clip) {
    const PixelBox inside = BoxIntersection(clip, PixelBox{0, 0, target.width, target.height});
    if (drawing.kind == SceneDrawing::Kind::Box) {
        FillPixelBox(target, BoxIntersection(drawing.box, inside), drawing.pixel);
    } else if (drawing.kind == SceneDrawing::Kind::Retained) {
        if (!inside.Empty()) {
            drawing.retained->DrawAgain(inside);
        }
    } else {
        DrawTriangle(target, drawing.vertex[0], drawing.vertex[1], drawing.vertex[2], drawing.state, clip);
    }
}

void SceneRedraw::Begin(const RasterTarget& target, std::uint16_t pixel) {
    const PixelBox all{0, 0, target.width, target.height};
    if (!BeginInside(target, all, pixel)) {
        Close(target);
        FillPixelBox(target, all, pixel);
        record_.SetUniform(pixel);
        drawings_.clear();
        Start(pixel, all);
    }
}

void SceneRedraw::Start(std::uint16_t pixel, const PixelBox& box) {
    pixel_ = pixel;
    area_ = box;
    open_ = true;
    retireWork_ = 0;
    flat_ = false;
}

bool SceneRedraw::BeginInside(const RasterTarget& target, const PixelBox& box, std::uint16_t pixel) {
    if (!record_.Uniform(pixel) || box.Empty()) {
        return false;
    }
    Close(target);
    // What lies wholly inside the box is ahead (tagged) or stale; what reaches in from outside is
    // stale inside and kept outside, no longer whole; what lies outside is kept as it is, its
    // drawings first in the new list.
    const std::vector<PixelBox> boxes = record_.Boxes();
    const std::vector<std::uint32_t> tags = record_.Tags();
    std::vector<SceneDrawing> old;
    old.swap(drawings_);
    record_.SetUniform(pixel);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const PixelBox& b = boxes[i];
        const bool tagged = tags[i] != 0 && tags[i] <= old.size();
        const PixelBox inside = BoxIntersection(b, box);
        if (inside.Empty()) {
            if (tagged) {
                drawings_.push_back(old[tags[i] - 1]);
                record_.AddTagged(b, static_cast<std::uint32_t>(drawings_.size()));
            } else {
                record_.Add(b);
            }
        } else if (inside == b) {
            if (tagged) {
                ahead_.push_back(Ahead{old[tags[i] - 1], false, {}});
            } else {
                stale_.push_back(b);
            }
        } else {
            stale_.push_back(inside);
            record_.Add(b);
        }
    }
    Start(pixel, box);
    return true;
}

void SceneRedraw::Confirm(const SceneDrawing& drawing) {
    drawings_.push_back(drawing);
    record_.AddTagged(drawing.box, static_cast<std::uint32_t>(drawings_.size()));
}

void SceneRedraw::Draw(const RasterTarget& target, const SceneDrawing& drawing) {
    if (drawings_.size() >= kMostDrawings) {
        Close(target);
        DrawSceneDrawing(target, drawing, PixelBox{0, 0, target.width, target.height});
        record_.Add(drawing.box);
        return;
    }
    std::size_t match = front_;
    for (std::size_t looked = 0; match < ahead_.size(); ++match) {
        if (ahead_[match].retired) {
            continue;
        }
        if (ahead_[match].drawing == drawing) {
            break;
        }
        if (++looked == kMatchWindow) {
            match = ahead_.size();
            break;
        }
    }
    if (match < ahead_.size()) {
        // Already on the pixels, but for where clears have cut into it since: drawn there again,
        // over the frame's drawings before it, as it is in the new order.
        Confirm(drawing);
        ahead_[match].retired = true;
        for (const PixelBox& cut : ahead_[match].cuts) {
            DrawSceneDrawing(target, drawing, cut);
        }
        // The old drawings passed over are not in the new frame (or not here in its order):
        // retired, which draws this one again where they were.
        for (std::size_t i = front_; i < match; ++i) {
            if (!ahead_[i].retired) {
                ahead_[i].retired = true;
                Retire(target, ahead_[i].drawing.box);
            }
        }
        front_ = match + 1;
        return;
    }
    // New: whatever old is still under it comes off first, so that it lies over the frame's
    // drawings before it and nothing else. Drawn before it joins the record, which then says
    // truly what lies under it.
    RetireMeeting(target, drawing.box);
    if (drawing.kind == SceneDrawing::Kind::Retained) {
        drawing.retained->DrawFirst(&record_);
    } else {
        DrawSceneDrawing(target, drawing, PixelBox{0, 0, target.width, target.height});
    }
    Confirm(drawing);
}

void SceneRedraw::Close(const RasterTarget& target) {
    if (!open_) {
        return;
    }
    for (std::size_t i = front_; i < ahead_.size(); ++i) {
        if (!ahead_[i].retired) {
            ahead_[i].retired = true;
            Retire(target, ahead_[i].drawing.box);
        }
    }
    std::vector<PixelBox> stale;
    stale.swap(stale_);  // retiring may flatten, which empties the list
    for (const PixelBox& box : stale) {
        Retire(target, box);
    }
    ahead_.clear();
    stale_.clear();
    front_ = 0;
    open_ = false;
}

void SceneRedraw::RetireMeeting(const RasterTarget& target, const PixelBox& box) {
    for (std::size_t i = front_; i < ahead_.size(); ++i) {
        if (!ahead_[i].retired && BoxesMeet(ahead_[i].drawing.box, box)) {
            ahead_[i].retired = true;
            Retire(target, ahead_[i].drawing.box);
        }
    }
    std::vector<PixelBox> meeting;
    std::erase_if(stale_, [&](const PixelBox& stale) {
        if (!BoxesMeet(stale, box)) {
            return false;
        }
        meeting.push_back(stale);
        return true;
    });
    for (const PixelBox& stale : meeting) {
        Retire(target, stale);
    }
}

void SceneRedraw::Flatten(const RasterTarget& target) {
    FillPixelBox(target, area_, pixel_);
    for (const SceneDrawing& drawing : drawings_) {
        if (BoxesMeet(drawing.box, area_)) {
            DrawSceneDrawing(target, drawing, area_);
        }
    }
    for (Ahead& ahead : ahead_) {
        ahead.retired = true;
    }
    stale_.clear();
    flat_ = true;
}

void SceneRedraw::Retire(const RasterTarget& target, const PixelBox& box) {
    const PixelBox region = BoxIntersection(box, PixelBox{0, 0, target.width, target.height});
    if (region.Empty() || flat_) {
        return;
    }
    // What this retirement will write, at most; past the budget, one whole redraw is cheaper.
    long long work = region.Area();
    for (const SceneDrawing& drawing : drawings_) {
        work += BoxIntersection(drawing.box, region).Area();
    }
    retireWork_ += work;
    if (retireWork_ > 4 * area_.Area() + kRetireAllowance) {
        Flatten(target);
        return;
    }
    FillPixelBox(target, region, pixel_);
    for (const SceneDrawing& drawing : drawings_) {
        if (BoxesMeet(drawing.box, region)) {
            DrawSceneDrawing(target, drawing, region);
        }
    }
    for (std::size_t i = front_; i < ahead_.size(); ++i) {
        Ahead& ahead = ahead_[i];
        if (ahead.retired || !BoxesMeet(ahead.drawing.box, region)) {
            continue;
        }
        if (ahead.cuts.size() < kMostCuts) {
            ahead.cuts.push_back(BoxIntersection(ahead.drawing.box, region));
        } else {
            ahead.retired = true;
            Retire(target, ahead.drawing.box);
        }
    }
}

}  // namespace platform
