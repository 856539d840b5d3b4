#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "gui/GUIJYTexture.h"
#include "gui/components/DialSwitch.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Delegate.h"
#include "jy/core/Matrix.h"
#include "jy/core/Tuple.h"
#include "menu/LOMAutoNavInterface.h"

namespace Jy {
class Texture;
namespace Fp {
class Transformable;
}
}  // namespace Jy

// What a screen asks of a table carousel, whatever its look.
class cTableSwitchInterface {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cTableSwitchInterface)

 public:
  cTableSwitchInterface() = default;
  virtual ~cTableSwitchInterface() = default;
  cTableSwitchInterface(const cTableSwitchInterface&) = delete;
  cTableSwitchInterface& operator=(const cTableSwitchInterface&) = delete;

  virtual bool IsActive() const = 0;
  virtual void Prev() = 0;
  virtual void Next() = 0;
  // Takes effect when the list is next built.
  virtual void SetSelectedTable(std::int32_t contextId) = 0;
  // -1 while the selection is no listed table.
  virtual std::int32_t GetSelectedTable() const = 0;
  // Builds the list again, keeping the selected table when still listed.
  virtual void RefreshList() = 0;
  virtual void RefreshSelection() = 0;
  virtual GUI::cGUINavigationNode* GetNavNode() = 0;
};

// The interface forwarded to one carousel T.
template <class T>
class tTableSwitchInterface final : public cTableSwitchInterface {
 public:
  explicit tTableSwitchInterface(T* owner) : mOwner(owner) {}

  bool IsActive() const override { return mOwner->HasFlags(GUI::cGUIComponent::kFlagActive); }
  void Prev() override { mOwner->Prev(); }
  void Next() override { mOwner->Next(); }
  void SetSelectedTable(std::int32_t contextId) override { mOwner->SetWantedTable(contextId); }
  std::int32_t GetSelectedTable() const override { return mOwner->GetSelectedTable(); }
  void RefreshList() override { mOwner->RefreshList(); }
  void RefreshSelection() override { mOwner->RefreshSelection(); }
  GUI::cGUINavigationNode* GetNavNode() override { return &mOwner->GetNavNode(); }

 private:
  T* mOwner;
};

// A one-row carousel of table icons slid left and right (or up and down)
// to choose one table. The options are the listed tables, entries an owner
// adds (extra boards) and empty fillers at both ends, so that the first and
// last table can stand under the centre. Each visible option borrows one of
// the movie's slots (the model children of "Icons"); the option under the
// centre is the selection. Reports 1 on gaining the focus, 2 on losing it
// and 4 when the selected table changes (and once after each list build
// or scroll). Made by class name.
class cTableSwitchComponent : public cLinearSwitchBaseComponent {
  RTI_DECLARE_CLASS(cTableSwitchComponent)

 public:
  // The list's contents.
  enum eListMode : std::int8_t { kListAll = 0, kListStartable = 1, kListNone = 2 };
  // Slot animation states.
  enum eAnimState : std::uint8_t {
    kAnimRest = 0,
    kAnimSelecting = 1,
    kAnimSelected = 2,
    kAnimDeselecting = 3,
    kAnimFocusOn = 4,
    kAnimFocusOff = 5,
    kAnimSetUp = 255,
  };
  static constexpr std::int32_t kMaxTrophies = 5;
  static constexpr float kButtonSwitchSpeed = 15.0f;
  static constexpr float kScrollerMaxSpeed = 15.0f;
  static constexpr float kScrollerAcceleration = 50.0f;
  static constexpr float kScrollerDeceleration = 50.0f;
  // The gap between neighbouring icons, in "Area" units.
  static constexpr float kSpacing = 0.1f;
  // The selection changes for taps and list builds, not for sliding.
  static constexpr std::uint32_t kFlagAutoFilter = 0x80;

  struct sOption {
    float position = 0.0f;
    float size = 0.0f;
    // -1: a filler.
    std::int32_t tableId = -1;
    // Null: the table's own icon.
    Jy::Texture* texture = nullptr;
  };
  using tOptions = Jy::DynamicArray<sOption>;
  // Appends the owner's own options (their table ids and icons).
  using tExtraOptions = Jy::Delegate<void(tOptions&)>;

  struct sTableNode {
    cGUIJYMovieNodeOwner node;
    cGUIJYMovieNodeOwner icon;
    cGUIJYMovieNodeOwner anim;
    cGUIJYMovieNodeOwner focusAnim;
    cGUIJYMovieNodeOwner flashAnim;
    cGUIJYMovieNodeOwner selection;
    cGUIJYMovieNodeOwner flash;
    cGUIJYMovieNodeOwner particle;
    cGUIJYMovieNodeOwner area;
    cGUIJYMovieNodeOwner trophies[kMaxTrophies];
    std::int32_t trophyCount = 0;
    // Made with the slot, given back with the carousel.
    cGUIJYTexture* texture = nullptr;
    std::int32_t tableId = -1;
    // -1: the slot is free.
    std::int32_t optionIndex = -1;
    bool inUse = false;
    bool selected = false;
    std::uint8_t animState = kAnimSetUp;
  };

  cTableSwitchComponent();
  ~cTableSwitchComponent() override;

  void SetMovie(const Jy::SharedPointer<cGUIJYMovie>& movie) override;
  void SetupNodes() override;
  bool IsNavigationActive() const override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnFocused() override;
  void OnFocusLost() override;
  void OnGesture(GUI::sGestureData& gesture) override;
  void Next() override;
  void Prev() override;
  void OnScrollStarted() override;
  void OnScrollFinished() override;
  void OnDialPositionChanged() override;
  void InitOptions() override;
  void DeactivateVisibleOptions(bool reset) override;
  void DeactivateVisibleOption(std::int32_t visibleIndex) override;
  void SetupVisibleOption(sVisibleOption& option, float bandOffset) override;
  void UpdateVisibleOption(sVisibleOption& option, float relativePosition, float dialPosition) override;
  std::int32_t GetOptionNum() const override { return mOptions.count; }
  sOptionInfo GetOptionInfo(std::int32_t index) const override;
  virtual void RefreshSelection();
  // Fillers at each end for a spacing: half the dial's length in options,
  // rounded to even, plus one.
  virtual std::int32_t GetFillerNum(float spacing) const;

  // 1 horizontal, 2 vertical.
  void SetFilter(std::int32_t filter) { mAxis = static_cast<eAxis>(filter); }
  std::int32_t GetFilter() const { return static_cast<std::int32_t>(mAxis); }
  void SetAutoChangeFilter(bool on);
  bool IsAutoChangeFilter() const { return HasFlags(kFlagAutoFilter); }
  void SetWantedTable(std::int32_t contextId) { mWantedTable = contextId; }
  std::int32_t GetWantedTable() const { return mWantedTable; }
  // The table of the selected option; -1 outside the options.
  std::int32_t GetSelectedTable() const;
  std::int32_t GetSelectedOption() const { return mSelected; }
  void RefreshList();
  void SetupTableNode(std::int32_t optionIndex);
  void UpdateSelection(std::int32_t optionIndex);

  cTableSwitchInterface& GetTableSwitchInterface() { return mInterface; }
  cLOMAutoNavInterfaceBase& GetAutoNav() { return mAutoNav; }
  Jy::Matrix_float GetAreaWorldMatrix() const;
  Jy::Point2_float GetAreaSize() const;

  const tOptions& GetOptions() const { return mOptions; }
  const Jy::DynamicArray<sTableNode>& GetSlots() const { return mSlots; }
  std::int32_t GetRealOptionNum() const { return mRealOptions; }
  std::int32_t GetFillerCount() const { return mFillers; }
  float GetIconScale() const { return mIconScale; }
  bool IsFirstSelection() const { return mFirstSelection; }
  bool IsTapSelect() const { return mTapSelect; }
  std::int32_t GetFocusOnClip() const { return mFocusOnClip; }

  // Set by the owning screen.
  std::int8_t mListMode = kListAll;
  tExtraOptions mExtraOptions;
  bool mTrophies = false;
  bool mNavigation = false;
  std::int32_t mFilterBase = 1;

 protected:
  // The slot showing the option; null when none does.
  sTableNode* SlotOf(std::int32_t optionIndex);
  // Lays out options appended from `from` on: each b long after the last.
  void LayOut(std::int32_t from, float spacing);
  // Appends a table option; it becomes the selection when wanted.
  void AddOption(std::int32_t tableId, Jy::Texture* texture);
  void HideNode(sTableNode& slot);
  void ResetAnimState(sTableNode& slot);
  void SetNodeSelected(sTableNode& slot, bool animated);
  void SetNodeDeselected(sTableNode& slot, bool animated);
  // Focus clips exist, the carousel is not focused and the slot has no
  // "FocusAnim": the selection looks unfocused through "Anim".
  bool UnfocusedLook(const sTableNode& slot) const;
  bool MovieVisible() const;
  bool ShowsTable(const sTableNode& slot) const { return slot.inUse && slot.tableId != -1; }
  void ClearSlots();

  tOptions mOptions;
  Jy::DynamicArray<sTableNode> mSlots;
  cGUIJYMovieNodeOwner mClipArea;
  std::int32_t mWantedTable = -1;
  std::int32_t mSelected = -1;
  std::int32_t mSelectClip = -1;
  std::int32_t mDefaultClip = -1;
  std::int32_t mFocusOnClip = -1;
  std::int32_t mFocusOffClip = -1;
  bool mTapSelect = false;
  bool mFirstSelection = false;
  bool mSwitchPending = false;
  std::int8_t mRealOptions = 0;
  std::int32_t mFillers = 0;
  float mIconScale = 1.0f;
  tTableSwitchInterface<cTableSwitchComponent> mInterface;
  tLOMAutoNavInterface<cTableSwitchComponent> mAutoNav;
};

// The carousel of one table group as a turning strip: no fillers, the
// options wrap round, and the movie's "Anim" follows the dial.
class cJX2TableSwitchComponent : public cTableSwitchComponent {
  RTI_DECLARE_CLASS(cJX2TableSwitchComponent)

 public:
  void SetupNodes() override;
  void Disable() override;
  void Enable() override;
  void InitOptions() override;
  std::int32_t GetFillerNum(float spacing) const override;
  void UpdateVisibleOption(sVisibleOption& option, float relativePosition, float dialPosition) override;
  void UpdateDialAnim(const Jy::Point2_float& point) override;
  void OnDialPositionChanged() override;

  // -1: the tables of no group.
  std::int8_t mGroupFilter = -1;

 private:
  cGUIJYMovieNodeOwner mStripAnim;
  bool mAllVisible = false;
};

// The carousel whose slots sit on the numbered spaces
// "dummy_table_icon01", ... of the model around it, a window of options
// centred on the current one.
class cWIIUTableSwitchComponent : public cTableSwitchComponent {
  RTI_DECLARE_CLASS(cWIIUTableSwitchComponent)

 public:
  void SetupNodes() override;
  void Activate() override;
  std::int32_t GetFillerNum(float spacing) const override;
  void OnDialPositionChanged() override;
  void UpdateVisibleOption(sVisibleOption&, float, float) override {}

  std::int32_t GetCurrentOption() const { return mCurrent; }
  const Jy::DynamicArray<Jy::Fp::Transformable*>& GetDummies() const { return mDummies; }

 private:
  cGUIJYMovieNodeOwner mStripAnim;
  Jy::DynamicArray<Jy::Fp::Transformable*> mDummies;
  std::int32_t mCurrent = -1;
};
