/*
 * Lays out the tables of the catalogue, or the skins of one table, as a grid of rows and columns
 * shown on a horizontally scrolling band of icons. Each Activate has CreateMatrix fill mMatrix
 * with context ids. InitOptions turns the grid's columns into band options, and
 * OnDialPositionChanged keeps the icons of the columns under the view set up, placed and shown as
 * the band moves. Icon ids are cell indices (row times kColumns plus column), so GetIcon, GetCell
 * and the focus fields share one numbering. Button presses move the focus and kick the band at the
 * window's edges.
 */
#include "menu/widgets/TableCollection.h"

#include <algorithm>
#include <cmath>

#include "content/TableInfoHolder.h"
#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/core/Log.h"
#include "jy/scene/GuideShapes.h"
#include "menu/widgets/CollectionIcon.h"

namespace {

constexpr const char* kIconMovie = "table_icon.cfg";
constexpr const char* kDefaultIcon = "gui_table_icon.jyt";
// Icons stand a little in front of the band.
constexpr float kIconLift = 0.05f;
// A column counts as the first visible one this far into it.
constexpr float kReferenceSlack = 0.01f;

}  // namespace

RTI_DEFINE_CLASS(cCTRTableCollectionComponent)

void cCTRTableCollectionComponent::InitClass(cClassRTIBase* rti, cCTRTableCollectionComponent*) {
  RTI_ADD_PARENT(rti, cLinearSwitchBaseComponent);
}

cCTRTableCollectionComponent::cCTRTableCollectionComponent() {
  mAxis = kAxisHorizontal;
  // -1 marks an empty cell, which GetCell and the icons read as no table.
  for (auto& row : mMatrix) std::fill(std::begin(row), std::end(row), -1);
}

cCTRTableCollectionComponent::~cCTRTableCollectionComponent() { mDefaultTexture.Destroy(); }

void cCTRTableCollectionComponent::Initialize() {
  cLinearSwitchBaseComponent::Initialize();
  // This is the fallback picture for cells without a table or picture; it is made before the movie
  // check, so it exists even when no icons are made.
  mDefaultTexture.Create(kDefaultIcon, true);
  const cGUIJYMovie* host = mOwner.GetMovie().get();
  const GUI::cGUIParamHolder* params = GUI::gGUI.GetParamHolder();
  // Without the owner's movie or the GUI parameters no icons are made, and the icon group is never
  // initialised.
  if (host == nullptr || params == nullptr) {
    JY_LOG(log_gui, Jy::logError, "the table grid is not bound to a movie: it shows no icons");
    return;
  }
  // The icon movie is loaded once and the others are clones of it; icon i uses movie i and has id
  // i, the cell index it shows.
  Jy::SharedPointer<cGUIJYMovie> first(new cGUIJYMovie(kIconMovie));
  first->Initialize(params->GetLoadRepository(), host->GetGraphicsLib(), host->GetScene());
  for (std::int32_t i = 0; i < kIcons; ++i) {
    mIconMovies[i] = i == 0 ? first : Jy::SharedPointer<cGUIJYMovie>(first->Clone());
    auto* icon = new cCollectionIconComponent(&mIcons, mIconMovies[i], i);
    // Shown column by column, not with the group (icons are made so).
    icon->SetNavigationLayout(&mLayout);
  }
  mIcons.Initialize();
}

void cCTRTableCollectionComponent::PostInitialize() {
  mDefaultTexture.Upload();
  cLinearSwitchBaseComponent::PostInitialize();
  // Icon events come back through OnComponentEvent.
  mIcons.SetEventHandler(
      GUI::cGUIComponentGroup::EventHandler::create<cCTRTableCollectionComponent,
                                                    &cCTRTableCollectionComponent::OnComponentEvent>(*this));
  // Each icon post-initialises its own movie.
  mIcons.PostInitialize();
}

void cCTRTableCollectionComponent::AddTo(GUI::cGUITouchHandler* handler) {
  if (handler == nullptr) return;
  handler->AddEventHandler(&mTouch);
  for (std::int32_t i = 0; i < mIcons.GetCount(); ++i)
    static_cast<cCollectionIconComponent*>(mIcons.GetComponentByIndex(i))->AddTo(handler);
}

cCollectionIconComponent* cCTRTableCollectionComponent::GetIcon(std::int32_t id) const {
  // Icon ids are component indices; an id out of range gives null.
  if (id < 0 || id >= mIcons.GetCount()) return nullptr;
  return static_cast<cCollectionIconComponent*>(mIcons.GetComponentByIndex(id));
}

std::int32_t cCTRTableCollectionComponent::GetCell(std::int32_t row, std::int32_t column) const {
  if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return -1;
  return mMatrix[row][column];
}

std::int32_t cCTRTableCollectionComponent::GetRowCount(std::int32_t row) const {
  return row >= 0 && row < kRows ? mRowCount[row] : 0;
}

bool cCTRTableCollectionComponent::IsProcessing() const {
  return HasFlags(kFlagProcessing) || mIcons.IsActive();
}

// ---------------------------------------------------------------- matrix

std::int32_t cCTRTableCollectionComponent::GetNextVisible(std::int32_t index) {
  // Returns the first visible table at or after index, with negatives starting at 0, or -1 when
  // none remain.
  for (std::int32_t i = std::max(index, 0); i < gTableInfoHolder.GetTableCount(); ++i) {
    if (gTableInfoHolder.GetTableInfo(i)->IsVisible()) return i;
  }
  return -1;
}

std::int32_t cCTRTableCollectionComponent::ShortestRow() const {
  // Ties go to the lowest row: counts {3, 2, 2} pick row 1.
  std::int32_t row = 0;
  for (std::int32_t r = 1; r < kRows; ++r)
    if (mRowCount[r] < mRowCount[row]) row = r;
  return row;
}

void cCTRTableCollectionComponent::AddToShortestRow(std::int32_t contextId) {
  const std::int32_t row = ShortestRow();
  // If the shortest row is full every row is, so the id is dropped with a warning.
  if (mRowCount[row] < kColumns) {
    mMatrix[row][mRowCount[row]++] = contextId;
  } else {
    JY_LOG(log_gui, Jy::logWarning, "the table grid is full: skin %d is left out", contextId);
  }
}

void cCTRTableCollectionComponent::AddSkins() {
  // In skin mode the grid holds the visible skins of mSkinOwner, each put into whichever row is
  // then shortest, so they spread over the rows.
  const Jy::SharedPointer<cTableInfoBase> owner = gTableInfoHolder.FindTableInfoPtrByContextID(mSkinOwner);
  if (owner.get() == nullptr) return;
  for (const cTableInfoBase* skin : owner->skins) {
    if (skin != nullptr && skin->IsVisible()) AddToShortestRow(skin->contextId);
  }
}

std::int32_t cCTRTableCollectionComponent::GetFocusedTable() const {
  // Returns the context id in the focused cell, or -1 for a blank or empty cell.
  const std::int32_t id = FocusedIconId();
  return GetCell(id / kColumns, id % kColumns);
}

std::int32_t cCTRTableCollectionComponent::AddTable(std::int32_t index) {
  // The row is chosen once, so a whole run of one group stays in one row. With visible tables 0
  // and 1 in group 2 and table 3 in group 5, tables 0 and 1 go into the shortest row and 3 is
  // returned. Groups compare on their low 8 bits, and kNoGroup places a single table. The result
  // is the next visible index to place, or -1.
  const std::int32_t row = ShortestRow();
  const std::int32_t group = static_cast<std::uint8_t>(gTableInfoHolder.GetTableInfo(index)->groupId);
  std::int32_t next = index;
  do {
    const Jy::SharedPointer<cTableInfoBase> table = gTableInfoHolder.GetTableInfo(next);
    // The catalogue decides how many tables there are: a row that is full
    // leaves the rest out rather than writing past its end.
    if (mRowCount[row] < kColumns) {
      mMatrix[row][mRowCount[row]++] = table->contextId;
    } else {
      JY_LOG(log_gui, Jy::logWarning, "the table grid's row %d is full: table %d is left out", row,
             table->contextId);
    }
    next = GetNextVisible(next + 1);
  } while (next != -1 && group != kNoGroup &&
           static_cast<std::uint8_t>(gTableInfoHolder.GetTableInfo(next)->groupId) == group);
  return next;
}

void cCTRTableCollectionComponent::CreateMatrix() {
  for (std::int32_t r = 0; r < kRows; ++r) {
    std::fill(std::begin(mMatrix[r]), std::end(mMatrix[r]), -1);
    // Column 0 is blank in every row.
    mRowCount[r] = 1;
  }
  // An mSkinOwner of -1 lists every visible table, group by group.
  if (mSkinOwner != -1) {
    AddSkins();
  } else {
    for (std::int32_t index = GetNextVisible(0); index != -1;) index = AddTable(index);
  }
  // mLongest counts the blank column too. The view's first column ranges from 1 to
  // mLastFirstVisible: a longest row of 9 with 5 visible columns gives 4, and rows shorter than
  // the window give 1.
  mLongest = *std::max_element(std::begin(mRowCount), std::end(mRowCount));
  mLastFirstVisible = static_cast<std::int8_t>(std::max(mLongest - kVisibleColumns, 1));
  mFirstFirstVisible = 1;
}

// ---------------------------------------------------------------- life cycle

void cCTRTableCollectionComponent::Activate() {
  // Icon movies are shown again because Deactivated hides them.
  for (const Jy::SharedPointer<cGUIJYMovie>& movie : mIconMovies)
    if (movie.get() != nullptr && !movie->IsShown()) movie->Show();
  mIcons.Activate();
  // The grid is rebuilt on every activation.
  CreateMatrix();
  std::int32_t cell = -1;
  // Searches row by row for gActiveTableID; the first match wins.
  for (std::int32_t r = 0; r < kRows && cell < 0; ++r) {
    for (std::int32_t c = 0; c < kColumns && cell < 0; ++c)
      if (mMatrix[r][c] == gActiveTableID && gActiveTableID != -1) cell = r * kColumns + c;
  }
  if (cell < 0) {
    // Not in the grid: the view starts at its first column, focus top left.
    mFocusRow = 0;
    mFirstVisible = mFirstFirstVisible;
    mFocusColumn = 0;
  } else {
    mFocusRow = static_cast<std::int8_t>(cell / kColumns);
    const std::int32_t column = cell % kColumns;
    // Past the last scroll start the view stops there and the focus moves right: with
    // mLastFirstVisible 4, column 7 gives view 4 and focus column 3, while column 2 gives view 2
    // and focus column 0.
    if (column > mLastFirstVisible) {
      mFirstVisible = mLastFirstVisible;
      mFocusColumn = static_cast<std::int8_t>(column - mLastFirstVisible);
    } else {
      mFirstVisible = static_cast<std::int8_t>(column);
      mFocusColumn = 0;
    }
  }
  mActiveTable = gActiveTableID;
  mLayout.Enable();
  cLinearSwitchBaseComponent::Activate();
  mTouch.Activate();
  SetFlags(kFlagActive);
}

void cCTRTableCollectionComponent::Update(float dt) {
  cLinearSwitchBaseComponent::Update(dt);
  // Each active icon runs its own movie.
  mIcons.Update(dt);
}

void cCTRTableCollectionComponent::Deactivate() {
  mIcons.Deactivate();
  cLinearSwitchBaseComponent::Deactivate();
}

void cCTRTableCollectionComponent::Deactivated() {
  mIcons.Deactivated();
  cLinearSwitchBaseComponent::Deactivated();
  mLayout.OnDeactivate();
  // Movies are hidden only after the icons and the layout have been deactivated.
  for (const Jy::SharedPointer<cGUIJYMovie>& movie : mIconMovies)
    if (movie.get() != nullptr && movie->IsShown()) movie->Hide();
}

// ---------------------------------------------------------------- band

void cCTRTableCollectionComponent::InitOptions() {
  mOptions.destroy();
  mPeriod = 0.0f;
  std::int32_t start = 0;
  // Builds one option per column, each kColumnSize long and placed end to end, for j from -1 to
  // mLastFirstVisible + kVisibleColumns + 1. Option i holds column i - 1; column -1 and the
  // closing option are blank spacers.
  for (std::int32_t j = -1; j <= mLastFirstVisible + kVisibleColumns + 1; ++j) {
    sOption& option = mOptions.add(sOption{});
    option.position = option.start = mPeriod;
    option.end = option.start + kColumnSize;
    // Columns past the grid's last are spacers too.
    option.column = j < kColumns ? j : -1;
    // The band starts at the option of mFirstVisible, as Activate set it.
    if (j == mFirstVisible) start = mOptions.count - 1;
    mPeriod += kColumnSize;
  }
  mOptions[mOptions.count - 1].column = -1;
  mPosition = mOptions[start].position;
  // Option 2 is column 1, the first scroll start. The targets run to column mLastFirstVisible and
  // the limits reach half a column past each end; e.g. mLastFirstVisible 4 gives indexes 2 to 5.
  mMinTarget = mOptions[2].position;
  mMinPosition = mMinTarget - kColumnSize / 2.0f;
  mMaxTarget = mMinTarget + static_cast<float>(mLastFirstVisible - mFirstFirstVisible) * kColumnSize;
  mMaxPosition = mMaxTarget + kColumnSize / 2.0f;
  mMinIndex = 2;
  mMaxIndex = static_cast<std::int8_t>(2 + mLastFirstVisible - mFirstFirstVisible);
  mFirstActivation = false;
}

cDialSwitchBaseComponent::sOptionInfo cCTRTableCollectionComponent::GetOptionInfo(
    std::int32_t optionIndex) const {
  if (optionIndex < 0 || optionIndex >= mOptions.count) return {};
  return {mOptions[optionIndex].position, mOptions[optionIndex].size};
}

void cCTRTableCollectionComponent::OnDialPositionChanged() {
  // There is nothing to place before InitOptions has built a band.
  if (mOptions.count == 0 || !(mPeriod > 0.0f)) return;
  // The position wraps into [0, mPeriod), and the view starts kViewLead before it, wrapping too.
  mPosition = std::fmod(mPosition, mPeriod);
  if (mPosition < 0.0f) mPosition += mPeriod;
  float view = mPosition - kViewLead;
  if (view < 0.0f) view += mPeriod;
  const float viewEnd = view + mDialLength;
  // The options the view overlaps, in band order.
  std::int32_t first = -1;
  std::int32_t last = -2;
  for (std::int32_t i = 0; i < mOptions.count; ++i) {
    // Options that overlap the view by no more than kReferenceSlack do not count; if none count,
    // first stays -1 and every visible option is removed.
    if (mOptions[i].end <= view + kReferenceSlack || mOptions[i].start >= viewEnd - kReferenceSlack) continue;
    if (first < 0) first = i;
    last = i;
  }
  // Those that left go; those that entered come, in order.
  for (std::int32_t v = mVisible.count - 1; v >= 0; --v) {
    // Walks backwards so that removals do not shift the entries still to be checked.
    if (mVisible[v].index >= first && mVisible[v].index <= last) continue;
    RemoveVisibleOptions(v, 1);
  }
  // Options already visible keep their entry; new ones are set up only once, as they come into
  // view.
  tVisibleOptions kept;
  for (std::int32_t i = first; i >= 0 && i <= last; ++i) {
    sVisibleOption* found = nullptr;
    for (std::int32_t v = 0; v < mVisible.count; ++v)
      if (mVisible[v].index == i) found = &mVisible[v];
    if (found != nullptr) {
      kept.add(*found);
      continue;
    }
    sVisibleOption& option = kept.add(sVisibleOption{});
    option.index = i;
    option.size = mOptions[i].size;
    option.position = mOptions[i].position;
    SetupVisibleOption(option, 0.0f);
  }
  mVisible.removeAll();
  for (std::int32_t v = 0; v < kept.count; ++v) mVisible.add(kept[v]);
  // The reference point is the view start plus twice kViewLead; UpdateVisibleOption uses it to
  // pick mFirstVisible.
  for (std::int32_t v = 0; v < mVisible.count; ++v)
    UpdateVisibleOption(mVisible[v], mVisible[v].position - mPosition, view + 2.0f * kViewLead);
}

void cCTRTableCollectionComponent::SetupVisibleOption(sVisibleOption& option, float) {
  const std::int32_t column = mOptions[option.index].column;
  // Spacer options have no icons and keep their object unset.
  if (column < 0) return;
  for (std::int32_t r = 0; r < kRows; ++r) {
    cCollectionIconComponent* icon = GetIcon(r * kColumns + column);
    if (icon == nullptr) continue;
    // Every row's icon for the column is activated, blank cells included.
    mIcons.ActivateComponent(icon->GetId());
    const std::int32_t id = mMatrix[r][column];
    const Jy::SharedPointer<cTableInfoBase> table =
        id != -1 ? gTableInfoHolder.FindTableInfoPtrByContextID(id) : Jy::SharedPointer<cTableInfoBase>();
    Jy::Texture* picture = table.get() != nullptr ? table->GetIconTexture(false) : nullptr;
    // A cell without a table shows the default picture with id -1; a table without a picture keeps
    // its id and shows the default picture.
    if (table.get() == nullptr || picture == nullptr) {
      icon->SetTableID(table.get() != nullptr ? id : -1, mDefaultTexture.texture(), nullptr);
    } else {
      icon->SetTableID(id, picture, nullptr);
    }
  }
  option.object = this;
}

void cCTRTableCollectionComponent::UpdateVisibleOption(sVisibleOption& option, float relativePosition,
                                                       float reference) {
  const sOption& band = mOptions[option.index];
  // The column that holds the reference point by more than kReferenceSlack on both sides becomes
  // mFirstVisible, so the focus numbering follows the band as it scrolls.
  if (reference - band.start > kReferenceSlack && band.end - reference > kReferenceSlack && band.column >= 0)
    mFirstVisible = static_cast<std::int8_t>(std::clamp(band.column, 0, mLongest));
  if (band.column < 0) return;
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  Jy::Fp::Transformable_MaxRectangle* rectangle = area != nullptr ? area->GetRectangle() : nullptr;
  if (rectangle == nullptr) return;
  // x is the column's middle relative to the window's middle: a column of size 1 at relative
  // position 0 in a window 5 long sits at -2.
  const float x = relativePosition + option.size / 2.0f - mDialLength / 2.0f;
  // Nothing clips the band: a column whose middle lies outside the window
  // is not drawn.
  const bool inside = std::fabs(x) <= mDialLength / 2.0f;
  const float h = rectangle->length;
  for (std::int32_t r = 0; r < kRows; ++r) {
    cCollectionIconComponent* icon = GetIcon(r * kColumns + band.column);
    cGUIJYModelNode* node =
        icon != nullptr ? cGUIJYModelNode::AsModelNode(icon->GetOwner().GetNode()) : nullptr;
    if (node == nullptr) continue;
    Jy::Matrix_float offset = Jy::Matrix_float::identity;
    offset.m[12] = x;
    // Rows stack down the area: row 0 sits a third of its height above the middle, row 1 on the
    // middle, and each further row a third lower.
    offset.m[13] = h / 3.0f * static_cast<float>(1 - r);
    offset.m[14] = kIconLift;
    // The world matrix is invalidated before the offset changes and validated after, so the icon's
    // placement is current when this call returns.
    node->SetPositionSpace(rectangle);
    node->InvalidateWorldMatrix();
    node->SetOffsetMatrix(offset);
    node->ValidateWorldMatrix();
    // Show or Hide is called only when visibility changes.
    if (inside != icon->GetOwner().GetNode()->IsVisible()) {
      if (inside)
        icon->GetOwner().Show();
      else
        icon->GetOwner().Hide();
    }
  }
}

void cCTRTableCollectionComponent::DeactivateVisibleOption(std::int32_t visibleIndex) {
  if (visibleIndex < 0 || visibleIndex >= mVisible.count) return;
  const std::int32_t column = mOptions[mVisible[visibleIndex].index].column;
  if (column < 0) return;
  for (std::int32_t r = 0; r < kRows; ++r)
    if (cCollectionIconComponent* icon = GetIcon(r * kColumns + column)) icon->Deactivated();
}

void cCTRTableCollectionComponent::DeactivateVisibleOptions(bool) {
  // Every icon is deactivated, whatever its column or flags.
  for (std::int32_t i = 0; i < mIcons.GetCount(); ++i)
    static_cast<cCollectionIconComponent*>(mIcons.GetComponentByIndex(i))->Deactivated();
}

// ---------------------------------------------------------------- input

std::int32_t cCTRTableCollectionComponent::FocusedIconId() const {
  // Clamped so the id is always a cell: view 3, focus column 2 and row 1 give 1 * kColumns + 5.
  const std::int32_t column = std::clamp<std::int32_t>(mFirstVisible + mFocusColumn, 0, kColumns - 1);
  const std::int32_t row = std::clamp<std::int32_t>(mFocusRow, 0, kRows - 1);
  return row * kColumns + column;
}

void cCTRTableCollectionComponent::FocusIcon() {
  if (cCollectionIconComponent* icon = GetIcon(FocusedIconId())) mLayout.SetFocused(&icon->GetNavNode());
}

void cCTRTableCollectionComponent::StartKick(float velocity) {
  // Kicks only from the idle state with a built band; the scroller starts from the current
  // position, and focus is dropped while the band moves.
  if (mState != kIdle || !HasOptions()) return;
  mScroller.position = mPosition;
  mScroller.velocity = velocity;
  OnScrollStarted();
  // Settles on the column the kick carries the band to.
  mButtonStep = false;
  FinishTouchSwitch();
}

void cCTRTableCollectionComponent::Next() { StartKick(kKick); }

void cCTRTableCollectionComponent::Prev() { StartKick(-kKick); }

bool cCTRTableCollectionComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  if (mState != kIdle) return false;
  const std::int32_t id = event.button;
  // Held events and buttons other than 4 to 7 go to the navigation layout; buttons 4 to 7 are
  // handled here and always return true.
  if (event.IsHeld() || id < 4 || id > 7) return mLayout.OnButtonEvent(event);
  switch (id) {
    case 4:
      // Buttons 4 and 7 move the focus row by one, wrapping at each end.
      mFocusRow = static_cast<std::int8_t>(mFocusRow >= kRows - 1 ? 0 : mFocusRow + 1);
      break;
    case 7:
      mFocusRow = static_cast<std::int8_t>(mFocusRow <= 0 ? kRows - 1 : mFocusRow - 1);
      break;
    case 5:
      // At the window's right edge the band is kicked instead of the focus moving; the default
      // case, button 6, mirrors this at the left edge.
      if (mFocusColumn >= kVisibleColumns - 1)
        Next();
      else
        ++mFocusColumn;
      break;
    default:
      if (mFocusColumn <= 0)
        Prev();
      else
        --mFocusColumn;
      break;
  }
  FocusIcon();
  return true;
}

void cCTRTableCollectionComponent::OnScrollStarted() { mLayout.OnFocusLost(); }

void cCTRTableCollectionComponent::OnScrollFinished() {
  // Focus goes to the icon now under the focus position once the band stops.
  FocusIcon();
  mLayout.OnFocused();
}

void cCTRTableCollectionComponent::OnFocused() {
  SetFlags(kFlagFocused);
  if (mState == kIdle) FocusIcon();
}

void cCTRTableCollectionComponent::OnFocusLost() {
  ClearFlags(kFlagFocused);
  mLayout.OnFocusLost();
}

void cCTRTableCollectionComponent::OnComponentEvent(std::int32_t event, std::int32_t id) {
  cCollectionIconComponent* icon = GetIcon(id);
  if (icon == nullptr) return;
  switch (event) {
    case GUI::kEventActivated:
      mLayout.SetFocused(&icon->GetNavNode());
      // Only a cell with a table raises the row-chosen event; a blank cell just takes focus.
      if (icon->GetTableID() != -1) GenerateEvent(GUI::kEventRowChosen);
      break;
    case GUI::kEventFocused: {
      mFocusRow = static_cast<std::int8_t>(id / kColumns);
      // The focus fields come from the icon id and the current view; a column outside the window
      // is clamped later by FocusedIconId.
      mFocusColumn = static_cast<std::int8_t>(id % kColumns - mFirstVisible);
      icon->OnSelect(0, 1);
      // An icon that gains focus brings focus to the grid itself through the screen's layout.
      if (!IsFocused()) {
        if (GUI::cGUINavigationLayout* screen = mNavNode.GetLayout()) screen->SetFocused(&mNavNode);
      }
      GenerateEvent(GUI::kEventSelectionChanged);
      break;
    }
    case GUI::kEventFocusLost:
      // Only active icons are deselected.
      if (icon->HasFlags(kFlagActive)) icon->OnDeselect(0, 1);
      break;
    default:
      break;
  }
}
