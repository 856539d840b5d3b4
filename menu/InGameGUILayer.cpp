#include "menu/InGameGUILayer.h"

#include <utility>

#include "gui/GUILog.h"
#include "jy/core/Log.h"

#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixDisplay.h"
#include "jy/render/Texture.h"
#include "menu/HudPlanes.h"
#include "shell/DisplayManager.h"
#include "table/PlayTable.h"
#include "table/Table.h"

namespace {
// The launch button's look without an icon of its own: the HUD's accent.
constexpr Jy::ColorRgba4f kLaunchColour{1.0f, 0.55f, 0.1f, 0.85f};
}  // namespace

void cInGameGUILayer2::SetTable(Table* host, const cZaruvidMetaGame* metaGame) {
  mHost = host;
  mMetaGame = metaGame;
  mHandler.SetHost(dynamic_cast<PlayTable*>(host));
  if (mActive && mHost != nullptr) {
    mLayout.Activate(*mHost, mMetaGame);
  } else {
    mLayout.Deactivated();
  }
}

void cInGameGUILayer2::addTo() {
  // The GUI package's icons are read while the host loads, as its layers'
  // textures are; one that cannot be read leaves the button its plain look.
  for (auto [icon, name] :
       {std::pair{&mLaunchIcon, kLaunchIcon}, std::pair{&mNotOkIcon, cInGamePlaneButton::kNotOkIcon}}) {
    if (!icon->Create(Jy::PureString(name), true))
      JY_LOG(log_gui, Jy::logWarning, "the HUD's icon %n cannot be loaded", Jy::PureString(name));
  }
}

void cInGameGUILayer2::upload() {
  mLaunchIcon.Upload();
  mNotOkIcon.Upload();
  mHandler.GetLaunchButton().SetNotOkTexture(mNotOkIcon.texture());
}

void cInGameGUILayer2::removeFrom() {
  mHandler.GetLaunchButton().SetNotOkTexture(nullptr);
  mLaunchIcon.Destroy();
  mNotOkIcon.Destroy();
}

void cInGameGUILayer2::Activate(std::int32_t) {
  if (!mPostInitialized) {
    mHandler.PostInitialize();
    mPostInitialized = true;
  }
  mActive = true;
  mHandler.Activate();
  mHandler.StartActivation();
  if (mHost != nullptr) mLayout.Activate(*mHost, mMetaGame);
  placeLaunchButton();
}

void cInGameGUILayer2::Deactivate(std::int32_t) {
  if (mActive) mHandler.Deactivated();
  mActive = false;
  mLayout.Deactivated();
}

void cInGameGUILayer2::OnResetTable() {
  mHandler.OnResetTable();
  mLayout.OnReset();
}

void cInGameGUILayer2::OnResolutionChanged() {
  mHandler.OnResolutionChanged();
  mLayout.OnResolutionChanged();
}

void cInGameGUILayer2::Process(float dt) {
  if (!mActive) return;
  mHandler.Update(dt);
}

void cInGameGUILayer2::PreRender() {
  if (mHost == nullptr) return;
  mHost->prerender();
  mLayout.UpdateLayout();
  placeLaunchButton();
}

void cInGameGUILayer2::placeLaunchButton() {
  const TableHudLayoutData& data = mLayout.GetLayoutData();
  if (!mLayout.IsActive() || !data.isShown(TableHudLayoutData::launchButtonX)) return;
  const std::int32_t size = mLayout.GetIconSize();
  mHandler.GetLaunchButton().SetRect(data[TableHudLayoutData::launchButtonX],
                                     data[TableHudLayoutData::launchButtonY], size, size,
                                     displayManager.mWidth, displayManager.mHeight);
}

void cInGameGUILayer2::Render(cHudPlanes& planes) {
  if (mHost == nullptr) return;
  mHost->render(TableRenderTarget::screen);
  if (Jy::Graphics* graphics = displayManager.mGraphics.get())
    graphics->setViewport(0, 0, displayManager.mWidth, displayManager.mHeight);
  if (!mDrawHud) return;
  drawDotMatrix(planes);
  drawLaunchButton(planes);
}

void cInGameGUILayer2::drawDotMatrix(cHudPlanes& planes) {
  const cTableGUILayoutComponent::DotMatrixPlane& plane = mLayout.GetDotMatrix();
  Jy::Graphics* graphics = displayManager.mGraphics.get();
  if (!plane.shown || graphics == nullptr) return;
  // The host's display of that size class, refreshed by the table's render
  // this frame: its frame and dots, (size class x 128 + 6) x (size class x
  // 32 + 6) texels from the texture's corner.
  const DotMatrixDisplay* display = mHost->displays[plane.sizeClass - 1];
  if (display == nullptr || display->sizeClass() != plane.sizeClass) return;
  const std::int32_t frame = 2 * DotMatrixDisplay::kFrame;
  const cHudPlanes::Rect texels{0, 0, plane.sizeClass * DotMatrixDevice::kWidth + frame,
                                plane.sizeClass * DotMatrixDevice::kHeight + frame};
  planes.drawTexture(*graphics, display->currentTexture(), DotMatrixDisplay::kTextureWidth,
                     DotMatrixDisplay::kTextureHeight, texels, {plane.x, plane.y, plane.width, plane.height},
                     displayManager.mWidth, displayManager.mHeight);
}

void cInGameGUILayer2::drawLaunchButton(cHudPlanes& planes) {
  const cInGamePlaneButton& button = mHandler.GetLaunchButton();
  Jy::Graphics* graphics = displayManager.mGraphics.get();
  if (!button.IsVisible() || graphics == nullptr || button.GetWidth() <= 0) return;
  // The clip scales the button in about its centre.
  const float shown = button.GetClip().Shown();
  const auto w = static_cast<std::int32_t>(static_cast<float>(button.GetWidth()) * shown);
  const auto h = static_cast<std::int32_t>(static_cast<float>(button.GetHeight()) * shown);
  if (w <= 0 || h <= 0) return;
  const cHudPlanes::Rect at{button.GetX() + (button.GetWidth() - w) / 2,
                            button.GetY() + (button.GetHeight() - h) / 2, w, h};
  Jy::Texture* texture = button.GetIconTexture();
  if (texture == nullptr) texture = mLaunchIcon.texture();
  if (auto* icon = dynamic_cast<Jy::PlaneTexture*>(texture);
      icon != nullptr && icon->width > 0 && icon->height > 0) {
    planes.drawTexture(*graphics, *icon, icon->width, icon->height, {0, 0, icon->width, icon->height}, at,
                       displayManager.mWidth, displayManager.mHeight);
  } else {
    Jy::ColorRgba4f colour = kLaunchColour;
    if (button.IsPressed()) colour.alpha = 1.0f;
    planes.fill(*graphics, at, colour, displayManager.mWidth, displayManager.mHeight);
  }
}
