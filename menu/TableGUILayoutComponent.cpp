#include "menu/TableGUILayoutComponent.h"

#include "content/UserProfile.h"
#include "shell/DisplayManager.h"
#include "table/Controller.h"
#include "table/MetaGame.h"
#include "table/Table.h"

void cTableGUILayoutComponent::Activate(Table& host, const cZaruvidMetaGame* metaGame) {
  mHost = &host;
  mMetaGame = metaGame;
  OnResolutionChanged();
  UpdateLayout();
}

void cTableGUILayoutComponent::OnResolutionChanged() {
  if (mHost != nullptr) mHost->fitViewportToDisplay(controller.activeNode->orientation);
}

void cTableGUILayoutComponent::Deactivated() {
  mHost = nullptr;
  mMetaGame = nullptr;
  mDotMatrix = DotMatrixPlane{};
}

void cTableGUILayoutComponent::UpdateLayout() {
  if (mHost == nullptr) return;
  const Table& host = *mHost;
  TableHudLayout layout;
  layout.set(static_cast<unsigned short>(userProfile.tableHudLayout()));
  layout.safeFrameX = static_cast<float>(userProfile.safeframeX());
  layout.safeFrameY = static_cast<float>(userProfile.safeframeY());
  layout.dmSize = host.GetDMSize();
  layout.dmPosition = host.GetDMPos();
  // The operator menu that forces a size but no place shows the display in
  // the middle.
  const bool operatorMenu =
      host.operatorMenuMode == operatorMenuOpen || host.operatorMenuMode == operatorMenuInitials;
  if (operatorMenu && host.operatorMenuDisplayPosition < 0 && host.operatorMenuDisplaySize != 0)
    layout.dmPosition = TableHudLayout::centredPosition;

  const bool metaGameValid = mMetaGame != nullptr && mMetaGame->IsValid();
  const bool multiPlayer =
      mMetaGame != nullptr && mMetaGame->IsMultiplay() &&
      (host.operatorMenuMode == operatorMenuNone || host.operatorMenuMode == operatorMenuScriptDisplay);
  const std::uint32_t presence = metaGameValid ? mMetaGame->GetPlayersPresenceMask() : 0u;
  // No operator-menu layer insets the HUD yet.
  constexpr bool kInset = false;
  layout.get(mData, TableRenderTarget::screen, host.dotMatrixVisible, false, false, multiPlayer, gameType,
             presence, kInset, 0, false);

  // The layout shows the display only while the script has it visible, at
  // the size class asked for.
  const std::int32_t sizeClass = layout.dmSize;
  mDotMatrix = DotMatrixPlane{};
  if (sizeClass < 1 || sizeClass > 3 || !mData.isShown(TableHudLayoutData::dmX)) return;
  const std::int32_t scale = displayManager.guiScale();
  mDotMatrix.shown = true;
  mDotMatrix.sizeClass = sizeClass;
  mDotMatrix.x = mData[TableHudLayoutData::dmX];
  mDotMatrix.y = mData[TableHudLayoutData::dmY];
  mDotMatrix.width = TableHudLayout::dotMatrixWidths[sizeClass] * scale >> 8;
  mDotMatrix.height = TableHudLayout::dotMatrixHeights[sizeClass] * scale >> 8;
}
