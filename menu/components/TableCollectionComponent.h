#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "gui/components/BasicGUIComponent.h"
#include "gui/components/GUIComponent.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "gui/screens/GUINavigationLayout.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Matrix.h"
#include "jy/core/Tuple.h"
#include "menu/LOMAutoNavInterface.h"
#include "menu/components/CollectionLayoutCreator.h"
#include "menu/widgets/CollectionIcon.h"
#include "platformlib/core/Event.h"

namespace Jy {
class LoadRepository;
namespace Fp {
class Scene;
}
}  // namespace Jy
class cGraphicsLib;
class cTableInfoBase;

// The id of the group a record stands for (a group record: its category,
// which its tables hold as their group id) or belongs to; -1 none.
std::int32_t GroupIdOf(const cTableInfoBase& record);

// The table list as a matrix of table icons inside the rectangle
// "IconArea" of a screen's movie: the tables of the browsed level (the top
// level with one icon per table group, or the inside of one group), or the
// skins of one base table. The layout reader chooses columns and rows; one
// icon stands in each cell, empty cells show the placeholder texture.
// Exactly one icon is selected: the focused one. Events to the owner (code,
// the grid's id): 1 an icon became the selection, 2 the selection was
// cleared, 3 an icon took the focus (1006 when the focus came with 1005),
// 1001 (code, the icon's id) the focused icon was pressed again, 1002 the
// table list changed and the grid rebuilt itself. Among the screen's
// widgets it is one navigation group: moves go from icon to icon inside it
// and leave it at its edges. Main thread only.
class cTableCollectionComponent : public cBasicNavComponent {
  RTI_DECLARE_CLASS(cTableCollectionComponent)

 public:
  static constexpr std::int32_t kMaxTables = 64;
  static constexpr std::int32_t kMaxCells = cCollectionLayoutCreator::kMaxCells;
  static constexpr std::int32_t kTooltipCapacity = 128;
  static constexpr std::int32_t kMaxSelection = 4;
  // Space between cells, in movie units.
  static constexpr float kGap = 0.1f;
  static constexpr const char* kIconMovie = "table_icon.cfg";
  enum : std::int32_t {
    kEventSelected = 1,
    kEventCleared = 2,
    kEventFocusedIcon = 3,
    kEventFocusedSilently = 1005,
    kEventFocusedFrom1005 = 1006,
    kEventIconPressed = 1001,
    kEventRebuilt = 1002,
  };

  cTableCollectionComponent(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                            const Jy::PureString& node, cCollectionLayoutCreator* layout, std::int32_t id);
  cTableCollectionComponent();
  ~cTableCollectionComponent() override;

  void Initialize() override;
  void PostInitialize() override;
  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;
  Jy::PureUcs2 GetTooltip() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnFocused() override;
  void OnFocusLost() override;
  bool OnTouchEvent(GUI::sTouchEventData&) override { return false; }
  void OnTouchEnter(std::int32_t touchId) override;
  void OnTouchLeave(std::int32_t) override {}
  void OnGesture(GUI::sGestureData&) override {}
  bool CheckTouch(const GUI::sTouchEventData& event) const override;
  void AddTo(GUI::cGUITouchHandler* handler) override;
  virtual bool IsProcessing() const;
  void OnGainKeyboardFocus();
  void OnLoseKeyboardFocus();

  // Loads the icon movie once and makes n icons on it and its clones.
  void CreateIconComponents(Jy::LoadRepository& repository, cGraphicsLib* lib, Jy::Fp::Scene* scene,
                            std::int32_t n);
  // Not owned; shown on empty cells.
  void SetPlaceholder(cGUIJYTexture* texture) { mPlaceholder = texture; }
  void SetLayoutCreator(cCollectionLayoutCreator* layout) { mLayoutCreator = layout; }

  // The table of the last focused icon while that icon is active, else -1.
  std::int32_t GetSelected() const;
  // Lists the skins of the table's base table (or of the table itself).
  void SetSkinOwner(std::int32_t contextId);
  std::int32_t GetSkinOwner() const { return mSkinOwner; }
  void UpdateIconsWorldMatrix();
  std::int32_t FindComponentByCtxID(std::int32_t contextId) const;
  cCollectionIconComponent* GetIconComponentForTable(std::int32_t contextId) const;
  cCollectionIconComponent* GetIcon(std::int32_t index) const;
  std::int32_t GetIconCount() const { return mIcons.GetCount(); }
  std::int32_t GetCellCount() const { return mColumns * mRows; }
  std::int32_t GetColumns() const { return mColumns; }
  std::int32_t GetRows() const { return mRows; }
  std::int32_t GetTablesPlaced() const { return mTablesPlaced; }
  const Jy::DynamicArray<cCollectionLayoutCreator::sTableInfo>& GetTables() const { return mTables; }
  const Jy::Matrix_float& GetCellMatrix(std::int32_t cell) const { return mCells[cell]; }
  const sTableCollectionClipArea& GetClipArea() const { return mClip; }
  const Jy::Point3_float* GetLocalClipPoints() const { return mLocalClip; }
  std::int32_t GetSelectionCount() const { return mSelectionCount; }
  std::int32_t GetLastFocused() const { return mLastFocused; }
  GUI::cGUINavigationLayout& GetInnerLayout() { return mLayout; }
  GUI::cGUIComponentGroup& GetIcons() { return mIcons; }
  cLOMAutoNavInterfaceBase& GetAutoNav() { return mAutoNav; }

  // The navigation group's members and inner focus.
  void GetSubNodes(tLOMAutoNavList& list, bool all);
  cLOMAutoNavInterfaceBase* GetFocused(const Jy::Point2_float& direction);
  void SetFocused(GUI::cGUINavigationNode* node);
  Jy::Matrix_float GetAreaWorldMatrix() const;
  Jy::Point2_float GetAreaSize() const;

  void OnComponentEvent(std::int32_t code, std::int32_t iconId);
  void SelectGroup(std::int32_t group, std::int32_t icon);
  void CheckNavigationLayout();
  void ValidateSelection();
  void CreateMatrix();
  void CreateLayout();
  void OnTIHDataStampEvent();

 private:
  static cObjectPtr AutoNavOf(cObjectPtr object);
  void RaiseToOwner(std::int32_t code) const { GenerateEvent(code); }
  // The table the grid focuses on entry: the active one, or the active
  // skin of a skin owner.
  std::int32_t FocusTarget() const;
  void FocusIcon(std::int32_t index);
  // The icon showing the table, or, for a table inside a group, its
  // group's icon; -1 when neither is in the matrix.
  std::int32_t FindIconOrGroup(std::int32_t contextId) const;

  GUI::cGUIComponentGroup mIcons;
  GUI::cGUINavigationLayout mLayout;
  tLOMAutoNavGroupInterface<cTableCollectionComponent> mAutoNav{this};
  cGUIJYMovieNodeOwner mIconArea;
  std::int32_t mColumns = 0;
  std::int32_t mRows = 0;
  cGUIJYTexture* mPlaceholder = nullptr;
  std::int32_t mTablesPlaced = 0;
  sTableCollectionClipArea mClip{};
  Jy::Point3_float mLocalClip[4] = {};
  Jy::DynamicArray<cCollectionLayoutCreator::sTableInfo> mTables;
  Jy::Matrix_float mCells[kMaxCells];
  cCollectionLayoutCreator* mLayoutCreator = nullptr;
  std::uint16_t mTooltip[kTooltipCapacity] = {};
  std::int32_t mTooltipLength = 0;
  std::int32_t mSelection[kMaxSelection] = {};
  std::int32_t mSelectionCount = 0;
  std::int32_t mLastFocused = -1;
  std::int32_t mSkinOwner = -1;
  PlatformLib::EventHandler<void()> mDataStamp;
};
