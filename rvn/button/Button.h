#pragma once

// A playfield target or push button that a ball pushes in: a collider's
// contacts are its hits, a mechanics toy moves it between state 0 (out,
// armed) and state 1 (in, pressed), and a lamp list may show its phase. It
// is a resource interface of its table mode and reports the toy's state as
// its own.

#include <cstdint>

#include "rvn/button/Collider.h"
#include "rvn/button/ContactReduction.h"
#include "rvn/mechanics/Mechanics.h"
#include "rvn/runtime/MechaList.h"
#include "vornix/VXResource.h"
#include "vornix/stock/StateHolder.h"

class GlobalLampOnOffHandler;
class LampListBase;

class Button : public VXTargetClass<Button, StateHolder>,
               public AnimFinishedNotificationTarget,
               public VXResourceInterfaceBase {
 public:
  // Clip-end notification order: after the button's mechanics.
  static constexpr std::int32_t kNotificationOrder = 20;

  bool originalProcessEnabled = false;
  bool processEnabled = false;
  VXResourceOwnerBase* Owner = nullptr;
  VXCollider* Collider = nullptr;
  MechanicsBaseBase* Mechanics = nullptr;
  bool LastProcessEnabled = false;
  bool On = false;
  // -1 released, 0 off, 1 on-phase, 2 blink-phase.
  std::int32_t LampState = 0;
  bool HitEnabled = false;
  bool AutoOut = false;
  bool onLamp = true;
  bool blinkLamp = true;
  LampListBase* Lamps = nullptr;
  bool AutoOn = false;
  bool AutoOff = false;

  static inline std::int32_t sPressed = -1;
  static inline std::int32_t sMechanicsSate = -1;
  static inline std::int32_t sStateChangeStart = -1;
  static inline std::int32_t sContact = -1;

  static void DescribeType(VXTypeBuilder<Button>& type);

  // Registers with its owner and resources; `Owner`, `Collider` and a
  // moving `Mechanics` ("MechanicsBaseX" or a subtype) are required, else
  // the table is refused.
  void PreInitialize() override;
  void Initialize() override;
  void PostInitialize() override;
  void Reset() override;

  std::int32_t GetState() override;
  float GetStateF() override { return static_cast<float>(GetState()); }

  // Arms (true) or disarms (false) while the owner runs; otherwise only
  // remembered for the owner's continue.
  void Onset(const bool& on);
  void Pause(bool deallocate) override;
  void Continue() override { Onset(LastProcessEnabled); }
  void Deallocate(VXResource*) override;

  bool NeedAnimNotification() override { return IsActive(); }
  // The finish handling: the toy's state reached or passing.
  void AnimFinished(bool) override;
  void Process(float) override;

  VXEngine* GetProcessEngine() override { return VXTarget::GetEngine(); }
  bool& GetOriginalProcessEnabledRef() override { return originalProcessEnabled; }
  bool& GetProcessEnabledRef() override { return processEnabled; }
  VXTarget* GetVXTarget() override { return this; }
  VXTarget* GetProcessableTarget() override { return this; }

 private:
  MechanicsBase* Toy() const { return mToy; }
  // The hit check: one `contact` per ball, then the toy goes in.
  void Contacted();
  void LampOn();
  void LampBlink();
  // Asks the toy for the state and tells the script.
  void StartChange(std::int32_t s);
  void OnsetOn() { Onset(true); }
  void OnsetOff() { Onset(false); }
  void OnEnableProcess() { EnableProcess(); }
  void OnDisableProcess() { DisableProcess(); }
  void OnhitCheck(const bool& enabled) { HitEnabled = enabled; }

  MechanicsBase* mToy = nullptr;
  GlobalLampOnOffHandler* mLampHandler = nullptr;
  ContactReduction mReduction;
};

// The contact adaptors in their order, then "Collider", "ColliderInterface"
// and "Button".
void RegisterButtonTypes();
