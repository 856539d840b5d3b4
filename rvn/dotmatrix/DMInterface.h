#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/dotmatrix/DotmatrixAnimation.h"
#include "rvn/dotmatrix/RuntimeMessages.h"
#include "vornix/VXMap.h"
#include "vornix/VXMapPVP.h"

// Whether an animation's sound has played since it was last started.
class VXMapPVPAnimSoundsPlayed
    : public VXMapPVP<DotmatrixAnimation*, bool, VXObjectPVPDotmatrixAnimation, VXBoolPVP> {};

// The queued display interface ("DMInterface"): the animations and runtime
// messages put on it, painted every frame while the arbitration lets it,
// dropped when their movies stop or their timers run out. It enters the
// display list when it gets something to show and leaves it, firing
// "finished", in the step that finds it empty.
//
//     dmi->Play(animation);   // from frame 0
//     dmi->AddMsg(message);   // replaces messages of earlier steps
//     dmi->Clear();           // everything at once
class DMInterface : public VXTargetClass<DMInterface, DMInterfaceBase> {
 public:
  // The priority of an interface without owner whose priorityDelta is 0.
  static constexpr std::int64_t kDefaultPriority = 25;
  // GetState while a clear runs.
  static constexpr std::int32_t kStateClearing = 4;
  static constexpr std::int32_t kStateAnims = 1;
  static constexpr std::int32_t kStateMessages = 2;

  Jy::DynamicArray<DotmatrixAnimation*> Anims;
  Jy::DynamicArray<VXPtr<MsgBase>> Messages;
  VXMap<DotmatrixAnimation*, bool> AnimSoundsPlayed;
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
  bool IsEmpty() override { return Anims.count == 0 && Messages.count == 0; }
  bool ClearIfNotVisible() override { return ClearIfNotVisibleFlag; }

  // A message with the same Key goes; messages shown since an earlier step
  // go too unless the new one is ReplaceOnly.
  void AddMsg(const VXPtr<MsgBase>& message);
  // Every occurrence; one that is not there is ignored.
  void RemoveMsg(const VXPtr<MsgBase>& message);
  // Holds the animation, with its subtitle while subtitles are on; its
  // sound may play again.
  void RegisterAnimation(DotmatrixAnimation* anim);
  // RegisterAnimation, then the movie from frame 0.
  void Play(DotmatrixAnimation* anim);

  void Onclear() { Clear(); }
  // Clear with usingEventQueue off for its duration.
  void OnclearWithoutMessageQueue();

  std::int32_t GetNesting() const { return mNesting; }

 private:
  void Leave();
  static void DrawAnim(DotMatrix* layer, DotmatrixAnimation* anim);

  std::int32_t mNesting = 0;
  Jy::DynamicArray<DotmatrixAnimation*> mEndedAnims;
  Jy::DynamicArray<VXPtr<MsgBase>> mEndedMessages;
};

class VXObjectPVPDMInterface : public VXObjectPVP<DMInterface> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("DMInterface"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(DMInterface,True)"); }
};
