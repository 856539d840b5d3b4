#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "gui/components/DialSwitch.h"
#include "gui/components/GUIComponent.h"
#include "gui/screens/GUINavigationLayout.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/SharedPointer.h"

class cCollectionIconComponent;

// The table picker as a grid of table icons, 3 rows high and up to 20
// columns wide, four columns visible at a time on a band that scrolls like
// the linear switch (drag, flick, or the direction buttons at the view's
// edge). Column 0 is blank in every row; tables of one group stay together
// in one row. A focus cell follows the direction buttons. Reports 3 when
// an icon gains the focus and 1001 when an icon holding a table is pressed
// (the icon holds the chosen table). Made by class name.
class cCTRTableCollectionComponent : public cLinearSwitchBaseComponent {
  RTI_DECLARE_CLASS(cCTRTableCollectionComponent)

 public:
  static constexpr std::int32_t kRows = 3;
  static constexpr std::int32_t kColumns = 20;
  static constexpr std::int32_t kIcons = kRows * kColumns;
  static constexpr std::int32_t kVisibleColumns = 4;
  static constexpr float kColumnSize = 0.7f;
  // The view starts this far before the dial position.
  static constexpr float kViewLead = 0.175f;
  static constexpr std::int32_t kNoGroup = 255;
  static constexpr float kKick = 15.0f;

  struct sOption {
    float position = 0.0f;
    float size = kColumnSize;
    float start = 0.0f;
    float end = 0.0f;
    // -1: an empty spacer.
    std::int32_t column = -1;
  };

  cCTRTableCollectionComponent();
  ~cCTRTableCollectionComponent() override;

  void Initialize() override;
  void PostInitialize() override;
  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnFocused() override;
  void OnFocusLost() override;
  void OnTouchEnter(std::int32_t) override {}
  void OnTouchLeave(std::int32_t) override {}
  void OnGesture(GUI::sGestureData&) override {}
  bool CheckTouch(const GUI::sTouchEventData&) const override { return false; }
  void Next() override;
  void Prev() override;
  void AddTo(GUI::cGUITouchHandler* handler) override;
  void OnScrollStarted() override;
  void OnScrollFinished() override;
  void OnDialPositionChanged() override;
  void InitOptions() override;
  void DeactivateVisibleOptions(bool final) override;
  void DeactivateVisibleOption(std::int32_t visibleIndex) override;
  void SetupVisibleOption(sVisibleOption& option, float bandOffset) override;
  void UpdateVisibleOption(sVisibleOption& option, float relativePosition, float dialPosition) override;
  std::int32_t GetOptionNum() const override { return mOptions.count; }
  sOptionInfo GetOptionInfo(std::int32_t optionIndex) const override;
  virtual bool IsProcessing() const;

  // Fills the rows from the table list, group by group.
  void CreateMatrix();
  void OnComponentEvent(std::int32_t event, std::int32_t id);

  // The context id in a cell, -1 for an empty one or outside the grid.
  std::int32_t GetCell(std::int32_t row, std::int32_t column) const;
  std::int32_t GetRowCount(std::int32_t row) const;
  std::int32_t GetLongestRow() const { return mLongest; }
  std::int32_t GetFirstVisibleColumn() const { return mFirstVisible; }
  std::int32_t GetLastFirstVisibleColumn() const { return mLastFirstVisible; }
  std::int32_t GetFocusRow() const { return mFocusRow; }
  std::int32_t GetFocusColumn() const { return mFocusColumn; }
  // Lists only the visible skins of that base table (in menu order), each
  // in the shortest row; -1 lists every visible table.
  void SetSkinOwner(std::int32_t contextId) { mSkinOwner = contextId; }
  std::int32_t GetSkinOwner() const { return mSkinOwner; }
  // The table (or skin) of the focus cell; -1 for an empty cell.
  std::int32_t GetFocusedTable() const;
  // The icon of row r and column c has the id r x 20 + c.
  cCollectionIconComponent* GetIcon(std::int32_t id) const;
  GUI::cGUINavigationLayout& GetLayout() { return mLayout; }
  GUI::cGUIComponentGroup& GetIcons() { return mIcons; }

 private:
  // The next visible table from a list index; -1 past the end.
  static std::int32_t GetNextVisible(std::int32_t index);
  // Puts a group's run of tables from the list index into the shortest
  // row; the index after the run.
  std::int32_t AddTable(std::int32_t index);
  std::int32_t ShortestRow() const;
  void AddSkins();
  void AddToShortestRow(std::int32_t contextId);
  // The focus cell's icon id, clamped into the grid.
  std::int32_t FocusedIconId() const;
  void FocusIcon();
  void StartKick(float velocity);

  Jy::DynamicArray<sOption> mOptions;
  GUI::cGUIComponentGroup mIcons;
  Jy::SharedPointer<cGUIJYMovie> mIconMovies[kIcons];
  std::int32_t mMatrix[kRows][kColumns] = {};
  std::int32_t mRowCount[kRows] = {};
  std::int32_t mLongest = 0;
  std::int8_t mFirstVisible = 1;
  std::int8_t mLastFirstVisible = 1;
  std::int8_t mFirstFirstVisible = 1;
  std::int8_t mFocusColumn = 0;
  std::int8_t mFocusRow = 0;
  std::int32_t mActiveTable = -1;
  std::int32_t mSkinOwner = -1;
  cGUIJYTexture mDefaultTexture;
  GUI::cGUINavigationLayout mLayout;
};
