#include "menu/TableGUILayoutComponent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "content/UserProfile.h"
#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixDisplay.h"
#include "jy/base/Fatal.h"
#include "jy/render/Texture.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/Model.h"
#include "jy/scene/TransformableMesh.h"
#include "menu/InGameUIInterface.h"
#include "shell/Applet.h"
#include "shell/DisplayManager.h"
#include "table/MetaGame.h"
#include "table/PlayTable.h"
#include "table/Table.h"

namespace {

constexpr Controller::Area kNoArea{-1.0f, -1.0f, -1.0f, -1.0f};
constexpr const char* kTexelWindow = "texelWindow";

bool operatorMenuShown(std::int32_t mode) { return mode == operatorMenuOpen || mode == operatorMenuInitials; }

// The effect material of a plane's first surface and its display sampler;
// null when the space is no such plane.
Jy::EffectMaterial* planeMaterial(Jy::Fp::Space* space, std::int32_t& sampler) {
  sampler = -1;
  if (space == nullptr || !space->isInstanceOf(Jy::Fp::Transformable_Mesh::staticTypeInfo())) return nullptr;
  const Jy::Fp::Mesh* mesh = static_cast<Jy::Fp::Transformable_Mesh*>(space)->mesh();
  if (mesh == nullptr || mesh->nSurfaces() < 1) return nullptr;
  Jy::Material* material = mesh->surface(0).material();
  if (material == nullptr || !material->isInstanceOf(Jy::EffectMaterial::staticTypeInfo())) return nullptr;
  auto* effect = static_cast<Jy::EffectMaterial*>(material);
  sampler = effect->findParameterIndexByName(Jy::PureString(DotMatrixDisplay::kSamplerName));
  if (sampler < 0 || effect->parameters[sampler].type != Jy::EffectMaterial::typeTexture) return nullptr;
  return effect;
}

// The plane's window on its texture (the GUI kit's texel effect): the
// corner a display of the size class fills, its dots and frame, read texel
// by texel; the whole texture for size class 0. A material without the
// window keeps its coordinates.
void setTexelWindow(Jy::EffectMaterial& material, std::int32_t sizeClass) {
  const std::int32_t index = material.findParameterIndexByName(Jy::PureString(kTexelWindow));
  if (index < 0 || material.parameters[index].type != Jy::EffectMaterial::typeFloat4) return;
  float window[4] = {1.0f, 1.0f, 0.0f, 0.0f};
  if (sizeClass >= 1) {
    const std::int32_t frame = 2 * DotMatrixDisplay::kFrame;
    window[0] = static_cast<float>(sizeClass * DotMatrixDevice::kWidth + frame);
    window[1] = static_cast<float>(sizeClass * DotMatrixDevice::kHeight + frame);
    window[2] = static_cast<float>(DotMatrixDisplay::kTextureWidth);
    window[3] = static_cast<float>(DotMatrixDisplay::kTextureHeight);
  }
  if (std::memcmp(material.parameters[index].value, window, sizeof window) == 0) return;
  std::memcpy(material.parameters[index].value, window, sizeof window);
  material.instanceHashDirty = true;
}

void show(Jy::Fp::Space* space, bool shown) {
  if (space != nullptr) space->setVisible(shown);
}

// A placement written into a space: the GUI plane faces the viewer, x to
// the right and y up, so the node's axes are the screen's.
void place(Jy::Fp::Space* space, const cTableGUILayoutComponent::NodePlacement& at) {
  if (space == nullptr) return;
  space->setVisible(at.shown);
  if (!at.shown || !space->isInstanceOf(Jy::Fp::Transformable::staticTypeInfo())) return;
  auto* node = static_cast<Jy::Fp::Transformable*>(space);
  Jy::Matrix_float m = Jy::Matrix_float::identity;
  m.m[0] = at.scaleX;
  m.m[5] = at.scaleY;
  m.m[12] = at.x;
  m.m[13] = at.y;
  // Its depth in the model stays: the model orders its pieces by it.
  m.m[14] = node->localMatrix.m[14];
  node->localMatrix = m;
  node->setDirty(Jy::Fp::Space::dirtyTransform);
}

}  // namespace

std::int32_t cTableGUILayoutComponent::HudUnit(std::int32_t width, std::int32_t height) {
  return DisplayManager::sizeStep(width, height);
}

std::int32_t cTableGUILayoutComponent::GetIconSize() const {
  return IconSize(HudUnit(displayManager.mWidth, displayManager.mHeight));
}

cTableGUILayoutComponent::NodePlacement cTableGUILayoutComponent::setPos(std::int32_t x, std::int32_t y,
                                                                         std::int32_t unit, float scaleX,
                                                                         float scaleY,
                                                                         std::int32_t displayWidth,
                                                                         std::int32_t displayHeight) {
  NodePlacement place;
  if (x < TableHudLayoutData::hiddenBelow) return place;
  place.shown = true;
  const float scale = static_cast<float>(unit) / 256.0f;
  place.scaleX = scale * scaleX;
  place.scaleY = scale * scaleY;
  // Node units from the display's centre, y up.
  place.x = static_cast<float>(x) / kPixelsPerUnit - static_cast<float>(displayWidth) / 200.0f;
  place.y = static_cast<float>(displayHeight) / 200.0f - static_cast<float>(y) / kPixelsPerUnit;
  return place;
}

void cTableGUILayoutComponent::SetModel(Jy::Fp::Model* model) {
  if (model == mModel) return;
  ReleaseSpaces();
  mModel = model;
  if (mHost != nullptr) FindSpaces();
}

Jy::EffectMaterial* cTableGUILayoutComponent::GetDotMatrixMaterial() const {
  return static_cast<Jy::EffectMaterial*>(mDmMaterial.get());
}

void cTableGUILayoutComponent::FindSpaces() {
  for (Jy::Fp::Space*& space : mSpaces) space = nullptr;
  if (mModel == nullptr) return;
  for (std::int32_t i = 0; i < kSpaceCount; ++i)
    mSpaces[i] = mModel->findSpaceByName(Jy::PureString(kSpaceNames[i]));
  std::int32_t sampler = -1;
  Jy::EffectMaterial* plane = planeMaterial(mSpaces[kDotMatrix], sampler);
  if (plane == nullptr || mSpaces[kCounter] == nullptr)
    JY_FATAL("the HUD's model has no display plane with a texture sampler or no countdown digit");
  // A TV has no touch icons to show.
  if (gApplet.IsTVDevice()) {
    show(mSpaces[kCamIcon], false);
    show(mSpaces[kPauseIcon], false);
    mSpaces[kCamIcon] = nullptr;
    mSpaces[kPauseIcon] = nullptr;
  }
  for (std::int32_t i = kDmBack; i <= kArrowYellow; ++i) show(mSpaces[i], false);
  show(mSpaces[kCounter], false);
  // The table renders its display into a copy of the plane's material; the
  // plane follows the copy's texture while the HUD is up.
  mDmTextureRef = plane->parameters[sampler].texture;
  mDmMaterial = Jy::SharedPointer<Jy::Material>(plane->clone());
}

void cTableGUILayoutComponent::ReleaseSpaces() {
  TakeDotMatrixMaterial();
  std::int32_t sampler = -1;
  if (Jy::EffectMaterial* plane = planeMaterial(mSpaces[kDotMatrix], sampler); plane != nullptr) {
    plane->setParameterValue(sampler, mDmTextureRef.get());
    setTexelWindow(*plane, 0);
  }
  mDmTextureRef = Jy::SharedPointer<Jy::Texture>();
  mDmMaterial = Jy::SharedPointer<Jy::Material>();
  for (Jy::Fp::Space*& space : mSpaces) space = nullptr;
}

void cTableGUILayoutComponent::GiveDotMatrixMaterial(std::int32_t sizeClass) {
  if (mHost == nullptr || mDmMaterial.get() == nullptr) return;
  if (mDmGivenTo != sizeClass) TakeDotMatrixMaterial();
  if (sizeClass < 1 || sizeClass > Table::displayCount) return;
  Jy::EffectMaterial*& slot = mHost->displayMaterials[sizeClass - 1];
  // A display the table's own model shows keeps its material, so the table
  // looks the same with and without the HUD; the plane then follows the
  // display itself.
  if (slot == nullptr && mHost->displays[sizeClass - 1] != nullptr)
    mHost->setDotMatrixMaterial(static_cast<signed char>(sizeClass), GetDotMatrixMaterial());
  mDmGiven = slot == GetDotMatrixMaterial();
  mDmGivenTo = mDmGiven ? sizeClass : 0;
}

void cTableGUILayoutComponent::TakeDotMatrixMaterial() {
  if (mHost != nullptr && mDmGivenTo >= 1 && mDmGivenTo <= Table::displayCount &&
      mHost->displayMaterials[mDmGivenTo - 1] == GetDotMatrixMaterial())
    mHost->displayMaterials[mDmGivenTo - 1] = nullptr;
  mDmGivenTo = 0;
  mDmGiven = false;
}

void cTableGUILayoutComponent::Activate(Table& host, const cZaruvidMetaGame* metaGame) {
  // Activating again finds the spaces and copies the material anew.
  if (mHost != nullptr) Deactivated();
  mHost = &host;
  mMetaGame = metaGame;
  FindSpaces();
  // Forces the countdown digit's refresh.
  mShownCounter = std::numeric_limits<std::int32_t>::min();
  OnResolutionChanged();
  UpdateLayout();
}

void cTableGUILayoutComponent::OnResolutionChanged() {
  if (mHost != nullptr) mHost->fitViewportToDisplay(controller.activeNode->orientation);
}

void cTableGUILayoutComponent::OnReset() {
  for (float& progress : mProgress) progress = 0.0f;
}

void cTableGUILayoutComponent::Deactivated() {
  ReleaseSpaces();
  mHost = nullptr;
  mMetaGame = nullptr;
  mDotMatrix = DotMatrixPlane{};
  mShownCounter = -1;
  for (RaceArrow& arrow : mArrows) arrow = RaceArrow{};
  mRaceLine = NodePlacement{};
  mRaceText = NodePlacement{};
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
  const bool operatorMenu = operatorMenuShown(host.operatorMenuMode);
  if (operatorMenu && host.operatorMenuDisplayPosition < 0 && host.operatorMenuDisplaySize != 0)
    layout.dmPosition = TableHudLayout::centredPosition;

  // The screen's room decides as well (the layout caps a hidden display's
  // class itself).
  layout.dmSize = layout.fittedSize(true);

  const bool metaGameValid = mMetaGame != nullptr && mMetaGame->IsValid();
  const bool multiPlayer =
      mMetaGame != nullptr && mMetaGame->IsMultiplay() &&
      (host.operatorMenuMode == operatorMenuNone || host.operatorMenuMode == operatorMenuScriptDisplay);
  const std::uint32_t presence = metaGameValid ? mMetaGame->GetPlayersPresenceMask() : 0u;
  // No operator-menu layer insets the HUD yet.
  constexpr bool kInset = false;
  layout.get(mData, TableRenderTarget::screen, host.dotMatrixVisible, false, false, multiPlayer, gameType,
             presence, kInset, 0, false);

  const std::int32_t unit = HudUnit(displayManager.mWidth, displayManager.mHeight);
  if (operatorMenu) {
    for (RaceArrow& arrow : mArrows) arrow = RaceArrow{};
    mRaceLine = NodePlacement{};
    mRaceText = NodePlacement{};
  } else {
    UpdateMultiLayout(layout, unit);
    if (!multiPlayer) PlaceCounterText(layout, unit);
  }

  // The resume countdown's digit, -1 once it is over.
  const std::int32_t digit = host.resumeCountdownDigit;
  if (digit != mShownCounter) mShownCounter = digit >= 1 && digit <= 3 ? digit : -1;

  WriteTouchAreas(unit);

  // The layout shows the display only while the script has it visible, at
  // the size class asked for.
  const std::int32_t sizeClass = layout.dmSize;
  mDotMatrix = DotMatrixPlane{};
  if (sizeClass >= 1 && sizeClass <= 3 && mData.isShown(TableHudLayoutData::dmX)) {
    mDotMatrix.shown = true;
    mDotMatrix.sizeClass = sizeClass;
    mDotMatrix.x = mData[TableHudLayoutData::dmX];
    mDotMatrix.y = mData[TableHudLayoutData::dmY];
    mDotMatrix.width = TableHudLayout::dotMatrixWidths[sizeClass] * unit >> 8;
    mDotMatrix.height = TableHudLayout::dotMatrixHeights[sizeClass] * unit >> 8;
  }
  GiveDotMatrixMaterial(sizeClass);
  PlaceSpaces(unit, operatorMenu);
}

void cTableGUILayoutComponent::PlaceSpaces(std::int32_t unit, bool operatorMenu) {
  if (mModel == nullptr || mHost == nullptr) return;
  const std::int32_t w = displayManager.mWidth;
  const std::int32_t h = displayManager.mHeight;
  auto at = [&](std::int32_t xSlot, std::int32_t ySlot, float scale) {
    if (!mData.isShown(xSlot)) return NodePlacement{};
    return setPos(mData[xSlot], mData[ySlot], unit, scale, scale, w, h);
  };
  // The operator menu binds the icons itself.
  if (operatorMenu) {
    show(mSpaces[kCamIcon], false);
    show(mSpaces[kPauseIcon], false);
  } else {
    place(mSpaces[kCamIcon], at(TableHudLayoutData::cameraIconX, TableHudLayoutData::cameraIconY, 1.0f));
    place(mSpaces[kPauseIcon], at(TableHudLayoutData::pauseIconX, TableHudLayoutData::pauseIconY, 1.0f));
  }
  for (std::int32_t c = 0; c < kRaceColours; ++c) {
    place(mSpaces[kArrowRed + c], mArrows[c].place);
    std::int32_t sampler = -1;
    if (Jy::EffectMaterial* arrow = planeMaterial(mSpaces[kArrowRed + c], sampler);
        arrow != nullptr && mArrows[c].place.shown)
      arrow->renderPriority = mArrows[c].renderPriority;
  }
  place(mSpaces[kMultiLine], mRaceLine);
  place(mSpaces[kMultiText], mRaceText);
  show(mSpaces[kDmBack], operatorMenu && mHost->operatorMenuDisplaySize > 0);
  // The display's plane (the smallest display's size in the model) at its
  // place, as large as the display it shows.
  NodePlacement dm;
  if (mDotMatrix.shown) {
    const std::int32_t k = mDotMatrix.sizeClass;
    dm = setPos(mDotMatrix.x, mDotMatrix.y, unit,
                static_cast<float>(TableHudLayout::dotMatrixWidths[k]) /
                    static_cast<float>(TableHudLayout::dotMatrixWidths[1]),
                static_cast<float>(TableHudLayout::dotMatrixHeights[k]) /
                    static_cast<float>(TableHudLayout::dotMatrixHeights[1]),
                w, h);
  }
  place(mSpaces[kDotMatrix], dm);
  ShowDisplayTexture();
  // The countdown digit pulses at the display's centre.
  const NodePlacement centre = setPos(w / 2, h / 2, unit, 1.0f, 1.0f, w, h);
  if (mShownCounter >= 1 && mShownCounter <= 3) {
    const float scale = mHost->resumeCountdownSize;
    place(mSpaces[kCounter], setPos(w / 2, h / 2, unit, scale, scale, w, h));
  } else {
    show(mSpaces[kCounter], false);
  }
  place(mSpaces[kLaunchAnchor],
        at(TableHudLayoutData::launchButtonX, TableHudLayoutData::launchButtonY, 1.0f));
  place(mSpaces[kTimesUp], centre);
}

void cTableGUILayoutComponent::ShowDisplayTexture() {
  std::int32_t sampler = -1;
  Jy::EffectMaterial* plane = planeMaterial(mSpaces[kDotMatrix], sampler);
  if (mHost == nullptr || plane == nullptr) return;
  Jy::Texture* shown = nullptr;
  std::int32_t window = 0;
  if (mDotMatrix.shown) {
    const DotMatrixDisplay* display = mHost->displays[mDotMatrix.sizeClass - 1];
    if (mDmGiven) {
      shown = GetDotMatrixMaterial()->parameters[sampler].texture.get();
    } else if (display != nullptr) {
      shown = &display->currentTexture();
    }
    // The display fills the corner of its texture its own size class
    // gives; the plane has one pixel a texel at GUI scale 1.
    if (shown != nullptr && display != nullptr) window = display->sizeClass();
  }
  plane->setParameterValue(sampler, shown != nullptr ? shown : mDmTextureRef.get());
  setTexelWindow(*plane, window);
}

void cTableGUILayoutComponent::WriteTouchAreas(std::int32_t unit) {
  const auto width = static_cast<float>(displayManager.mWidth);
  const auto height = static_cast<float>(displayManager.mHeight);
  const std::int32_t size = IconSize(unit);
  // A TV has no touch icons.
  const bool tv = gApplet.IsTVDevice();
  auto area = [&](std::int32_t xSlot, std::int32_t ySlot) {
    if (tv || width <= 0.0f || height <= 0.0f || !mData.isShown(xSlot)) return kNoArea;
    const std::int32_t x = mData[xSlot];
    const std::int32_t y = mData[ySlot];
    return Controller::Area{static_cast<float>(std::min(x, x + size)) / width,
                            static_cast<float>(std::max(x, x + size)) / width,
                            static_cast<float>(std::min(y, y + size)) / height,
                            static_cast<float>(std::max(y, y + size)) / height};
  };
  controller.viewButtonArea = area(TableHudLayoutData::cameraIconX, TableHudLayoutData::cameraIconY);
  controller.pauseButtonArea = area(TableHudLayoutData::pauseIconX, TableHudLayoutData::pauseIconY);
  mThirdIconArea = area(TableHudLayoutData::thirdIconX, TableHudLayoutData::thirdIconY);
}

float cTableGUILayoutComponent::RaceTarget(std::int64_t score, std::int64_t limit, float elapsed,
                                           std::int64_t leaderScore) {
  if (limit > 0) return static_cast<float>(static_cast<double>(score) / static_cast<double>(limit));
  if (leaderScore < 1) return 0.0f;
  // No goal: the member's share of the leader's score.
  if (limit == 0) return static_cast<float>(static_cast<double>(score) / static_cast<double>(leaderScore));
  // A time race: how far the race has run, by the member's share of the
  // leader's score.
  return static_cast<float>(static_cast<double>(elapsed) * static_cast<double>(score) /
                            static_cast<double>(-limit) / static_cast<double>(leaderScore));
}

void cTableGUILayoutComponent::StepRace(const RaceMember* members, std::int32_t count, std::int64_t limit,
                                        float elapsed, std::int64_t leaderScore, std::int32_t sizeClass,
                                        std::int32_t unit, float dmScale, std::int32_t bx, std::int32_t by,
                                        std::int32_t displayWidth, std::int32_t displayHeight) {
  const std::int32_t k = sizeClass;
  const std::int32_t margin = k * unit * 7 / 256;
  const float track = dmScale * 2.0f * static_cast<float>(unit) - 2.0f * static_cast<float>(margin);
  const std::int32_t spacing = k * unit * 4 / 256;
  mRaceLine = setPos(bx, by + spacing, unit, dmScale, dmScale, displayWidth, displayHeight);
  for (std::int32_t i = 0; i < count; ++i) {
    const RaceMember& member = members[i];
    if (member.colour < 0 || member.colour >= kRaceColours) continue;
    float& progress = mProgress[member.colour];
    progress += (RaceTarget(member.score, limit, elapsed, leaderScore) - progress) * kRaceSmoothing;
    const float along = std::clamp(progress, 0.0f, 1.0f);
    const std::int32_t x = bx + margin + static_cast<std::int32_t>(std::lround(along * track));
    const std::int32_t y = by + 2 * k + k * 3 * unit / 256;
    const float scale = static_cast<float>(k) / 3.0f * (member.local ? kLocalArrowScale : 1.0f);
    RaceArrow& arrow = mArrows[member.colour];
    arrow.place = setPos(x, y, unit, scale, scale, displayWidth, displayHeight);
    // The local player's arrow above the others.
    arrow.renderPriority = (member.local ? 20 : 10) + member.colour;
  }
}

void cTableGUILayoutComponent::PlaceCounterText(const TableHudLayout& layout, std::int32_t unit) {
  // The smallest display leaves no room for the counter's plane.
  if (layout.dmSize <= 1) return;
  mRaceText = NodePlacement{};
  if (mData.isShown(TableHudLayoutData::multiTextX))
    mRaceText = setPos(mData[TableHudLayoutData::multiTextX], mData[TableHudLayoutData::multiTextY], unit,
                       layout.multiScale(), layout.multiScale(), displayManager.mWidth, displayManager.mHeight);
  if (mCounterSource == nullptr || !mCounterSource->IsNotifyCounterActive()) mRaceText.shown = false;
}

void cTableGUILayoutComponent::UpdateMultiLayout(const TableHudLayout& layout, std::int32_t unit) {
  for (RaceArrow& arrow : mArrows) arrow = RaceArrow{};
  mRaceLine = NodePlacement{};
  mRaceText = NodePlacement{};
  const Table& host = *mHost;
  const auto* playTable = dynamic_cast<const PlayTable*>(&host);
  const cZaruvidMetaGameInterface* own = playTable != nullptr ? playTable->metaInterface.get() : nullptr;
  if (mMetaGame == nullptr || !mMetaGame->IsValid() || !mMetaGame->IsMultiplay() || own == nullptr ||
      host.operatorMenuMode != operatorMenuNone)
    return;
  std::int32_t k = layout.dmSize;
  if (!host.dotMatrixVisible) k = std::min(k, 2);
  if (k < 1) return;
  const std::int32_t l = k * unit * 4 / 256;
  const std::int32_t bx = mData[TableHudLayoutData::multiBarX];
  const std::int32_t by = mData[TableHudLayoutData::multiBarY] + l;
  RaceMember members[kRaceColours];
  std::int32_t count = 0;
  std::int64_t best = 0;
  const std::int32_t memberCount = std::clamp(mMetaGame->GetMemberNum(), 0, kRaceColours);
  for (std::int32_t i = 0; i < memberCount; ++i) {
    members[count].colour = mMetaGame->GetColorOf(i);
    members[count].score = mMetaGame->GetScoreOf(i);
    members[count].local = own->IsMe(i);
    best = std::max(best, members[count].score);
    ++count;
  }
  // The race is the meta game's goal: a score to reach, or (negative) a
  // time to play, whatever time the meta game reports. Without a goal, as
  // in a local hot-seat game, the best player's score is the line's end.
  const std::int64_t limit = mMetaGame->GetLimit();
  const std::int64_t leader = limit == 0 ? best : mMetaGame->GetLeaderScore();
  StepRace(members, count, limit, mMetaGame->GetElapsedTime(), leader, k, unit, layout.multiScale(), bx, by,
           displayManager.mWidth, displayManager.mHeight);
  // A multiplayer-like race shows its text plane under the line.
  if (mMetaGame->IsMultiplayLike())
    mRaceText = setPos(bx, by + 2 * l + 2 * k, unit, layout.multiScale(), layout.multiScale(),
                       displayManager.mWidth, displayManager.mHeight);
  const bool placed = host.dotMatrixVisible || (playTable != nullptr && playTable->gameRunning);
  if (!placed) {
    for (RaceArrow& arrow : mArrows) arrow.place.shown = false;
    mRaceLine.shown = false;
    mRaceText.shown = false;
  }
}
