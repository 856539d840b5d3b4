/*
 * A scrolling list shows a window of visibleRows data rows starting at mTop, with mCursor as the
 * highlighted row inside that window, plus Extra() padding slots on each side. A handler owns the
 * data: it reports the slot count and version counters and sets up and focuses rows in mRows.
 * Buttons, row events and scroll-bar calls move mTop and mCursor directly. In animated mode a
 * selector coasts the window under touch and flick, and Update maps the selector's whole-row
 * selection and fraction back onto mTop, mCursor and the row animation. Refresh re-lays the rows
 * when the handler's data version moves, and returns to index 0 when its reset version moves or
 * the cursor falls past the end.
 */
#include "gui/components/ListBox.h"

#include "gui/GUI.h"
#include "gui/graphics/GameGUIJYAnim.h"

namespace {

// Fractions at or below this count as zero, so a selector resting on a whole row never takes the
// ScrollOnto path in OnNext or OnPrev.
constexpr float kNoFraction = 1e-6f;

// How the list's selector coasts: a button step kicks it by 3 rows a
// second, and a flick dies out within about a second.
cAbstractSelector::sDescriptor SelectorDescriptor(const cGUIJYMovieNodeOwner* area) {
  cAbstractSelector::sDescriptor d;
  d.animated.stepFactor = 0.1f;
  d.animated.damping = 4.0f;
  d.animated.stopSpeed = 0.5f;
  d.animated.wrap = false;
  d.touch.area = area;
  d.touch.filter = cGUITouchAreaBase::kFilterVertical;
  d.vertical = true;
  return d;
}

std::int32_t clampTo(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

RTI_DEFINE_CLASS(cGUIListBox)

void cGUIListBox::InitClass(cClassRTIBase* rti, cGUIListBox*) { RTI_ADD_PARENT(rti, cBasicNavComponent); }

// Used for creation by class name; the selector is pointed at mArea even before SetupNodes fills
// it.
cGUIListBox::cGUIListBox() { mSelector.Init(SelectorDescriptor(&mArea)); }

cGUIListBox::cGUIListBox(GUI::cGUIComponentGroup* group, const sDescriptor& descriptor,
                         const Jy::SharedPointer<cHandlerInterface>& handler,
                         const Jy::SharedPointer<cGUIJYMovie>& movie, const Jy::PureString& path,
                         std::int32_t id)
    : cBasicNavComponent(group, movie, path, id), mHandler(handler), mDescriptor(descriptor) {
  mSelector.Init(SelectorDescriptor(&mArea));
}

cGUIListBox::~cGUIListBox() { mSelector.Lock(); }

// ---------------------------------------------------------------- set-up

void cGUIListBox::TakeRowCount(std::int32_t slots) {
  // The handler reports the total slot count and Extra() slots on each side are padding. For
  // example, 9 slots with Extra() of 1 leave 7 visible rows; too few slots give 0.
  const std::int32_t visible = slots - 2 * Extra();
  mDescriptor.visibleRows = visible > 0 ? visible : 0;
}

void cGUIListBox::Initialize() {
  if (mHandler) TakeRowCount(mHandler->Initialize(&mRows, &mRowTouch, &mOwner));
  mRows.Initialize();
}

void cGUIListBox::PostInitialize() {
  SetupNodes();
  mRows.PostInitialize();
  // Row components report through OnComponentEvent, which maps row ids back to window rows.
  mRows.SetEventHandler(
      GUI::cGUIComponentGroup::EventHandler::create<cGUIListBox, &cGUIListBox::OnComponentEvent>(*this));
}

void cGUIListBox::SetupNodes() {
  mRowAnim.Invalidate();
  mArea.Invalidate();
  if (!mOwner.IsValid()) return;
  if (mDescriptor.animated) {
    if (cGUIJYMovieNode* anim = mOwner.FindNodeByName("RowScrollAnim")) mRowAnim.Set(mOwner.GetMovie(), anim);
  }
  cGUIJYMovieNode* area = mOwner.FindNodeByName("Area");
  // Without an "Area" child, the whole owner node is the touch and scroll area.
  mArea.Set(mOwner.GetMovie(), area != nullptr ? area : mOwner.GetNode());
}

void cGUIListBox::InitSelector(const cAbstractSelector::sDescriptor& descriptor) {
  cAbstractSelector::sDescriptor d = descriptor;
  if (d.touch.area == nullptr) d.touch.area = &mArea;
  // Only an active animated list re-arms the selector at once; otherwise it stays locked until
  // Activate sets up the touch scroller and unlocks it.
  const bool running = HasFlags(kFlagActive) && mDescriptor.animated;
  mSelector.Lock();
  mSelector.Init(d);
  if (!running) return;
  mSelector.SetupTouchScroller(mDescriptor.visibleRows);
  mSelector.Unlock();
  UpdateSelector();
}

void cGUIListBox::SetLBData(const Jy::SharedPointer<cHandlerInterface>& handler) {
  mHandler = handler;
  if (mHandler) TakeRowCount(mHandler->OnMovieChanged(&mRows, &mRowTouch, &mOwner));
  const std::int32_t limit = DataSize() - mDescriptor.visibleRows;
  // Keeps a full window inside the new data. For example, 20 rows with 7 visible clamp mTop to
  // 0..13; fewer rows than visible clamp it to 0.
  mTop = clampTo(mTop, 0, limit > 0 ? limit : 0);
  SetSelection(mTop, mCursor);
  if (HasFlags(kFlagActive)) Refresh();
}

void cGUIListBox::SetMovie(const Jy::SharedPointer<cGUIJYMovie>& movie) {
  cBasicNavComponent::SetMovie(movie);
  if (mHandler) TakeRowCount(mHandler->OnMovieChanged(&mRows, &mRowTouch, &mOwner));
  // Keeps the cursor inside the new layout's window; with no visible rows this yields −1, which
  // the next line raises to 0.
  if (mCursor >= mDescriptor.visibleRows) mCursor = mDescriptor.visibleRows - 1;
  if (mCursor < 0) mCursor = 0;
  if (HasFlags(kFlagActive)) SetSelection(mTop, mCursor);
}

void cGUIListBox::AddTo(GUI::cGUITouchHandler* handler) { cBasicNavComponent::AddTo(handler); }

// ---------------------------------------------------------------- selection

bool cGUIListBox::RowsHighlighted() const {
  // A highlight needs a cursor, and with highlightOnlyFocused it also needs focus.
  return !mDescriptor.noCursor && (IsFocused() || !mDescriptor.highlightOnlyFocused);
}

void cGUIListBox::Moved() {
  if (!HasFlags(kFlagActive)) return;
  Refresh();
  UpdateSelector();
  GenerateEvent(GUI::kEventSelectionChanged);
}

void cGUIListBox::SetSelection(std::int32_t index) {
  const std::int32_t size = DataSize();
  const std::int32_t visible = mDescriptor.visibleRows;
  // An empty list has no cursor row.
  if (size <= 0) {
    const bool moved = mTop != 0;
    mTop = 0;
    mCursor = 0;
    if (moved) Moved();
    return;
  }
  index = clampTo(index, 0, size - 1);
  // Centres the index where the data allows. With 20 rows and 7 visible, index 10 gives top 7,
  // index 18 gives 15 clamped to 13, and index 1 gives 0.
  std::int32_t top = index - visible / 2;
  if (top > size - visible) top = size - visible;
  if (top < 0) top = 0;
  ShowIndex(top, index);
}

void cGUIListBox::ShowIndex(std::int32_t top, std::int32_t index) {
  // If the window is unchanged only the cursor moves and no rows are re-laid; a new window re-lays
  // everything through Moved.
  if (top == mTop) {
    MoveSelection(index - top);
    return;
  }
  mTop = top;
  mCursor = index - top;
  Moved();
}

void cGUIListBox::SetSelection(std::int32_t top, std::int32_t cursor) {
  const std::int32_t size = DataSize();
  // A top outside 0..size is ignored. Otherwise top + cursor is clamped into the data and never
  // before top.
  if (top < 0 || top > size) return;
  std::int32_t index = top + cursor;
  if (index < 0) index = 0;
  if (index > size - 1) index = size - 1;
  if (index < top) index = top;
  ShowIndex(top, index);
}

void cGUIListBox::SetSelection_(std::int32_t index) {
  const std::int32_t visible = mDescriptor.visibleRows;
  // An index already in the window only moves the cursor. Otherwise the window scrolls the least
  // it can: it starts at the index when the index is above, or ends on it when below.
  if (index >= mTop && index < mTop + visible) {
    MoveSelection(index - mTop);
    return;
  }
  if (index < mTop)
    SetSelection(index, 0);
  else
    SetSelection(index - visible + 1, visible - 1);
  // A jump leaves no part-row offset: the selector fraction and row animation return to 0.
  ResetAnimPosition();
}

void cGUIListBox::MoveSelection(std::int32_t cursor) {
  const bool changed = cursor != mCursor;
  mCursor = cursor;
  // The handler's focus callback runs only for an active, highlighted list whose cursor lies on
  // data; the selector and event update either way.
  if (HasFlags(kFlagActive) && RowsHighlighted() && mHandler && mTop + cursor < DataSize())
    mHandler->SetFocused(&mRows, cursor + Extra(), mTop + cursor);
  UpdateSelector();
  if (changed) GenerateEvent(GUI::kEventSelectionChanged);
}

void cGUIListBox::SetRowAnim(float fraction) {
  cGameGUIJYAnim* anim = mRowAnim.AsAnim();
  if (anim == nullptr) return;
  // Maps fraction 0..1 linearly onto the animation's from..to time; for example, times 0..2 at
  // 0.25 give 0.5.
  anim->SetTime(anim->GetFromTime() + fraction * (anim->GetToTime() - anim->GetFromTime()));
}

void cGUIListBox::ResetAnimPosition() {
  mSelector.SetAnimPosition(0.0f);
  SetRowAnim(0.0f);
  mOwner.InvalidateWorldMatrix();
}

void cGUIListBox::Refresh() {
  if (!mHandler) return;
  if (!HasFlags(kFlagActive)) {
    // Records a version one below the handler's, so the next Update sees a change and refreshes.
    mLastDataVersion = mHandler->dataVersion - 1;
    return;
  }
  mHandler->PreUpdate();
  const std::int32_t size = DataSize();
  const std::int32_t slots = mDescriptor.visibleRows + 2 * Extra();
  const bool highlight = RowsHighlighted() && size > 0;
  // Every slot, padding included, is set up: slot s shows data index mTop − Extra() + s, which may
  // lie before 0 or past the end. Only slot mCursor + Extra() is highlighted.
  for (std::int32_t s = 0; s < slots; ++s)
    mHandler->SetupRow(&mRows, s, mTop - Extra() + s, highlight && s == mCursor + Extra());
  mHandler->PostUpdate();
  UpdateSelector();
  const bool reset = mHandler->resetVersion != mLastResetVersion;
  mLastDataVersion = mHandler->dataVersion;
  mLastResetVersion = mHandler->resetVersion;
  // A cursor past the end of shrunk data, or a handler reset, stops any coasting and returns the
  // selection to index 0.
  if ((size > 0 && mTop + mCursor >= size) || reset) {
    if (mDescriptor.animated) {
      mSelector.ForceStop();
      ResetAnimPosition();
    }
    SetSelection(0);
  }
}

void cGUIListBox::UpdateSelector() {
  if (!mDescriptor.animated) return;
  const std::int32_t size = DataSize();
  const std::int32_t visible = mDescriptor.visibleRows;
  if (size > visible) {
    // The selector counts window positions from 1. For example, 20 rows with 7 visible give 14
    // positions, and top 0 is selection 1; a list that fits gets a single position.
    mSelector.SetRange(size - visible + 1);
    mSelector.SetSelection(mTop + 1);
  } else {
    mSelector.SetRange(1);
    mSelector.SetSelection(1);
  }
}

std::int32_t cGUIListBox::ClampCursor(std::int32_t cursor) const {
  const float fraction = mSelector.GetFraction();
  const std::int32_t visible = mDescriptor.visibleRows;
  // While the window sits part way between rows, a fraction above topRowThreshold keeps the cursor
  // off row 0. A fraction below bottomRowThreshold keeps it off the last row.
  const std::int32_t lo = fraction > mDescriptor.topRowThreshold ? 1 : 0;
  const std::int32_t hi = fraction < mDescriptor.bottomRowThreshold ? visible - 2 : visible - 1;
  return clampTo(cursor, lo, hi);
}

// ---------------------------------------------------------------- life cycle

bool cGUIListBox::IsProcessing() const {
  // Counts as processing while the row group or the selector still runs, not only while its own
  // flag is set.
  return HasFlags(kFlagProcessing) || mRows.IsActive() || mSelector.IsProcessing();
}

void cGUIListBox::Activate() {
  if (HasFlags(kFlagActive)) return;
  SetFlags(kFlagActive);
  if (mDescriptor.animated) {
    if (cGameGUIJYAnim* anim = mRowAnim.AsAnim()) {
      anim->ActivateWhole();
      anim->SetPlaying(false);
    }
    SetRowAnim(0.0f);
  }
  mRows.Activate();
  mTouch.Activate();
  if (mDescriptor.animated) {
    // The touch scroller is sized to the window before the selector is unlocked and given its
    // range.
    mSelector.SetupTouchScroller(mDescriptor.visibleRows);
    mSelector.Unlock();
    UpdateSelector();
  }
  // Activation starts in normal tracking, not following an earlier ScrollOnto.
  mFollow = false;
  Refresh();
}

void cGUIListBox::Deactivate() {
  if (!HasFlags(kFlagActive)) return;
  ClearFlags(kFlagActive);
  mRows.Deactivate();
  mSelector.Lock();
  mTouch.Deactivate();
}

void cGUIListBox::Deactivated() {
  mRows.Deactivated();
  ClearFlags(kFlagActive);
  mSelector.Lock();
  mTouch.Deactivate();
}

void cGUIListBox::Update(float dt) {
  // Any difference in the handler's data version, in either direction, re-lays the rows.
  if (mHandler && mHandler->dataVersion != mLastDataVersion) Refresh();
  mRowTouch.Update(dt);
  mRows.Update(dt);
  if (mDescriptor.animated) {
    mSelector.Process(dt);
    // Pointer hover is polled each frame as well as on touch events.
    TrackPointer(-1);
    if (mSelector.IsProcessing()) {
      SetRowAnim(mSelector.GetFraction());
      const std::int32_t item = mSelector.GetSelection();
      const std::int32_t size = DataSize();
      const std::int32_t visible = mDescriptor.visibleRows;
      const bool stopped = mSelector.GetState() == cAbstractSelector::kIdle;
      // After ScrollOnto the cursor stays fixed on its end row and the window simply follows the
      // selector, whose selection is mTop + 1.
      if (mFollow) {
        if (mSelector.HasChanged()) {
          mTop = item - 1;
          Refresh();
          GenerateEvent(GUI::kEventSelectionChanged);
        }
      } else if (mSelector.HasChanged()) {
        // Otherwise the data index under the cursor is held while the window moves. For example,
        // item 5 sets mTop 4 and cursor c − 4; before the start, item 0 sets mTop 0 and the cursor
        // absorbs the overshoot as c − 1.
        std::int32_t c = mTop + mCursor;
        if (item < 1) {
          mTop = 0;
          c += item - 1;
        } else if (item > size) {
          mTop = size - 1;
        } else {
          mTop = item - 1;
        }
        // While coasting, the cursor only has to stay in the window; once stopped it also obeys
        // the fraction thresholds. Either way it is then pulled back onto the last data row.
        mCursor = stopped ? ClampCursor(c - mTop) : clampTo(c - mTop, 0, visible - 1);
        if (mTop + mCursor >= size) mCursor = size - 1 - mTop;
        Refresh();
        GenerateEvent(GUI::kEventSelectionChanged);
      } else {
        // No whole-row change, but the fraction may have crossed a threshold, so the cursor is
        // re-clamped and the handler is told of the new focus.
        const std::int32_t cursor = ClampCursor(mCursor);
        if (cursor != mCursor) {
          mCursor = cursor;
          if (RowsHighlighted() && mHandler && mTop + mCursor < size)
            mHandler->SetFocused(&mRows, mCursor + Extra(), mTop + mCursor);
          GenerateEvent(GUI::kEventSelectionChanged);
        }
      }
      // A stopped selector ends following, and MoveSelection re-applies the cursor's highlight and
      // selector range.
      if (stopped) {
        mFollow = false;
        MoveSelection(mCursor);
      }
      mOwner.InvalidateWorldMatrix();
    }
  }
  // Cleared at the end of each update, so only the first handled button event between updates is
  // taken.
  ClearFlags(kFlagButtonHandled);
}

// ---------------------------------------------------------------- input

void cGUIListBox::PlayStep() const {
  if (const GUI::cGUIParamHolder* params = GUI::gGUI.GetParamHolder()) params->PlayDefaultStepSFX();
}

void cGUIListBox::ScrollOnto(std::int32_t cursor, bool next) {
  // The window scrolls the rest of the way while the cursor stays on its
  // end row.
  mCursor = cursor;
  mFollow = true;
  PlayStep();
  next ? mSelector.ScrollToNext() : mSelector.ScrollToPrev();
}

bool cGUIListBox::OnButtonEvent(GUI::sButtonEventData& event) {
  if (!HasFlags(kFlagNavigable)) return false;
  // The handler sees each event first; once it takes one, the list refuses further buttons until
  // the next Update.
  if (mHandler && mHandler->OnButtonEvent(event)) {
    SetFlags(kFlagButtonHandled);
    return true;
  }
  // Buttons are also refused while the selector forbids button scrolling.
  if (HasFlags(kFlagButtonHandled) || !mSelector.IsButtonScrollAllowed()) return false;
  bool handled = false;
  if (event.kind == GUI::sButtonEventData::kPressed && event.button == mDescriptor.confirmButton) {
    GenerateEvent(GUI::kEventActivated);
    handled = true;
  } else if (event.kind == GUI::sButtonEventData::kPressed ||
             event.kind == GUI::sButtonEventData::kRepeated) {
    const bool repeat = event.kind == GUI::sButtonEventData::kRepeated;
    if (event.button == mDescriptor.nextButton) {
      OnNext(repeat);
      handled = true;
    } else if (event.button == mDescriptor.prevButton) {
      OnPrev(repeat);
      handled = true;
    }
  }
  if (handled) SetFlags(kFlagButtonHandled);
  return handled;
}

void cGUIListBox::OnNext(bool repeat) {
  const std::int32_t size = DataSize();
  const std::int32_t visible = mDescriptor.visibleRows;
  if (size < 2) return;
  // True when the window rests between whole rows.
  const bool fraction = mSelector.GetFraction() > kNoFraction;
  if (mDescriptor.noCursor) {
    const std::int32_t limit = size - visible;
    if (mTop < limit) {
      // Stepping onto the last window while part-scrolled lets the selector coast there instead of
      // jumping, with the cursor pinned to the bottom row.
      if (mTop + 1 == limit && fraction) {
        ScrollOnto(visible - 1, true);
      } else {
        ++mTop;
        PlayStep();
        Refresh();
      }
    } else if (!repeat && mDescriptor.wrap && limit >= 1) {
      mTop = 0;
      PlayStep();
      ResetAnimPosition();
      Refresh();
    }
    return;
  }
  const std::int32_t c = mTop + mCursor;
  if (c < size - 1) {
    const std::int32_t index = c + 1;
    // In cursor mode the coasting path is taken only when the step lands on the last data row
    // while that row is the window's bottom row.
    if (index == size - 1 && index - mTop == visible - 1 && fraction) {
      ScrollOnto(visible - 1, true);
    } else {
      PlayStep();
      SetSelection_(index);
    }
  } else if (!repeat && mDescriptor.wrap) {
    PlayStep();
    SetSelection_(0);
  }
}

void cGUIListBox::OnPrev(bool repeat) {
  const std::int32_t size = DataSize();
  // Lists with fewer than two rows ignore steps.
  if (size < 2) return;
  const bool fraction = mSelector.GetFraction() > kNoFraction;
  if (mDescriptor.noCursor) {
    if (mTop > 0) {
      if (mTop - 1 == 0 && fraction) {
        ScrollOnto(0, false);
      } else {
        --mTop;
        PlayStep();
        Refresh();
      }
    }
    return;
  }
  const std::int32_t c = mTop + mCursor;
  if (c > 0) {
    const std::int32_t index = c - 1;
    if (index == 0 && index == mTop && fraction) {
      ScrollOnto(0, false);
    } else {
      PlayStep();
      SetSelection_(index);
    }
  } else if (!repeat && mDescriptor.wrap) {
    PlayStep();
    // Wraps to the last row only on a fresh press; in noCursor mode a backward step never wraps.
    SetSelection_(size - 1);
  }
}

void cGUIListBox::TrackPointer(std::int32_t touchId) {
  // IsTouchOver(-1) asks about any touch. Enter and leave are sent only when this differs from the
  // selector's own hover state.
  const bool over = mSelector.GetTouchScroller().GetTouchArea().IsTouchOver(-1);
  if (over && !mSelector.IsPointerOver())
    OnTouchEnter(touchId);
  else if (!over && mSelector.IsPointerOver())
    OnTouchLeave(touchId);
}

bool cGUIListBox::OnTouchEvent(GUI::sTouchEventData& event) {
  // Non-animated lists pass touches straight to the rows. Animated lists give the selector the
  // first look and pass on only the events it took.
  if (!mDescriptor.animated) return mRowTouch.OnTouch(event);
  const bool taken = mSelector.OnTouchEvent(event);
  TrackPointer(event.touchId);
  if (!taken) return false;
  mRowTouch.OnTouch(event);
  return true;
}

void cGUIListBox::OnTouchEnter(std::int32_t) { mSelector.OnTouchEnter(); }

void cGUIListBox::OnTouchLeave(std::int32_t) { mSelector.OnTouchLeave(); }

void cGUIListBox::OnGesture(GUI::sGestureData& gesture) {
  if (mDescriptor.animated) mSelector.OnGesture(gesture);
  mRowTouch.OnGesture(gesture);
}

void cGUIListBox::OnComponentEvent(std::int32_t code, std::int32_t rowId) {
  // Row ids include the leading padding slots, so subtracting Extra() gives the window row. Events
  // from padding or from rows past the data are ignored.
  const std::int32_t r = rowId - Extra();
  if (r < 0 || mTop + r >= DataSize()) return;
  switch (code) {
    case GUI::kEventActivated:
      // Activating the cursor row confirms it; activating another row only moves the cursor there.
      if (r == mCursor)
        GenerateEvent(GUI::kEventActivated);
      else
        MoveSelection(r);
      break;
    case GUI::kEventFocused:
      if (r != mCursor) MoveSelection(r);
      GenerateEvent(GUI::kEventSelectionChanged);
      break;
    case GUI::kEventRowChosen:
      if (r != mCursor) MoveSelection(r);
      GenerateEvent(GUI::kEventActivated);
      break;
    default:
      break;
  }
}

void cGUIListBox::OnFocused() {
  SetFlags(kFlagFocused);
  if (mHandler) mHandler->OnFocused(&mRows, mCursor + Extra(), mTop + mCursor);
  // Rows highlighted only while focused show the cursor now.
  if (mDescriptor.highlightOnlyFocused) Refresh();
  GenerateEvent(GUI::kEventFocused);
}

void cGUIListBox::OnFocusLost() {
  ClearFlags(kFlagFocused);
  if (mHandler) mHandler->OnFocusLost(&mRows, mCursor + Extra(), mTop + mCursor);
  if (mDescriptor.highlightOnlyFocused) Refresh();
  GenerateEvent(GUI::kEventFocusLost);
}

// ---------------------------------------------------------------- scroll-bar target

void cGUIListBox::ScrollBar_SetScrollPos(float position) {
  const std::int32_t range = DataSize() - mDescriptor.visibleRows;
  if (range < 0) return;
  // Maps position 0..1 to a top row by rounding; for example, range 13 at 0.5 gives 6.5 + 0.5, so
  // top 7.
  const std::int32_t top =
      clampTo(static_cast<std::int32_t>(static_cast<float>(range) * position + 0.5f), 0, range);
  // Any coasting is stopped and the fraction zeroed, so the bar's position is applied exactly.
  mSelector.Stop(false);
  ResetAnimPosition();
  SetSelection(top, mCursor);
}

float cGUIListBox::ScrollBar_GetScrollPos() const {
  const std::int32_t range = DataSize() - mDescriptor.visibleRows;
  // A list that fits reports the middle of the bar.
  if (range < 1) return 0.5f;
  // Includes the selector fraction so the bar moves smoothly while coasting; for example, top 6,
  // fraction 0.5 and range 13 give 0.5.
  return (static_cast<float>(mTop) + mSelector.GetFraction()) / static_cast<float>(range);
}

float cGUIListBox::ScrollBar_GetScrollRangeSize() const {
  if (!mHandler || mDescriptor.visibleRows <= 0) return 0.0f;
  // Data rows per window; for example, 20 rows in 7 give about 2.86.
  return static_cast<float>(DataSize()) / static_cast<float>(mDescriptor.visibleRows);
}

bool cGUIListBox::ScrollBar_IsEnabled() const { return mHandler && DataSize() > mDescriptor.visibleRows; }

void cGUIListBox::ScrollBar_OnNext() {
  // The bar's arrows act as repeated presses, so they never wrap, and they are ignored while the
  // selector is still moving.
  if (!mSelector.IsProcessing()) OnNext(true);
}

void cGUIListBox::ScrollBar_OnPrev() {
  if (!mSelector.IsProcessing()) OnPrev(true);
}
