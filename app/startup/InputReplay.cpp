/*
 * Replays or records per-frame player input and writes a per-frame trace of game state. open reads
 * and parses a recording, fixes the tables' seed if it names one, and hooks the controller's node
 * source; beginFrame then either plays the recorded sample into the gamepad feed and touch list or
 * captures what the devices give. applyToNode turns the current sample into the node's outputs
 * during the tick, and endFrame assembles the played sample, records it, restarts a finished game
 * on a Start press and writes the trace line. mSample and mPrevious carry the current and previous
 * frame between these calls, so the order is open, then beginFrame, tick and endFrame per frame,
 * then finish.
 */
#include "app/startup/InputReplay.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/flow/GameFlowObject_Table.h"
#include "app/flow/HotSeatMetaGame.h"
#include "app/startup/HostApp.h"
#include "app/startup/OutputFiles.h"
#include "app/startup/RecordingText.h"
#include "gui/GUI.h"
#include "gui/screens/GUIScreen.h"
#include "host/FrameImage.h"
#include "host/input/InputFeed.h"
#include "host/input/RecordedDevices.h"
#include "jy/core/Fnv1a.h"
#include "menu/GUIPauseMenuObject.h"
#include "menu/InGameGUILayer.h"
#include "menu/InGameUIInterface.h"
#include "menu/layers/BasicGUILayer.h"
#include "rvn/balls/BallManager.h"
#include "rvn/balls/VXBall.h"
#include "rvn/runtime/VXTable.h"
#include "shell/GameFlow.h"
#include "table/PlayTable.h"
#include "table/physics/Ball.h"

namespace {

// A recording is read whole; larger files are not recordings.
constexpr std::size_t kMaxRecordingBytes = 64u << 20;

// A launch pressed all the way counts as a button's, anything less as an
// analog control's (the launcher shapes the two differently).
constexpr std::uint8_t kLaunchButton = 1;
constexpr std::uint8_t kLaunchAnalog = 2;

// The key that restarts a paused game also starts a new one after game over.
constexpr std::uint32_t kStartButton = cGUIPauseMenuObject::kRestartButton;

// Raw IEEE bits make the trace exact and comparable between runs, e.g. 1.0f is written as
// 3f800000.
std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// FNV-1a over the picture's bytes.
std::uint64_t pictureHash(const Host::FrameImage& picture) {
  Jy::Fnv1a64 hash;
  hash.add(picture.rgba.data(), picture.rgba.size());
  return hash.value();
}

// Null unless the table state is the current game-flow object, is post-initialised and its table
// has a host, so the trace writes "-" and the restart check does nothing in menus or mid-load.
VXTable* playedTable() {
  GameFlowObject_Table* state = GameFlowObject_Table::m_Instance;
  if (state == nullptr || state != gameFlow.current() || !state->IsPostInitialized()) return nullptr;
  VXTable* table = state->GetTable(0);
  return table != nullptr && table->GetHost() != nullptr ? table : nullptr;
}

}  // namespace

// Unhooks the globals so none of them keeps pointing at this object after it is gone.
InputReplay::~InputReplay() { close(); }

void InputReplay::close() {
  // Both the function and the context must match, so a node source installed by another object
  // stays in place.
  if (controller.nodeSource == &InputReplay::applyToNode && controller.nodeSourceContext == this) {
    controller.nodeSource = nullptr;
    controller.nodeSourceContext = nullptr;
  }
  if (Jy::gamepadFeed == &mFeed) Jy::gamepadFeed = nullptr;
  if (eaglTouches == &mTouches) eaglTouches = nullptr;
  // The seed is released only if this object fixed it.
  if (mSeedFixed) GameFlowObject_Table::SetFixedSeed(std::nullopt);
  mSeedFixed = false;
  if (mTrace != nullptr) std::fclose(mTrace);
  mTrace = nullptr;
}

bool InputReplay::open(const std::string& inputPath, const std::string& recordPath,
                       const std::string& tracePath, std::string& error) {
  if (!inputPath.empty()) {
    // Cleared so whyNotReadable sees the open's own error, not a stale one.
    errno = 0;
    // Opened at the end so tellg gives the file's size.
    std::ifstream file(inputPath, std::ios::binary | std::ios::ate);
    // A folder opens too, and reads as no size at all.
    std::error_code folderError;
    if (!file || std::filesystem::is_directory(inputPath, folderError)) {
      error = "cannot read the recording " + inputPath + ": " + whyNotReadable(inputPath, errno);
      return false;
    }
    const std::streamoff size = file.tellg();
    // tellg gives -1 on failure; the limit is 64 << 20 = 67108864 bytes.
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxRecordingBytes) {
      error = "the recording " + inputPath + " is larger than a recording can be";
      return false;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    // Back to the start before reading the whole text.
    file.seekg(0);
    if (!file.read(text.data(), size)) {
      error = "cannot read the recording " + inputPath;
      return false;
    }
    std::string why;
    if (!mRecording.parse(text.data(), text.size(), why)) {
      error = "the recording " + inputPath + " is not a recording: " + why +
              RecordingText::foundOnLine(text, why);
      return false;
    }
    mReplaying = true;
    mRunFrames = namedFrames(text);
    // Without a "# frames N" comment the run lasts one past the last entry's frame: a last entry
    // at frame 299 gives 300 frames.
    if (mRunFrames == 0 && !mRecording.entries().empty()) mRunFrames = mRecording.entries().back().frame + 1;
    if (mRecording.seed()) {
      GameFlowObject_Table::SetFixedSeed(mRecording.seed());
      mSeedFixed = true;
    }
    // From here on the controller reads the player's node from the recording instead of the
    // devices.
    controller.nodeSource = &InputReplay::applyToNode;
    controller.nodeSourceContext = this;
  }
  // Kept even while replaying, but finish writes a recording only when not replaying.
  mRecordPath = recordPath;
  if (!tracePath.empty()) {
    mTrace = std::fopen(tracePath.c_str(), "wb");
    if (mTrace == nullptr) {
      // Saved before canWriteFile, which may change errno.
      const int reason = errno;
      std::string why;
      error = "cannot write the trace " + tracePath + ": " +
              (canWriteFile(tracePath, why) ? std::strerror(reason) : why);
      // Undoes what a successful recording read installed, so a failed open leaves nothing hooked.
      close();
      return false;
    }
    mTracePath = tracePath;
    std::fputs(kTraceHeader, mTrace);
  }
  return true;
}

std::uint64_t InputReplay::namedFrames(const std::string& text) { return RecordingText::namedFrames(text); }

void InputReplay::beginFrame(std::uint64_t frame) {
  // The previous sample feeds the view's press edge and the Start edge.
  mPrevious = mSample;
  if (mReplaying) {
    mSample = mRecording.at(frame);
    // The recording stands in for the devices: installed every frame, since
    // a window's feed may attach after the replay opened.
    Jy::gamepadFeed = &mFeed;
    // The recorded fingers keep their ids.
    Host::playSample(mSample, mFeed, mTouches);
    eaglTouches = &mTouches;
    return;
  }
  // Cleared every frame so no touches, pointer or wheel from the last frame linger.
  mDevices = Host::InputSample{};
  if (Jy::gamepadFeed != nullptr) {
    Jy::gamepadFeed->peek(mButtons, mKeys, mAxes);
    Jy::gamepadFeed->peekPointer(mDevices.pointer, mDevices.pointerX, mDevices.pointerY, mDevices.wheel);
    // Past what a recording holds the count is cut, as a device gives no more.
    if (mDevices.wheel > Host::InputSample::kMaxWheel) mDevices.wheel = Host::InputSample::kMaxWheel;
    if (mDevices.wheel < -Host::InputSample::kMaxWheel) mDevices.wheel = -Host::InputSample::kMaxWheel;
    // Pointer coordinates become view fractions only while a pointer is present; otherwise both
    // are 0.
    mDevices.pointerX = mDevices.pointer ? Host::viewFraction(mDevices.pointerX) : 0.0f;
    mDevices.pointerY = mDevices.pointer ? Host::viewFraction(mDevices.pointerY) : 0.0f;
  } else {
    mButtons = 0;
    mKeys = 0;
    for (float& axis : mAxes) axis = 0.0f;
  }
  if (eaglTouches != nullptr) {
    const Jy::EAGLTouchList& list = *eaglTouches;
    // Stops once the sample's touch slots are full; a skipped negative id takes no slot.
    for (std::int32_t i = 0; i < list.count && mDevices.touchCount < Host::InputSample::kMaxTouches; ++i) {
      // Ids a recording cannot hold are left out.
      if (list[i].id < 0) continue;
      Host::InputSample::Touch& t = mDevices.touches[static_cast<std::size_t>(mDevices.touchCount++)];
      t.id = list[i].id;
      t.x = Host::viewFraction(list[i].x);
      t.y = Host::viewFraction(list[i].y);
    }
  }
}

// Static trampoline for the controller; context is the InputReplay that open registered.
void InputReplay::applyToNode(Controller::Node& node, void* context) {
  auto* self = static_cast<InputReplay*>(context);
  applySample(self->mSample, self->mPrevious.view, node);
}

void InputReplay::applySample(const Host::InputSample& sample, bool viewBefore, Controller::Node& node) {
  node.leftFlipperStrength = sample.leftFlipper;
  // Any positive pressure counts as the flipper being down.
  node.leftFlipper = sample.leftFlipper > 0.0f ? 1 : 0;
  node.rightFlipperStrength = sample.rightFlipper;
  node.rightFlipper = sample.rightFlipper > 0.0f ? 1 : 0;
  node.launchStrength = sample.launch;
  node.launch = sample.launch > 0.0f ? 1 : 0;
  // A launch of 1.0 or more comes out as source 1, 0.4 as 2, and 0 or less as 0.
  node.launchSource = sample.launch <= 0.0f ? 0 : (sample.launch >= 1.0f ? kLaunchButton : kLaunchAnalog);
  node.nudge[0] = sample.nudgeX;
  node.nudge[1] = sample.nudgeY;
  node.viewHeld = sample.view ? 1 : 0;
  // Pressed only on the first frame the view is held: previous false, current true.
  node.viewPressed = sample.view && !viewBefore ? 1 : 0;
  // Only the Start bit is set or cleared; the node's other buttons are kept.
  node.buttons = sample.start ? (node.buttons | kStartButton) : (node.buttons & ~kStartButton);
}

Host::InputSample InputReplay::sampleOf(const Controller::Node& node) {
  Host::InputSample sample;
  // A strength counts only while its flipper flag is set; a negative launch strength reads as 0.
  sample.leftFlipper = node.leftFlipper != 0 ? node.leftFlipperStrength : 0.0f;
  sample.rightFlipper = node.rightFlipper != 0 ? node.rightFlipperStrength : 0.0f;
  sample.launch = node.launchStrength > 0.0f ? node.launchStrength : 0.0f;
  sample.nudgeX = node.nudge[0];
  sample.nudgeY = node.nudge[1];
  sample.start = (node.buttons & kStartButton) != 0;
  sample.view = node.viewHeld != 0;
  return sample;
}

void InputReplay::endFrame(std::uint64_t frame, const Host::FrameImage* picture, bool drawn) {
  // Replaying, the played input is the recorded sample; live, it is the node's outputs plus the
  // raw device state captured in beginFrame.
  Host::InputSample played = mReplaying ? mSample : sampleOf(controller.nodes[0]);
  if (!mReplaying) {
    played.buttons = mButtons;
    played.keys = mKeys;
    played.touchCount = mDevices.touchCount;
    played.touches = mDevices.touches;
    played.pointer = mDevices.pointer;
    played.pointerX = mDevices.pointerX;
    played.pointerY = mDevices.pointerY;
    played.wheel = mDevices.wheel;
    for (std::int32_t axis = 0; axis < Jy::GamepadAxis::count; ++axis) played.axes[axis] = mAxes[axis];
  }
  // Recording stops at its first failure; finish reports it.
  if (!mReplaying && !mRecordPath.empty() && !mRecordFailed)
    mRecordFailed = !mRecording.record(frame, played);
  // Live, mSample holds this frame so the next beginFrame moves it into mPrevious.
  if (!mReplaying) mSample = played;
  // Start begins a new game once the last one is over.
  if (played.start && !mPrevious.start) {
    VXTable* table = playedTable();
    if (table != nullptr && table->IsGameOver()) GameFlowObject_Table::m_Instance->RestartReported();
  }
  if (mTrace != nullptr) std::fputs(traceLine(frame, picture, drawn, mViewRenders).c_str(), mTrace);
}

std::string InputReplay::menuTrace() {
  std::string screens;
  std::int32_t focus = -1;
  std::int32_t racers = 0;
  // Each shown race arrow's place along its line, in whole percent.
  std::string race;
  for (const Jy::SharedPointer<GUI::cGUILayer>& layer : GUI::gGUI.GetActiveLayers()) {
    // The HUD over a running table is the table's face, not a menu screen;
    // only the race it shows is told.
    if (dynamic_cast<const cInGameUIInterface*>(layer.get()) != nullptr) {
      if (const auto* hud = dynamic_cast<const cInGameGUILayer2*>(layer.get());
          hud != nullptr && hud->IsShown()) {
        const cTableGUILayoutComponent& layout = hud->GetLayout();
        racers += layout.ShownRaceArrows();
        for (std::int32_t colour = 0; colour < cTableGUILayoutComponent::kRaceColours; ++colour)
          if (layout.GetArrow(colour).place.shown) {
            race += ' ';
            // Progress is clamped to 0..1 and rounded to whole percent: 0.334 gives 33.
            race += std::to_string(std::lround(std::clamp(layout.GetProgress(colour), 0.0f, 1.0f) * 100.0f));
          }
      }
      continue;
    }
    if (layer.get() != nullptr && layer->GetClass()->IsInstanceOf(&cBasicGUILayer::s_ClassRTI)) {
      // A plain layer is named after itself; its focus is its components'.
      const auto* basic = static_cast<const cBasicGUILayer*>(layer.get());
      if (!screens.empty()) screens += ",";
      screens.append(basic->GetLayerName().data, static_cast<std::size_t>(basic->GetLayerName().length));
      // Later layers overwrite the focus, so the last focused layer in the active list wins.
      if (basic->GetFocusedComponentId() >= 0) focus = basic->GetFocusedComponentId();
      continue;
    }
    // Layers that are neither plain layers nor screen collections add nothing.
    if (layer.get() == nullptr || !layer->GetClass()->IsInstanceOf(&GUI::cGUIScreenCollection::s_ClassRTI))
      continue;
    auto* collection = static_cast<GUI::cGUIScreenCollection*>(layer.get());
    // In drawing order: the screens beneath, then the current one.
    auto name = [&screens](const GUI::cGUIScreen* screen) {
      if (!screens.empty()) screens += ",";
      screens.append(screen->GetName().data, static_cast<std::size_t>(screen->GetName().length));
    };
    for (const GUI::cGUIScreen* screen : collection->mActiveScreens)
      if (screen->IsActive()) name(screen);
    if (collection->mCurrent != nullptr && collection->mCurrent->IsActive()) {
      name(collection->mCurrent);
      // The topmost collection takes input first: its focus is the one shown.
      focus = collection->mCurrent->GetFocusedComponentId();
    }
  }
  std::string text = " <";
  text += currentGameStateName();
  text += " | ";
  text += screens.empty() ? "-" : screens;
  text += " | ";
  text += focus < 0 ? "-" : std::to_string(focus);
  // The race part appears only while at least one arrow is shown.
  if (racers > 0) text += " | race " + std::to_string(racers) + race;
  return text + ">";
}

std::string InputReplay::traceLine(std::uint64_t frame, const Host::FrameImage* picture, bool drawn,
                                   std::uint64_t& viewRenders) {
  char part[160];
  std::snprintf(part, sizeof part, "%llu", static_cast<unsigned long long>(frame));
  std::string line = part;
  if (const VXTable* table = playedTable()) {
    std::snprintf(part, sizeof part, " %08x", bits(table->GetGameClock()));
    line += part;
    for (std::int32_t i = 0; i < table->GetBallCount(); ++i) {
      const VXBall* ball = table->GetBall(i);
      const Physics::Ball* physics = ball != nullptr ? ball->GetPhysicsBall() : nullptr;
      // Balls without a physics ball are left out, but the index stays the table's, so indices can
      // skip.
      if (physics == nullptr) continue;
      std::snprintf(part, sizeof part, " [%d %08x %08x %08x %08x %08x %08x]", i, bits(physics->position.x),
                    bits(physics->position.y), bits(physics->position.z), bits(physics->velocity.x),
                    bits(physics->velocity.y), bits(physics->velocity.z));
      line += part;
    }
    std::snprintf(part, sizeof part, " %llu", static_cast<unsigned long long>(table->GetScore()));
    line += part;
    // Run, balls left, player and players appear only when the table has a ball manager.
    if (const BallManager* manager = BallManagerOf(table)) {
      std::snprintf(part, sizeof part, " %d %d %d %d", manager->Run ? 1 : 0, manager->BallsLeft,
                    manager->Player, manager->Players);
      line += part;
    }
    line += table->IsGameOver() ? " 1" : " 0";
    // The main view, when the host drew one since the last line.
    const Table::DrawnView& view = table->GetHost()->drawnView;
    // The view is written only when the host's render count moved since the last written view; the
    // count is updated through the reference so it persists across calls.
    if (view.renders != viewRenders) {
      viewRenders = view.renders;
      line += " {";
      // All sixteen matrix entries as float bits, in the matrix's own order.
      for (int i = 0; i < 16; ++i) {
        std::snprintf(part, sizeof part, i == 0 ? "%08x" : " %08x", bits(view.viewProjection.m[i]));
        line += part;
      }
      std::snprintf(part, sizeof part, " %d %d %d %d}", view.x, view.y, view.width, view.height);
      line += part;
    }
  } else {
    line += " -";
  }
  line += menuTrace();
  // An undrawn frame writes "-"; a drawn frame without a kept picture writes nothing for it.
  if (!drawn) {
    line += " -";
  } else if (picture != nullptr && !picture->empty()) {
    std::snprintf(part, sizeof part, " %016llx", static_cast<unsigned long long>(pictureHash(*picture)));
    line += part;
  }
  return line + "\n";
}

bool InputReplay::finish(std::string& error) {
  bool ok = true;
  // A failing fclose means buffered trace lines may not have reached the file.
  if (mTrace != nullptr && std::fclose(mTrace) != 0) {
    error = "cannot write the trace " + mTracePath;
    ok = false;
  }
  mTrace = nullptr;
  // mTrace is already null, so close does not close the trace a second time.
  close();
  // A replay never overwrites its recording path.
  if (!mRecordPath.empty() && !mReplaying) {
    const std::string text = mRecording.text();
    std::ofstream file(mRecordPath, std::ios::binary);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A failed recording is still written as far as it got; the error reports the first reason, so
    // a trace error set earlier is not replaced.
    if (!file.flush() || mRecordFailed) {
      if (ok)
        error = mRecordFailed ? "the recording outgrew what a recording may hold"
                              : "cannot write the recording " + mRecordPath;
      ok = false;
    }
  }
  return ok;
}
