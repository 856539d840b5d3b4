/*
 * Shows a grid of table icons inside the movie's "IconArea" node and keeps one of them selected.
 * CreateMatrix collects the records to show: either the active group's level or one owner's skins.
 * It then asks the layout creator for a matrix, and CreateLayout gives each cell's icon an offset
 * matrix in the area's space together with a table id or the placeholder texture. Icons report
 * focus and activation to OnComponentEvent, which keeps a single selection through SelectGroup and
 * moves focus inside mLayout. The table holder's tablesChanged signal rebuilds the grid while it
 * is active. The icons must be created with CreateIconComponents before PostInitialize so they get
 * the navigation layout.
 */
#include "menu/components/TableCollectionComponent.h"

#include <algorithm>

#include "content/TableInfoHolder.h"
#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/core/Log.h"
#include "jy/core/Ucs2.h"
#include "jy/scene/GuideShapes.h"
#include "menu/GUISFX.h"

RTI_DEFINE_CLASS(cTableCollectionComponent)

std::int32_t GroupIdOf(const cTableInfoBase& record) {
  // A group record is known by its guiCategory and any other record by its groupId;
  // FindIconOrGroup compares this with a table's groupId.
  return record.IsGroup() ? record.guiCategory : record.groupId;
}

void cTableCollectionComponent::InitClass(cClassRTIBase* rti, cTableCollectionComponent*) {
  RTI_ADD_PARENT(rti, cBasicNavComponent);
  // The auto-navigation interface is reached through AutoNavOf rather than through the component
  // object itself.
  rti->AddInterface(new cInterfaceDefinitionBase(&cLOMAutoNavInterfaceBase::s_ClassRTI, &AutoNavOf), false);
}

cObjectPtr cTableCollectionComponent::AutoNavOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  // The object is taken to be a cTableCollectionComponent, and its embedded mAutoNav is handed
  // out.
  cLOMAutoNavInterfaceBase* nav = &static_cast<cTableCollectionComponent*>(object.mObject)->mAutoNav;
  return cObjectPtr(nav, &cLOMAutoNavInterfaceBase::s_ClassRTI);
}

namespace {

// Toward zero to two decimals, as the cells are measured.
float TwoDecimals(float value) {
  // Truncates toward zero: 1.239 gives 1.23 and -1.239 gives -1.23.
  return static_cast<float>(static_cast<std::int32_t>(value * 100.0f)) / 100.0f;
}

// Row-vector convention: x . row 0 + y . row 1 + z . row 2 + row 3.
Jy::Point3_float Transform(const Jy::Matrix_float& m, const Jy::Point3_float& p) {
  // The matrix's fourth column is ignored, so only affine matrices map correctly.
  return Jy::Point3_float(p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12],
                          p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
                          p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]);
}

void PlayFocusSound() { gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotGridStep)); }

}  // namespace

cTableCollectionComponent::cTableCollectionComponent(GUI::cGUIComponentGroup* group,
                                                     const Jy::SharedPointer<cGUIJYMovie>& movie,
                                                     const Jy::PureString& node,
                                                     cCollectionLayoutCreator* layout, std::int32_t id)
    : cBasicNavComponent(group, movie, node, id), mLayoutCreator(layout) {
  // Both constructors subscribe to tablesChanged, and the destructor unsubscribes.
  mDataStamp.Register(gTableInfoHolder.tablesChanged,
                      Jy::Delegate<void()>::create<cTableCollectionComponent,
                                                   &cTableCollectionComponent::OnTIHDataStampEvent>(*this));
}

cTableCollectionComponent::cTableCollectionComponent() {
  mDataStamp.Register(gTableInfoHolder.tablesChanged,
                      Jy::Delegate<void()>::create<cTableCollectionComponent,
                                                   &cTableCollectionComponent::OnTIHDataStampEvent>(*this));
}

cTableCollectionComponent::~cTableCollectionComponent() { mDataStamp.Unregister(); }

void cTableCollectionComponent::CreateIconComponents(Jy::LoadRepository& repository, cGraphicsLib* lib,
                                                     Jy::Fp::Scene* scene, std::int32_t n) {
  // At most kMaxCells icons are made; a count of 0 or less makes none.
  n = std::clamp(n, 0, kMaxCells);
  if (n == 0) return;
  // Only the first movie is loaded and initialized; every other icon gets a clone of it.
  Jy::SharedPointer<cGUIJYMovie> first(new cGUIJYMovie(kIconMovie));
  first->Initialize(repository, lib, scene);
  for (std::int32_t i = 0; i < n; ++i) {
    Jy::SharedPointer<cGUIJYMovie> movie = i == 0 ? first : Jy::SharedPointer<cGUIJYMovie>(first->Clone());
    // Icon i takes id i in mIcons, so GetIcon(i) and the iconId that OnComponentEvent receives
    // both refer to it.
    auto* icon = new cCollectionIconComponent(&mIcons, movie, i);
    icon->SetNavigationLayout(&mLayout);
    icon->GetAutoNav().SetNavigationLayout(&mLayout);
    mLayout.Join(&icon->GetNavNode());
  }
}

cCollectionIconComponent* cTableCollectionComponent::GetIcon(std::int32_t index) const {
  if (index < 0 || index >= mIcons.GetCount()) return nullptr;
  return static_cast<cCollectionIconComponent*>(mIcons.GetComponentByIndex(index));
}

// ---------------------------------------------------------------- life cycle

void cTableCollectionComponent::Initialize() {
  // A skin owner of -1 means the grid lists the active group's level rather than skins.
  mSkinOwner = -1;
  mIcons.Initialize();
}

void cTableCollectionComponent::SetupNodes() {
  mIconArea.Invalidate();
  // Without an owner the area stays invalid, so GetAreaSize gives 0×0 and the cells are measured
  // in a zero area.
  if (!mOwner.IsValid()) return;
  // The grid cannot be placed without its area: a fault of the movie.
  mIconArea.Set(mOwner.GetMovie(), mOwner.GetNodeByName(Jy::PureString("IconArea")));
}

void cTableCollectionComponent::PostInitialize() {
  SetupNodes();
  mIcons.SetEventHandler(
      GUI::cGUIComponentGroup::EventHandler::create<cTableCollectionComponent,
                                                    &cTableCollectionComponent::OnComponentEvent>(*this));
  mIcons.PostInitialize();
  mLastFocused = -1;
  // Icons made before PostInitialize are pointed at mLayout again after their group's
  // PostInitialize.
  for (std::int32_t i = 0; i < mIcons.GetCount(); ++i) GetIcon(i)->SetNavigationLayout(&mLayout);
}

void cTableCollectionComponent::Activate() {
  mIcons.Activate();
  mSelectionCount = 0;
  mLastFocused = -1;
  mLayout.ClearFocus();
  // The matrix is built before any focus is chosen, so FindIconOrGroup sees this activation's
  // table ids.
  CreateMatrix();
  CheckNavigationLayout();
  mLayout.OnActivate();
  mLayout.Enable();
  mTouch.Activate();
  ValidateSelection();
  SetFlags(kFlagActive);
}

void cTableCollectionComponent::Update(float dt) {
  // The clip corners are carried into world space each frame, so they follow the area when it
  // moves; with no area they keep their last values.
  if (const cGUIJYRectangleAreaNode* area = mIconArea.AsArea()) {
    if (const Jy::Fp::Transformable_MaxRectangle* rectangle = area->GetRectangle()) {
      const Jy::Matrix_float& world = rectangle->worldMatrix();
      mClip.p0 = Transform(world, mLocalClip[0]);
      mClip.p1 = Transform(world, mLocalClip[1]);
      mClip.p2 = Transform(world, mLocalClip[2]);
      mClip.p3 = Transform(world, mLocalClip[3]);
    }
  }
  mIcons.Update(dt);
  // After Deactivate, the processing flag stays until the icons stop processing, and IsProcessing
  // reports it until then.
  if (!HasFlags(kFlagActive) && !mIcons.IsProcessing()) ClearFlags(kFlagProcessing);
  if (IsFocused()) mLayout.CheckFocusedObject(false);
}

void cTableCollectionComponent::Deactivate() {
  ClearFlags(kFlagActive);
  SetFlags(kFlagProcessing);
  mIcons.Deactivate();
  mTouch.Deactivate();
  OnFocusLost();
  // Clears the selection and raises kEventCleared to the owner.
  SelectGroup(-1, -1);
}

void cTableCollectionComponent::Deactivated() {
  OnFocusLost();
  SelectGroup(-1, -1);
  mIcons.Deactivated();
  mTouch.Deactivate();
  mSelectionCount = 0;
  ClearFlags(kFlagActive | kFlagProcessing);
}

bool cTableCollectionComponent::IsProcessing() const {
  return HasFlags(kFlagProcessing) || mIcons.IsActive();
}

// ---------------------------------------------------------------- the matrix

void cTableCollectionComponent::SetSkinOwner(std::int32_t contextId) {
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(contextId);
  // A skin, meaning a record that is not a base table and has a parent, stands for its parent; any
  // other id stays as given, unknown ids included. The grid changes only at the next CreateMatrix.
  if (record.get() != nullptr && !record->IsBaseTable() && record->parent != nullptr)
    mSkinOwner = record->parent->contextId;
  else
    mSkinOwner = contextId;
}

void cTableCollectionComponent::CreateMatrix() {
  mTables.removeAll();
  // The table list has no pack ids of its own: no table is kept in line
  // with others.
  const auto take = [this](const cTableInfoBase& record) {
    cCollectionLayoutCreator::sTableInfo& info = mTables.add(cCollectionLayoutCreator::sTableInfo{});
    info.contextId = record.contextId;
    info.packId = cCollectionLayoutCreator::kNoPack;
    // Group records take the unlocked variant of their icon texture.
    info.icon = record.IsGroup() ? record.GetIconTextureUnlocked(false) : record.GetIconTexture(false);
  };
  if (mSkinOwner == -1) {
    for (std::int32_t i = 0; i < gTableInfoHolder.GetTableCount() && mTables.count < kMaxTables; ++i) {
      const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.GetTableInfo(i);
      // Records with a parent, such as skins, are never listed at the group level.
      if (record.get() == nullptr || !record->IsVisible() || record->parent != nullptr) continue;
      // With an active group, only its non-group tables are listed. With no active group (-1),
      // only group records are listed; for example gActiveGroupID 5 lists the tables whose groupId
      // is 5.
      const bool level = (record->groupId == gActiveGroupID && !record->IsGroup()) ||
                         (gActiveGroupID == -1 && record->IsGroup());
      // A hidden record is listed only when it can be started.
      if (!level || (record->IsHidden() && !record->IsStartable())) continue;
      take(*record);
    }
  } else if (const Jy::SharedPointer<cTableInfoBase> owner =
                 gTableInfoHolder.FindTableInfoPtrByContextID(mSkinOwner);
             owner.get() != nullptr) {
    // Skins are listed in the owner's order, and an unknown owner leaves the list empty.
    for (const cTableInfoBase* skin : owner->skins) {
      if (mTables.count >= kMaxTables) break;
      if (skin != nullptr && skin->IsVisible() && (!skin->IsHidden() || skin->IsStartable())) take(*skin);
    }
  }
  const Jy::Point2_float area = GetAreaSize();
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  mColumns = mRows = 0;
  if (mLayoutCreator != nullptr) {
    // Never more cells than there are icons and cell matrices.
    mLayoutCreator->Create(mTables, holder != nullptr ? holder->GetOrientation() : 0, area.x, area.y,
                           std::min(mIcons.GetCount(), kMaxCells));
    mColumns = mLayoutCreator->GetColumns();
    mRows = mLayoutCreator->GetRows();
  }
  // A matrix with more cells than icons, such as the creator's 3×3 default with fewer than 9
  // icons, becomes 0×0.
  if (mColumns * mRows > std::min(mIcons.GetCount(), kMaxCells)) mColumns = mRows = 0;
  // Tables beyond the cell count are dropped; for example 12 tables in a 3×3 grid keep the first
  // 9.
  if (mColumns * mRows < mTables.count) mTables.resize(mColumns * mRows);
  mTablesPlaced = mTables.count;
  CreateLayout();
}

void cTableCollectionComponent::CreateLayout() {
  // Every icon is reset, then only the first `cells` icons are activated again.
  for (std::int32_t i = 0; i < mIcons.GetCount(); ++i)
    if (cCollectionIconComponent* icon = GetIcon(i)) icon->Deactivated();
  mIcons.Activate();
  const std::int32_t cells = GetCellCount();
  for (std::int32_t k = 0; k < cells; ++k) mIcons.ActivateComponent(k);
  if (cells == 0) return;
  const cGUIJYRectangleAreaNode* area = mIconArea.AsArea();
  Jy::Fp::Transformable_MaxRectangle* rectangle = area != nullptr ? area->GetRectangle() : nullptr;
  const float W = area != nullptr ? area->GetWidth() : 0.0f, H = area != nullptr ? area->GetHeight() : 0.0f;
  const float columns = static_cast<float>(mColumns), rows = static_cast<float>(mRows);
  // Between `columns` cells there are columns − 1 gaps of kGap.
  const float gapW = (columns - 1.0f) * kGap, gapH = (rows - 1.0f) * kGap;
  const float cellW = (W - gapW) / columns, cellH = (H - gapH) / rows;
  // Icons are square, so the smaller side of the cell decides their size.
  const float cell = TwoDecimals(std::min(cellW, cellH));
  const cCollectionIconComponent* first = GetIcon(0);
  const float iconWidth = first != nullptr ? first->GetAreaSize().x : 0.0f;
  // Scales the first icon's width to the cell; an icon with no width keeps scale 1.
  const float scale = iconWidth > 0.0f ? cell / iconWidth : 1.0f;
  // x0 is the first column's centre, measured from the area's centre. For example, with W 420, 3
  // columns and a gap of 10: gapW is 20, cellW is 133.33 and x0 is 66.67 − 210 = −143.33; column 2
  // then lands at +143.33.
  const float x0 = TwoDecimals(cellW / 2.0f - (gapW + columns * cellW) / 2.0f);
  // Y points up, so row 0 is the top row and later rows go down from y0.
  const float y0 = TwoDecimals((gapH + rows * cellH) / 2.0f - cellH / 2.0f);
  const auto cellX = [&](std::int32_t c) { return x0 + (cellW + kGap) * static_cast<float>(c); };
  const auto cellY = [&](std::int32_t r) { return y0 - (cellH + kGap) * static_cast<float>(r); };
  // The clip edges lie half a gap beyond the outer cells, measured from the square icon size
  // rather than from cellW or cellH.
  const float half = (cell + kGap) / 2.0f;
  mLocalClip[1] = Jy::Point3_float(cellX(0) - half, cellY(0) + half, 0.0f);
  mLocalClip[2] = Jy::Point3_float(cellX(mColumns - 1) + half, cellY(mRows - 1) - half, 0.0f);
  // The clip points run outer top-left, inner top-left, inner bottom-right, outer bottom-right,
  // with each outer point 0.01 beyond its inner one.
  mLocalClip[0] = Jy::Point3_float(mLocalClip[1].x - 0.01f, mLocalClip[1].y + 0.01f, 0.0f);
  mLocalClip[3] = Jy::Point3_float(mLocalClip[2].x + 0.01f, mLocalClip[2].y - 0.01f, 0.0f);
  if (rectangle != nullptr) {
    const Jy::Matrix_float& world = rectangle->worldMatrix();
    mClip = {Transform(world, mLocalClip[0]), Transform(world, mLocalClip[1]),
             Transform(world, mLocalClip[2]), Transform(world, mLocalClip[3])};
  }
  for (std::int32_t k = 0; k < cells; ++k) {
    // Cells run row by row: with 3 columns, cell 7 is row 2, column 1.
    const std::int32_t r = k / mColumns, c = k % mColumns;
    Jy::Matrix_float& m = mCells[k];
    m = Jy::Matrix_float::identity;
    // The icon is scaled uniformly and moved to its cell's centre in the area rectangle's space.
    m.m[0] = m.m[5] = m.m[10] = scale;
    m.m[12] = cellX(c);
    m.m[13] = cellY(r);
    m.m[14] = 0.0f;
    cCollectionIconComponent* icon = GetIcon(k);
    if (icon == nullptr) break;
    auto* node = cGUIJYModelNode::AsModelNode(icon->GetOwner().GetNode());
    if (node != nullptr && rectangle != nullptr) {
      // The icon node is placed in the area rectangle's space, with the cell matrix as its offset.
      node->SetPositionSpace(rectangle);
      node->InvalidateWorldMatrix();
      node->SetOffsetMatrix(m);
    }
    // The creator's cell holds an index into mTables; an empty cell gets id -1 and the placeholder
    // texture, or none when there is no placeholder.
    const std::int32_t table = mLayoutCreator != nullptr ? mLayoutCreator->GetCell(r, c) : -1;
    if (table >= 0 && table < mTables.count) {
      icon->SetTableID(mTables[table].contextId, mTables[table].icon, &mClip);
    } else {
      icon->SetTableID(-1, mPlaceholder != nullptr ? mPlaceholder->texture() : nullptr, &mClip);
    }
    if (node != nullptr) {
      // The world matrix is rebuilt after SetTableID, so the icon's final transform includes this
      // cell's offset.
      node->InvalidateWorldMatrix();
      node->ValidateWorldMatrix();
    }
  }
}

void cTableCollectionComponent::UpdateIconsWorldMatrix() {
  for (std::int32_t k = 0; k < GetCellCount() && k < mIcons.GetCount(); ++k) {
    if (auto* node = cGUIJYModelNode::AsModelNode(GetIcon(k)->GetOwner().GetNode())) {
      node->InvalidateWorldMatrix();
      node->ValidateWorldMatrix();
    }
  }
}

void cTableCollectionComponent::OnTIHDataStampEvent() {
  // An inactive grid ignores the signal, because Activate rebuilds the grid anyway.
  if (!HasFlags(kFlagActive)) return;
  CreateMatrix();
  // The rebuild reset the icons.
  mSelectionCount = 0;
  ValidateSelection();
  // The owner hears of the rebuild only after the focus has been restored.
  RaiseToOwner(kEventRebuilt);
}

// ---------------------------------------------------------------- queries

std::int32_t cTableCollectionComponent::GetSelected() const {
  const cCollectionIconComponent* icon = GetIcon(mLastFocused);
  // The selected table is the last focused icon's, and only while that icon is active, has a table
  // and its record still exists.
  if (icon == nullptr || !icon->HasFlags(kFlagActive) || icon->GetTableID() == -1) return -1;
  return gTableInfoHolder.FindTableInfoPtrByContextID(icon->GetTableID()).get() != nullptr
             ? icon->GetTableID()
             : -1;
}

std::int32_t cTableCollectionComponent::FindComponentByCtxID(std::int32_t contextId) const {
  // Inactive icons are searched as well, so a stale id left on an icon past the cell count can
  // match.
  for (std::int32_t i = 0; i < mIcons.GetCount(); ++i)
    if (GetIcon(i)->GetTableID() == contextId) return i;
  return -1;
}

cCollectionIconComponent* cTableCollectionComponent::GetIconComponentForTable(std::int32_t contextId) const {
  for (std::int32_t i = 0; i < mIcons.GetCount(); ++i) {
    cCollectionIconComponent* icon = GetIcon(i);
    if (icon->HasFlags(kFlagActive) && icon->GetTableID() == contextId) return icon;
  }
  return nullptr;
}

Jy::PureUcs2 cTableCollectionComponent::GetTooltip() {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // Without a parameter holder the tooltip is empty.
  if (holder == nullptr) return Jy::PureUcs2();
  const Jy::SharedPointer<cTableInfoBase> record =
      gTableInfoHolder.FindTableInfoPtrByContextID(GetSelected());
  if (record.get() == nullptr) {
    const Jy::Ucs2& empty = holder->GetEmptyText();
    return Jy::PureUcs2(empty.data, empty.length);
  }
  const Jy::String name = record->GetName();
  // The text is written into mTooltip, at most kTooltipCapacity characters, and returned as
  // mTooltip with its length.
  Jy::StaticUcs2 out(mTooltip, kTooltipCapacity);
  // A startable table fills the "TOOLTIP_SELECTED_TABLE" pattern with its name. A record with a
  // package name shows that key's text, cut to capacity. Any other record shows its name alone.
  if (record->IsStartable()) {
    const Jy::Ucs2& pattern = holder->GetText(Jy::PureString("TOOLTIP_SELECTED_TABLE"));
    out.format(Jy::PureUcs2(pattern.data, pattern.length), name);
  } else if (record->GetPackageName().length > 0) {
    const Jy::Ucs2& text = holder->GetText(record->GetPackageName());
    out.length = std::min(text.length, kTooltipCapacity);
    std::copy(text.data, text.data + out.length, mTooltip);
  } else {
    out.format(Jy::PureString("%n"), name);
  }
  mTooltipLength = out.length;
  return Jy::PureUcs2(mTooltip, mTooltipLength);
}

// ---------------------------------------------------------------- selection

void cTableCollectionComponent::OnComponentEvent(std::int32_t code, std::int32_t iconId) {
  cCollectionIconComponent* icon = GetIcon(iconId);
  if (icon == nullptr) return;
  switch (code) {
    case GUI::kEventActivated:
      // Activating the focused icon presses it; activating any other icon only focuses it, so the
      // first tap focuses and the second presses.
      if (icon->IsFocused()) {
        if (GetGroup() != nullptr) GetGroup()->OnComponentEvent(kEventIconPressed, iconId);
      } else {
        mLayout.SetFocused(&icon->GetNavNode());
      }
      break;
    case GUI::kEventFocused:
    case kEventFocusedSilently:
      mLastFocused = iconId;
      // Focusing an icon also selects it, and pulls the screen's focus onto this component.
      SelectGroup(-1, iconId);
      if (!IsFocused()) {
        if (GUI::cGUINavigationLayout* screen = mNavNode.GetLayout()) screen->SetFocused(&mNavNode);
      }
      RaiseToOwner(code == kEventFocusedSilently ? kEventFocusedFrom1005 : kEventFocusedIcon);
      break;
    default:
      // Any other event from a selected icon clears the selection.
      for (std::int32_t i = 0; i < mSelectionCount; ++i) {
        if (mSelection[i] == iconId) {
          SelectGroup(-1, -1);
          break;
        }
      }
      break;
  }
}

void cTableCollectionComponent::SelectGroup(std::int32_t, std::int32_t icon) {
  // Selecting an icon that is already selected does nothing and raises no event.
  for (std::int32_t i = 0; i < mSelectionCount; ++i)
    if (mSelection[i] == icon) return;
  const std::int32_t count = mSelectionCount;
  // Each earlier selected icon is enabled again, loses its focus flag and is told its place i of
  // `count`. The selection then holds at most one icon.
  for (std::int32_t i = 0; i < count; ++i) {
    if (cCollectionIconComponent* selected = GetIcon(mSelection[i])) {
      selected->Enable();
      selected->ClearFlags(kFlagFocused);
      selected->OnDeselect(i, count);
    }
  }
  mSelectionCount = 0;
  if (icon == -1) {
    RaiseToOwner(kEventCleared);
    return;
  }
  mSelection[0] = icon;
  mSelectionCount = 1;
  if (cCollectionIconComponent* selected = GetIcon(icon)) selected->OnSelect(0, 1);
  RaiseToOwner(kEventSelected);
}

std::int32_t cTableCollectionComponent::FocusTarget() const {
  std::int32_t target = gActiveTableID;
  // In skin mode the owner's active skin is the target; otherwise the active table is.
  if (mSkinOwner != -1) {
    const Jy::SharedPointer<cTableInfoBase> owner = gTableInfoHolder.FindTableInfoPtrByContextID(mSkinOwner);
    if (owner.get() != nullptr) {
      const Jy::SharedPointer<cTableInfoBase> skin = owner->GetActiveSkin();
      if (skin.get() != nullptr) target = skin->contextId;
    }
  }
  return target;
}

std::int32_t cTableCollectionComponent::FindIconOrGroup(std::int32_t contextId) const {
  const std::int32_t index = FindComponentByCtxID(contextId);
  // A direct match, or an id of -1, is returned as found.
  if (index >= 0 || contextId == -1) return index;
  // A table inside a group is found on its group's icon at the top level.
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(contextId);
  // Groups and tables outside any group have no group icon to fall back on.
  if (record.get() == nullptr || record->IsGroup() || record->groupId == -1) return -1;
  for (std::int32_t i = 0; i < GetCellCount() && i < mIcons.GetCount(); ++i) {
    const cCollectionIconComponent* icon = GetIcon(i);
    if (!icon->IsGroupIcon()) continue;
    const Jy::SharedPointer<cTableInfoBase> group =
        gTableInfoHolder.FindTableInfoPtrByContextID(icon->GetTableID());
    // For example, a table with groupId 5 is found on the icon of the group record whose
    // guiCategory is 5.
    if (group.get() != nullptr && GroupIdOf(*group) == record->groupId) return i;
  }
  return -1;
}

void cTableCollectionComponent::FocusIcon(std::int32_t index) {
  if (cCollectionIconComponent* icon = GetIcon(index)) mLayout.SetFocused(&icon->GetNavNode());
}

void cTableCollectionComponent::CheckNavigationLayout() {
  // Runs only while the component is focused and nothing inside it has focus.
  if (mLayout.GetFocused() != nullptr || !IsFocused()) return;
  FocusIcon(FindIconOrGroup(FocusTarget()));
}

void cTableCollectionComponent::ValidateSelection() {
  if (!IsFocused()) return;
  // With no active table, the first listed table becomes the active one globally.
  if (gActiveTableID == -1 && mTables.count > 0) gActiveTableID = mTables[0].contextId;
  const std::int32_t index = FindIconOrGroup(FocusTarget());
  // A target that is not on the grid leaves the focus as it is.
  if (index < 0) return;
  // Focused afresh: the icon loses the focus and takes it again.
  mLayout.ClearFocus();
  FocusIcon(index);
}

// ---------------------------------------------------------------- focus and input

void cTableCollectionComponent::OnFocused() {
  SetFlags(kFlagFocused);
  // With a selection, its icons take the keyboard focus back; without one, the focus target is
  // found.
  if (mSelectionCount > 0)
    OnGainKeyboardFocus();
  else
    CheckNavigationLayout();
}

void cTableCollectionComponent::OnFocusLost() {
  ClearFlags(kFlagFocused);
  mLayout.ClearFocus();
}

void cTableCollectionComponent::OnGainKeyboardFocus() {
  for (std::int32_t i = 0; i < mSelectionCount; ++i)
    if (cCollectionIconComponent* icon = GetIcon(mSelection[i])) icon->OnGainKeyboardFocus();
}

void cTableCollectionComponent::OnLoseKeyboardFocus() {
  for (std::int32_t i = 0; i < mSelectionCount; ++i)
    if (cCollectionIconComponent* icon = GetIcon(mSelection[i])) icon->OnLoseKeyboardFocus();
}

bool cTableCollectionComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  return mLayout.OnButtonEvent(event);
}

void cTableCollectionComponent::OnTouchEnter(std::int32_t) {
  if (GUI::cGUINavigationLayout* screen = mNavNode.GetLayout()) screen->SetFocused(&mNavNode);
}

bool cTableCollectionComponent::CheckTouch(const GUI::sTouchEventData& event) const {
  // A touch that carries no ray never counts as a hit on the grid.
  if ((event.flags & GUI::sTouchEventData::kFlagRay) == 0) return false;
  const Jy::Point3_float origin(event.rayOrigin[0], event.rayOrigin[1], event.rayOrigin[2]);
  const Jy::Vector3_float along(event.rayDirection[0], event.rayDirection[1], event.rayDirection[2]);
  return mIconArea.IntersectSegmentMin(origin, along) < 1.5f;
}

void cTableCollectionComponent::AddTo(GUI::cGUITouchHandler* handler) {
  if (handler == nullptr) return;
  // The grid's own handler is added, then every icon's handler, whether active or not.
  handler->AddEventHandler(&mTouch);
  for (std::int32_t i = 0; i < mIcons.GetCount(); ++i) GetIcon(i)->AddTo(handler);
}

// ---------------------------------------------------------------- navigation group

void cTableCollectionComponent::GetSubNodes(tLOMAutoNavList& list, bool all) {
  const GUI::cGUINavigationNode* focused = mLayout.GetFocused();
  // Only icons inside the matrix that are active for navigation are listed, and the focused one
  // only when `all` is set.
  for (std::int32_t k = 0; k < GetCellCount() && k < mIcons.GetCount(); ++k) {
    cCollectionIconComponent* icon = GetIcon(k);
    if (!icon->IsNavigationActive()) continue;
    if (!all && &icon->GetNavNode() == focused) continue;
    icon->GetAutoNav().AddTo(list);
  }
}

cLOMAutoNavInterfaceBase* cTableCollectionComponent::GetFocused(const Jy::Point2_float& direction) {
  cCollectionIconComponent* icon = nullptr;
  // Vertical moves enter at the last focused icon. Horizontal moves enter at the first selected
  // icon when moving left, otherwise at the last; an icon without focus gives none.
  if (direction.y > 0.5f || direction.y < -0.5f) {
    icon = GetIcon(mLastFocused);
  } else if (mSelectionCount > 0) {
    icon = GetIcon(direction.x < -0.5f ? mSelection[0] : mSelection[mSelectionCount - 1]);
  }
  return icon != nullptr && icon->IsFocused() ? &icon->GetAutoNav() : nullptr;
}

void cTableCollectionComponent::SetFocused(GUI::cGUINavigationNode* node) {
  // The grid-step sound plays when focus enters the grid or moves to a different icon.
  if (!IsFocused() || mLayout.GetFocused() != node) PlayFocusSound();
  mLayout.SetFocused(node);
}

Jy::Matrix_float cTableCollectionComponent::GetAreaWorldMatrix() const {
  const cGUIJYRectangleAreaNode* area = mIconArea.AsArea();
  // The identity matrix is used when there is no area or no rectangle.
  return area != nullptr && area->GetRectangle() != nullptr ? area->GetRectangle()->worldMatrix()
                                                            : Jy::Matrix_float::identity;
}

Jy::Point2_float cTableCollectionComponent::GetAreaSize() const {
  const cGUIJYRectangleAreaNode* area = mIconArea.AsArea();
  // Without an area the size is 0×0, which Create treats as square.
  return area != nullptr ? Jy::Point2_float(area->GetWidth(), area->GetHeight()) : Jy::Point2_float(0, 0);
}
