/*
 * Runs the result screen's queued events in order, one step per frame. The Add*Event calls fill
 * the queue and StartProcessing points the index at the first event. ProcessEvents then steps the
 * event at mIndex until Step reports it finished, and waits mDelay frames before starting the
 * next. A score event counts its value label up by random steps. A place change moves the rows of
 * the SingleResultLBDesc it holds and lets that description finish the reorder. SkipEvents and
 * RestoreEvents jump events straight to their end state through Complete.
 */
#include "menu/result/ResultEventHandler.h"

#include <cstring>

#include "gui/GUILog.h"
#include "gui/components/GUIComponent.h"
#include "gui/components/Labels.h"
#include "gui/components/ListBox.h"
#include "jy/core/Random.h"
#include "menu/GUISFX.h"
#include "menu/result/SingleResultLBDesc.h"
#include "shell/CommonHelpers.h"

namespace {

// Highlighted events take the label owner's selection text colour, others its default one.
void SetColour(const cSimpleLabelComponent& label, bool highlight) {
  if (highlight)
    label.GetOwner().SetSelectionTextColor(true);
  else
    label.GetOwner().SetDefaultTextColor(true);
}

}  // namespace

bool cResultEventHandler::Append(const sEvent& event) {
  if (EventCount() >= kMaxEvents) {
    // One more would not fit the index: it would wrap to "not started".
    JY_LOG(log_gui, Jy::logWarning, "the result sequence holds %n events: one more is refused", kMaxEvents);
    return false;
  }
  mEvents.push_back(event);
  return true;
}

bool cResultEventHandler::AddScoreCountEvent(std::int32_t captionId, std::int32_t valueId,
                                             const Jy::PureUcs2& caption, std::int8_t prefix,
                                             std::int64_t target, Sfx sound, bool highlight,
                                             std::int64_t start) {
  sEvent event;
  event.kind = kScoreCount;
  event.caption.set(caption);
  if (mGroup != nullptr) {
    // A component that is missing or is not a label leaves the pointer null, and ShowValue and
    // ShowCaption then skip it; a negative captionId means the event has no caption label.
    event.valueLabel = dynamic_cast<cSimpleLabelComponent*>(mGroup->GetComponent(valueId));
    if (captionId >= 0)
      event.captionLabel = dynamic_cast<cSimpleLabelComponent*>(mGroup->GetComponent(captionId));
  }
  event.current = start;
  event.target = target;
  event.sound = sound;
  event.highlight = highlight;
  event.prefix = prefix;
  return Append(event);
}

bool cResultEventHandler::AddPlaceChangeEvent(const Jy::SharedPointer<SingleResultLBDesc>& rows,
                                              cGUIListBox* list) {
  if (!rows) return false;
  sEvent event;
  event.kind = kPlaceChange;
  // The player and target rows are read now, so they are those of the description when the event
  // is added.
  event.playerRow = rows->GetPlayerRow();
  event.targetRow = rows->GetTargetRow();
  event.rows = rows;
  event.list = list;
  return Append(event);
}

void cResultEventHandler::ResetEvents(bool keepIndex) {
  // Keeping the index while clearing every event still leaves IsRunning false, since no index is
  // below a count of zero.
  if (!keepIndex) mIndex = -1;
  mCountdown = 0;
  mEvents.clear();
}

void cResultEventHandler::StartProcessing() {
  mIndex = 0;
  mCountdown = 0;
}

void cResultEventHandler::ProcessEvents() {
  if (!IsRunning()) return;
  // Within an event the countdown stays 0: the decrement makes it -1 and a step runs every frame.
  // After an event ends the countdown is set to mDelay, so with 45 the next 44 calls return here
  // and the 45th steps the next event.
  if (--mCountdown > 0) return;
  mCountdown = 0;
  if (Step(mEvents[static_cast<std::size_t>(mIndex)])) {
    mCountdown = mDelay;
    ++mIndex;
  }
}

void cResultEventHandler::PlaySound(Sfx sound) { gGUISFX.PlaySFX(sound); }

void cResultEventHandler::Increment(sEvent& event) {
  // With target 6000, half = 100 and range = 100, so each step is 100 plus a random amount bounded
  // by range, about 30 to 60 steps in all; below a target of 30 both are 0 and the step is held at
  // 1.
  const std::int64_t half = event.target / (2 * kCountSteps);
  const std::int64_t range = event.target / kCountSteps - half;
  std::int64_t step =
      half + static_cast<std::int64_t>(Jy::fastRandom.getU64(static_cast<std::uint64_t>(range)));
  if (step <= 1) step = 1;
  // The target is never negative here: no step overflows past it.
  event.current = event.target - event.current > step ? event.current + step : event.target;
  // Every step short of the target plays the count slot's sound; the step that reaches the target
  // plays the event's own sound.
  PlaySound(event.current < event.target ? gGUISFX.GetSlot(cGUISFX::SlotCount) : event.sound);
}

void cResultEventHandler::ShowCaption(const sEvent& event) const {
  if (event.captionLabel == nullptr) return;
  event.captionLabel->SetText(event.caption.view());
  SetColour(*event.captionLabel, event.highlight);
}

void cResultEventHandler::ShowValue(const sEvent& event) const {
  if (event.valueLabel == nullptr) return;
  Jy::EmbeddedUcs2<kCaptionCapacity> text;
  std::int32_t length = 0;
  // The prefix byte becomes one UCS-2 unit; a space separates it from the score, which is cut off
  // at the buffer's capacity.
  if (event.prefix != 0)
    text.data[length++] = static_cast<std::uint16_t>(static_cast<std::uint8_t>(event.prefix));
  if (event.target >= 0) {
    if (event.prefix != 0) text.data[length++] = u' ';
    BufferedUcs2 score;
    getScoreString(event.current, score, kAbbreviateFrom);
    for (std::int32_t i = 0; i < score.length && length < kCaptionCapacity; ++i)
      text.data[length++] = score[i];
  }
  text.length = length;
  event.valueLabel->SetText(text.view());
  SetColour(*event.valueLabel, event.highlight);
}

bool cResultEventHandler::Step(sEvent& event) {
  if (event.kind == kPlaceChange) {
    // Frames 0 to 58 move the rows; the 60th call completes the event, so the description reorders
    // its entries and resets the offsets.
    if (event.frame++ >= kPlaceChangeFrames - 1) {
      Complete(event);
      return true;
    }
    if (event.rows) {
      // Each frame the player's row moves (playerRow - targetRow) / 60 rows and every row it
      // passes moves one sixtieth of a row the other way.
      event.rows->MoveRow(event.playerRow, static_cast<float>(event.playerRow - event.targetRow) /
                                               static_cast<float>(kPlaceChangeFrames));
      for (std::int32_t row = event.targetRow; row < event.playerRow; ++row)
        event.rows->MoveRow(row, -1.0f / static_cast<float>(kPlaceChangeFrames));
    }
    return false;
  }
  if (event.firstRun) {
    event.firstRun = false;
    ShowCaption(event);
  }
  if (event.target >= 0) Increment(event);
  ShowValue(event);
  // A count finishes once current reaches the target; a negative target is never counted, so such
  // an event finishes as soon as current is at or above it.
  return event.target <= event.current;
}

void cResultEventHandler::Complete(sEvent& event) {
  if (event.kind == kPlaceChange) {
    if (event.rows) event.rows->FinishPlaceChange();
    if (event.list != nullptr) event.list->Refresh();
    return;
  }
  // A negative target shows its prefix alone and leaves the count as it is.
  if (event.target >= 0) event.current = event.target;
  event.firstRun = false;
  ShowValue(event);
  ShowCaption(event);
}

void cResultEventHandler::SkipEvents() {
  for (sEvent& event : mEvents) Complete(event);
  mIndex = static_cast<std::int8_t>(EventCount());
}

void cResultEventHandler::RestoreEvents() {
  const std::int32_t count = EventCount();
  if (mIndex < 0 || mIndex >= count) {
    for (sEvent& event : mEvents) Complete(event);
    mIndex = static_cast<std::int8_t>(count);
    return;
  }
  // Events up to and including the one under way are completed and the index moves past it, so
  // ProcessEvents goes on with the next event once the countdown it had runs out.
  for (std::int32_t i = 0; i <= mIndex; ++i) Complete(mEvents[static_cast<std::size_t>(i)]);
  ++mIndex;
}
