/*
 * Turns the running table's launchers into touch plungers. PostInitialize collects the table's
 * launcher objects and gives each a rectangle in display fractions, from the first table-info
 * record whose name is a prefix of the launcher's name or else a default by launcher side. Each
 * Update reports game start and end, picks the first enabled launcher, takes a new touch inside
 * its rectangle, turns the finger's depth into launch strength, drops the strength to zero when
 * the finger lifts, and steps a timed hint. cSimpleInGamePlunger reads the raw touches.
 * cInGamePlunger is a GUI component that shows and hides itself with a clip, measures the drag
 * through its movie nodes and launches on a tap while no game runs.
 */
#include "menu/hud/InGamePlunger.h"

#include <cmath>

#include "content/OnlineConfig.h"
#include "content/TableInfo.h"
#include "gui/GUILog.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "jy/scene/Space.h"
#include "menu/GUIPauseMenuObject.h"
#include "menu/MenuTableGame.h"
#include "menu/hud/HudInput.h"
#include "rvn/controller/ControllerInterfaces.h"
#include "rvn/runtime/VXTable.h"
#include "shell/Applet.h"
#include "table/PlayTable.h"

namespace {

// Where a plunger sits without a record of its own: the lower three
// quarters of its half of the display.
constexpr float kDefaultY = 0.5f;
constexpr float kDefaultWidth = 0.25f;
constexpr float kDefaultHeight = 0.75f;
constexpr float kLeftDefaultX = 0.0f;
constexpr float kRightDefaultX = 0.5f;

// A zero prefix length matches every name.
bool isPrefix(const char* prefix, std::int32_t prefixLength, const VXStr& name) {
  if (prefixLength > name.length) return false;
  for (std::int32_t i = 0; i < prefixLength; ++i) {
    if (prefix[i] != name.data[i]) return false;
  }
  return true;
}

// Plain substring search over the name's bytes.
bool contains(const VXStr& name, const char* part) {
  const std::int32_t n = static_cast<std::int32_t>(std::char_traits<char>::length(part));
  for (std::int32_t i = 0; i + n <= name.length; ++i) {
    if (std::char_traits<char>::compare(name.data + i, part, static_cast<std::size_t>(n)) == 0) return true;
  }
  return false;
}

}  // namespace

cInGamePlungerBase::cInGamePlungerBase(bool secondTable)
    : mSecondTable(secondTable), mHintTimer(cQRTOnlineConfigBase::GetPlungerHelperAppaerTimer()) {}

cInGamePlungerBase::~cInGamePlungerBase() {
  if (mTrackedTouch != -1) controller.releaseTouch(mTrackedTouch);
}

bool cInGamePlungerBase::GameRunning() const { return mHost != nullptr && mHost->gameRunning; }

void cInGamePlungerBase::PostInitialize(PlayTable* host) {
  mHost = host;
  // Without a host, or when its owner is not a VXTable, no launcher is found and the plunger stays
  // without entries.
  mTable = host != nullptr ? dynamic_cast<VXTable*>(host->owner) : nullptr;
  InitPlungers();
}

// NaN and infinities fail, and so do zero or negative sizes. The rectangle must lie inside the
// unit square: x 0.6 with width 0.5 reaches 1.1 and fails.
bool cInGamePlungerBase::IsValidRect(const float (&values)[4]) {
  for (float v : values) {
    if (!std::isfinite(v)) return false;
  }
  const float x = values[0];
  const float y = values[1];
  const float width = values[2];
  const float height = values[3];
  if (!(width > 0.0f) || !(height > 0.0f)) return false;
  return x >= 0.0f && y >= 0.0f && x + width <= 1.0f && y + height <= 1.0f;
}

void cInGamePlungerBase::InitPlungers() {
  // Entries are rebuilt from nothing, so a second call doesn't add duplicates.
  mPlungers.resize(0);
  mActiveEntry = kNone;
  if (mTable == nullptr) return;
  const TableInfo* info = mHost != nullptr ? mHost->info : nullptr;
  VXTypeManager::VXMultiMapIterator objects =
      mTable->GetTypeManager().GetIterator(VXStr::Ref("VXControllerInterfaceBase"));
  VXTarget* object = nullptr;
  while (objects.GetNext(object)) {
    auto* launcher = dynamic_cast<VXControllerInterfaceBase*>(object);
    if (launcher == nullptr) continue;
    const VXStr& name = launcher->GetName();
    // A launcher counts when it says so itself or when its name holds kLaunchControlName.
    if (!launcher->IsLauncher() && !contains(name, kLaunchControlName)) continue;
    sPlungerEntry entry;
    entry.target = launcher;
    bool placed = false;
    const std::int32_t records = info != nullptr ? info->plungerCount : 0;
    // The loop stops at the first matching record and reads no more than plungerCount records and
    // no more than kMaxPlungers.
    for (std::int32_t i = 0; !placed && i < records && i < TableInfo::kMaxPlungers; ++i) {
      const TableInfo::Plunger& record = info->plungers[i];
      const std::int32_t length =
          record.length < 0 ? 0 : (record.length > TableInfo::kMaxPlungerNameBytes ? 0 : record.length);
      if (!isPrefix(record.name, length, name)) continue;
      placed = true;
      if (!IsValidRect(record.values)) {
        // The record comes with a downloaded table: a rectangle that is no
        // rectangle on the display takes the launcher's default one.
        JY_LOG(log_gui, Jy::logWarning,
               "the plunger record of %n is not a rectangle on the display: default used", name);
        placed = false;
        // A bad record ends the search: later records are not tried and the defaults are used.
        break;
      }
      entry.x = record.values[0];
      entry.y = record.values[1];
      entry.width = record.values[2];
      entry.height = record.values[3];
      // The side follows where the rectangle starts: x 0.55 gives the right side.
      entry.side = entry.x < 0.5f ? kSideLeft : kSideRight;
    }
    if (!placed) {
      // Only kLauncherLeft gives the left side; every other launcher mode gives the right.
      entry.side =
          launcher->LauncherMode == VXControllerInterfaceBase::kLauncherLeft ? kSideLeft : kSideRight;
      entry.x = entry.side == kSideLeft ? kLeftDefaultX : kRightDefaultX;
      entry.y = kDefaultY;
      entry.width = kDefaultWidth;
      entry.height = kDefaultHeight;
    }
    mPlungers.add(entry);
  }
}

// The current entry is kept while it is enabled. Otherwise the first enabled entry in list order
// is chosen. The result is true only when the choice changed, including a change to none.
bool cInGamePlungerBase::CheckPlungers() {
  if (mActiveEntry != kNone && mPlungers[mActiveEntry].target->IsEnabled()) return false;
  const std::int32_t before = mActiveEntry;
  mActiveEntry = kNone;
  for (std::int32_t i = 0; i < mPlungers.count; ++i) {
    if (mPlungers[i].target->IsEnabled()) {
      mActiveEntry = i;
      break;
    }
  }
  return mActiveEntry != before;
}

void cInGamePlungerBase::Activate() {
  mActive = true;
  mActiveEntry = kNone;
  mPulling = false;
  mSide = 0;
  // Starts with the plunger laid down and no touch held; entries are chosen again by the next
  // Update.
  DeactivatePlunger(true);
  ActivateHelperIfNeeded(false);
  mPlungerAnim = 0.0f;
}

void cInGamePlungerBase::Deactivate() {
  mActive = false;
  DropTouch();
  mTakesTouches = false;
  mPulling = false;
  DeactivateHelperIfNeeded(false);
}

// The base form ignores the immediate flag: touch, pull and touch taking all stop at once.
void cInGamePlungerBase::DeactivatePlunger(bool) {
  DropTouch();
  mPulling = false;
  mTakesTouches = false;
}

void cInGamePlungerBase::DropTouch() {
  if (mTrackedTouch != -1) controller.releaseTouch(mTrackedTouch);
  mTrackedTouch = -1;
}

void cInGamePlungerBase::TrackTouches() {
  // A tracked finger that is no longer on the screen is let go before anything new is taken.
  if (mTrackedTouch != -1 && HudInput::FindTouch(mTrackedTouch) == nullptr) DropTouch();
  if (mTrackedTouch != -1 || !mTakesTouches || mActiveEntry == kNone) return;
  const sPlungerEntry& entry = mPlungers[mActiveEntry];
  const std::int32_t count = HudInput::TouchCount();
  for (std::int32_t i = 0; i < count; ++i) {
    const Jy::Gamepad::Touch& touch = HudInput::TouchAt(i);
    if (!HudInput::IsNewTouch(touch)) continue;
    // The rectangle is in display fractions and its edges count as inside; only a touch that
    // started this frame is taken.
    if (touch.x < entry.x || touch.x > entry.x + entry.width || touch.y < entry.y ||
        touch.y > entry.y + entry.height)
      continue;
    // The finger is the plunger's: it never flips or nudges.
    mTrackedTouch = touch.id;
    controller.lockTouch(touch.id);
    HudInput::ReleaseFlipper(TableNode(), mSide);
    return;
  }
}

// Depth is the finger's fraction down the rectangle, clamped to 0..1: y 0.8 in a rectangle at y
// 0.5 with height 0.5 gives 0.6. No touch or no entry gives 0.
float cInGamePlungerBase::TouchDepth() const {
  const Jy::Gamepad::Touch* touch = HudInput::FindTouch(mTrackedTouch);
  if (touch == nullptr || mActiveEntry == kNone) return 0.0f;
  const sPlungerEntry& entry = mPlungers[mActiveEntry];
  const float p = (touch->y - entry.y) / entry.height;
  return p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
}

void cInGamePlungerBase::ProcessPlunger() {
  const float p = TouchDepth();
  // The first tracked frame only records where the pull starts; strength starts at nothing.
  if (!mPulling) {
    mPulling = true;
    mPullStart = p;
    SetPlungerPressure(0.0f);
    return;
  }
  // A pull that starts on the bottom edge has no travel: it stays at the
  // start strength.
  const float travel = 1.0f - mPullStart;
  // The remaining travel to the bottom maps onto kPullRange above kPullBase: starting at 0.2 and
  // reaching 0.6 covers half the travel of 0.8, giving kPullBase plus half of kPullRange, and the
  // bottom edge gives kPullBase plus kPullRange.
  float pressure = travel > 0.0f ? (p - mPullStart) * kPullRange / travel + kPullBase : kPullBase;
  // Above the starting point the strength falls below the base, not below
  // nothing.
  if (pressure < 0.0f) pressure = 0.0f;
  SetPlungerPressure(pressure);
}

void cInGamePlungerBase::SetPlungerPressure(float value) {
  HudInput::SetLaunchStrength(TableNode(), value);
  // mPlungerAnim mirrors the strength for the drawn plunger.
  mPlungerAnim = value;
}

// Order matters: game start and end callbacks come first, entries are checked only while a game
// runs, touches are taken before the pull is measured, and the hint is stepped last with this
// frame's pull state.
void cInGamePlungerBase::Update(float dt) {
  const bool running = GameRunning();
  if (running != mGameRunning) {
    mGameRunning = running;
    if (running) {
      OnGameStarted();
    } else {
      OnGameEnd();
    }
  }
  if (running && CheckPlungers()) {
    if (mActiveEntry != kNone) {
      ActivatePlunger(false);
    } else {
      DeactivatePlunger(false);
    }
  }
  TrackTouches();
  // With no enabled launcher any held finger is let go and the strength shown returns to zero.
  if (mActiveEntry == kNone) {
    DropTouch();
    mPulling = false;
    mPlungerAnim = 0.0f;
  } else {
    const bool tracking = IsTracking();
    if (tracking) {
      ProcessPlunger();
    } else if (mPulling) {
      // Lifted: the launcher goes in this very frame.
      Controller::Node& node = TableNode();
      node.launchStrength = 0.0f;
      node.launchSource = HudInput::kAnalogSource;
      mPulling = false;
      mPlungerAnim = 0.0f;
    }
    // Every frame of a pull keeps the flipper on the plunger's side released.
    if (mPulling || tracking) HudInput::ReleaseFlipper(TableNode(), mSide);
  }
  ProcessHelper(dt);
}

// ---------------------------------------------------------------- the hint

void cInGamePlungerBase::ActivateHelperIfNeeded(bool) {
  // The hint's side follows the active entry. It plays only when a game runs, the hint is due or
  // showing, the view input is not pressed and the device is not a TV; otherwise it stops and,
  // unless still waiting, counts as done.
  if (mActiveEntry != kNone) mHintLeft = mPlungers[mActiveEntry].side == kSideLeft;
  const bool due = mHintState == kHintDue || mHintState == kHintShowing;
  if (GameRunning() && due && TableNode().viewPressed == 0 && !gApplet.IsTVDevice()) {
    mHintShown = true;
    mHintAnim.Play(0, true);
    mHintState = kHintShowing;
  } else {
    mHintShown = false;
    mHintAnim.Stop();
    if (mHintState != kHintWaiting) mHintState = kHintDone;
  }
}

void cInGamePlungerBase::DeactivateHelperIfNeeded(bool immediate) {
  // Not immediate: only the shown flag clears and the hint's state and clip stay as they are.
  if (!immediate) {
    mHintShown = false;
    return;
  }
  if (mHintState == kHintDue || mHintState == kHintShowing) {
    mHintAnim.JumpToEnd(0);
    mHintState = kHintDone;
  }
  mHintShown = false;
}

// Waiting counts down only while a game runs with an enabled launcher and no pull. At zero the
// timer restarts and the hint becomes due. Due becomes showing once its clip has played, showing
// ends on a pull, on losing the launcher or on the view input, and done returns to waiting on the
// next frame, so the hint comes back only after another full delay.
void cInGamePlungerBase::ProcessHelper(float dt) {
  mHintAnim.Step(dt);
  const bool noEntry = mActiveEntry == kNone;
  switch (mHintState) {
    case kHintWaiting:
      if (!GameRunning() || noEntry || mPulling) {
        DeactivateHelperIfNeeded(false);
        return;
      }
      mHintTimer -= dt;
      DeactivateHelperIfNeeded(false);
      if (mHintTimer <= 0.0f) {
        mHintTimer = cQRTOnlineConfigBase::GetPlungerHelperAppaerTimer();
        mHintState = kHintDue;
        ActivateHelperIfNeeded(true);
      }
      break;
    case kHintDue:
      if (mPulling && noEntry) {
        DeactivateHelperIfNeeded(true);
      } else if (mHintAnim.IsFinished()) {
        mHintAnim.Play(0, true);
        mHintState = kHintShowing;
      }
      break;
    case kHintShowing:
      if (mPulling || noEntry || TableNode().viewPressed != 0) DeactivateHelperIfNeeded(true);
      break;
    case kHintFading:
      if (mHintAnim.IsFinished()) mHintState = kHintDone;
      break;
    case kHintDone:
      mHintState = kHintWaiting;
      break;
  }
}

// ---------------------------------------------------------------- the simple form

void cSimpleInGamePlunger::ActivatePlunger(bool) {
  // Starts afresh on the active entry: the held finger goes and the pull restarts; with no entry
  // no touch is taken.
  DropTouch();
  mPulling = false;
  if (mActiveEntry == kNone) {
    mTakesTouches = false;
    return;
  }
  mTakesTouches = true;
  mSide = mPlungers[mActiveEntry].side;
}

void cSimpleInGamePlunger::Activate() {
  // The player's device is recorded so Update can see it change.
  mDeviceType = controller.nodes[0].deviceType;
  cInGamePlungerBase::Activate();
}

void cSimpleInGamePlunger::Update(float dt) {
  // Another device drives the player: the touch it followed is gone and the
  // rectangle is laid out afresh.
  if (mActive && controller.nodes[0].deviceType != mDeviceType) {
    mDeviceType = controller.nodes[0].deviceType;
    ActivatePlunger(true);
  }
  cInGamePlungerBase::Update(dt);
}

void cSimpleInGamePlunger::OnResolutionChanged() {
  // The rectangle is kept in fractions of the display: it follows by itself.
  if (mActive) ActivatePlunger(true);
}

// ---------------------------------------------------------------- the drawn form

RTI_DEFINE_CLASS(cInGamePlunger)

void cInGamePlunger::InitClass(cClassRTIBase* rti, cInGamePlunger*) {
  // The drawn plunger is a GUI component.
  RTI_ADD_PARENT(rti, cBasicGUIComponent);
}

cInGamePlunger::cInGamePlunger() : cInGamePlungerBase(false) {
  // Tapping launches while no game runs.
  mTapLaunch = true;
  // The tap node hands its touches on to the plunger.
  SetFlags(kFlagNavigable | kFlagTouchForwarding);
}

cInGamePlunger::~cInGamePlunger() = default;

void cInGamePlunger::SetupNodes() {
  // Every node is cleared first, so a plunger without a valid owner keeps none.
  mAnimNode.Invalidate();
  mVisibilityAnim.Invalidate();
  mPlungerArea.Invalidate();
  mAreaNode.Invalidate();
  if (!mOwner.IsValid()) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  // The Anim and VisibilityAnim nodes are optional; the two areas are looked up unconditionally.
  if (cGUIJYMovieNode* anim = mOwner.FindNodeByName("Anim")) mAnimNode.Set(movie, anim);
  if (cGUIJYMovieNode* visibility = mOwner.FindNodeByName("VisibilityAnim"))
    mVisibilityAnim.Set(movie, visibility);
  mPlungerArea.Set(movie, mOwner.GetNodeByName("PlungerArea"));
  mAreaNode.Set(movie, mOwner.GetNodeByName("Area"));
  // The drag reads any touch on the Area node as a point.
  mDrag.Init(movie, mAreaNode.GetNode(), cGUITouchAreaBase::kFilterAny, cGUITouchAreaBase::kTypePoint);
  // Hidden until a launcher is chosen.
  mOwner.Hide();
}

void cInGamePlunger::PostInitialize() {
  SetupNodes();
  PlayTable* host = nullptr;
  // The host is the table of the current game's pause menu; without a current game there is none
  // and no launcher is found.
  if (cMenuTableGame* game = cMenuTableGame::Current())
    host = dynamic_cast<PlayTable*>(game->GetPauseMenu().GetTable());
  cInGamePlungerBase::PostInitialize(host);
}

void cInGamePlunger::AddTo(GUI::cGUITouchHandler* handler) {
  // A null handler is ignored; otherwise the drag and the tap both receive events.
  if (handler == nullptr) return;
  handler->AddEventHandler(&mDrag);
  handler->AddEventHandler(&mTap);
}

void cInGamePlunger::Activate() {
  SetFlags(kFlagActive);
  mActive = true;
  mActiveEntry = kNone;
  mPulling = false;
  // The tap launch is on only while no game runs; once one starts, OnGameStarted turns it off.
  if (!GameRunning() && mTapLaunch) {
    mTap.Activate();
  } else {
    mTap.Deactivate();
  }
  // Shown as far as the hiding goes: hidden at once.
  mVisibility = kShown;
  DeactivatePlunger(true);
  mPlungerAnim = 0.0f;
}

void cInGamePlunger::Deactivate() {
  mTap.Deactivate();
  ClearFlags(kFlagActive);
  mActive = false;
}

void cInGamePlunger::Deactivated() {
  Deactivate();
  mDrag.Deactivate();
  if (mVisibility != kHidden) HidePlunger(true);
  DeactivateHelperIfNeeded(false);
}

void cInGamePlunger::ActivatePlunger(bool immediate) {
  mPulling = false;
  mDrag.InvalidateTouch();
  // The owner is shown before the clip, so the show clip is visible as it plays.
  mOwner.Show();
  ShowPlunger(immediate);
}

void cInGamePlunger::DeactivatePlunger(bool immediate) {
  mPulling = false;
  mDrag.InvalidateTouch();
  mDrag.Deactivate();
  HidePlunger(immediate);
}

void cInGamePlunger::ShowPlunger(bool immediate) {
  // Already showing or shown: nothing restarts.
  if (mVisibility == kShowing || mVisibility == kShown) return;
  cGameGUIJYAnim* anim = mVisibilityAnim.AsAnim();
  // Without a visibility clip, or when immediate, the show clip is set to its end and dragging
  // starts at once; otherwise the hide clip reverses into the show clip and Update starts dragging
  // when it ends.
  if (anim == nullptr || immediate) {
    if (anim != nullptr) {
      anim->ActivateClip(kClipShow);
      anim->SetTime(anim->GetToTime());
    }
    mOwner.InvalidateWorldMatrix();
    mDrag.Activate();
    mVisibility = kShown;
    return;
  }
  anim->InvertClip(kClipHide, kClipShow);
  mVisibility = kShowing;
}

void cInGamePlunger::HidePlunger(bool immediate) {
  // An immediate hide overrides a hide that is still playing; a non-immediate one lets it run.
  if (mVisibility == kHidden || (mVisibility == kHiding && !immediate)) return;
  cGameGUIJYAnim* anim = mVisibilityAnim.AsAnim();
  if (anim == nullptr || immediate) {
    if (anim != nullptr) {
      anim->ActivateClip(kClipHide);
      anim->SetTime(anim->GetToTime());
    }
    mOwner.InvalidateWorldMatrix();
    mOwner.Hide();
    mVisibility = kHidden;
    return;
  }
  anim->InvertClip(kClipShow, kClipHide);
  mVisibility = kHiding;
}

void cInGamePlunger::Update(float dt) {
  cInGamePlungerBase::Update(dt);
  cGameGUIJYAnim* anim = mVisibilityAnim.AsAnim();
  // With no visibility clip every transition ends on the same frame.
  const bool finished = anim == nullptr || !anim->IsPlaying();
  switch (mVisibility) {
    case kHidden:
    case kShown:
      break;
    case kShowing:
      if (finished) {
        mDrag.Activate();
        mVisibility = kShown;
      }
      break;
    case kHiding:
      if (finished) {
        mOwner.Hide();
        mVisibility = kHidden;
      }
      break;
    default:
      JY_FATAL("the plunger's visibility is outside 1 to 4");
  }
}

void cInGamePlunger::ProcessPlunger() {
  // The pull counts as started even when a node is missing, and then the strength is left as it
  // was.
  mPulling = true;
  const Jy::Fp::Transformable* area = mAreaNode.AsSpace();
  const Jy::Fp::Transformable* measure = mPlungerArea.AsSpace();
  const cGUIJYRectangleAreaNode* rectangle = mPlungerArea.AsArea();
  if (area == nullptr || measure == nullptr || rectangle == nullptr || !(rectangle->GetHeight() > 0.0f))
    return;
  // The finger's point on the area's plane, in the measuring area's space.
  const Jy::Point2_float p = mDrag.GetValue();
  // The drag point lies on the Area node's plane; it goes to the world and then into the
  // PlungerArea's own space to measure it there.
  const Jy::Point3_float world = area->worldMatrix().transformPoint(Jy::Point3_float{p.x, p.y, 0.0f});
  Jy::Matrix_float inverse;
  measure->worldMatrix().getInverse(inverse);
  const float t = inverse.transformPoint(world).y / rectangle->GetHeight();
  // The local y is centered on the area, so t from -0.5 to 0.5 maps to 0..1: t 0.3 gives 0.8, and
  // a finger beyond either end gives 0.
  float value = std::fabs(t) <= 0.5f ? t + 0.5f : 0.0f;
  // Values near either end snap: 0.03 becomes 0 and 0.97 becomes 1.
  if (value < 0.05f) value = 0.0f;
  if (value > 0.95f) value = 1.0f;
  SetPlungerPressure(value);
}

bool cInGamePlunger::CheckTouch(const GUI::sTouchEventData& event) const { return mDrag.CheckTouch(event); }

void cInGamePlunger::OnGesture(GUI::sGestureData& gesture) {
  // Only the finger the tap node took on the plunger.
  if (!mActive || GameRunning() || !mTap.IsTouchOver(gesture.touchId)) return;
  Jy::Point2_float point{0.0f, 0.0f};
  if (!mDrag.CheckTouch(gesture, point)) return;
  // The gesture is taken once it lies on the drag area, but the launch is pressed only when a tap,
  // a flick or a drag ends.
  gesture.SetTaken();
  const bool ended = gesture.type == GUI::sGestureData::kTap ||
                     gesture.type == GUI::sGestureData::kFlickEnd ||
                     gesture.type == GUI::sGestureData::kDragEnd;
  if (ended) HudInput::PressLaunch(TableNode());
}

// While a game runs the plunger is pulled, not tapped.
void cInGamePlunger::OnGameStarted() { mTap.Deactivate(); }

void cInGamePlunger::OnGameEnd() {
  // The tap launch returns after a game only when it is turned on.
  if (mTapLaunch) mTap.Activate();
}
