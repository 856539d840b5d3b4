// Outside saved states for a running table holding the game's classes:
// balls with a pendulum and a slow box, a launcher with its saver, the ball
// manager with its score board and nudge manager, drain handlers (one owned
// by a table mode), a hot-seat handler, a facade, a ranking, a moving surface,
// an explosion, a flipper, the test ball shooter, a slingshot and a bumper
// with their interfaces, a ball mover, the score texts (a display
// interface, two score display setups and their message templates), a
// collider with its interface, a toy and the button over them, a contact
// replicator, and the ball helpers (a speed keeper, a vacuum, a vapour trail,
// ball-pair parameters, a spline attacher, a distance meter and a shadow
// box), a controller with its interface, a manual animation controller,
// an animation object, a resolver with a special solution, an animated
// spring, object movers and showers with their interfaces, and a gadget
// manager with its two kinds of entries. Any bytes load without
// undefined behaviour (a state the game cannot hold is refused), the game
// runs frames and drains on what was loaded, and the result saves a state
// that loads back complete and saves the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/support/GameTable.h"
#include "rvn/arm/TestBallShooter.h"
#include "rvn/bumper/SlingShot.h"
#include "rvn/button/Button.h"
#include "rvn/diverter/VXDiverter.h"
#include "rvn/gadgets/Gadgets.h"
#include "rvn/mechanics/Mechanics.h"
#include "rvn/mechanics/VXAnimatedSpring.h"
#include "rvn/runtime/VXTable.h"
#include "tests/support/SkeletonTypes.h"
#include "vornix/DataBufferIOHandler.h"

namespace {

// The script names the types first; obj(n, "Table.x") then makes an object of the type at position
// n in that list, so toy, obj(33, ...), is a Mechanics and both house and lane, obj(4, ...), are
// Sensors. The assignments and connect calls wire the objects together, and the part after
// "Table." is the short ID the target looks up later. Every interface and controller is given mode
// as its Owner, which is why activating mode matters further down.
const char kTable[] =
    "setupTypeTable([\n    \"TablePyhicsDescriptor\",\n    \"NudgeManager\",\n    \"ScoreBoard\",\n"
    "    \"BallManager\",\n    \"Sensor\",\n    \"Launcher\",\n    \"BallSaverNG\",\n    \"Ball\",\n"
    "    \"PendulumBallConstraint\",\n    \"SlowBox\",\n    \"DebugLastLaunched\",\n    "
    "\"PlungerLauncher\",\n"
    "    \"BallSaver\",\n    \"ResourceOwner\",\n    \"Ballout\",\n    \"OwnedBallout\",\n"
    "    \"HotSeatHandler\",\n    \"BallManagerInterface\",\n    \"Ranking\",\n"
    "    \"RawVelocityController\",\n    \"Explosion\",\n    \"Arm\",\n    \"TestBallShooter\",\n"
    "    \"SlingShot\",\n    \"Bumper\",\n    \"SlingShotInterface\",\n    \"BumperInterface\",\n    "
    "\"BallMoverNG\",\n"
    "    \"DMInterface\",\n    \"ScoreDisplaySetup\",\n    \"Message\",\n"
    "    \"Collider\",\n    \"ColliderInterface\",\n    \"Mechanics\",\n    \"Button\",\n    "
    "\"ReplicatorContact\",\n"
    "    \"WackySpeedKeeper\",\n    \"Porszivo\",\n    \"VapourTail\",\n    \"BallCollisionParameters\",\n"
    "    \"AttachBallToSpline\",\n    \"DistanceMeter\",\n    \"ShadowBox\",\n"
    "    \"VariTarget\",\n    \"VariTargetInterface\",\n    \"PointMagnet\",\n    \"PointMagnetInterface\",\n"
    "    \"Diverter\",\n    \"DiverterInterface\",\n"
    "    \"MechanicsController\",\n    \"ManualAnimationController\",\n    "
    "\"MechanicsControllerInterface\",\n"
    "    \"Animation\",\n    \"AbstractResolver_\",\n    \"SpecialSolution\",\n    \"AnimatedSpring\",\n"
    "    \"ObjectMoverBase\",\n    \"ObjectMover\",\n    \"ObjectMoverInterface\",\n"
    "    \"ObjectShower\",\n    \"ObjectShowerInterdace\",\n    \"BigyoManager\",\n    \"Bigyo\",\n"
    "    \"Bigyo_Classic\",\n])\n"
    "bd = \"RvnFuzz\"\ndef build():\n"
    "physics = obj(0, \"Table.physics\")\nnudge = obj(1, \"Table.nudge\")\nscore = obj(2, \"Table.score\")\n"
    "bm = obj(3, \"Table.bm\")\nhouse = obj(4, \"Table.house\")\nlane = obj(4, \"Table.lane\")\n"
    "launcher = obj(5, \"Table.launcher\")\nsaver = obj(6, \"Table.saver\")\nb0 = obj(7, \"Table.b0\")\n"
    "b1 = obj(7, \"Table.b1\")\npendulum = obj(8, \"Table.pendulum\")\nslow = obj(9, \"Table.slow\")\n"
    "last = obj(10, \"Table.last\")\nplunger = obj(11, \"Table.plunger\")\nsaver2 = obj(12, "
    "\"Table.saver2\")\n"
    "launcher.ballHouse = house\nlauncher.ballin_sensor = lane\nplunger.ballHouse = house\n"
    "mode = obj(13, \"Table.mode\")\ndrain = obj(14, \"Table.drain\")\nowned = obj(15, \"Table.owned\")\n"
    "seat = obj(16, \"Table.seat\")\nfacade = obj(17, \"Table.facade\")\nrank = obj(18, \"Table.rank\")\n"
    "belt = obj(19, \"Table.belt\")\nblast = obj(20, \"Table.blast\")\n"
    "arm = obj(21, \"Table.arm\")\nshooter = obj(22, \"Table.shooter\")\nsling = obj(23, \"Table.sling\")\n"
    "bumper = obj(24, \"Table.bumper\")\nsi = obj(25, \"Table.si\")\nbi = obj(26, \"Table.bi\")\n"
    "mover = obj(27, \"Table.mover\")\n"
    "dmi = obj(28, \"Table.dmi\")\nsetup = obj(29, \"Table.setup\")\nspare = obj(29, \"Table.spare\")\n"
    "mPoints = obj(30, \"Table.mPoints\")\nmPlayers = obj(30, \"Table.mPlayers\")\n"
    "mBalls = obj(30, \"Table.mBalls\")\nmSpeed = obj(30, \"Table.mSpeed\")\nmBest = obj(30, "
    "\"Table.mBest\")\n"
    "setup.pointsMsg = mPoints\nsetup.playersMsg = mPlayers\nsetup.ballsLeftMsg = mBalls\n"
    "setup.ScoreSpeedMessage = mSpeed\nsetup.BestOneMinute = mBest\nspare.pointsMsg = mPoints\n"
    "bm.DMI = dmi\nbm.DefaultScoreDisplaySetup = setup\nbm.Spec = True\n"
    "keeper = obj(36, \"Table.keeper\")\nvac = obj(37, \"Table.vac\")\ntrail = obj(38, \"Table.trail\")\n"
    "pair = obj(39, \"Table.pair\")\nride = obj(40, \"Table.ride\")\nmeter = obj(41, \"Table.meter\")\n"
    "shade = obj(42, \"Table.shade\")\n"
    "shooter.arm = arm\nsi.Owner = mode\nsi.Resource = sling\nbi.Owner = mode\nbi.Resource = bumper\n"
    "owned.owner = mode\ndrain.Priority = 3\n"
    "col = obj(31, \"Table.col\")\nci = obj(32, \"Table.ci\")\ntoy = obj(33, \"Table.toy\")\n"
    "target = obj(34, \"Table.target\")\nrep = obj(35, \"Table.rep\")\n"
    "ci.Owner = mode\nci.Resource = col\ntoy.Animation = \"toy\"\ntoy.clip1 = \"open\"\n"
    "target.Owner = mode\ntarget.Collider = col\ntarget.Mechanics = toy\n"
    "target.connect(\"contact\", rep, \"input\")\n"
    "b0.defaultSlow = slow\nbm.connect(\"autoLaunchNeed\", launcher, \"launchAuto\")\n"
    "vt = obj(43, \"Table.vt\")\nvi = obj(44, \"Table.vi\")\nmg = obj(45, \"Table.mg\")\n"
    "mi = obj(46, \"Table.mi\")\ndv = obj(47, \"Table.dv\")\ndi = obj(48, \"Table.di\")\n"
    "vt.geometry = \"varitarget\"\nvi.Owner = mode\nvi.Resource = vt\nmg.geometry = \"magnet\"\n"
    "mi.Owner = mode\nmi.Resource = mg\ndv.geometry = \"diverter\"\ndi.Owner = mode\ndi.Resource = dv\n"
    "ctl = obj(49, \"Table.ctl\")\nman = obj(50, \"Table.man\")\nhandle = obj(51, \"Table.handle\")\n"
    "anim = obj(52, \"Table.anim\")\nctl.Owner = mode\nctl.Resource = toy\n"
    "man.Owner = mode\nman.Resource = toy\nhandle.controller = ctl\nanim.Animation = \"toy\"\n"
    "res = obj(53, \"Table.res\")\nsol = obj(54, \"Table.sol\")\nspring = obj(55, \"Table.spring\")\n"
    "res.mechanics = toy\nres.specialSolution = sol\nsol.solutionSelector = toy\n"
    "res.possibility_START_state0 = 0\nres.possibility_END_state0 = 1\n"
    "res.possibility_START_state1 = 1\nres.possibility_END_state1 = 0\n"
    "spring.geometry = \"spring\"\nspring.mecha = anim\n"
    "plainMover = obj(56, \"Table.plainMover\")\nom = obj(57, \"Table.om\")\nomi = obj(58, \"Table.omi\")\n"
    "os = obj(59, \"Table.os\")\nosi = obj(60, \"Table.osi\")\ngm = obj(61, \"Table.gm\")\n"
    "bg = obj(62, \"Table.bg\")\nbc = obj(63, \"Table.bc\")\n"
    "om.default = 1\nomi.Owner = mode\nomi.Resource = om\nosi.Owner = mode\nosi.Resource = os\n"
    "gm.geometry_base = \"base\"\nbg.bigyoManager = gm\nbg.Foreground_NumOfParts = 4\n"
    "bg.Foreground_frames = 4\nbg.Foreground_FPS = 10.0\nbc.bigyoManager = gm\n"
    "bc.Foreground_NumOfParts = 2\nbc.geometry_base = \"base\"\n";

// Sets a float-valued slot by name, passing the value by address to the slot's setter. Used for
// the slots below that take fractional values such as velocities, seek times and spring positions.
void CallFloat(VXTarget* object, const char* slot, float value) {
  const std::int32_t i = object->FindSlot(VXStr::Ref(slot));
  // A missing slot means the script and the registered types disagree, so the run stops at once
  // rather than calling through a bad index.
  if (i < 0) std::abort();
  object->GetSlot(static_cast<std::uint32_t>(i)).setter.Call(object, &value);
}

}  // namespace

// Each input is a saved state for one freshly built table, loaded and then driven through a fixed
// series of calls.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // States over 4096 bytes are skipped, which keeps each run short.
  if (size > 4096) return 0;
  // The registrations run once per process, the first time any input arrives.
  static const bool mechanisms = [] {
    RegisterArmTypes();
    RegisterBumperTypes();
    // The host is static so that it outlives this lambda, because m_Instance keeps only a pointer
    // to it.
    static FuzzGame::KeyHost host;
    VXInterface::m_Instance = &host;
    RegisterMechanicsTypes();
    RegisterAnimatedSpringTypes();
    RegisterButtonTypes();
    RegisterBallHelperTypes();
    RegisterDiverterTypes();
    RegisterGadgetTypes();
    return true;
  }();
  (void)mechanisms;
  // The table is rebuilt from the script for every input, so no state loaded from one input
  // carries over into the next.
  std::unique_ptr<VXTable> table = FuzzGame::MakeTable(kTable);
  DataBufferIOHandler in = DataBufferIOHandler::ForReading(data, static_cast<std::uint32_t>(size));
  // The load's result is not checked: whether the state is taken or refused, the same frames and
  // calls follow, so a refused state must still leave a table that can run.
  table->LoadState(in, true);
  VXTarget* bm = table->FindObjectByShortID(VXStr::Ref("bm"));
  VXTarget* pendulum = table->FindObjectByShortID(VXStr::Ref("pendulum"));
  VXTarget* facade = table->FindObjectByShortID(VXStr::Ref("facade"));
  VXTarget* rank = table->FindObjectByShortID(VXStr::Ref("rank"));
  VXTarget* belt = table->FindObjectByShortID(VXStr::Ref("belt"));
  VXTarget* blast = table->FindObjectByShortID(VXStr::Ref("blast"));
  // The cast relies on toy being made from the Mechanics entry of the type list; its state and
  // seek methods are called directly further down.
  auto* toy = static_cast<MechanicsBase*>(table->FindObjectByShortID(VXStr::Ref("toy")));
  VXTarget* keeper = table->FindObjectByShortID(VXStr::Ref("keeper"));
  VXTarget* trail = table->FindObjectByShortID(VXStr::Ref("trail"));
  // Six frames of 0.25 s each. The arguments vary with the frame number so that each call sees
  // negative, zero and positive values: for example, frame % 3 - 1 gives -1, 0, 1, -1, 0, 1.
  for (int frame = 0; frame < 6; ++frame) {
    table->Process(0.25f);
    // Ballout and its follow-up alternate between the finished and the penalty path on even and
    // odd frames.
    FuzzGame::Call(bm, "ballout", frame % 3 - 1);
    FuzzGame::Call(bm, frame % 2 == 0 ? "balloutFinished" : "penaltyFinished", 0);
    FuzzGame::Call(pendulum, frame % 2 == 0 ? "attach" : "detach", frame % 3);
    // frame - 2 runs from -2 to 3, so player indices below zero reach getPlayerScore on odd
    // frames.
    FuzzGame::Call(facade, frame % 2 == 0 ? "getAllPlayersScore" : "getPlayerScore", frame - 2);
    // The ranking is reset once, on frame 3, in the middle of a run of getNext calls.
    FuzzGame::Call(rank, frame == 3 ? "reset" : "getNext", 0);
    // The belt's velocity steps through -1.0, -0.5, 0, 0.5, 1.0 and 1.5.
    CallFloat(belt, "setVelocity", 0.5f * static_cast<float>(frame - 2));
    FuzzGame::Call(blast, "explode", 0);
    // The spare score setup, which shares its points message with setup, is activated only once,
    // on frame 2.
    if (frame == 2) FuzzGame::Call(table->FindObjectByShortID(VXStr::Ref("spare")), "setActive", 0);
    // State indices 0, 1 and 2 are entered in turn.
    toy->EnterState(frame % 3);
    FuzzGame::Call(keeper, frame % 2 == 0 ? "attach" : "detach", frame - 1);
    // Even frames apply the trail and odd frames remove it, with arguments 0, 7, ..., 35.
    FuzzGame::Call(trail, frame % 2 == 0 ? "applyToBall" : "removeFromBall", frame * 7);
  }
  // Mode is activated only after the frame loop; the interfaces switched on next all have mode as
  // their Owner.
  FuzzGame::Call(table->FindObjectByShortID(VXStr::Ref("mode")), "activate", 0);
  FuzzGame::Call(table->FindObjectByShortID(VXStr::Ref("si")), "setOn", 0);
  FuzzGame::Call(table->FindObjectByShortID(VXStr::Ref("bi")), "setOn", 0);
  FuzzGame::Call(table->FindObjectByShortID(VXStr::Ref("ci")), "setOn", 0);
  FuzzGame::Call(table->FindObjectByShortID(VXStr::Ref("target")), "setOn", 0);
  for (const char* object : {"vi", "mi", "di"})
    FuzzGame::Call(table->FindObjectByShortID(VXStr::Ref(object)), "setOn", 0);
  // The diverter interface is blocked on one side after it has been switched on.
  FuzzGame::Call(table->FindObjectByShortID(VXStr::Ref("di")), "side0_Block", 0);
  // The mover receives -1, 10, 21 and 32. The two gadget entries, bg and bc, take turns playing
  // with -2, 1, 4 and 7, and bg is reset at step 2, right after its own play in that same step.
  for (int step = 0; step < 4; ++step) {
    FuzzGame::Call(table->FindObjectByShortID(VXStr::Ref("omi")), "move", step * 11 - 1);
    FuzzGame::Call(table->FindObjectByShortID(VXStr::Ref("osi")), step % 2 == 0 ? "hide" : "show", 0);
    FuzzGame::Call(table->FindObjectByShortID(VXStr::Ref(step % 2 == 0 ? "bg" : "bc")), "play", step * 3 - 2);
    if (step == 2) FuzzGame::Call(table->FindObjectByShortID(VXStr::Ref("bg")), "ReSet", 0);
  }
  // These objects are looked up here because only the second loop uses them.
  VXTarget* ctl = table->FindObjectByShortID(VXStr::Ref("ctl"));
  VXTarget* man = table->FindObjectByShortID(VXStr::Ref("man"));
  VXTarget* handle = table->FindObjectByShortID(VXStr::Ref("handle"));
  VXTarget* res = table->FindObjectByShortID(VXStr::Ref("res"));
  VXTarget* spring = table->FindObjectByShortID(VXStr::Ref("spring"));
  // Each step runs one table frame after its calls, so the pushes, pops, seeks and clips are all
  // processed before the next step begins.
  for (int step = 0; step < 4; ++step) {
    // Push and pop alternate, so the controller's stack is pushed twice and popped twice over the
    // four steps.
    FuzzGame::Call(ctl, step % 2 == 0 ? "pushState" : "popState", 0);
    FuzzGame::Call(ctl, "enterState", step);
    // step - 1 gives -1, 0, 1 and 2, so the first rewind gets a negative value.
    FuzzGame::Call(ctl, "rewind_withBlend", step - 1);
    FuzzGame::Call(handle, "getAnimationStatus", 0);
    // Seek times are -0.5, 0, 0.5 and 1.0 seconds.
    CallFloat(man, "seek", 0.5f * static_cast<float>(step - 1));
    // The resolver enters states -1 and 1 on even steps and plays clips 0 and 2 on odd steps.
    FuzzGame::Call(res, step % 2 == 0 ? "enterState" : "playClip", step - 1);
    // step % 3 gives spring targets of 0, 0.5, 1.0 and then 0 again.
    CallFloat(spring, "setTargetPosition", 0.5f * static_cast<float>(step % 3));
    table->Process(0.25f);
  }
  // The toy is sent to the beginning of whatever state it is in after all of the above, then
  // sought to its halfway point.
  toy->GotoBegin(static_cast<std::int32_t>(toy->state));
  toy->SeekPercent(0.5f);
  // Game over is prepared before the check, so the state saved includes whatever this call
  // changed.
  FuzzGame::Call(bm, "gameOverPrepared", 0);
  // The check covers the table as every call above left it, not merely as it was loaded.
  FuzzSkeleton::CheckStateRoundTrip(*table);
  return 0;
}
