// The moving bars pattern: ten red, green and blue bars, each a twentieth of
// the viewport wide, moving one place right per frame, with the frame
// counter, time code and rate and a warning or size row centred at the top.
#pragma once

#include <cstdint>

#include "patterns/pattern_geometry.h"
#include "platform/d3d9.h"

// The colour of bar j at frameCounter: red, green or blue.
D3DCOLOR BarColour(std::uint32_t frameCounter, int j);

int DrawMovingBars(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
