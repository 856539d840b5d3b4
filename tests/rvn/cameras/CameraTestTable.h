/*
 * Builds a camera test table: a BallsTest::Table holding a camera manager named "cm", two cameras
 * with their node names, numbered balls and any extra objects, with every camera request routed to
 * one shared ViewLog. Bench::Build empties that log, assembles the object list and script lines
 * through AllObjects, and installs the log as the table's camera host, optionally together with a
 * permanent buffer. Tests then drive objects and read the recorded requests with Views().Take()
 * and the signal log with Log(). The ViewLog is a single static used by every test, so Build also
 * resets the global controller's orientation before each table is made.
 */
#pragma once

// A running table of the script-only form with a camera manager "cm" (or
// the object list's own), its view requests going to a recorder.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "rvn/balls/BallManager.h"
#include "rvn/balls/VXBall.h"
#include "rvn/cameras/BallTracking.h"
#include "rvn/cameras/CameraManager.h"
#include "table/Controller.h"
#include "table/physics/Ball.h"
#include "tests/rvn/balls/BallsTestTable.h"

namespace CameraTest {

using Objects = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::string>;

// Notes every view request of the table's cameras, with its `immediately`.
class ViewLog : public TableCameraHost {
 public:
  // Each request is stored as one line, e.g. "fixed plunger blend" or "attach 2 follower 0 0.5";
  // Take hands the lines back and empties the list.
  std::vector<std::string> calls;
  // The value PipMode answers; a test that changes it must set it back to 0, since the log
  // outlives each test.
  std::int32_t pipSetting = 0;
  // Node matrices by name; only names already present can be read or written, so a test must seed
  // a node before the code under test uses it.
  std::map<std::string, Jy::Matrix_float> nodes;

  // `now` becomes a trailing " now" or " blend", the same suffix the single-ball call uses; the
  // sixaxis call has none.
  bool SetFixedCameraMode(const Jy::PureString& node, bool now) override {
    Note("fixed " + S(node) + (now ? " now" : " blend"));
    return true;
  }
  bool SetSingleBallCameraMode(std::int32_t ball, const Jy::PureString& centre, const Jy::PureString& low,
                               const Jy::PureString& high, const Jy::PureString& lowCamera,
                               const Jy::PureString& highCamera, bool now) override {
    // Fields follow the ball index, joined by commas, so empty node names give "single 0 ,,,,
    // blend".
    Note("single " + std::to_string(ball) + " " + S(centre) + "," + S(low) + "," + S(high) + "," +
         S(lowCamera) + "," + S(highCamera) + (now ? " now" : " blend"));
    return true;
  }
  bool SetSixaxisCameraMode(const Jy::PureString& centre, const Jy::PureString& low,
                            const Jy::PureString& high, const Jy::PureString& lowCamera,
                            const Jy::PureString& highCamera) override {
    Note("sixaxis " + S(centre) + "," + S(low) + "," + S(high) + "," + S(lowCamera) + "," + S(highCamera));
    return true;
  }
  bool SetPipCamera(const Jy::PureString& node) override {
    Note("pip " + S(node));
    return true;
  }
  void SetPipOff() override { Note("pipOff"); }
  std::int32_t PipMode() override { return pipSetting; }
  bool AttachToBall(std::int32_t ball, const Jy::PureString& node, std::int32_t mode,
                    float smoothing) override {
    // %g drops trailing zeros, so smoothing 0.5 prints " 0.5" and 0 prints " 0"; the leading space
    // separates it from the mode.
    char text[32];
    std::snprintf(text, sizeof text, " %g", static_cast<double>(smoothing));
    Note("attach " + std::to_string(ball) + " " + S(node) + " " + std::to_string(mode) + text);
    return true;
  }
  bool DetachFromBall(std::int32_t ball, const Jy::PureString& node) override {
    Note("detach " + std::to_string(ball) + " " + S(node));
    return true;
  }
  bool DetachFromAllBall(const Jy::PureString& node) override {
    Note("detachAll " + S(node));
    return true;
  }
  bool GetNodeMatrix(const Jy::PureString& node, Jy::Matrix_float& matrix) override {
    // For an unknown node this returns false and leaves matrix untouched.
    auto found = nodes.find(S(node));
    if (found == nodes.end()) return false;
    matrix = found->second;
    return true;
  }
  bool SetNodeMatrix(const Jy::PureString& node, const Jy::Matrix_float& matrix) override {
    // A missing node is not added; only a seeded entry is overwritten.
    auto found = nodes.find(S(node));
    if (found == nodes.end()) return false;
    found->second = matrix;
    return true;
  }
  std::vector<std::string> Take() {
    // A moved-from vector is valid but unspecified, so the clear makes sure the next requests
    // start from an empty list.
    std::vector<std::string> taken = std::move(calls);
    calls.clear();
    return taken;
  }

 private:
  // Builds the std::string from the PureString's pointer and length, with no reliance on a
  // terminator.
  static std::string S(const Jy::PureString& text) {
    return std::string(text.data, static_cast<std::size_t>(text.length));
  }
  void Note(const std::string& call) { calls.push_back(call); }
};

// Function-local static: one ViewLog for the whole test program, created on first use, so calls,
// pipSetting and nodes carry over between tests unless reset.
inline ViewLog& Views() {
  static ViewLog views;
  return views;
}

// Notes "<name> <text>" for text signals.
class TextRec : public VXTargetClass<TextRec, VXTarget> {
 public:
  // Registers the type as "TextRec" with one slot "u" bound to OnText; WatchManager connects the
  // manager's "selected" signal to that slot.
  static void DescribeType(VXTypeBuilder<TextRec>& type) {
    type.Name("TextRec");
    type.Slot<&TextRec::OnText>("u");
  }
  void OnText(const VXUcs2& text) {
    Jy::String utf8;
    // Converts the UCS-2 text to UTF-8 before it is logged.
    utf8.format("%n", text);
    // The first six characters of the name's text are dropped; the entry is the remainder, a space
    // and the signal's text.
    BallsTest::Log().push_back(StockTest::Text(GetName()).substr(6) + " " +
                               std::string(utf8.data, static_cast<std::size_t>(utf8.length)));
  }
};

// Every signal of the camera manager (and the NG's with ng) is watched.
inline void WatchManager(Objects& objects, Lines& lines, bool ng) {
  // The recorder and its connection line must be in the lists before the table is built, which is
  // why they are appended here.
  objects.emplace_back("selected", "TextRec");
  lines.push_back("cm.connect(\"selected\", selected, \"u\")");
  // The signal names and their argument codes go to BallsTest::Watch, which receives the same
  // objects and lines to extend.
  BallsTest::Watch("cm",
                   {{"splitScreenMode", "b"},
                    {"default", "i"},
                    {"disabled", "v"},
                    {"enabled", "v"},
                    {"cameraJustPressed", "v"},
                    {"ps3_specialViewPressed", "v"},
                    {"ps3_specialViewActivated", "v"},
                    {"ps3_specialViewDeactivated", "v"},
                    {"changeNotAllowed", "v"},
                    {"laying", "v"},
                    {"standing", "v"}},
                   objects, lines);
  // With ng the manager is created as CameraManagerNG (see AllObjects), and its five extra signals
  // are watched too.
  if (ng) {
    BallsTest::Watch("cm",
                     {{"cameraJustPressedMultiball", "v"},
                      {"defaultMulti", "i"},
                      {"singleCameraSelected", "i"},
                      {"splitScreenCameraSelected", "v"},
                      {"multiCameraSelected", "i"}},
                     objects, lines);
  }
}

// Build settings: by default no ng, single-player mode, two balls and no permanent buffer. Each
// setter returns *this so calls chain, e.g. Options().Mode(kMultiplayerSplitScreen).
struct Options {
  bool ng = false;
  RVNMultiplayerMode mode = kMultiplayerSingle;
  std::int32_t balls = 2;
  PlatformLib::PPtr<PlatformLib::DataBuffer> permanent;

  Options& Ng() {
    ng = true;
    return *this;
  }
  Options& Mode(RVNMultiplayerMode m) {
    mode = m;
    return *this;
  }
  Options& Balls(std::int32_t n) {
    balls = n;
    return *this;
  }
  Options& Permanent(const PlatformLib::PPtr<PlatformLib::DataBuffer>& buffer) {
    permanent = buffer;
    return *this;
  }
};

// Two cameras "c0" (index 0, "Cam:Low") and "c1" (index 1, "Cam:High"),
// each with its own five nodes, and balls "b0".. .
struct Bench {
  BallsTest::Table t;
  // Both are looked up by name in the constructor body, once t exists.
  CameraManager* cm = nullptr;
  BallManager* bm = nullptr;

  static Objects AllObjects(const Options& o, Objects extra, Lines& lines) {
    // The types are registered before any object in the list names them.
    VXRegisterTypes<TextRec>();
    RegisterCameraTypes();
    Objects objects = {
        {"cm", o.ng ? "CameraManagerNG" : "CameraManager"}, {"c0", "Camera"}, {"c1", "Camera"}};
    // Balls are named b0 up to b<balls-1>; with the default of 2 that is b0 and b1.
    for (std::int32_t i = 0; i < o.balls; ++i) objects.emplace_back("b" + std::to_string(i), "Ball");
    for (int c = 0; c < 2; ++c) {
      const std::string n = "c" + std::to_string(c);
      const std::string k = c == 0 ? "lo" : "hi";
      // Each block goes to the front of lines, so the final order is c1's seven settings, then
      // c0's, then the caller's own lines. c0's cameraName is "Cam:lo" and its nodes are loC, loB,
      // loT, loBc, loTc; c1 uses the "hi" prefix.
      lines.insert(lines.begin(),
                   {n + ".index = " + std::to_string(c), n + ".cameraName = \"Cam:" + k + "\"",
                    n + ".centerDummy = \"" + k + "C\"", n + ".bottomLimitDummy = \"" + k + "B\"",
                    n + ".topLimitDummy = \"" + k + "T\"", n + ".bottomCamera = \"" + k + "Bc\"",
                    n + ".topCamera = \"" + k + "Tc\""});
    }
    // Extras come after the cameras and balls and before the watched recorders.
    objects.insert(objects.end(), extra.begin(), extra.end());
    WatchManager(objects, lines, o.ng);
    return objects;
  }
  // Plain function used as the table's install hook; it points the camera host at the shared
  // ViewLog.
  static void Install(VXTable& table) { table.SetCameraHost(&Views()); }

  // t is built first, through Build, so cm and bm can only be fetched in the body; viewHeld is
  // then cleared so no held view carries into the test.
  Bench(Objects extra = {}, Lines lines = {}, const Options& o = {}) : t(Build(o, std::move(extra), lines)) {
    cm = t.Get<CameraManager>("cm");
    bm = t.Get<BallManager>("bm");
    controller.activeNode->viewHeld = 0;
  }
  static BallsTest::Table Build(const Options& o, Objects extra, Lines& lines) {
    // Cleared before construction, so requests from earlier tests are gone while those made as the
    // table is built remain.
    Views().calls.clear();
    controller.activeNode->orientation = 0;
    const Objects objects = AllObjects(o, std::move(extra), lines);
    // Without a buffer, the plain Install hook is enough.
    if (o.permanent.Get() == nullptr) return BallsTest::Table(objects, lines, &Install, {}, o.mode);
    // InstallWithStorage receives only the table, so the buffer reaches it through this static,
    // which is set just for the constructor call.
    sPermanent = o.permanent;
    BallsTest::Table table(objects, lines, &InstallWithStorage, {}, o.mode);
    // No buffer may outlive the program's own statics.
    sPermanent = PlatformLib::PPtr<PlatformLib::DataBuffer>();
    return table;
  }
  // Empty outside Build.
  static inline PlatformLib::PPtr<PlatformLib::DataBuffer> sPermanent;
  static void InstallWithStorage(VXTable& table) {
    Install(table);
    table.SetPermanentBuffer(sPermanent);
  }

  // The ball's speed along z; in play unless captured.
  void Move(std::int32_t ball, float speed) {
    // Replaces the velocity of the physics ball behind "b<ball>"; that ball must exist, so ball 2
    // needs Options().Balls(3) or more.
    t.Get<VXBall>(("b" + std::to_string(ball)).c_str())->GetPhysicsBall()->velocity =
        Jy::Vector3_float(0.0f, 0.0f, speed);
  }
  void InGame(std::uint32_t mask) {
    // Bit i of mask sets ball i: mask 5 (binary 101) puts balls 0 and 2 in game and ball 1 out;
    // bits beyond the ball count are ignored.
    for (std::int32_t i = 0; i < t.table->GetBallCount(); ++i)
      t.table->SetBallInGame(i, ((mask >> i) & 1u) != 0);
  }
  void Clear() {
    // Empties both logs so that a test sees only what follows.
    Views().calls.clear();
    BallsTest::Log().clear();
  }
};

// Tests read the signal log through this; each call returns only what was logged since the
// previous one.
inline std::vector<std::string> Log() { return BallsTest::TakeLog(); }

}  // namespace CameraTest
