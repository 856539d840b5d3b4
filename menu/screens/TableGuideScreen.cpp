/*
 * Runs the guide's life cycle on top of cBookScreen's. A full opening saves the running table
 * through a SaveTableJob, waits for the window's opening clip and the save, then starts the
 * table's how-to-play mode and hides the menus' backdrop so the table shows through. Page turns in
 * the book pick the page the table demonstrates; a turn made before the screen is shown is held in
 * mRequestedPage. A full close either cancels an unfinished save or stops the guide and loads the
 * saved bytes back (or restarts the table), and OnDeactivate waits for that load. The code
 * kReactivation skips both the save and the restore.
 */
#include "menu/screens/TableGuideScreen.h"

#include <algorithm>

#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "gui/screens/GUIScreen.h"
#include "jy/scene/Camera.h"
#include "jy/scene/GuideShapes.h"
#include "jy/scene/Scene.h"
#include "menu/GUIPauseMenuObject.h"
#include "menu/GUISFX.h"
#include "menu/MenuTableGame.h"
#include "menu/infopane/InfoPane.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/PauseScreen.h"
#include "menu/screens/TableStateJobs.h"
#include "menu/widgets/WidgetAnim.h"
#include "shell/DisplayManager.h"
#include "shell/StringTable.h"
#include "table/Controller.h"
#include "telemetry/AppEvents.h"
#include "telemetry/TableGameEvents.h"

RTI_DEFINE_CLASS(cTableGuideScreen)
void cTableGuideScreen::InitClass(cClassRTIBase* rti, cTableGuideScreen*) {
  RTI_ADD_PARENT(rti, cBookScreen);
  RTI_ADD_PARENT(rti, cDelayedActivationScreen);
  RTI_ADD_PARENT(rti, cOrientedScreenHandler);
  RTI_ADD_PARENT(rti, GUI::cGUIScreenHandler);
}

void EnsureTableGuideScreenLinked() { (void)&cTableGuideScreen::s_ClassRTI; }

namespace {

// Yields null for an owner not bound to a node, instead of asking it for its anim.
cGameGUIJYAnim* AnimOf(const cGUIJYMovieNodeOwner& owner) {
  return owner.IsValid() ? owner.AsAnim() : nullptr;
}

// Clip 0 is played when the window opens and clip 1 when it closes; OnActivate and OnDeactivate
// wait for each to stop.
void PlayClip(const cGUIJYMovieNodeOwner& owner, std::int32_t clip) {
  WidgetAnim::Start(AnimOf(owner), clip);
}

}  // namespace

cTableGuideScreen::cTableGuideScreen() {
  // The book reports its pages and leaves the window to the table.
  mTableGuideMode = true;
}

cTableGuideScreen::~cTableGuideScreen() {
  // A save still held when the screen goes away is cancelled.
  if (!mSaveJob.IsNull()) mSaveJob->Cancel();
}

void cTableGuideScreen::OnInitialize(Jy::LoadRepository& repository) {
  cBookScreen::OnInitialize(repository);
  // Set after the base's initialisation: the table is not in guide mode yet and no guide page has
  // been shown.
  mGuideMode = false;
  mCurrentPage = -1;
  // The header holds the first focus.
  if (mNavigation != nullptr && mComponents != nullptr) {
    // Only a heading that is a cBasicNavComponent takes the first focus; anything else leaves
    // mFirst as the base set it.
    if (auto* header = dynamic_cast<cBasicNavComponent*>(mComponents->GetComponent(kHeadingId)))
      mNavigation->mFirst = &header->GetNavNode();
  }
}

void cTableGuideScreen::SetupNodes() {
  cBookScreen::SetupNodes();
  // Bound by path in the screen's movie; AnimOf and UpdateTableViewport check IsValid, so an owner
  // left invalid plays nothing and measures nothing.
  const Jy::SharedPointer<cGUIJYMovie>& movie = mScreen->GetMovie();
  mWindowAnim.Set(movie, "Root.WindowAnim");
  mArea.Set(movie, "Root.Window.Area");
  mViewPanel.Set(movie, "Root.Window.ViewPanel");
}

void cTableGuideScreen::FillRuleSheet(std::int32_t contextId) {
  SetInfo(Jy::PureString(), cPauseScreen::RuleSheetKey(contextId), StringTable::sInstance,
          Jy::PureString("RULESHEET"), 2, 2);
}

void cTableGuideScreen::Activate(std::int32_t flags) {
  // Only kOwnRuleSheet fills the book here, with the table being played; any other code relies on
  // the opener having filled it.
  if (flags == kOwnRuleSheet) FillRuleSheet(GetPlayTableID());
  cBookScreen::Activate(flags);
}

void cTableGuideScreen::StartActivation() {
  mViewPanel.Hide();
  // Kept so OnActivate, Deactivated and the save below can tell a re-show from a full opening.
  mCode = GetActivationFlags();
  // A temporary hide keeps the table saved and in its how-to-play mode.
  if (!(mCode == kReactivation && mGuideMode)) {
    mSaveJob = PlatformLib::PPtr<SaveTableJob>(new SaveTableJob());
    mSaveJob->Start(Jy::PureString("Default"));
    // Matched by the decrement in Deactivated, which runs only while mGuideMode is set.
    ++controller.tableGuide;
    mGuideMode = true;
    mCurrentPage = -1;
  }
  PlayClip(mWindowAnim, 0);
  cBookScreen::StartActivation();
}

// Polled each frame until true: the base's activation, the opening clip and any save must all be
// done, so the table enters guide mode only after its state is captured.
bool cTableGuideScreen::OnActivate(float dt) {
  if (!cBookScreen::OnActivate(dt)) return false;
  if (!WidgetAnim::Stopped(AnimOf(mWindowAnim))) return false;
  if (!mSaveJob.IsNull() && !mSaveJob->IsFinished()) return false;
  cMenuTableGame* game = cMenuTableGame::Current();
  // A re-show finds the table still in guide mode and only hides its GUI again; a full opening
  // hands the game whatever buffer the save produced and starts the guide.
  if (mCode == kReactivation) {
    if (game != nullptr) {
      game->GetPauseMenu().HideTableGUI();
      game->GetPauseMenu().SetTableGuide(true);
    }
  } else {
    if (!mSaveJob.IsNull() && game != nullptr) game->SetTGSaveData(mSaveJob->GetData());
    StartTableGuide();
  }
  // The table shows through where the menus' backdrop was.
  ShowBackdrop(false);
  mShown = true;
  // Example: a page turned to 3 while hidden leaves mRequestedPage 3 and mCurrentPage -1, so page
  // 3 is shown; a re-show instead brings back the page already demonstrated.
  if (mCurrentPage == -1 && mRequestedPage >= 0) {
    ShowGuidePage(mRequestedPage);
  } else if (mCurrentPage != -1) {
    SetActiveGuidePage(mCurrentPage);
  }
  mViewPanel.Show();
  return true;
}

void cTableGuideScreen::ShowBackdrop(bool shown) const {
  // The backdrop is touched only when the layer's background movie has a "Root.Backdrop" node.
  const cLOMScreenLayer* layer = GetScreenLayer();
  const Jy::SharedPointer<cGUIJYMovie> movie =
      layer != nullptr ? layer->GetBackgroundMovie() : Jy::SharedPointer<cGUIJYMovie>();
  if (!InfoPaneParts::NodeExists(movie, "Root.Backdrop")) return;
  cGUIJYMovieNodeOwner backdrop;
  backdrop.Set(movie, Jy::PureString("Root.Backdrop"));
  if (shown)
    backdrop.Show();
  else
    backdrop.Hide();
}

void cTableGuideScreen::ShowGuidePage(std::int32_t page) {
  mCurrentPage = page;
  SetActiveGuidePage(page);
}

// Until the screen is shown a page is only remembered; afterwards a turn is ignored while a
// restore is still loading or when that page is already shown.
void cTableGuideScreen::OnSetActivePage(std::int32_t page) {
  cBookScreen::OnSetActivePage(page);
  if (!mShown) {
    mRequestedPage = page;
    return;
  }
  if (!mLoadJob.IsNull() && !mLoadJob->IsFinished()) return;
  if (page == mCurrentPage) return;
  ShowGuidePage(page);
}

void cTableGuideScreen::Deactivate(std::int32_t flags) {
  cBookScreen::Deactivate(flags);
  mCode = flags;
  PlayClip(mWindowAnim, 1);
  // A temporary hide stops here: guide mode, mShown, the requested page and the save all stay, so
  // nothing is restored.
  if (flags == kReactivation) return;
  mShown = false;
  mRequestedPage = -1;
  if (!mSaveJob.IsNull() && !mSaveJob->IsFinished()) {
    // The table never entered its how-to-play mode: nothing to restore.
    mSaveJob->Cancel();
    mSaveJob = PlatformLib::PPtr<SaveTableJob>();
    return;
  }
  mViewPanel.Hide();
  ShowBackdrop(true);
  // The guide is stopped and the game's copy of the save data cleared before the load starts;
  // mSaveJob is released once the load job holds the data.
  StopTableGuide();
  cMenuTableGame* game = cMenuTableGame::Current();
  if (game != nullptr) game->SetTGSaveData(PlatformLib::PPtr<PlatformLib::DataBuffer>());
  if (!mSaveJob.IsNull() && !mSaveJob->GetData().IsNull()) {
    mLoadJob = PlatformLib::PPtr<LoadTableJob>(new LoadTableJob(mSaveJob->GetData()));
    mLoadJob->Start(Jy::PureString("Default"));
  } else {
    // Nothing to bring back: the game starts over, the pause menu stays.
    RestartTable(false);
  }
  mSaveJob = PlatformLib::PPtr<SaveTableJob>();
}

bool cTableGuideScreen::OnDeactivate(float dt) {
  // The base's deactivation is advanced every frame; the screen also waits for any load to finish
  // and for the closing clip, and drops the finished load job.
  const bool book = cBookScreen::OnDeactivate(dt);
  if (!mLoadJob.IsNull()) {
    if (!mLoadJob->IsFinished()) return false;
    mLoadJob = PlatformLib::PPtr<LoadTableJob>();
  }
  return book && WidgetAnim::Stopped(AnimOf(mWindowAnim));
}

void cTableGuideScreen::Deactivated() {
  // Only a full close leaves guide mode: the viewport goes back and the guide count drops, never
  // below zero.
  if (mCode != kReactivation && mGuideMode) {
    ResetTableViewport();
    if (controller.tableGuide > 0) --controller.tableGuide;
    mGuideMode = false;
  }
  cBookScreen::Deactivated();
}

void cTableGuideScreen::OnDefaultBack() {
  // With more than one screen on the collection's stack, back goes one screen back; otherwise, in
  // a game, it hides the back and home buttons, closes the pause menu and reports the resume.
  if (mCollection != nullptr && mCollection->mStack.count > 1) {
    mCollection->NavBack(1, 0, 0);
    gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotFailed));
    return;
  }
  if (cMenuTableGame::Current() == nullptr) return;
  HideBackButton();
  HideHomeButton();
  gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotFailed));
  DeactivatePauseMenu();
  cZaruvidResumeGameEvent::TriggerForGame();
}

void cTableGuideScreen::TriggerActivationEvent() const {
  cZaruvidOnEnterScreenWithTableNameEvent event(mScreen != nullptr ? mScreen->GetName() : Jy::PureString());
  event.Trigger();
}

// ---------------------------------------------------------------- the table's window

void cTableGuideScreen::OnPreRender() {
  // Refitted every frame while in guide mode, so the viewport follows any movement of the window
  // area.
  if (mGuideMode) UpdateTableViewport();
}

void cTableGuideScreen::OnResolutionChanged() {
  const cGUIJYMovie* movie = mScreen != nullptr ? mScreen->GetMovie().get() : nullptr;
  // A resize refits at once only when the movie is shown and the screen active.
  if (movie != nullptr && movie->IsShown() && mScreen->IsActive()) UpdateTableViewport();
}

void cTableGuideScreen::UpdateTableViewport() {
  // The fallback for an area that shows nothing, kept unless the area's rectangle and the scene's
  // explicit camera both exist and the projected box is not empty.
  std::int32_t x = -2;
  std::int32_t y = -2;
  std::int32_t width = 1;
  std::int32_t height = 1;
  const cGUIJYRectangleAreaNode* area = mArea.IsValid() ? mArea.AsArea() : nullptr;
  const Jy::Fp::Transformable_MaxRectangle* rectangle = area != nullptr ? area->GetRectangle() : nullptr;
  const Jy::Fp::Camera* camera = mCollection != nullptr && mCollection->mScene != nullptr
                                     ? mCollection->mScene->explicitCamera
                                     : nullptr;
  if (rectangle != nullptr && camera != nullptr) {
    const Jy::Matrix_float& world = rectangle->worldMatrix();
    const float halfWidth = 0.5f * rectangle->width;
    const float halfLength = 0.5f * rectangle->length;
    // Two opposite corners of the area's rectangle, top-left and bottom-right in its own plane,
    // are taken to world space.
    const Jy::Point3_float corners[2] = {
        world.transformPoint(Jy::Point3_float(-halfWidth, halfLength, 0.0f)),
        world.transformPoint(Jy::Point3_float(halfWidth, -halfLength, 0.0f))};
    float px[2];
    float py[2];
    for (int i = 0; i < 2; ++i) {
      const Jy::Point3_float device = camera->project(corners[i]);
      // Device x and y from -1 to 1 map to pixels, y flipped. Example: device x -0.5 on a
      // 1920-wide display gives 0.5 * 0.5 * 1920 = 480; device y 0.5 on a 1080-high one gives 0.5
      // * 0.5 * 1080 = 270.
      px[i] = (device.x + 1.0f) * 0.5f * static_cast<float>(displayManager.mWidth);
      py[i] = (1.0f - device.y) * 0.5f * static_cast<float>(displayManager.mHeight);
    }
    // The box grows by one pixel on each side and is clamped at 0; min and max make the corner
    // order irrelevant. Example: px 480 and 1440 give left 479, right 1441, width 962.
    const std::int32_t left = std::max(0, static_cast<std::int32_t>(std::min(px[0], px[1])) - 1);
    const std::int32_t top = std::max(0, static_cast<std::int32_t>(std::min(py[0], py[1])) - 1);
    const std::int32_t right = std::max(0, static_cast<std::int32_t>(std::max(px[0], px[1])) + 1);
    const std::int32_t bottom = std::max(0, static_cast<std::int32_t>(std::max(py[0], py[1])) + 1);
    // A box wholly left of or above the screen clamps to right <= left or bottom <= top and keeps
    // the fallback, e.g. px -100 and -50 give left 0 and right 0.
    if (right > left && bottom > top) {
      x = left;
      y = top;
      width = right - left;
      height = bottom - top;
    }
  }
  SetTableViewport(x, y, width, height);
}
