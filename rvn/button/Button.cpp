/*
 * Runs a push button from three parts: collider contacts as hits, a mechanics toy that moves
 * between state 0 (out) and state 1 (in), and an optional lamp list. Process polls the toy. While
 * the toy is moving, each frame goes to AnimFinished; when it is settled, fresh contacts go to
 * Contacted, which reports them and sends the toy in. AnimFinished turns the state reached into
 * pressed or re-arming. On, LampState and HitEnabled carry the phase between these calls.
 * PreInitialize must set mToy before the rest, Initialize finds the lamp handler, and
 * PostInitialize subscribes to clip ends.
 */
#include "rvn/button/Button.h"

#include "rvn/button/ContactAdaptors.h"
#include "rvn/lights/GlobalLampOnOffHandler.h"
#include "rvn/lights/Lamps.h"
#include "rvn/runtime/VXTable.h"

void Button::DescribeType(VXTypeBuilder<Button>& type) {
  type.Name("Button");
  type.Property<&Button::LastProcessEnabled>("LastProcessEnabled", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&Button::originalProcessEnabled>("originalProcessEnabled", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&Button::processEnabled>("processEnabled", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&Button::On>("On", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&Button::LampState>("LampState", VX_PROVIDER(VXIntPVP, 0));
  type.Property<&Button::HitEnabled>("HitEnabled", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&Button::Owner>("Owner", VX_PROVIDER(VXObjectPVPResourceOwnerBase, nullptr), 0);
  type.Property<&Button::Collider>("Collider", VX_PROVIDER(VXObjectPVPCollider, nullptr), 0);
  type.Property<&Button::Mechanics>("Mechanics", VX_PROVIDER(VXObjectPVPMechanicsBaseBase, nullptr), 0);
  type.Property<&Button::AutoOut>("AutoOut", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&Button::onLamp>("onLamp", VX_PROVIDER(VXBoolPVP, true));
  type.Property<&Button::blinkLamp>("blinkLamp", VX_PROVIDER(VXBoolPVP, true));
  type.Property<&Button::Lamps>("Lamps", VX_PROVIDER(VXObjectPVPLampListBase, nullptr));
  type.Property<&Button::AutoOn>("AutoOn", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&Button::AutoOff>("AutoOff", VX_PROVIDER(VXBoolPVP, false));
  type.Slot<&Button::OnsetOn>("setOn");
  type.Slot<&Button::OnsetOff>("setOff");
  type.Slot<&Button::Onset>("set");
  type.Slot<&Button::OnEnableProcess>("enableProcess");
  type.Slot<&Button::OnDisableProcess>("disableProcess");
  type.Slot<&Button::OnhitCheck>("hitCheck");
  sPressed = type.Signal<VXVoid>("pressed");
  sMechanicsSate = type.Signal<std::int64_t>("mechanicsSate");
  sStateChangeStart = type.Signal<std::int64_t>("stateChangeStart");
  sContact = type.Signal<Physics::Contact>("contact");
}

void Button::PreInitialize() {
  // The cast is made before the checks. It is null when Mechanics is set but is not a
  // MechanicsBase, a case refused below.
  mToy = dynamic_cast<MechanicsBase*>(Mechanics);
  // Checked in this order, and only the first missing property is named.
  const char* missing = Owner == nullptr       ? "Owner"
                        : Collider == nullptr  ? "Collider"
                        : Mechanics == nullptr ? "Mechanics"
                                               : nullptr;
  if (missing != nullptr) {
    RefuseObject(this, "the button \"%n\" has no %n", VXStr::Ref(missing));
    return;
  }
  if (mToy == nullptr) {
    // An inert state holder cannot move the target.
    RefuseObject(this, "the button \"%n\" names \"%n\", which is not a moving mechanics",
                 Mechanics->GetName());
    return;
  }
  InitializeResources();
}

void Button::Initialize() {
  // Reset runs first, so the button starts disarmed with HitEnabled true.
  Reset();
  mLampHandler = nullptr;
  if (Lamps == nullptr) return;
  // When no "GlobalLampOnOffHandler" singleton is found the handler stays null, and LampOn,
  // LampBlink, Pause and Deallocate then leave the lamps alone.
  mLampHandler = static_cast<GlobalLampOnOffHandler*>(
      GetEngine()->GetTypeManager().GetSingleton(VXStr::Ref("GlobalLampOnOffHandler")));
  if (mLampHandler != nullptr) mLampHandler->AddHandler(Lamps);
}

void Button::PostInitialize() {
  VXTable* table = dynamic_cast<VXTable*>(GetEngine());
  // Registers for the toy player's clip ends at order 20, so AnimFinished is also called when a
  // clip ends.
  if (table != nullptr && mToy != nullptr && mToy->GetPlayer() != nullptr)
    table->GetMechaList().Add({mToy->GetPlayer(), kNotificationOrder}, this);
}

void Button::Reset() {
  DisableProcess();
  LastProcessEnabled = false;
  On = false;
  LampState = 0;
  // Hits are re-enabled on every reset, whatever the hitCheck slot last set.
  HitEnabled = true;
  ResetProcess();
}

std::int32_t Button::GetState() { return mToy != nullptr ? mToy->GetState() : 0; }

void Button::LampOn() {
  // The guard keeps the lamps from being switched again while already in the on-phase. When onLamp
  // is false, LampState still becomes 1 but the lamps are turned off.
  if (mLampHandler == nullptr || LampState == 1) return;
  if (onLamp) {
    LampState = mLampHandler->On(Lamps);
  } else {
    LampState = 1;
    mLampHandler->Off(Lamps);
  }
}

void Button::LampBlink() {
  if (mLampHandler == nullptr || LampState == 2) return;
  if (blinkLamp) {
    LampState = mLampHandler->Blink(Lamps);
  } else {
    LampState = 2;
    mLampHandler->Off(Lamps);
  }
}

void Button::StartChange(std::int32_t s) {
  if (mToy != nullptr) mToy->EnterState(s);
  Raise(sStateChangeStart, static_cast<std::int64_t>(s));
}

void Button::Onset(const bool& on) {
  if (Owner == nullptr || !Owner->IsRunning()) {
    LastProcessEnabled = on;
    return;
  }
  On = on;
  if (on) {
    // The lamps blink only when the toy is currently out; StartChange(0) then sends it out in any
    // case.
    if (GetState() == 0) LampBlink();
    StartChange(0);
    EnableProcess();
  } else {
    LampOn();
    StartChange(1);
    DisableProcess();
  }
}

void Button::Pause(bool deallocate) {
  // Processing is remembered as off only when the toy sits settled in state 1. Example: state 0
  // gives true, and state 1 while still moving also gives true.
  LastProcessEnabled = !(mToy != nullptr && mToy->GetState() == 1 && !mToy->Changeing());
  // When deallocating, the toy is also sent in.
  if (deallocate) StartChange(1);
  // LampState takes whatever the handler returns from Off.
  if (mLampHandler != nullptr && LampState != 0) LampState = mLampHandler->Off(Lamps);
  DisableProcess();
}

void Button::Deallocate(VXResource*) {
  // LampState -1 marks lamps already released, so Release runs at most once until LampState
  // changes again.
  if (mLampHandler != nullptr && LampState != -1) LampState = mLampHandler->Release(Lamps);
}

void Button::Process(float) {
  if (mToy == nullptr) return;
  // While the toy moves, contacts are ignored and the finish check runs every frame.
  if (mToy->Changeing()) {
    AnimFinished(false);
    return;
  }
  const Physics::Collider* body = Collider != nullptr ? Collider->GetBody() : nullptr;
  if (body != nullptr && body->contacts.count > 0) Contacted();
}

void Button::Contacted() {
  // A hit counts only when the toy has settled out and hits are enabled, so contacts during travel
  // or while in never press it.
  if (mToy->Changeing() || mToy->GetState() != 0 || !HitEnabled) return;
  const Physics::Collider* body = Collider->GetBody();
  // The reduction indexes into the body's own contact list, so Get must read the same list that
  // Reduce saw.
  mReduction.Reduce(body->contacts);
  for (std::int32_t i = 0; i < mReduction.Count(); ++i) {
    Physics::Contact contact = mReduction.Get(body->contacts, i);
    Raise(sContact, contact);
  }
  StartChange(1);
}

void Button::AnimFinished(bool) {
  if (mToy == nullptr) return;
  // mechanicsSate is raised for every state, including states other than 0 and 1, which get no
  // further handling.
  const std::int32_t s = mToy->GetState();
  Raise(sMechanicsSate, static_cast<std::int64_t>(s));
  if (s == 1) {
    // A button disarmed by Onset(false) also moves to state 1, but On is already false then, so
    // pressed is not raised.
    if (!On) return;
    On = false;
    if (AutoOut) {
      // With AutoOut, the button re-arms at once: Onset sets On again and sends the toy back out.
      // pressed follows in either case.
      Onset(true);
    } else {
      LampOn();
      DisableProcess();
    }
    Raise(sPressed);
  } else if (s == 0) {
    On = true;
    LampBlink();
  }
}

void RegisterButtonTypes() {
  // These types are registered in this order.
  VXRegisterTypes<Cast_Contact_VOID, Cast_Contact_INT, Cast_Contact_FLOAT, Cast_Contact_STRING,
                  Contact2BallIdx, Contact2Velocity, Contact2Depth, ReplicatorContact, VXCollider,
                  ColliderInterface, Button>();
}
