// The clock dial pattern: a ring of 60 ticks around the viewport's centre,
// the tick at TickIndex lit, and four text rows inside the ring (frame
// counter, time code, frame rate, warning or viewport size).
#pragma once

#include <cstdint>

#include "patterns/pattern_geometry.h"
#include "patterns/viewport.h"

constexpr int kTickVertices = 6;
constexpr int kDialVertices = kDialTicks * kTickVertices;

// Fills the 360 vertices of the ring (six per tick, two triangles each),
// the tick numbered litTick white and the others black.
void BuildDialTicks(const DialShape& dial, std::uint32_t litTick, ScreenVertex vertices[kDialVertices]);

int DrawClockDial(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
