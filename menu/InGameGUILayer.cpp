#include "menu/InGameGUILayer.h"

#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixDisplay.h"
#include "menu/HudPlanes.h"
#include "shell/DisplayManager.h"
#include "table/Table.h"

void cInGameGUILayer2::SetTable(Table* host, const cZaruvidMetaGame* metaGame) {
  mHost = host;
  mMetaGame = metaGame;
  if (mActive && mHost != nullptr) {
    mLayout.Activate(*mHost, mMetaGame);
  } else {
    mLayout.Deactivated();
  }
}

void cInGameGUILayer2::Activate(std::int32_t) {
  mActive = true;
  if (mHost != nullptr) mLayout.Activate(*mHost, mMetaGame);
}

void cInGameGUILayer2::Deactivate(std::int32_t) {
  mActive = false;
  mLayout.Deactivated();
}

void cInGameGUILayer2::PreRender() {
  if (mHost == nullptr) return;
  mHost->prerender();
  mLayout.UpdateLayout();
}

void cInGameGUILayer2::Render(cHudPlanes& planes) {
  if (mHost == nullptr) return;
  mHost->render(TableRenderTarget::screen);
  if (Jy::Graphics* graphics = displayManager.mGraphics.get())
    graphics->setViewport(0, 0, displayManager.mWidth, displayManager.mHeight);
  if (mDrawHud) drawDotMatrix(planes);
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
