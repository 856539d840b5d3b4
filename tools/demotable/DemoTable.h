#pragma once

// The models of a small demo table, described for the model and animation
// writers: the table itself (playfield, walls, flippers with hinge axes
// along Z, a bumper, a drain sensor, a ball guide, lamps on the playfield,
// the camera and the nodes the table host looks for), the ball, the 3-D
// score digits and the achievement trophy with its animation. Tests load
// them headless; the demo table's files are written from them.
//
// Every piece of geometry is a general mesh; the physics blocks come from
// the physics-block writer.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/jya/JyaWriter.h"
#include "tools/jym/JymWriter.h"

namespace DemoTable {

// Collision materials of the demo table.
inline constexpr std::int32_t floorMaterial = 2;
inline constexpr std::int32_t wallMaterial = 3;
inline constexpr std::int32_t bumperMaterial = 4;
// Half the width of a bumper's square post.
inline constexpr float bumperHalfWidth = 0.025f;
// Length of a flipper's bat from its hinge.
inline constexpr float flipperLength = 0.07f;
// The angle (radians) a resting flipper's bat slopes down from its hinge
// towards the drain; its stroke is measured from there.
inline constexpr float flipperRestTilt = 0.4f;
// Length of one slingshot half along its band.
inline constexpr float slingHalfLength = 0.05f;
// The drop target's collider: a box across x from dropTargetLeft to
// dropTargetRight whose face towards the player (+z) is at dropTargetFace.
inline constexpr float dropTargetLeft = 0.06f;
inline constexpr float dropTargetRight = 0.10f;
inline constexpr float dropTargetFace = 0.555f;

struct TableOptions {
  // Surfaces of the lamps' shared mesh on the playfield (1 or 2; any other
  // count makes a table the host refuses).
  std::int32_t lampSurfaces = 1;
  // A node whose physics block does not hold together.
  bool brokenBlock = false;
  bool withCamera = true;
};

// table.jym. Nodes (below the root "table"): "playfield" with the lamps
// "lamp_a" and "lamp_b" (one shared mesh), "walls", "apron",
// "flipper_left" and "flipper_right", "bumper" (a square post), "slingshot",
// "spinner", "plunger_lane", "drain" (a sensor), "guides" (the walls
// turning a launched ball onto the playfield and the two inlanes), "guide"
// (a ball guide),
// "nonnudge_rail", "nonnudge", the slingshot halves "sling_left_1",
// "sling_left_2", "sling_right_1", "sling_right_2", "bumper_2", the movers'
// nodes "mover_lane", "mover_playfield", "mover_scaled", "camera" and "camera_su", "playfieldTopLeft",
// "playfieldBottomRight", "toHide", "detail_LOW", "detail_HIGH",
// "dummy_cameraStrech", "dotmatrix" (material "pf_dotmatrix_01"), "tilt"
// and the gadget planes "window_00" to "window_03" (material "window" with
// "textureSampler" and "texture2Sampler", a mesh each); for the balls the
// sensors "ball_house" (foot of the plunger lane) and "lane" (in it),
// "default_shadow", "pendulum_centre" and the moving surface "belt" (a
// 10 cm square, 4 mm high, its X axis along +Z); the chain links "G_00" to
// "G_05" and "G_07" (no "G_06"), 1.5 cm apart; the ramp's sensors
// "ramp_head", "ramp_tail" (10 cm further up) and "ramp_off" (below the head).
// With the camera also the game's views: the single-ball reference nodes
// "cam_centre", "cam_bottom" and "cam_top", the camera pairs "camera_low" /
// "camera_high" and "camera_close_low" / "camera_close_high", the multiball
// overview "camera_multi" and the plunger lane's "camera_lane".
// The ball helpers' nodes: "vacuum_tail" and "vacuum_head" (a vacuum up
// the middle of the playfield) and "ramp_shadow" (a shadow height, 5 cm).
JyTool::ModelFile tableModel(const TableOptions& options = {});

// ball.jym: "ball", "shadow", "center" and `emitters` particle emitters.
JyTool::ModelFile ballModel(std::int32_t emitters = 1);

// score.jym: the digit nodes Text00 to Text12, digit n a flat static quad
// (n + 1) cm wide and digitDepth deep. The host takes a static glyph's width
// as its bounding sphere's diameter, the quad's diagonal.
JyTool::ModelFile scoreModel();
float digitWidth(std::int32_t digit);
inline constexpr float digitDepth = 0.02f;

// trophy.jym: trophy_01 ... trophy_NN and the icon planes trophy_icon01 ...
// trophy_iconMM, each with its own material with a "textureSampler".
JyTool::ModelFile trophyModel(std::int32_t trophies = 3, std::int32_t icons = 2);
// trophy.jya: the clip "show" from frame 0 to 30 at 30 frames per second.
JyaWriter::Animation trophyAnimation();

// An animation of a toy on the table: a float channel on the node `node`
// (its visibility slot) rising from 0 at frame 0 to 1 at frame 90, and the
// clips "rest" (0-15), "open" (15-30) and "swing" (30-60), at 30 frames per
// second.
JyaWriter::Animation toyAnimation(const std::string& node);

// challenge_arrow.jym: the marker of a challenge task, the root
// "challenge_arrow" holding the quad "arrow".
// The clip "kick" (frames 0-6 at 30 frames per second) of a kicker's node:
// sling_left.jya, sling_right.jya, bumper.jya and bumper_2.jya.
JyaWriter::Animation kickerAnimation(const std::string& node);

// droptarget.jya: the drop target's node "droptarget" going in (the clip
// "down", frames 0-6) and coming out again ("up", 6-12), at 30 frames per
// second.
JyaWriter::Animation dropTargetAnimation();
// toy_positions.jya: the node "toy" moving through three positions, one
// clip each: "pos0" (0-10), "pos1" (10-20), "pos2" (20-30), at 30 frames
// per second.
JyaWriter::Animation toyPositionsAnimation();

JyTool::ModelFile challengeArrowModel();
// challenge_arrow_loop.jya: the clip "loop" (0-30) fading "arrow" in and out;
// challenge_arrow_progress.jya: the clip "progress" (0-15) blinking it once.
JyaWriter::Animation challengeArrowLoop();
JyaWriter::Animation challengeArrowProgress();

// table.cfg of the demo table.
std::string tableCfg(std::int32_t appVersion);
// A script of the demo table's physics alone (text form): its physics
// descriptor with the floor, wall and bumper materials 2, 3 and 4, a nudge
// manager and a tilt box.
std::string tableScript();

// The script of the demo table's game (text form): physics descriptor and
// materials, nudge manager, score board, ball manager, the sensors "house"
// (ball house) and "lane", a plunger launcher, a ball saver (10 s after a
// launch by the player), the slow box "slow", `balls` balls "ball0"... on
// ball.jym, the moving surface "belt" (2 m/s at 1.0), the explosion "blast"
// about the bumper (radius 0.2 m, power 10) and the pendulum "pendulum" (5
// to 8 cm from its centre). With `playfield` also what a player meets: the
// flippers' rubber material, the flippers "left" and "right" on the
// controller interface "input" (whose launch asks the launcher), the
// slingshots "sling_l" and "sling_r" and the bumpers "bumper1" and
// "bumper2" with their interfaces in the table mode "play", the stuck-ball
// barrier "stick", the camera manager "cm" with the single-ball cameras
// "cam" and "cam_close", its multiball overview and the plunger lane's view
// "laneView" (while a ball lies in the ball house), the drain "drain", the
// plunger "plunger" (a ball mover on "mover_lane": each
// selected player's ball 0 waits in the ball house, a launch shoots it up
// the lane at 3 m/s, the lane sensor ends the launch, a ball the saver
// saves (within 2 s of its launch) is shot again at once), the flippers'
// pressure limit "flipLimit" (0.1 until the player's arm sensitivity replaces it),
// the points of the kickers and of the spinner "spin" with its listeners,
// and the wiring that starts a one-player game at once and ends the
// script's sequences as they begin. The running table reads it with
// framework version 43, debug version 2; the demo table's folder carries
// the script with the playfield and one ball.
std::string gameScript(std::int32_t balls = 3, bool playfield = false);

// The common trophy pair of the program's data: the archive gui.jyp with
// gui_achievement/trophy.jym and gui_achievement/trophy.jya.
bool writeCommonTrophyArchive(std::vector<std::uint8_t>& out, std::string& error);

// Writes the demo table below `folder`: table/gfx/ (table.jym, ball.jym,
// score.jym, its own trophy.jym of two trophies and one icon, trophy.jya,
// toy.jya, t0.jyt, the challenge marker and its two clips),
// table/meta/table.cfg, table/game/VX/skeleton_00.py (the game with one ball
// and the playfield) and data/gui.jyp (three
// trophies, two icons). The folders must exist or be creatable. False with the
// reason when a file cannot be written.
bool writeDemoTable(const std::string& folder, std::string& error);

}  // namespace DemoTable
