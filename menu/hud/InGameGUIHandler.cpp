/*
 * The HUD layer during table play: a notification window with open and close clips, the
 * competition counter text, the launch button and the plunger hint. Update drives it each frame.
 * It enables or disables notifications from the profile switch and the operator menu. It then
 * steps the window clip, the notification source (timed text, message, counter, none) and the
 * window's idle, opening, shown and closing states, and last the launch button and plunger. The
 * handler keeps only wanted state; MoviePostProcess carries it to the movie nodes that SetupNodes
 * bound, comparing it with the last state it issued and with text revisions.
 */
#include "menu/hud/InGameGUIHandler.h"

#include <utility>

#include "content/CompetitionHandler.h"
#include "content/TableInfo.h"
#include "content/UserProfile.h"
#include "gui/GUILog.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "menu/LaunchButton.h"
#include "table/Controller.h"
#include "table/PlayTable.h"
#include "vornix/VXInterface.h"

namespace {

// Touch play runs only with no operator menu or with the script display.
bool touchPlayMode(std::int32_t mode) {
  return mode == operatorMenuNone || mode == operatorMenuScriptDisplay;
}

// Timed and message modes hold the window open; counter and none leave it closed.
bool timedMessage(std::uint8_t mode) {
  return mode == cInGameGUIHandler::kNotifyTimed || mode == cInGameGUIHandler::kNotifyMessage;
}

}  // namespace

RTI_DEFINE_CLASS(cInGameGUIHandler)
void cInGameGUIHandler::InitClass(cClassRTIBase* rti, cInGameGUIHandler*) {
  RTI_ADD_PARENT(rti, cBasicGUILayerHandler);
}

const cInGameGUIHandler::sSetup cInGameGUIHandler::kLayerSetup = {
    "Root.NotifyWindow", "Root.NotifyWindow.Text", "Root.MultiText", kPlungerId, true};

cInGameGUIHandler::cInGameGUIHandler(const sSetup& setup) : mSetup(setup) {
  // The table scripts reach the HUD for as long as it exists.
  if (VXInterface* framework = VXInterface::m_Instance; framework != nullptr && mSetup.scriptInterface)
    framework->RegisterComponentInterface(this);
}

// Same condition as the constructor, read from the stored setup copy, so registration and removal
// match.
cInGameGUIHandler::~cInGameGUIHandler() {
  if (VXInterface* framework = VXInterface::m_Instance; framework != nullptr && mSetup.scriptInterface)
    framework->UnregisterComponentInterface(this);
}

void cInGameGUIHandler::SetHost(PlayTable* host) {
  mHost = host;
  mPlunger.PostInitialize(host);
  if (host != nullptr && host->info != nullptr)
    mLaunchButton.SetDataPath(Jy::PureString(host->info->dataPath));
}

// The counter belongs to the host; callers get null before SetHost or with no host.
CompetitionScoreCounter* cInGameGUIHandler::Counter() const {
  return mHost != nullptr ? &mHost->competitionCounter : nullptr;
}

// Copies at most kMaxNotifyText units and returns the count; null or empty text returns 0 and
// leaves the buffer as it was.
std::int32_t cInGameGUIHandler::CopyNotifyText(const Jy::PureUcs2& text, std::uint16_t* buffer) {
  if (text.data == nullptr || text.length <= 0) return 0;
  std::int32_t length = text.length < kMaxNotifyText ? text.length : kMaxNotifyText;
  // A text cut short keeps whole characters: no lone leading surrogate.
  if (length < text.length) {
    const std::uint16_t last = text.data[length - 1];
    if (last >= 0xD800 && last <= 0xDBFF) --length;
  }
  for (std::int32_t i = 0; i < length; ++i) buffer[i] = text.data[i];
  return length;
}

void cInGameGUIHandler::SetupNodes(Jy::SharedPointer<cGUIJYMovie> movie) {
  const std::pair<cGUIJYMovieNodeOwner*, const char*> nodes[] = {{&mSelectionNode, "Root.SelectionButton"},
                                                                 {&mPlungerHelpNode, "Root.PlungerHelp"},
                                                                 {&mWindowNode, mSetup.windowNode},
                                                                 {&mWindowTextNode, mSetup.windowTextNode},
                                                                 {&mCounterNode, mSetup.counterNode}};
  // Each owner is invalidated first, so with a null movie every node ends invalid instead of
  // staying bound to an old movie.
  for (auto [owner, path] : nodes) {
    owner->Invalidate();
    if (movie.get() != nullptr) owner->Set(movie, Jy::PureString(path));
  }
  // The hint is a pull gesture played in its right-hand pair: a hint node
  // without it would show a bare picture over the table, so it stays out.
  if (mPlungerHelpNode.IsValid() &&
      (mPlungerHelpNode.FindNodeByName(Jy::PureString("AnimRight")) == nullptr ||
       mPlungerHelpNode.FindNodeByName(Jy::PureString("RootRight")) == nullptr)) {
    // The warning is written once per handler, however often nodes are set up again.
    if (!mHelpNodeLogged) {
      mHelpNodeLogged = true;
      JY_LOG(
          log_gui, Jy::logWarning,
          "the HUD's \"Root.PlungerHelp\" has no \"AnimRight\" and \"RootRight\": the plunger shows no hint");
    }
    mPlungerHelpNode.Hide();
    mPlungerHelpNode.Invalidate();
  }
  mHelpNodeShown = false;
  // Binds the clip node before SyncNodes, so MoviePostProcess can already place the window's
  // animation.
  BindWindowAnim();
  SyncNodes();
}

void cInGameGUIHandler::BindWindowAnim() {
  mWindowAnimNode.Invalidate();
  cGUIJYMovieNode* node = mWindowNode.IsValid() ? mWindowNode.FindNodeByName(Jy::PureString("Anim")) : nullptr;
  if (node == nullptr) return;
  mWindowAnimNode.Set(mWindowNode.GetMovie(), node);
  // A new node means the length is read again from its open clip.
  mWindowLengthTaken = false;
  ApplyWindowClip();
}

void cInGameGUIHandler::ApplyWindowClip() {
  cGameGUIJYAnim* anim = mWindowAnimNode.AsAnim();
  // The node has its animation once the movie is shown.
  if (anim == nullptr || anim->GetAnimation() == nullptr) return;
  if (!mWindowLengthTaken) {
    // The open clip's own length times both clips.
    anim->ActivateClip(kClipOpen);
    // If the open clip cannot be activated, the old length stays; the flag is still set, so it is
    // not retried until a new bind.
    if (anim->GetCurrentClip() == kClipOpen) mWindowAnim.SetLength(anim->GetToTime() - anim->GetFromTime());
    mWindowLengthTaken = true;
  }
  // The handler's clock drives the node: the movie never advances it.
  const std::int32_t clip = mWindowAnim.Clip() == cHudClip::kNone ? kClipOpen : mWindowAnim.Clip();
  if (anim->GetCurrentClip() != clip) anim->ActivateClip(clip);
  anim->SetPlaying(false);
  // A clip the node could not activate gets no time.
  if (anim->GetCurrentClip() != clip) return;
  const float length = mWindowAnim.Length();
  const float way = length > 0.0f ? mWindowAnim.Time() / length : 1.0f;
  // For example, handler time 0.25 of 0.5 gives way 0.5; a node clip from 10 to 20 is set to 15.
  anim->SetTime(anim->GetFromTime() + way * (anim->GetToTime() - anim->GetFromTime()));
}

void cInGameGUIHandler::SyncNodes() {
  // The launch button is drawn by the layer at the layout's rectangle; its
  // anchor's own model stays hidden.
  if (mSelectionNode.IsValid()) mSelectionNode.Hide();
  // A revision of -1 and every flag set to shown force MoviePostProcess to write the text again
  // and to issue a show or hide for each node.
  mWindowRevision = mCounterRevision = -1;
  mWindowNodeShown = mCounterNodeShown = mHelpNodeShown = true;
  MoviePostProcess();
}

void cInGameGUIHandler::Destroy() {
  for (cGUIJYMovieNodeOwner* owner :
       {&mSelectionNode, &mPlungerHelpNode, &mWindowNode, &mWindowAnimNode, &mWindowTextNode, &mCounterNode})
    owner->Invalidate();
}

void cInGameGUIHandler::MoviePostProcess() {
  // A node is touched only when the wanted state differs from the last one issued to it.
  auto follow = [](const cGUIJYMovieNodeOwner& node, bool shown, bool& nodeShown) {
    if (!node.IsValid() || shown == nodeShown) return;
    nodeShown = shown;
    if (shown) {
      node.Show();
    } else {
      node.Hide();
    }
  };
  // The window and the counter share one text buffer; its revision tells each node whether to
  // rewrite.
  const Jy::PureUcs2 text = GetNotifyText();
  follow(mWindowNode, mWindowShown, mWindowNodeShown);
  ApplyWindowClip();
  if (mWindowShown && mWindowTextNode.IsValid() && mWindowRevision != mTextRevision) {
    mWindowRevision = mTextRevision;
    mWindowTextNode.SetScaleText(text, kWindowFontSize, kMinFontSize);
  }
  // The counter stays hidden while the window is shown.
  const bool counter = mCounterShown && !mWindowShown;
  follow(mCounterNode, counter, mCounterNodeShown);
  if (counter && mCounterNode.IsValid() && mCounterRevision != mTextRevision) {
    mCounterRevision = mTextRevision;
    mCounterNode.SetScaleText(text, kCounterFontSize, kMinFontSize);
  }
  follow(mPlungerHelpNode, mPlunger.IsActive() && mPlunger.IsHintShown(), mHelpNodeShown);
}

void cInGameGUIHandler::PostInitialize() {
  mLaunchStatePending = false;
  mNotifyDisabled = false;
  mNotifyMode = kNotifyNone;
  mWindowState = kWindowIdle;
  mLargeDisplay = false;
  mOpMenuMode = kNoMode;
  mLaunchButton.PostInitialize();
}

void cInGameGUIHandler::Activate() {
  // The counter text is shown only on a large display, with a DM size above 1.
  mLargeDisplay = mHost != nullptr && mHost->GetDMSize() > 1;
  mPlunger.Activate();
}

void cInGameGUIHandler::StartActivation() {
  const std::int32_t mode = mHost != nullptr ? mHost->operatorMenuMode : operatorMenuNone;
  mOpMenuMode = mode;
  // Otherwise notifications are disabled but a window on screen is kept, so it can close by
  // itself.
  if (mode == operatorMenuNone && userProfile.competitionNotifyEnabled()) {
    EnableNotifyWindow();
  } else {
    DisableNotifyWindow(true);
  }
  // A stored button state is applied here at once, so the pending copy is cleared.
  if (touchPlayMode(mode) && mLaunchState.visible) {
    mLaunchStatePending = false;
    mLaunchButton.SetGLState(mLaunchState);
    mLaunchButton.Activate();
  }
  if (touchPlayMode(mode)) {
    controller.enableTouch();
  } else {
    controller.touchDisabled = 1;
  }
  controller.resetIgnorList();
  // The movie has just been shown: its nodes take this state afresh.
  SyncNodes();
}

void cInGameGUIHandler::Update(float dt) {
  // With no host, the last stored mode stays.
  const std::int32_t mode =
      mHost != nullptr ? static_cast<std::int32_t>(mHost->operatorMenuMode) : mOpMenuMode;
  const bool running = mHost != nullptr && mHost->gameRunning;

  const bool off = !userProfile.competitionNotifyEnabled();
  // Acts only on a change: the profile switch against the disabled flag, or the mode against the
  // one stored on the last pass.
  if (off != mNotifyDisabled || mode != mOpMenuMode) {
    if (off || mode != operatorMenuNone) {
      // The operator menu takes the window away at once; the profile's
      // switch lets a message on screen finish.
      DisableNotifyWindow(mode == operatorMenuNone);
    } else {
      EnableNotifyWindow();
    }
  }
  mWindowAnim.Step(dt);
  // While disabled, the window is still stepped until it is idle, so a kept message closes with
  // its animation.
  if (!mNotifyDisabled || mWindowState != kWindowIdle) {
    StepNotifySource(dt);
    StepNotifyWindow();
  }
  // Stored after the check above, so the next pass compares against this mode.
  mOpMenuMode = mode;
  LaunchButtonStep(running);
  mLaunchButton.Update(dt);
  mPlunger.Update(dt);
  // Read after this pass's steps, so counter visibility in this pass uses the last pass's value.
  mLargeDisplay = mHost != nullptr && mHost->GetDMSize() > 1;
}

void cInGameGUIHandler::Deactivated() {
  HideWindow();
  mLaunchButton.Deactivated();
  mPlunger.Deactivate();
  // Touch play is off until the HUD comes back, and no tap launches.
  controller.touchDisabled = 1;
  controller.tapToLaunch = 0;
  controller.resetIgnorList();
  // kNoMode differs from any host mode, so the next Update sees a change and decides the window
  // again.
  mOpMenuMode = kNoMode;
}

void cInGameGUIHandler::OnResolutionChanged() {
  if (mPlunger.IsActive()) mPlunger.OnResolutionChanged();
}

void cInGameGUIHandler::OnResetTable() {
  mLaunchButton.Deactivate();
  // Clearing visible turns tap-to-launch back on until the scripts send a new button state.
  mLaunchStatePending = false;
  mLaunchState.visible = false;
}

// ---------------------------------------------------------------- launch button

void cInGameGUIHandler::SetOSBComponentState(VXTable*, std::int32_t component, const OSBState& state) {
  // Only the launch component is kept; it takes effect on the next LaunchButtonStep or
  // StartActivation.
  if (component != kOSBLaunch) return;
  mLaunchState = state;
  launchButtonPos = state.position;
  mLaunchStatePending = true;
}

void cInGameGUIHandler::LaunchButtonStep(bool gameRunning) {
  // Before any mode has been stored, play counts as touch play.
  const bool touchPlay = mOpMenuMode == kNoMode ? true : touchPlayMode(mOpMenuMode);
  if (!touchPlay) {
    mLaunchButton.Deactivate();
  } else if (mLaunchStatePending) {
    mLaunchStatePending = false;
    if (mLaunchState.visible) {
      mLaunchButton.SetGLState(mLaunchState);
      mLaunchButton.Activate();
    } else {
      mLaunchButton.Deactivate();
    }
  }
  // With no button offered and no game running, a tap anywhere launches.
  controller.tapToLaunch = (!mLaunchState.visible && touchPlay && !gameRunning) ? 1 : 0;
}

// ---------------------------------------------------------------- notifications

void cInGameGUIHandler::SetNotify(const Jy::PureUcs2& text, std::int32_t mode) {
  // While disabled, new text is dropped, not queued.
  if (mNotifyDisabled) return;
  if (timedMessage(mNotifyMode)) {
    // The message on screen turns round; the new one opens once it closed.
    mWindowAnim.Invert(kClipOpen, kClipClose);
    mWindowState = kWindowClosing;
  }
  mNotifyMode = static_cast<std::uint8_t>(mode);
  mNotifyLength = CopyNotifyText(text, mNotifyText);
  ++mTextRevision;
  // The timer restarts for every mode but is counted down only in timed and message modes.
  mNotifyTimer = kNotifyTime;
  if (CompetitionScoreCounter* counter = Counter()) counter->Reset();
  UpdateScoreCounter(true);
}

void cInGameGUIHandler::ResetNotify() {
  mNotifyMode = kNotifyNone;
  // Only an opening window reverses here; a fully shown one begins its close clip in
  // StepNotifyWindow once the mode is no longer timed.
  if (mWindowState == kWindowOpening && mWindowShown) {
    mWindowAnim.Invert(kClipOpen, kClipClose);
    mWindowState = kWindowClosing;
  }
  UpdateScoreCounter(true);
}

void cInGameGUIHandler::StepNotifySource(float dt) {
  CompetitionScoreCounter* counter = Counter();
  const bool counterActive = counter != nullptr && counter->active;
  // Timed and message modes count down to none; none turns into counter when a counter is active;
  // counter falls back to none when it stops. For example, a timer at 0.01 with dt 0.016 ends the
  // message, and a shown window starts closing in the same pass.
  switch (mNotifyMode) {
    case kNotifyTimed:
    case kNotifyMessage:
      mNotifyTimer -= dt;
      if (mNotifyTimer <= 0.0f) mNotifyMode = kNotifyNone;
      break;
    case kNotifyNone:
      if (counterActive) {
        mNotifyMode = kNotifyCounter;
        UpdateScoreCounter(true);
      }
      break;
    case kNotifyCounter:
      if (counterActive) {
        UpdateScoreCounter(false);
      } else {
        mNotifyMode = kNotifyNone;
        UpdateScoreCounter(true);
      }
      break;
    default:
      // Any mode besides these four is fatal.
      JY_FATAL("the HUD's notification mode is outside 0 to 3");
  }
}

void cInGameGUIHandler::ShowWindow() { mWindowShown = true; }

void cInGameGUIHandler::HideWindow() {
  mWindowShown = false;
  mWindowState = kWindowIdle;
}

void cInGameGUIHandler::StepNotifyWindow() {
  switch (mWindowState) {
    case kWindowIdle:
      if (timedMessage(mNotifyMode)) {
        ShowWindow();
        // Play starts the open clip from time 0.
        mWindowAnim.Play(kClipOpen);
        mWindowState = kWindowOpening;
      }
      break;
    case kWindowOpening:
      if (mWindowAnim.IsFinished()) mWindowState = kWindowShown;
      break;
    case kWindowShown:
      if (!timedMessage(mNotifyMode)) {
        // The window is fully open, so the close clip starts from its beginning.
        mWindowAnim.Play(kClipClose);
        mWindowState = kWindowClosing;
      }
      break;
    case kWindowClosing:
      // HideWindow returns to idle; a timed message set meanwhile opens the window on the next
      // pass.
      if (mWindowAnim.IsFinished()) HideWindow();
      break;
  }
}

void cInGameGUIHandler::UpdateScoreCounter(bool force) {
  CompetitionScoreCounter* counter = Counter();
  const bool active = counter != nullptr && counter->active;
  // A forced call hides the counter when it is inactive or notifications are off. An unforced call
  // leaves everything as it is for an inactive counter.
  if (force) {
    if (!active || mNotifyDisabled) {
      mCounterShown = false;
      return;
    }
  } else if (!active) {
    return;
  }
  // Text is copied only when the counter's update stamp moved, or when forced; the revision bump
  // tells MoviePostProcess to rewrite.
  if (force || counter->updates != mCounterStamp) {
    mCounterStamp = counter->updates;
    mNotifyLength = CopyNotifyText(Jy::PureUcs2(counter->progressText), mNotifyText);
    ++mTextRevision;
  }
  mCounterShown = mLargeDisplay;
}

void cInGameGUIHandler::EnableNotifyWindow() {
  mNotifyDisabled = false;
  // Closing windows are dropped, and a shown or opening window is kept only if a timed message
  // still holds it. A shown one jumps to fully open, an opening one restarts its open clip.
  switch (mWindowState) {
    case kWindowClosing:
      mWindowAnim.Reset();
      HideWindow();
      mNotifyMode = kNotifyNone;
      break;
    case kWindowShown:
      if (timedMessage(mNotifyMode)) {
        mWindowAnim.JumpToEnd(kClipOpen);
        ShowWindow();
      } else {
        HideWindow();
      }
      break;
    case kWindowOpening:
      if (timedMessage(mNotifyMode)) {
        mWindowAnim.Play(kClipOpen);
        ShowWindow();
      } else {
        HideWindow();
      }
      break;
    case kWindowIdle:
      mWindowAnim.Reset();
      HideWindow();
      break;
  }
  UpdateScoreCounter(true);
}

void cInGameGUIHandler::DisableNotifyWindow(bool keepWindow) {
  mNotifyDisabled = true;
  // With keepWindow, the window state stays as it was; mode none below makes a shown window start
  // closing on the next pass.
  if (!keepWindow) {
    mWindowAnim.Reset();
    HideWindow();
  }
  mNotifyMode = kNotifyNone;
  if (CompetitionScoreCounter* counter = Counter()) counter->Reset();
  UpdateScoreCounter(true);
}
