#pragma once

#include <cstdint>

namespace Jy {

// Longest simulation pass: a longer frame is simulated in two halves.
inline constexpr float kMaxPassTime = 0.025f;

// Brings the global services up in their fixed order and installs the
// start-up object as the game flow's first change. Called once, after the
// window (or off-screen surface) exists; width and height are its size in
// pixels. Returns 0.
int initialize(int width, int height);

// Runs one frame of the given length in seconds (already clamped to
// 0.01-0.05 s by the caller): the simulation (input, game flow, GUI skin,
// processes, online state) once, or twice with half the time when the frame
// is longer than kMaxPassTime; then, once, the catalogue, the sound gain,
// the rendering, the profile, the table enumeration and the sound.
void step(float frameTime);

// How step() splits a frame: the number of simulation passes (1 or 2) and
// the time each pass gets.
std::int32_t simulationPasses(float frameTime, float& passTime);

}  // namespace Jy
