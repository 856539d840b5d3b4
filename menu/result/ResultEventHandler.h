#pragma once

#include <cstdint>
#include <vector>

#include "jy/core/SharedPointer.h"
#include "jy/core/Ucs2.h"
#include "menu/result/SingleResultLBDesc.h"
#include "sound/SfxManager.h"

namespace GUI {
class cGUIComponentGroup;
}
class cGUIListBox;
class cSimpleLabelComponent;

// The result screen's values, one after another: each score event counts a
// label up to its target with a ticking sound and a random step, a place
// change slides the player's row of the friends list to its new place.
// The screen steps it once a frame; input skips it, coming back to the
// screen restores it. Main thread only.
class cResultEventHandler {
 public:
  enum eKind : std::uint8_t { kScoreCount = 0, kPlaceChange = 1 };
  // Frames between the end of one event and the start of the next.
  static constexpr std::int32_t kDelay = 45;
  // A count takes between this many and twice as many steps.
  static constexpr std::int32_t kCountSteps = 30;
  static constexpr std::int32_t kPlaceChangeFrames = 60;
  static constexpr std::int32_t kCaptionCapacity = 256;
  // The index is kept in a signed byte: this many events can be addressed.
  static constexpr std::int32_t kMaxEvents = 127;
  // Counted values from this one up show in millions.
  static constexpr std::int64_t kAbbreviateFrom = 1000000000;

  struct sEvent {
    std::uint8_t kind = kScoreCount;
    Jy::EmbeddedUcs2<kCaptionCapacity> caption;
    std::int32_t playerRow = 0;
    std::int32_t targetRow = 0;
    std::int32_t frame = 0;
    cSimpleLabelComponent* valueLabel = nullptr;
    cGUIListBox* list = nullptr;
    cSimpleLabelComponent* captionLabel = nullptr;
    Jy::SharedPointer<SingleResultLBDesc> rows;
    std::int64_t current = 0;
    std::int64_t target = 0;
    Sfx sound = -1;
    bool firstRun = true;
    bool highlight = false;
    // 0: none.
    std::int8_t prefix = 0;
  };

  cResultEventHandler() = default;
  virtual ~cResultEventHandler() = default;

  // Labels are looked up in this group by component id.
  void SetGroup(GUI::cGUIComponentGroup* group) { mGroup = group; }
  // False (logged) when the sequence is full.
  bool AddScoreCountEvent(std::int32_t captionId, std::int32_t valueId, const Jy::PureUcs2& caption,
                          std::int8_t prefix, std::int64_t target, Sfx sound, bool highlight,
                          std::int64_t start = 0);
  // The list's pending place change of the handler, run over 60 frames.
  bool AddPlaceChangeEvent(const Jy::SharedPointer<SingleResultLBDesc>& rows, cGUIListBox* list);
  // Removes every event; unless keepIndex, back to "not started".
  void ResetEvents(bool keepIndex);
  void StartProcessing();
  // One frame.
  void ProcessEvents();
  // Completes every event at once; the sequence is over.
  void SkipEvents();
  // Completes the events shown and the one under way; later ones still run.
  void RestoreEvents();

  bool IsRunning() const { return mIndex >= 0 && mIndex < EventCount(); }
  std::int32_t GetIndex() const { return mIndex; }
  std::int32_t GetCountdown() const { return mCountdown; }
  std::int32_t EventCount() const { return static_cast<std::int32_t>(mEvents.size()); }
  const sEvent& GetEvent(std::int32_t index) const { return mEvents[static_cast<std::size_t>(index)]; }

 protected:
  // The menu sound table plays it.
  virtual void PlaySound(Sfx sound);

 private:
  bool Append(const sEvent& event);
  // Advances the count by one random step; the finishing sound at the end.
  void Increment(sEvent& event);
  // One step of the event; true when it finished.
  bool Step(sEvent& event);
  void Complete(sEvent& event);
  void ShowValue(const sEvent& event) const;
  void ShowCaption(const sEvent& event) const;

  GUI::cGUIComponentGroup* mGroup = nullptr;
  std::vector<sEvent> mEvents;
  std::int8_t mIndex = -1;
  std::int32_t mCountdown = 0;
  std::int32_t mDelay = kDelay;
};
