#pragma once

// The models of a small demo table, described for the model and animation
// writers: the table itself (playfield, walls, flippers with hinge axes
// along Z, a bumper, a drain sensor, a ball guide, lamps on the playfield,
// the camera and the nodes the table host looks for), the ball, the 3-D
// score digits and the achievement trophy with its animation. Tests load
// them headless; the demo table's files are written from them.
//
// What is seen is static meshes lit by the table's light (TableLook.h) over
// the playfield's painted art (PlayfieldArt.h); the physics blocks come
// from the physics-block writer, and every solid part is drawn from its
// block's own triangles or in its body's own frame.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/dmd/DotMatrixArt.h"
#include "tools/jya/JyaWriter.h"
#include "tools/jym/JymWriter.h"

namespace DemoTable {

// Collision materials of the demo table.
inline constexpr std::int32_t floorMaterial = 2;
inline constexpr std::int32_t wallMaterial = 3;
inline constexpr std::int32_t bumperMaterial = 4;
// Half the width of a bumper's square post.
inline constexpr float bumperHalfWidth = 0.025f;
// Where the posts "bumper" and "bumper_2" stand on the playfield (x, z).
inline constexpr float bumperPlace[2] = {0.26f, 0.3f};
inline constexpr float bumper2Place[2] = {0.43f, 0.42f};
// Length of a flipper's bat from its hinge.
inline constexpr float flipperLength = 0.07f;
// The angle (radians) a resting flipper's bat slopes down from its hinge
// towards the drain; its stroke is measured from there.
inline constexpr float flipperRestTilt = 0.4f;
// Where a bumper's cap sits on its post, and the ball's radius.
inline constexpr float bumperCapBottom = 0.026f;
inline constexpr float ballRadius = 0.0135f;
// The touch plunger's rectangle on the display (x, y, width, height as
// fractions of it), table.cfg's record for the launcher "Table.input": the lower
// right, over the plunger lane.
inline constexpr float touchPlunger[4] = {0.6f, 0.5f, 0.35f, 0.45f};
// The depth (z) of the table's dot-matrix display on the apron's plate.
inline constexpr float displayDepth = 1.095f;
// The playfield's art beside the table model (gfx/).
inline constexpr const char* playfieldTextureFile = "playfield.jyt";
// Length of one slingshot half along its band.
inline constexpr float slingHalfLength = 0.05f;
// The drop target's collider: a box across x from dropTargetLeft to
// dropTargetRight whose face towards the player (+z) is at dropTargetFace.
inline constexpr float dropTargetLeft = 0.06f;
inline constexpr float dropTargetRight = 0.10f;
inline constexpr float dropTargetFace = 0.555f;
// The moving surface "belt": its top beltHeight above the playfield, and
// the edge a ball rolling down the table meets a ramp beltRampLength long,
// gentler than the table's slope, so that even a ball starting at rest
// rolls up onto it instead of resting against a step.
inline constexpr float beltHeight = 0.002f;
inline constexpr float beltRampLength = 0.03f;
// The glass: a ceiling over the whole playfield at the walls' top.
inline constexpr float glassHeight = 0.05f;
// The chain's links: G_00 on its hinge, then one link length apart down
// the table's gravity, the last at a ball's centre height.
inline constexpr std::int32_t chainLinks = 10;
inline constexpr float chainLinkLength = 0.015f;
// The animated spring: its face across the table at z = springFace about
// x = springX, facing up the table; its animation pulls it back (towards
// the player) by springPullBack at the animation's end.
inline constexpr float springX = 0.03f;
inline constexpr float springFace = 0.12f;
inline constexpr float springPullBack = 0.03f;

// The game's lamps (nodes of table.jym, none below the playfield), each a
// square insert demoLampSize wide centred at (x, z) 1 cm above the floor,
// of a "lamp_" material of its own: the lamp effect draws its colour times
// the material's "amount", which the lamp drives. "lamp_run_0" to
// "lamp_run_4" run up the middle of the table, "lamp_sling_left" and
// "lamp_sling_right" lie above the slingshots, "lamp_bumper_1" and
// "lamp_bumper_2" below the bumpers. They make no bodies.
struct DemoLamp {
  const char* node;
  float x;
  float z;
  std::uint8_t colour[3];
};
inline constexpr float demoLampSize = 0.03f;
// The square each lamp's glow is drawn on, centred on its insert.
inline constexpr float lampGlowSize = 0.05f;
inline constexpr DemoLamp demoLamps[] = {
    {"lamp_run_0", 0.26f, 0.84f, {255, 40, 40}},        {"lamp_run_1", 0.26f, 0.78f, {255, 140, 40}},
    {"lamp_run_2", 0.26f, 0.72f, {255, 230, 40}},       {"lamp_run_3", 0.26f, 0.66f, {120, 255, 40}},
    {"lamp_run_4", 0.26f, 0.60f, {40, 255, 160}},       {"lamp_sling_left", 0.15f, 0.64f, {40, 160, 255}},
    {"lamp_sling_right", 0.37f, 0.64f, {120, 40, 255}}, {"lamp_bumper_1", 0.26f, 0.36f, {255, 40, 200}},
    {"lamp_bumper_2", 0.34f, 0.51f, {255, 150, 30}},
};

// The game's cameras: each at (x, y, z) looking up the table (-z) and
// down onto it by `pitch` radians, with the camera node's field of view.
// "camera_low" and "camera_high" are the single-ball view's far pair
// (blended as the ball goes up the table), "camera_close_low" and
// "camera_close_high" its close pair, "camera_multi" the multiball
// overview, and "camera_lane" and "camera_lane_close" the plunger lane's
// view as the player's far or close choice shows it.
struct DemoCamera {
  const char* node;
  float fov;
  float x;
  float y;
  float z;
  float pitch;
};
inline constexpr DemoCamera demoCameras[] = {
    {"camera_low", 0.85f, 0.26f, 0.734f, 1.348f, 0.9f},
    {"camera_high", 0.85f, 0.26f, 0.897f, 0.933f, 1.2f},
    {"camera_close_low", 0.8f, 0.26f, 0.849f, 1.157f, 1.05f},
    {"camera_close_high", 0.8f, 0.26f, 0.892f, 1.007f, 1.15f},
    {"camera_multi", 0.85f, 0.26f, 1.006f, 0.914f, 1.2f},
    {"camera_lane", 0.85f, 0.3f, 0.867f, 1.301f, 1.0f},
    {"camera_lane_close", 0.8f, 0.34f, 1.002f, 1.366f, 1.05f},
};

struct TableOptions {
  // Surfaces of the lamps' shared mesh on the playfield (1 or 2; any other
  // count makes a table the host refuses).
  std::int32_t lampSurfaces = 1;
  // A node whose physics block does not hold together.
  bool brokenBlock = false;
  bool withCamera = true;
  // The chain without its link G_06 (the links past it stay).
  bool chainGap = false;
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
// "dummy_cameraStrech", "dotmatrix" (material "pf_dotmatrix_03", the
// display's panel on the apron, with its "dotmatrix_bezel"), "tilt"
// and the gadget planes "window_00" to "window_03" (material "window" with
// "textureSampler" and "texture2Sampler", a mesh each, hidden until a gadget
// shows them); for the balls the
// sensors "ball_house" (foot of the plunger lane) and "lane" (in it),
// "default_shadow", "pendulum_centre" and the moving surface "belt" (a
// 10 cm square, beltHeight high with its ramp, its X axis along +Z); the
// chain's hinge "chain_hinge" and links "G_00" to "G_09"; the glass
// "glass"; the ramp's sensors
// "ramp_head", "ramp_tail" (10 cm further up) and "ramp_off" (below the head).
// With the camera also the game's views: the single-ball reference nodes
// "cam_centre", "cam_bottom" and "cam_top", the camera pairs "camera_low" /
// "camera_high" and "camera_close_low" / "camera_close_high", the multiball
// overview "camera_multi" and the plunger lane's "camera_lane" and
// "camera_lane_close".
// The ball helpers' nodes: "vacuum_tail" and "vacuum_head" (a vacuum up
// the middle of the playfield) and "ramp_shadow" (a shadow height, 5 cm).
// The animated spring "spring" in its frame "spring_base" and the place of
// a ball resting on it, "spring_rest".
// Above the playfield: the object mover's toy "mover_toy" with its markers
// "toy_spot_0" and "toy_spot_1" (under the root) and "toy_spot_2" (under
// the turned, raised "toy_shelf"), the shower's "shower_lamp" and the
// gadget parts "base_00" to "base_03" (material "window", a mesh each).
// Then the game's lamps (demoLamps), and what is only seen: the slingshots'
// bands "sling_left_band" and "sling_right_band" and "sling_plastics", the
// bumpers' caps "bumper_cap" and "bumper_2_cap" (below their bumpers), the
// "spinner_frame", the "gadget_frame", the "plunger_rod" and the "room";
// then the sensor "drain_floor" (a slab in the drain that feels a ball
// lying there) and, last, the light "table_light" that the materials name.
JyTool::ModelFile tableModel(const TableOptions& options = {});

// ball.jym: the light "table_light" (its materials take the table's light
// of that name), "ball" (a sphere node holding the chrome "ball_mesh"),
// "shadow" (holding "shadow_disc"), "center" and `emitters` particle
// emitters, in that order below the root.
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

// The clip "kick" (frames 0-6 at 30 frames per second) of a kicker: the
// node pushed `push` metres along its local axis `axis` (0 x, 1 y, 2 z)
// and back. sling_left.jya and sling_right.jya push their rubber bands
// ("sling_left_band", "sling_right_band") out along the kick, bumper.jya
// and bumper_2.jya press their caps ("bumper_cap", "bumper_2_cap") down.
JyaWriter::Animation kickerAnimation(const std::string& node, int axis, float push);

// challenge_arrow.jym: the marker of a challenge task, the root
// "challenge_arrow" holding the quad "arrow".

// droptarget.jya: the drop target's node "droptarget" going in (the clip
// "down", frames 0-6) and coming out again ("up", 6-12), at 30 frames per
// second.
JyaWriter::Animation dropTargetAnimation();
// toy_positions.jya: the node "toy" moving through three positions, one
// clip each: "pos0" (0-10), "pos1" (10-20), "pos2" (20-30), at 30 frames
// per second.
JyaWriter::Animation toyPositionsAnimation();
// spring.jya: the node "spring" pulled back from its rest (frame 0) by
// springPullBack (frame 30) along its local X, one clip "pull" over it all,
// at 30 frames per second.
JyaWriter::Animation springAnimation();

JyTool::ModelFile challengeArrowModel();
// challenge_arrow_loop.jya: the clip "loop" (0-30) fading "arrow" in and out;
// challenge_arrow_progress.jya: the clip "progress" (0-15) blinking it once.
JyaWriter::Animation challengeArrowLoop();
JyaWriter::Animation challengeArrowProgress();

// What the info pane tells a player of the demo table and its skins.
inline constexpr const char* kDemoTableDescription =
    "The table that comes with the game: two flippers, two bumpers and a plunger lane to learn on.";

// table.cfg of the demo table: its all-time board -9000 on the game server,
// context id 90 (its record in the profile,
// where its local high scores and its settings, the player's camera among
// them, are kept between runs), the achievement ids 9001 and 9002 at
// positions 0 and 1 (the game earns the first; the package holds their
// trophy pictures "meta/achievement_00.jyt" and "achievement_01.jyt").
std::string tableCfg(std::int32_t appVersion);
// The demo table chooses its look among two skins (it is a base table,
// "baseTable=1"), each a whole table of the demo game beside it, under the
// table's name, boards and trophies (platform id 90): skin_classic/ (context
// id 94) in the table's own look and menu colours, and skin_night/ (context
// id 95) with a darker playfield and other menu colours, whose menu-skin
// folder (meta/skin2/) holds its own tablet backdrop and pattern. The
// classic skin is the one played until the player chooses.
inline constexpr std::int32_t kDemoTableContextId = 90;
inline constexpr std::int32_t kClassicSkinContextId = 94;
inline constexpr const char* kClassicSkinFolder = "skin_classic";
inline constexpr std::int32_t kNightSkinContextId = 95;
inline constexpr const char* kNightSkinFolder = "skin_night";
inline constexpr std::int32_t kClassicSkinColor1 = 0x3070C8;
inline constexpr std::int32_t kClassicSkinColor2 = 0xE8A030;
inline constexpr std::int32_t kNightSkinColor1 = 0x402080;
inline constexpr std::int32_t kNightSkinColor2 = 0x20C0A0;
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
// controller interface "input" (the touch plunger's launcher, whose launch asks the launcher), the
// slingshots "sling_l" and "sling_r" and the bumpers "bumper1" and
// "bumper2" with their interfaces in the table mode "play", the stuck-ball
// barrier "stick", the camera manager "cm" (keeping the player's choices)
// with the single-ball cameras "cam" and "cam_close", the multiball
// overview "cam_multi", the view button stepping through them and the
// plunger lane's view "laneView" (while a ball lies in the ball house), the
// drain "drain" (with more than one ball, a ball other than ball 0 that
// drains is locked away there, out of the game) with its floor
// "drainFloor", where the stuck-ball barrier leaves a ball lying, the
// plunger "plunger" (a ball mover on "mover_lane": each
// selected player's ball 0 waits in the ball house, a launch shoots it up
// the lane at 3 m/s, the lane sensor ends the launch, a ball the saver
// saves (within 2 s of its launch) is shot again at once), the flippers'
// pressure limit "flipLimit" (0.1 until the player's arm sensitivity replaces it),
// the launch show (see launchMovie) on the display interface "display",
// the score display and "GAME OVER" (see scoreDisplayPriority; the game's end reaches
// them through the replicator "gameEnds", then the high-score question),
// the points of the kickers and of the spinner "spin" with its listeners,
// and the wiring that starts a one-player game at once and ends the
// script's sequences as they begin; and the table's system: the display
// handler "dmdPlace" placing the display by device class (the checker
// "platform": medium at the top left on the phone, medium at the top right
// on the tablet; in a game of one only, asked of the ball manager's facade
// "seatAsk" through "seatGate": a hot-seat game leaves the display to the
// HUD's layout), the high-score interface "hs" asked at game over when the
// legal checker "legal" or the trophy box "trophy" (the first trophy) lets
// the game count, the initials entry "initials" handing its initials and
// the game's score to the settings interface "settings", which adds them to
// the profile, and the list "hsList" ("initials score;" per entry); and
// the lamps of demoLamps: "run0" to "run4" (the list "runList") run once
// each time a ball comes to the ball house ("runCtrl", 0.2 s a lamp) and
// flash together three times as a launched ball passes the lane sensor
// ("launchCtrl"); "slingLampL" and "slingLampR" blink three times on their
// slingshot's kick; "bumperLamp1" and "bumperLamp2" (the lamp handler
// "bumperLamps") light on their bumper's hit and stay lit. The running
// table reads it with
// framework version 43, debug version 2; the demo table's folder carries
// the script with the playfield and one ball.
// With the playfield also two table modes sharing parts by priority:
// "modeLow" (priority 1) and "modeHigh" (priority 2) each hold the
// diverter "gate" ("diverter") through "gateLow" / "gateHigh" and the
// magnet "pull" ("magnet") through "pullLow" / "pullHigh" (strengths 0.05
// and 0.2), while the gadget manager "panel" (parts "base") runs the entry
// "panelShow": the pictures of gadgetFrames, a looped part of four
// foreground pictures at 10 per second over two background pictures at 2.
std::string gameScript(std::int32_t balls = 3, bool playfield = false);

// The launch show of the demo game: each time a launched ball leaves the
// plunger lane sensor the display plays the launch animation (launchMovie,
// launchRate frames per second) with the subtitle launchSubtitle in
// subtitleFont at its foot, and the voice-over "voice_go" starts on the
// animation's frame launchSoundFrame (it repeats at most every 120 s); the
// "LOOP" ambience plays while a ball is out of the ball house and stops when
// one drains; the slingshots and bumpers knock with "hit" when they fire.
inline constexpr float launchRate = 15.0f;
inline constexpr std::int32_t launchFrames = 16;
inline constexpr std::int32_t launchSoundFrame = 5;
inline constexpr const char* launchSubtitle = "GO!";
// Frame n: unlit, with a lit bar 8 (n + 1) dots long across rows 4 to 15;
// the rows below the bar stay unlit for the subtitle.
JyTool::DotMatrixMovieArt launchMovie();
// A 5 x 7 font of the subtitle's glyphs.
JyTool::DotMatrixFontArt subtitleFont();

// The score display of the demo game: while a game runs the ball manager
// shows the live score in scoreFont, centred, its glyphs' top row at
// scoreRow, and the ball line ("BALL n") in lineFont at the display's foot,
// one dot in from the right (in a game of several players the player line,
// "PLAYER n", at the foot's left), on the display interface "scoreDisplay"
// of priority scoreDisplayPriority, below the launch show's (25), which
// plays over it and hands the display back. When the game is over,
// gameOverText in scoreFont, centred, shows on "gameOverDisplay" (priority
// gameOverPriority) until the table is reset.
inline constexpr std::int32_t scoreDisplayPriority = 10;
inline constexpr std::int32_t gameOverPriority = 50;

// The table guide (the rule sheet of the pause menu): its book "HTP_TABLE"
// (the demo table has no short name of its own) in the table's
// "HTP_eng.lst", one page per entry of guidePages, and the script's
// "HowToPlayInterface" "htp", whose page n shows guidePages[n].display on
// the dot-matrix display at guidePriority, above the game's own lines.
struct GuidePage {
  const char* heading;
  const char* text;
  const char* display;
};
inline constexpr GuidePage guidePages[] = {
    {"The flippers", "Keep the ball in play with the flippers; a ball that drains between them is lost.",
     "FLIPPERS"},
    {"Bumpers and slingshots", "Every bumper and slingshot kick scores, and lights its lamp.", "BUMPERS"},
    {"Audits", "The operator menu counts the games, the balls and the best score; the pause menu shows them.",
     "AUDITS"},
};
inline constexpr std::int32_t guidePriority = 60;
// The table's how-to-play texts, "HTP_eng.lst".
std::string guideTexts();
inline constexpr std::int32_t scoreRow = 3;
inline constexpr const char* gameOverText = "GAME OVER";
// The gap after every glyph and the advance of a space, of each font.
inline constexpr std::int32_t lineSpacing = 1;
inline constexpr std::int32_t lineSpaceAdvance = 4;
inline constexpr std::int32_t scoreSpacing = 2;
inline constexpr std::int32_t scoreSpaceAdvance = 8;
// The project's 5 × 7 font (capitals, digits, marks).
JyTool::DotMatrixFontArt lineFont();
// The same glyphs doubled, 10 × 14; the score's separator and the full stop
// keep only their lit columns, as narrow as their dots.
JyTool::DotMatrixFontArt scoreFont();

// A file of the demo table's content, its path below the table's folder.
struct ContentFile {
  std::string path;
  std::vector<std::uint8_t> bytes;
};
// The score display's files: dotmatrix/line.dmf (lineFont),
// dotmatrix/score.dmf (scoreFont) and the table's English texts,
// table_txt_eng.lst, with the keys the ball manager looks up: "BALL" and
// "pLayer" read "BALL" and "PLAYER".
std::vector<ContentFile> scoreDisplayFiles();
// The launch show's files: sfx/amb_LOOP.wav (quiet noise, looping by its
// name), sfx/hit.wav, sfx/voice_go.wav (a loud rising tone, 0.5 s),
// dotmatrix/launch.dmm and dotmatrix/subtitle.dmf.
std::vector<ContentFile> launchShowFiles();
// The kickers' clips the playfield's script names: gfx/sling_left.jya,
// gfx/sling_right.jya, gfx/bumper.jya and gfx/bumper_2.jya.
std::vector<ContentFile> kickerClipFiles();
// The look's textures beside the table model (gfx/): the playfield's art.
std::vector<ContentFile> lookFiles();
// The gadget's pictures, 2 x 2 solid RGBA, by file name: the foreground
// "gadget_fg_0000.jyt" to "gadget_fg_0003.jyt" (red 60, 120, 180, 240) and
// the background "gadget_bg_0000.jyt" and "gadget_bg_0001.jyt" (blue 100,
// 200).
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> gadgetFrames();

// Writes the demo table below `folder`: table/gfx/ (table.jym, ball.jym,
// score.jym, its own trophy.jym of two trophies and one icon, trophy.jya,
// toy.jya, spring.jya, t0.jyt, the gadget's pictures, the challenge marker
// and its two clips), the launch show's table/sfx/ and table/dotmatrix/ files,
// the score display's fonts and the table's texts (table/table_txt_eng.lst),
// table/meta/table.cfg and table/game/VX/skeleton_00.py (the game with one
// ball and the playfield), and its two skins' folders, skin_classic/ and skin_night/. The common trophy
// (three trophies, two icons) is the GUI package's (tools/guipack). The folders must exist or be creatable.
// False with the reason when a file cannot be written.
bool writeDemoTable(const std::string& folder, std::string& error);
// The files writeDemoTable puts in table/, written into `folder` itself, with
// the given table.cfg text and playfield texture (gfx/playfield.jyt): the
// demo game under another table's description and look.
bool writeTableFolder(const std::string& folder, const std::string& cfg,
                      const std::vector<std::uint8_t>& playfieldTexture, std::string& error);

}  // namespace DemoTable
