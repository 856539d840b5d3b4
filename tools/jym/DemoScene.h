#pragma once

// The demo model: a table-like scene written with the project's writers.
// A sloped table node carries a checkered playfield, walls and an apron,
// two flippers, three bumpers and a red ball, all lit by a directional
// light, and a blended glass strip over the top of the playfield; a
// perspective camera looks down the table from in front of it. The
// textures are engine texture files beside the model.

#include <array>
#include <string>

#include "tools/jym/JymWriter.h"

namespace JyTool::Demo {

inline constexpr const char* modelFile = "demo.jym";
inline constexpr const char* checkerFile = "checker.jyt";
inline constexpr const char* whiteFile = "white.jyt";

// The playfield in the table node's plane z = 0, centred on its origin.
inline constexpr float playfieldWidth = 10.0f;
inline constexpr float playfieldLength = 20.0f;
// Checker squares across and along; the square at column 0, row 0 (the
// corner at -x, -y) is dark.
inline constexpr int checkerColumns = 8;
inline constexpr int checkerRows = 16;
inline constexpr std::array<std::uint8_t, 3> checkerDark = {40, 110, 60};
inline constexpr std::array<std::uint8_t, 3> checkerLight = {225, 215, 170};

inline constexpr float ballRadius = 0.5f;
inline constexpr std::array<float, 3> ballCentre = {1.0f, -3.0f, ballRadius};
inline constexpr std::array<float, 4> ballColour = {0.9f, 0.08f, 0.08f, 1.0f};

inline constexpr float bumperRadius = 0.8f;
inline constexpr float bumperHeight = 0.6f;
// Bumper bases on the playfield.
inline constexpr std::array<std::array<float, 2>, 3> bumpers = {{{-2.5f, 1.0f}, {2.5f, 1.0f}, {0.0f, 3.0f}}};

// The glass cover over the playfield from glassFromY to the top wall, at
// glassHeight above it (just over the walls).
inline constexpr float glassFromY = 5.0f;
inline constexpr float glassHeight = 1.1f;
inline constexpr std::array<float, 4> glassColour = {0.75f, 0.85f, 1.0f, 0.35f};

// The direction the light travels (world space), normalised by the writer.
inline constexpr std::array<float, 3> lightTravel = {0.6f, 0.3f, -0.74f};
// The lit shading: ambient + lambert (white light).
inline constexpr float ambient = 0.3f;

// Node names.
inline constexpr const char* tableNode = "table";
inline constexpr const char* ballNode = "ball";
inline constexpr const char* cameraNode = "camera";

// The camera (world space) and its horizontal field of view in radians.
inline constexpr std::array<float, 3> cameraEye = {0.0f, -21.0f, 14.0f};
inline constexpr std::array<float, 3> cameraTarget = {0.0f, 0.5f, 0.0f};
inline constexpr float cameraFov = 0.62f;
// The table rises towards its far end (+y) by this angle (radians).
inline constexpr float tableSlope = 6.0f * 3.14159265f / 180.0f;

// The local matrices of the camera node and the table node (children of
// the root; rows are the axes, then the position).
Matrix cameraFrame();
Matrix tableFrame();

ModelFile demoModel();
// Writes the model and its textures into the folder (which must exist);
// false with a reason.
bool writeDemo(const std::string& folder, std::string& error);

}  // namespace JyTool::Demo
