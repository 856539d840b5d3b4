#pragma once

#include <cstdint>

#include "gui/components/BasicGUIComponent.h"
#include "gui/components/ScrollBar.h"
#include "gui/components/Selectors.h"
#include "gui/input/GUIButtonEvent.h"
#include "jy/core/SharedPointer.h"

// A window of rows over a data set of any size. A data handler creates the
// row components once and refills them whenever the window moves; the list
// keeps the window's first data index (top) and a cursor row, and takes
// buttons, row touches and drags. An animated list scrolls smoothly between
// rows through its "RowScrollAnim" animation and one extra row slot above
// and below the window.
class cGUIListBox : public cBasicNavComponent {
  RTI_DECLARE_CLASS(cGUIListBox)

 public:
  // What fills a list: shared between the list and the screen that fills
  // it. Raise dataVersion when the rows must be refilled, resetVersion when
  // the list must go back to its first row. Rows are numbered by slot: the
  // component id of slot s is s.
  class cHandlerInterface : public Jy::SharedObject {
   public:
    virtual ~cHandlerInterface() = default;
    virtual std::int32_t GetDataSize() const = 0;
    // Creates the rows; answers the number of row slots.
    virtual std::int32_t Initialize(GUI::cGUIComponentGroup* rows, GUI::cGUITouchHandler* touch,
                                    cGUIJYMovieNodeOwner* owner) = 0;
    virtual std::int32_t OnMovieChanged(GUI::cGUIComponentGroup* rows, GUI::cGUITouchHandler* touch,
                                        cGUIJYMovieNodeOwner* owner) = 0;
    virtual void PreUpdate() {}
    // A data index outside the data is an empty row.
    virtual void SetupRow(GUI::cGUIComponentGroup* rows, std::int32_t slot, std::int32_t dataIndex,
                          bool highlighted) = 0;
    virtual void PostUpdate() {}
    virtual void SetFocused(GUI::cGUIComponentGroup* rows, std::int32_t slot, std::int32_t dataIndex) = 0;
    virtual void OnFocused(GUI::cGUIComponentGroup*, std::int32_t, std::int32_t) {}
    virtual void OnFocusLost(GUI::cGUIComponentGroup*, std::int32_t, std::int32_t) {}
    virtual bool OnButtonEvent(GUI::sButtonEventData&) { return false; }

    std::int32_t dataVersion = 0;
    std::int32_t resetVersion = 0;
  };

  struct sDescriptor {
    std::int32_t confirmButton = GUI::eButton::confirm;
    std::int32_t prevButton = GUI::eButton::up;
    std::int32_t nextButton = GUI::eButton::down;
    // A single press past either end jumps to the other end.
    bool wrap = true;
    bool animated = true;
    bool highlightOnlyFocused = true;
    // No row is highlighted; next and previous move the window.
    bool noCursor = false;
    // While the scroll fraction is above the first the cursor may not rest
    // on the top row; below the second, not on the bottom row.
    float topRowThreshold = 2.0f;
    float bottomRowThreshold = -1.0f;
    // Replaced by the handler's row count.
    std::int32_t visibleRows = 0;
  };

  // A button was handled in this frame.
  static constexpr std::uint32_t kFlagButtonHandled = 1u << 7;

  cGUIListBox();
  cGUIListBox(GUI::cGUIComponentGroup* group, const sDescriptor& descriptor,
              const Jy::SharedPointer<cHandlerInterface>& handler,
              const Jy::SharedPointer<cGUIJYMovie>& movie, const Jy::PureString& path, std::int32_t id);
  ~cGUIListBox() override;

  void Initialize() override;
  void PostInitialize() override;
  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetMovie(const Jy::SharedPointer<cGUIJYMovie>& movie) override;
  void SetupNodes() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnFocused() override;
  void OnFocusLost() override;
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnTouchEnter(std::int32_t touchId) override;
  void OnTouchLeave(std::int32_t touchId) override;
  void OnGesture(GUI::sGestureData& gesture) override;
  bool CheckTouch(const GUI::sTouchEventData&) const override { return false; }
  void AddTo(GUI::cGUITouchHandler* handler) override;
  virtual bool IsProcessing() const;

  // The selector's speeds and its finger area, replacing the list's own
  // (its "Area" child, else its node). A descriptor without an area keeps
  // the list's own; one with an area must outlive the list (a node owner of
  // the screen that holds the list).
  void InitSelector(const cAbstractSelector::sDescriptor& descriptor);
  void SetLBData(const Jy::SharedPointer<cHandlerInterface>& handler);
  // Selects a data index, centring it in the window where the data allow.
  void SetSelection(std::int32_t index);
  void SetSelection(std::int32_t top, std::int32_t cursor);
  // Selects a data index, moving the window as little as possible.
  void SetSelection_(std::int32_t index);
  void MoveSelection(std::int32_t cursor);
  void ResetAnimPosition();
  void OnNext(bool repeat);
  void OnPrev(bool repeat);
  void OnComponentEvent(std::int32_t code, std::int32_t rowId);
  // Fills every row from the handler again (only while active; otherwise
  // at the next activation).
  void Refresh();

  // The scroll bar's target.
  void ScrollBar_SetScrollPos(float position);
  float ScrollBar_GetScrollPos() const;
  float ScrollBar_GetScrollRangeSize() const;
  bool ScrollBar_IsEnabled() const;
  void ScrollBar_OnNext();
  void ScrollBar_OnPrev();
  cGUIScrollBar::cScrollableInterface* GetScrollBarTarget() { return &mScrollTarget; }

  std::int32_t GetTop() const { return mTop; }
  std::int32_t GetCursor() const { return mCursor; }
  std::int32_t GetVisibleRows() const { return mDescriptor.visibleRows; }
  const sDescriptor& GetDescriptor() const { return mDescriptor; }
  const cAbstractSelector& GetSelector() const { return mSelector; }
  GUI::cGUIComponentGroup& GetRows() { return mRows; }
  GUI::cGUITouchHandler& GetRowTouch() { return mRowTouch; }
  GUI::cGUITouchInputHandler& GetTouchMember() { return mTouch; }

 private:
  std::int32_t Extra() const { return mDescriptor.animated ? 1 : 0; }
  std::int32_t DataSize() const { return mHandler ? mHandler->GetDataSize() : 0; }
  bool RowsHighlighted() const;
  void TakeRowCount(std::int32_t slots);
  void UpdateSelector();
  void SetRowAnim(float fraction);
  std::int32_t ClampCursor(std::int32_t cursor) const;
  void Moved();
  // The window from `top` with the cursor on the data index.
  void ShowIndex(std::int32_t top, std::int32_t index);
  void PlayStep() const;
  void ScrollOnto(std::int32_t cursor, bool next);
  void TrackPointer(std::int32_t touchId);

  Jy::SharedPointer<cHandlerInterface> mHandler;
  std::int32_t mLastDataVersion = -1;
  std::int32_t mLastResetVersion = -1;
  GUI::cGUIComponentGroup mRows;
  GUI::cGUITouchHandler mRowTouch;
  sDescriptor mDescriptor;
  std::int32_t mCursor = 0;
  std::int32_t mTop = 0;
  bool mFollow = false;
  cAbstractSelector mSelector;
  tBasicScrollBarTarget<cGUIListBox> mScrollTarget{this};
  cGUIJYMovieNodeOwner mRowAnim;
  // What the selector's finger drags over: the list's "Area".
  cGUIJYMovieNodeOwner mArea;
};
