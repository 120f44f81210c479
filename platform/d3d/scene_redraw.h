// A frame that clears a surface and draws the same ticks, bars or boxes again, a few of them
// changed, written as the changes only.
//
// The surface's record (PixelDamage) names, by tag and in order, each drawing made since its
// pixels were last one colour. When the surface is cleared to that colour again, those drawings
// are left on the pixels, "ahead" of the new frame, and each new drawing is matched in order
// against them: a match is already on the pixels. An old drawing passed over without a match, or
// anything else drawn there (copies, untracked writes: untagged boxes, "stale"), is retired: its
// box is cleared and the new frame's drawings so far are drawn again inside it. A drawing still
// ahead that such a clear cuts into keeps the cut, and is drawn again inside it when matched. So
// at every pixel outside the boxes still ahead or stale, the same drawings cover it, in the same
// order, over the same colour as the new frame draws, and it holds its final value.
//
// A scene may also cover only a box of the surface (a fill of it in the known colour): then only
// what lies wholly inside is ahead, and what reaches in from outside is stale there.
//
// Drawings made by others (GDI's text lines) join the scene as retained drawings, and GDI's fills
// as boxes, so that nothing writes into an open scene's pixels behind its back. Everything ahead
// or stale is retired when the frame ends or its pixels are read (Close).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/pixel_damage.h"
#include "platform/core/retained_drawing.h"
#include "platform/d3d/rasterizer.h"

namespace platform {

// One drawing the scene can make again: a triangle, a box of one colour, or another's drawing.
struct SceneDrawing {
    enum class Kind : std::uint8_t { Triangle, Box, Retained };
    Kind kind = Kind::Box;
    RasterVertex vertex[3]{};  // Triangle
    RasterState state;         // Triangle
    std::uint16_t pixel = 0;   // Box
    std::shared_ptr<const RetainedDrawing> retained;  // Retained
    PixelBox box;              // Box: the pixels filled; the others: all they can reach

    static SceneDrawing Fill(const PixelBox& box, std::uint16_t pixel) {
        SceneDrawing fill;
        fill.box = box;
        fill.pixel = pixel;
        return fill;
    }
    bool operator==(const SceneDrawing& other) const;
};

class SceneRedraw {
public:
    // `record` is what is known of the pixels; its tags name `drawings` (tag i + 1 for element i).
    // Both belong to the surface and outlive the scene.
    SceneRedraw(PixelDamage& record, std::vector<SceneDrawing>& drawings) : record_(record), drawings_(drawings) {}

    bool Open() const { return open_; }
    // Clears the target to `pixel`, opening a scene over what its pixels show when they are known
    // to be that colour with tagged drawings, or filling the whole target otherwise.
    void Begin(const RasterTarget& target, std::uint16_t pixel);
    // Fills a box of the target with `pixel` by opening a scene over it, when what is known of the
    // pixels allows; false, with nothing done, when not.
    bool BeginInside(const RasterTarget& target, const PixelBox& box, std::uint16_t pixel);
    // Draws into the open scene.
    void Draw(const RasterTarget& target, const SceneDrawing& drawing);
    // Retires everything still ahead or stale: every pixel then holds its final value.
    void Close(const RasterTarget& target);

private:
    struct Ahead {
        SceneDrawing drawing;
        bool retired = false;
        std::vector<PixelBox> cuts;  // cleared since, to draw it again in when matched
    };
    // A drawing cut into more often than this is retired instead.
    static constexpr std::size_t kMostCuts = 8;
    // How far ahead the next new drawing is looked for among the old ones: far enough to pass
    // over a few changed drawings, near enough to keep matching cheap.
    static constexpr std::size_t kMatchWindow = 16;

    // Opens the scene over `box`, the record already saying what lies outside it.
    void Start(std::uint16_t pixel, const PixelBox& box);
    void Confirm(const SceneDrawing& drawing);
    // Clears the box and draws the frame's drawings so far inside it; whatever ahead meets it
    // keeps the cut.
    void Retire(const RasterTarget& target, const PixelBox& box);
    void RetireMeeting(const RasterTarget& target, const PixelBox& box);
    // Clears the scene's box and draws the frame's drawings so far inside it once: nothing is
    // ahead or stale after it. What retiring falls back to when it has cost more than that would.
    void Flatten(const RasterTarget& target);

    PixelDamage& record_;                 // the new frame: one colour, then its drawings
    std::vector<SceneDrawing>& drawings_;  // the new frame's drawings, in order
    bool open_ = false;
    std::uint16_t pixel_ = 0;
    PixelBox area_;  // the box the scene was opened over: all it clears lies inside
    std::vector<Ahead> ahead_;  // the old frame's drawings, in order
    std::size_t front_ = 0;     // ahead_ before this is matched or retired
    std::vector<PixelBox> stale_;
    // Pixels written by retiring in this scene; past a few frames' worth the scene is flattened,
    // so that no order of drawings can make a frame cost more than a few whole ones.
    long long retireWork_ = 0;
    bool flat_ = false;
};

// Draws a drawing, only inside `clip`.
void DrawSceneDrawing(const RasterTarget& target, const SceneDrawing& drawing, const PixelBox& clip);

}  // namespace platform
