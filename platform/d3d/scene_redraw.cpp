#include "platform/d3d/scene_redraw.h"

namespace platform {

namespace {

bool SameVertex(const RasterVertex& a, const RasterVertex& b) {
    // Equal floats snap alike (0 and -0 included), so equal vertices draw the same pixels.
    return a.x == b.x && a.y == b.y && a.diffuse == b.diffuse;
}

// Whether two boxes share a pixel; both are never empty here (empty drawings are not kept).
bool Meet(const PixelBox& a, const PixelBox& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Past this many drawings in one frame the scene is closed and the rest drawn as they come: every
// retirement draws the frame's drawings again, so their number must stay bounded.
constexpr std::size_t kMostDrawings = PixelDamage::kMostTagged;

}  // namespace

bool SceneDrawing::operator==(const SceneDrawing& other) const {
    if (kind != other.kind || box.left != other.box.left || box.top != other.box.top ||
        box.right != other.box.right || box.bottom != other.box.bottom) {
        return false;
    }
    if (kind == Kind::Box) {
        return pixel == other.pixel;
    }
    return state.cull == other.state.cull && state.flatShade == other.state.flatShade &&
           SameVertex(vertex[0], other.vertex[0]) && SameVertex(vertex[1], other.vertex[1]) &&
           SameVertex(vertex[2], other.vertex[2]);
}

void DrawSceneDrawing(const RasterTarget& target, const SceneDrawing& drawing, const PixelBox& clip) {
    if (drawing.kind == SceneDrawing::Kind::Box) {
        FillPixelBox(target, BoxIntersection(BoxIntersection(drawing.box, clip), PixelBox{0, 0, target.width, target.height}),
                     drawing.pixel);
    } else {
        DrawTriangle(target, drawing.vertex[0], drawing.vertex[1], drawing.vertex[2], drawing.state, clip);
    }
}

void SceneRedraw::Begin(const RasterTarget& target, std::uint16_t pixel) {
    Close(target);
    if (record_.Uniform(pixel)) {
        const std::vector<PixelBox>& boxes = record_.Boxes();
        const std::vector<std::uint32_t>& tags = record_.Tags();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (tags[i] != 0 && tags[i] <= drawings_.size()) {
                ahead_.push_back(Ahead{drawings_[tags[i] - 1], false});
            } else {
                stale_.push_back(boxes[i]);
            }
        }
    } else {
        FillPixelBox(target, PixelBox{0, 0, target.width, target.height}, pixel);
    }
    record_.SetUniform(pixel);
    drawings_.clear();
    pixel_ = pixel;
    open_ = true;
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
    Confirm(drawing);
    if (match < ahead_.size()) {
        // Already on the pixels. The old drawings passed over are not in the new frame (or not
        // here in its order): retired, which draws this one again where they were.
        ahead_[match].retired = true;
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
    // drawings before it and nothing else.
    RetireMeeting(target, drawing.box);
    DrawSceneDrawing(target, drawing, PixelBox{0, 0, target.width, target.height});
}

void SceneRedraw::Prepare(const RasterTarget& target, const PixelBox& box) {
    if (open_) {
        RetireMeeting(target, box);
    }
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
    for (const PixelBox& box : stale_) {
        Retire(target, box);
    }
    ahead_.clear();
    stale_.clear();
    front_ = 0;
    open_ = false;
}

void SceneRedraw::RetireMeeting(const RasterTarget& target, const PixelBox& box) {
    for (std::size_t i = front_; i < ahead_.size(); ++i) {
        if (!ahead_[i].retired && Meet(ahead_[i].drawing.box, box)) {
            ahead_[i].retired = true;
            Retire(target, ahead_[i].drawing.box);
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < stale_.size(); ++i) {
        const PixelBox stale = stale_[i];
        if (Meet(stale, box)) {
            Retire(target, stale);
        } else {
            stale_[kept++] = stale;
        }
    }
    stale_.resize(kept);
}

void SceneRedraw::Retire(const RasterTarget& target, const PixelBox& box) {
    const PixelBox all{0, 0, target.width, target.height};
    work_.push_back(box);
    while (!work_.empty()) {
        const PixelBox region = BoxIntersection(work_.back(), all);
        work_.pop_back();
        if (region.Empty()) {
            continue;
        }
        FillPixelBox(target, region, pixel_);
        for (const SceneDrawing& drawing : drawings_) {
            if (Meet(drawing.box, region)) {
                DrawSceneDrawing(target, drawing, region);
            }
        }
        for (std::size_t i = front_; i < ahead_.size(); ++i) {
            if (!ahead_[i].retired && Meet(ahead_[i].drawing.box, region)) {
                ahead_[i].retired = true;
                work_.push_back(ahead_[i].drawing.box);
            }
        }
    }
}

}  // namespace platform
