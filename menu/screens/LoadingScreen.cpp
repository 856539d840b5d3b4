/*
 * A menu screen handler that holds one pending game-flow object and hands it to the game flow
 * while its loading movie is up. Activate resets the hand-over state, runs the installed skin
 * activator, shows the table's picture and applies the panel look. StartActivation shuffles the
 * tips, plays the "in" clips and starts the load timing. OnUpdate rotates tips by frame count,
 * hands the object over once no change is running and the menu skin change is prepared, and moves
 * a progress value that never falls. Deactivated frees the picture and finishes the timing only
 * when the object handed over was a table.
 */
#include "menu/screens/LoadingScreen.h"

#include "content/TableInfoHolder.h"
#include "gui/GUILog.h"
#include "gui/components/Labels.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/core/Random.h"
#include "jy/scene/Space.h"
#include "menu/GUISkinHandler.h"
#include "menu/MenuTableGame.h"
#include "shell/Applet.h"
#include "shell/GameFlow.h"
#include "shell/StringTable.h"
#include "telemetry/AppEvents.h"
#include "telemetry/MetricStat.h"

RTI_DEFINE_CLASS(cLoadingScreen)
void cLoadingScreen::InitClass(cClassRTIBase* rti, cLoadingScreen*) {
  RTI_ADD_PARENT(rti, cDelayedActivationScreen);
  RTI_ADD_PROPERTY(rti, cLoadingScreen, "Picture", mPictureName);
  RTI_ADD_PROPERTY(rti, cLoadingScreen, "Tips", mTips);
}

cLoadingScreen::cLoadingScreen() {
  // Back and home stay off because the loading screen cannot be left while the change it starts is
  // running.
  mUseBackButton = false;
  mUseHomeButton = false;
}

cLoadingScreen::~cLoadingScreen() {
  // Only a pending object is deleted here, because OnUpdate clears mObject before handing the
  // object to the game flow.
  delete mObject;
  ReleasePicture();
}

cLoadingScreen::sLook cLoadingScreen::LookFor(bool limitedDevice, bool hasBackground) {
  // The defaults show every part, so only a limited device changes anything: LookFor(true, false)
  // hides the whole panel and LookFor(true, true) keeps the panel with just its info bar.
  sLook look;
  if (limitedDevice) {
    // A small device keeps its memory for the table: no picture, no frame.
    look.panel = hasBackground;
    look.background = false;
    look.textBackground = false;
    look.infoBar = true;
    look.logo = false;
  }
  return look;
}

void cLoadingScreen::SetGFObject(GameFlowObject* object) {
  // Passing the held object again must return early, or the object would be deleted and then kept.
  if (object == mObject) return;
  delete mObject;
  mObject = object;
  // Cleared so that OnUpdate hands the new object over, even after an earlier one has started.
  mStarted = false;
}

void cLoadingScreen::OnInitialize(Jy::LoadRepository&) {
  if (mScreen == nullptr || mComponents == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mScreen->GetMovie();
  mTip = new cDynamicTextComponent(mComponents, movie, "Root.Panel.Tip", kTipId);
  // The label blinks only where no title says what is happening.
  cGUIJYMovieNodeOwner label;
  label.Set(movie, "Root.Panel.Loading");
  // GetTitleKey().length == 0 means no title is set, so the blinking label is created only when no
  // title describes the load.
  if (GetTitleKey().length == 0 && label.IsValid()) {
    cBlinkingLabelComponent::sDescriptor blink;
    blink.minAlpha = 0.5f;
    blink.maxAlpha = 1.0f;
    blink.frequency = 2.0f;
    mLoadingLabel =
        new cBlinkingLabelComponent(mComponents, movie, "Root.Panel.Loading", blink, kLoadingLabelId);
  }
  SetupNodes();
}

void cLoadingScreen::SetupNodes() {
  if (mScreen == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mScreen->GetMovie();
  mPanel.Set(movie, "Root.Panel");
  mLogo.Set(movie, "Root.Panel.Logo");
  mAnim.Set(movie, "Root.Anim");
  mAnimPanel.Set(movie, "Root.AnimPanel");
  mBackground.Set(movie, "Root.Panel.LoadingBG");
  mTextBackground.Set(movie, "Root.Panel.LoadingTextBG");
  mInfoBar.Set(movie, "Root.Panel.InfoBar");
  mFill.Set(movie, "Root.Panel.InfoBar.Fill");
  // The fill node may have changed, so ShowProgress captures its rest matrix again on first use.
  mFillRestKnown = false;
}

// The data path and "meta/" are joined with no separator, so a data path of "tables/abc/" and an
// empty picture name give "tables/abc/meta/loading.jyt".
bool cLoadingScreen::PicturePath(std::int32_t contextId, const Jy::PureString& picture, Jy::String& path) {
  Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(contextId);
  if (record.get() != nullptr && record->IsBaseTable()) {
    // A base table loads as its chosen skin, whose picture it shows.
    Jy::SharedPointer<cTableInfoBase> skin = record->GetActiveSkin();
    if (skin.get() != nullptr) record = skin;
  }
  // With no record the caller falls back to the plane's default texture.
  if (record.get() == nullptr) return false;
  path.format("%nmeta/%n", record->GetDataPath(),
              picture.length > 0 ? picture : Jy::PureString(kDefaultPicture));
  return true;
}

void cLoadingScreen::Activate(std::int32_t flags) {
  cDelayedActivationScreen::Activate(flags);
  // Activation resets the hand-over, so an object set before the screen appears is handed over in
  // a later OnUpdate.
  mStarted = false;
  mTableStarted = false;
  mProgress = 0.0f;
  DeactivateButtonLayer();
  // The activator is optional, and a null one selects no skin for the active table.
  if (sSkinActivator != nullptr) sSkinActivator(gActiveTableID);
  ShowPicture();
  ApplyLook();
}

void cLoadingScreen::ShowPicture() {
  // Only a plane node can take the texture, so a logo of any other node type keeps its look.
  cGUIJYPlaneNode* plane = mLogo.IsValid() ? dynamic_cast<cGUIJYPlaneNode*>(mLogo.GetNode()) : nullptr;
  if (plane == nullptr) return;
  Jy::String path;
  // A limited device never loads the picture, which keeps memory free for the table.
  if (gApplet.IsLimitedDevice() ||
      !PicturePath(gActiveTableID, Jy::PureString(mPictureName.data, mPictureName.length), path)) {
    plane->SetDefaultTexture(true);
    return;
  }
  // The previous picture is freed first, so showing the screen again never holds two textures.
  ReleasePicture();
  if (!mPicture.Create(path, true)) {
    // A table without its picture still loads: the plane keeps its own.
    JY_LOG(log_gui, Jy::logWarning, "the loading picture %n does not load", path);
    plane->SetDefaultTexture(true);
    return;
  }
  mPicture.Upload();
  plane->SetTexture(&mPicture);
  mPictureShown = true;
}

void cLoadingScreen::ReleasePicture() {
  // mPictureShown guards against a second Destroy, since both the destructor and Deactivated call
  // this method.
  if (!mPictureShown) return;
  if (cGUIJYPlaneNode* plane = mLogo.IsValid() ? dynamic_cast<cGUIJYPlaneNode*>(mLogo.GetNode()) : nullptr)
    plane->SetDefaultTexture(true);
  mPicture.Destroy();
  mPictureShown = false;
}

void cLoadingScreen::ApplyLook() {
  // The presence of the background node decides whether a limited device keeps the panel.
  const sLook look = LookFor(gApplet.IsLimitedDevice(), mBackground.IsValid());
  const auto apply = [](const cGUIJYMovieNodeOwner& node, bool shown) {
    // Nodes missing from the movie are skipped, so a movie may leave out any of them.
    if (!node.IsValid()) return;
    if (shown)
      node.Show();
    else
      node.Hide();
  };
  apply(mPanel, look.panel);
  apply(mBackground, look.background);
  apply(mTextBackground, look.textBackground);
  apply(mInfoBar, look.infoBar);
  apply(mLogo, look.logo);
}

void cLoadingScreen::StartActivation() {
  HideTitle(true);
  // Every tip once, in an order of their own for this load.
  mTipOrder.removeAll();
  // The count is capped at kMaxTips (64), so each index fits in a uint8_t.
  const std::int32_t count = mTips.count < kMaxTips ? mTips.count : kMaxTips;
  Jy::DynamicArray<std::uint8_t> left;
  for (std::int32_t i = 0; i < count; ++i) left.add(static_cast<std::uint8_t>(i));
  // Each drawn index is removed from left, so every tip appears exactly once: with three tips,
  // drawing 1 leaves {0, 2}, and so on until left is empty.
  while (left.count > 0) {
    const std::int32_t pick = Jy::fastRandom.getU16(static_cast<std::uint16_t>(left.count - 1));
    mTipOrder.add(left[pick]);
    left.removeAt(pick);
  }
  mTipIndex = 0;
  // The first tip is there as the screen appears: a load may be over
  // before a fade would have shown it.
  SetNextTip(true);
  OnStartLoad();
  PlayClip(mAnim, "in");
  PlayClip(mAnimPanel, "in");
  // The clips count as playing when either anim node exists, and AnimationDone then decides when
  // they have finished.
  mAnimPlaying = mAnim.AsAnim() != nullptr || mAnimPanel.AsAnim() != nullptr;
  mLoadEvent.Start(false);
  // The bar is drawn at once so that it starts empty at 0 progress.
  ShowProgress();
}

void cLoadingScreen::SetNextTip(bool atOnce) {
  // The countdown is reset even when there are no tips, so OnUpdate does not call this method
  // every frame.
  mTipCountdown = kTipFrames;
  if (mTipOrder.count == 0) return;
  // The index is clamped in case the order has shrunk since it was last used.
  if (mTipIndex < 0 || mTipIndex >= mTipOrder.count) mTipIndex = 0;
  const std::int32_t tip = mTipOrder[mTipIndex];
  // Guards against mTips holding fewer entries than when the order was built.
  if (tip < mTips.count) {
    mShownTip = Jy::PureString(mTips[tip].data, mTips[tip].length);
    if (mTip != nullptr && StringTable::sInstance != nullptr) {
      // mShownTip is a string table key, and the text shown is that key's translation.
      const Jy::Ucs2& text = StringTable::sInstance->getData(mShownTip);
      if (atOnce)
        mTip->ForceText(Jy::PureUcs2(text.data, text.length));
      else
        mTip->SetText(Jy::PureUcs2(text.data, text.length));
    }
  }
  // The index wraps to 0 after the last tip, so the shuffled order repeats for as long as the load
  // lasts.
  mTipIndex = mTipIndex + 1 < mTipOrder.count ? mTipIndex + 1 : 0;
}

void cLoadingScreen::PlayClip(const cGUIJYMovieNodeOwner& owner, const char* clip) {
  cGameGUIJYAnim* anim = owner.AsAnim();
  // A missing or non-animation node plays nothing.
  if (anim == nullptr) return;
  anim->ActivateClip(anim->FindClip(clip));
  anim->SetPlaying(true);
}

bool cLoadingScreen::AnimationDone() const {
  // The clips count as done when none was started or when either node is missing; otherwise only
  // the panel clip is waited for.
  if (!mAnimPlaying || mAnim.AsAnim() == nullptr || mAnimPanel.AsAnim() == nullptr) return true;
  return !mAnimPanel.AsAnim()->IsPlaying();
}

bool cLoadingScreen::OnActivate(float) {
  ShowProgress();
  // Activation finishes when the "in" clips are done, and the bar is redrawn on each of those
  // frames.
  return AnimationDone();
}

void cLoadingScreen::OnUpdate(float) {
  // Counted in frames, whatever the frame's length.
  if (mTipCountdown <= 1)
    SetNextTip(false);
  else
    --mTipCountdown;
  // A change under way, or a menu skin still loading, waits a frame.
  if (mObject != nullptr && !mStarted && !gameFlow.isChanging() &&
      gGUISkinHandler.IsGuiSkinChangePrepared()) {
    gTableInfoHolder.HandleTableIconsForLimitedDevice();
    GameFlowObject* object = mObject;
    // Clearing mObject gives ownership to the game flow, and mStarted stops a second hand-over.
    mObject = nullptr;
    mStarted = true;
    // Only a cMenuTableGame counts as a table load, and that flag decides whether Deactivated
    // finishes the timing.
    mTableStarted = dynamic_cast<cMenuTableGame*>(object) != nullptr;
    gameFlow.changeTo(object);
  }
  // A run that completes changes at once has loaded by now: this frame
  // shows how far.
  UpdateProgress();
}

void cLoadingScreen::UpdateProgress() {
  if (mStarted) {
    // A change that is no longer running counts as complete (1), and taking the larger value keeps
    // the bar from moving back.
    const float now = gameFlow.isChanging() ? gameFlow.flowManager().progress() : 1.0f;
    if (now > mProgress) mProgress = now;
  }
  ShowProgress();
}

void cLoadingScreen::ShowProgress() {
  // Bound only while the movie is shown.
  Jy::Fp::Transformable* fill = mFill.AsSpace();
  if (fill == nullptr) return;
  // The rest matrix is captured once, so each frame scales the original matrix instead of the last
  // scaled one.
  if (!mFillRestKnown) {
    mFillRest = fill->localMatrix;
    mFillRestKnown = true;
  }
  // The fill grows to the right from its left edge, its space's origin; an
  // empty bar keeps a sliver too thin to see rather than a flat matrix.
  constexpr float kEmpty = 1.0e-4f;
  // Progress 0.3 scales the first three matrix elements by 0.3, and progress 0 scales them by
  // 1e-4.
  const float width = mProgress > kEmpty ? mProgress : kEmpty;
  Jy::Matrix_float m = mFillRest;
  for (const int i : {0, 1, 2}) m.m[i] *= width;
  fill->localMatrix = m;
  // Marks the transform dirty so that the new matrix is applied.
  fill->setDirty(Jy::Fp::Space::dirtyTransform);
}

void cLoadingScreen::Deactivate(std::int32_t flags) {
  cDelayedActivationScreen::Deactivate(flags);
  // The "out" clips play after the base deactivation, and OnDeactivate waits for them.
  PlayClip(mAnim, "out");
  PlayClip(mAnimPanel, "out");
  mAnimPlaying = mAnim.AsAnim() != nullptr || mAnimPanel.AsAnim() != nullptr;
}

bool cLoadingScreen::OnDeactivate(float dt) {
  // The base class is asked only after the clips are done, because && stops at the first false.
  return AnimationDone() && cDelayedActivationScreen::OnDeactivate(dt);
}

void cLoadingScreen::Deactivated() {
  cDelayedActivationScreen::Deactivated();
  ReleasePicture();
  // Only a table's timing is finished here, but the metrics are flushed after every load.
  OnLoadEnd();
  // Only a table's load is timed: the way back to the menus is not.
  if (mTableStarted) mLoadEvent.Finished();
  cMetricStat::Get()->OnFlush();
}

void cLoadingScreen::TriggerActivationEvent() const {
  // A screen with no movie layer sends the event with an empty name.
  cZaruvidOnEnterScreenWithTableNameEvent event(mScreen != nullptr ? mScreen->GetName() : Jy::PureString());
  event.Trigger();
}

bool cLoadingScreen::StartOn(GUI::cGUIScreenCollection& collection, GameFlowObject* object) {
  // A null object is rejected before any screen is looked up.
  if (object == nullptr) return false;
  GUI::cGUIScreen* screen = collection.GetScreenByName(kScreenName);
  auto* loading = screen != nullptr ? dynamic_cast<cLoadingScreen*>(screen->GetHandler()) : nullptr;
  if (loading == nullptr) {
    JY_LOG(log_gui, Jy::logError, "the screen layer has no %n: the game state does not change", kScreenName);
    // Ownership was passed in, so the object is deleted here when no loading screen can take it.
    delete object;
    return false;
  }
  loading->SetGFObject(object);
  // Navigating after SetGFObject means the object is already in place when the screen activates.
  collection.NavForward(kScreenName, 0, 0);
  return true;
}
