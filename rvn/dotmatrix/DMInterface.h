#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/dotmatrix/DotmatrixAnimation.h"
#include "rvn/dotmatrix/Event.h"
#include "rvn/dotmatrix/RuntimeMessages.h"
#include "vornix/VXMap.h"
#include "vornix/VXMapPVP.h"

// The pending end reports of animations and of runtime messages.
class VXMapPVPAnimEnd : public VXMapPVP<DotmatrixAnimation*, DMIEventEntry, VXObjectPVPDotmatrixAnimation,
                                        VXDMIEventEntryPVP, VXAnimationIndexOrder, std::int16_t> {};
class VXMapPVPMsgEnd : public VXMapPVP<VXPtr<MsgBase>, DMIEventEntry, VXDynObjectPVPMsgBase,
                                       VXDMIEventEntryPVP, VXMsgSerialOrder, std::int16_t> {};

// The queued display interface ("DMInterface"): the animations and runtime
// messages put on it, painted every frame while the arbitration lets it,
// dropped when their movies stop or their timers run out. It enters the
// display list when it gets something to show and leaves it, firing
// "finished", in the step that finds it empty.
//
// Events raised on it are shown, or forwarded (passed over with their ends
// reported at once) while the display is busy; their ends report back to
// them. Reports may raise, forward or clear again: the nesting count and
// the event queue order that re-entry.
//
//     dmi->Play(animation);   // from frame 0
//     dmi->AddMsg(message);   // replaces messages of earlier steps
//     dmi->CallEvent(name, data);
//     dmi->Clear();           // everything at once, every end reported
class DMInterface : public VXTargetClass<DMInterface, DMInterfaceBase> {
 public:
  // The priority of an interface without owner whose priorityDelta is 0.
  static constexpr std::int64_t kDefaultPriority = 25;
  // GetState while a clear runs.
  static constexpr std::int32_t kStateClearing = 4;
  static constexpr std::int32_t kStateAnims = 1;
  static constexpr std::int32_t kStateMessages = 2;

  Jy::DynamicArray<Event*> Cleared;
  Jy::DynamicArray<DotmatrixAnimation*> Anims;
  Jy::DynamicArray<VXPtr<MsgBase>> Messages;
  VXMap<DotmatrixAnimation*, bool> AnimSoundsPlayed;
  DMIAnimEndMap AnimEnd;
  DMIMsgEndMap MsgEnd;
  bool ClearIfNotVisibleFlag = true;  // the port "ClearIfNotVisible"
  bool usingEventQueue = false;
  static inline std::int32_t sFinished = -1;

  static void DescribeType(VXTypeBuilder<DMInterface>& type);

  // Priority from the owner plus priorityDelta, or priorityDelta alone (0
  // standing for the default, stored back).
  void Initialize() override;
  void PreLoad() override;
  // Re-attaches to the restored animations; in hot-seat save mode asks for
  // PostPostLoad, which clears.
  bool PostLoad() override;
  void PostPostLoad() override { Clear(); }
  void Reset() override { DMInit(GetDotMatrix()); }
  std::int32_t GetState() override;
  float GetStateF() override { return static_cast<float>(GetState()); }

  // Empties everything without any report and leaves the display list.
  void DMInit(DotMatrix* layer) override;
  // Animations under the messages, those marked top above them.
  bool Display(DotMatrix* layer) override;
  void ProcessDMI() override;
  void AnimsReset() override;
  void AnimsAdd(DotmatrixAnimation* anim) override;
  void AnimsRemove(DotmatrixAnimation* anim) override;
  void Clear() override;
  bool IsEmpty() override {
    return Anims.count == 0 && Messages.count == 0 && AnimEnd.Count() == 0 && MsgEnd.Count() == 0;
  }
  bool ClearIfNotVisible() override { return ClearIfNotVisibleFlag; }

  // A message with the same Key goes; messages shown since an earlier step
  // go too unless the new one is ReplaceOnly.
  void AddMsg(const VXPtr<MsgBase>& message);
  // Every occurrence; answers its pending end report (the empty entry when
  // it had none).
  DMIEventEntry RemoveMsg(const VXPtr<MsgBase>& message);
  // Holds the animation, with its subtitle while subtitles are on; its
  // sound may play again.
  void RegisterAnimation(DotmatrixAnimation* anim);
  // RegisterAnimation, then the movie from frame 0.
  void Play(DotmatrixAnimation* anim);

  void Onclear() { Clear(); }
  // Clear with usingEventQueue off for its duration.
  void OnclearWithoutMessageQueue();

  // The event registered last under the name, on its target or here.
  void CallEvent(const VXStr& name, const VXUcs2& data);
  // CallEvent, on a cleared interface when no chain runs.
  void TopEvent(const VXStr& name, const VXUcs2& data);
  // Shows the event, forwards it or queues it.
  void ProcessEvent(Event* event, const VXUcs2& data) override;
  // Passes the event over: its score counts and its ends report at once.
  // False when it was skipped.
  bool ForwardEvent(Event* event, const VXUcs2& data);
  void ProcessEventQueue();
  void ProcessAnimEnd(const DMIEventEntry& entry, bool natural);
  void ProcessMsgEnd(const DMIEventEntry& entry, bool reportLast, bool natural);

  std::int32_t GetNesting() const { return mNesting; }
  std::int32_t GetQueuedEvents() const { return mEventQueue.count; }

 private:
  void Leave();
  void ShowEvent(Event* event, const VXUcs2& data);
  // Ends a chain: the outermost end empties Cleared and reports the
  // chain's last message; answers whether it was the outermost.
  bool EndChain(const DMIEventEntry& last);
  static void DrawAnim(DotMatrix* layer, DotmatrixAnimation* anim);

  std::int32_t mNesting = 0;
  DMIEventEntry mLastCleared;
  DMIEventEntry mLastForwarded;
  Jy::DynamicArray<DMIEventEntry> mEventQueue;
  bool mLoggedNoMessage = false;
  Jy::DynamicArray<DotmatrixAnimation*> mEndedAnims;
  Jy::DynamicArray<VXPtr<MsgBase>> mEndedMessages;
};

class VXObjectPVPDMInterface : public VXObjectPVP<DMInterface> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("DMInterface"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(DMInterface,True)"); }
};
