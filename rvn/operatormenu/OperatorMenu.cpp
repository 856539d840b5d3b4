/*
 * Registers the operator menu's types and runs the menu each frame while it is open. Activate
 * records the engine as the open table and gives the focus to the first child. Process then takes
 * at most one key for the focused element, plays the matching sound, advances a 60 Hz tick count,
 * draws the element with a blink phase and, after IdleCount quiet ticks, calls its Idle. Onend
 * clears the focus and resets the table. The display slots forward mode, size and position to the
 * open table, and do nothing while the menu is closed.
 */
#include "rvn/operatormenu/OperatorMenu.h"

#include "jy/core/Log.h"
#include "rvn/dotmatrix/VXFont.h"
#include "rvn/operatormenu/BookingInterfaces.h"
#include "rvn/operatormenu/Bookings.h"
#include "rvn/operatormenu/FocusRouting.h"
#include "rvn/operatormenu/GUIMessages.h"
#include "rvn/operatormenu/GUITesters.h"
#include "rvn/operatormenu/Settings.h"
#include "rvn/operatormenu/SettingsHandler.h"
#include "rvn/operatormenu/hooks/OperatorMenuTable.h"
#include "rvn/sound/SampleBase.h"
#include "table/Controller.h"
#include "vornix/VXEngine.h"

extern Jy::Log vornixLog;

void OperatorMenu::DescribeType(VXTypeBuilder<OperatorMenu>& type) {
  using M = OperatorMenu;
  type.Name("OperatorMenu");
  type.Property<&M::IdleCount>("IdleCount", VX_PROVIDER(VXInt64PVP, kIdleCount), 2);
  type.Property<&M::font>("font", VX_PROVIDER(VXObjectPVPFont, nullptr));
  type.Property<&M::snd_enter>("snd_enter", VX_PROVIDER(VXObjectPVPSampleBase, nullptr));
  type.Property<&M::snd_back>("snd_back", VX_PROVIDER(VXObjectPVPSampleBase, nullptr));
  type.Property<&M::snd_nav_left>("snd_nav_left", VX_PROVIDER(VXObjectPVPSampleBase, nullptr));
  type.Property<&M::snd_nav_right>("snd_nav_right", VX_PROVIDER(VXObjectPVPSampleBase, nullptr));
  type.Property<&M::snd_failed>("snd_failed", VX_PROVIDER(VXObjectPVPSampleBase, nullptr));
  type.Property<&M::snd_save>("snd_save", VX_PROVIDER(VXObjectPVPSampleBase, nullptr));
  type.Slot<&M::Onend>("end");
  type.Slot<&M::OnDMD_OperatorMenuMode>("DMD_OperatorMenuMode");
  type.Slot<&M::OnDMD_size_OFF>("DMD_size_OFF");
  type.Slot<&M::OnDMD_size_Small>("DMD_size_Small");
  type.Slot<&M::OnDMD_size_Medium>("DMD_size_Medium");
  type.Slot<&M::OnDMD_size_Large>("DMD_size_Large");
  type.Slot<&M::OnDMD_Position_Center>("DMD_Position_Center");
  type.Slot<&M::OnDMD_Position_topLeft>("DMD_Position_topLeft");
  type.Slot<&M::OnDMD_Position_topCenter>("DMD_Position_topCenter");
  type.Slot<&M::OnDMD_Position_topRight>("DMD_Position_topRight");
  type.Slot<&M::OnDMD_Position_bottomLeft>("DMD_Position_bottomLeft");
  type.Slot<&M::OnDMD_Position_bottomRight>("DMD_Position_bottomRight");
  sNeedAnExit = type.Signal<VXVoid>("needAnExit");
}

void RegisterOperatorMenuTypes() {
  VXRegisterTypes<OperatorMenu, SettingsHandler, GUIParent, GUIElement, GUIEntry, GUIMenu, GUIItemFolder,
                  GUIFolderElement, Booking, BookingINT, BookingString, BookingTIME, BookingAverage,
                  BookingPercent, Setting, FreeSetting, PreSetter, BookingInterface_INT,
                  BookingInterface_String, BookingInterface_Time>();
  RegisterGUIMessageTypes();
  RegisterFocusRoutingTypes();
  RegisterGUITesterTypes();
}

OperatorMenu* OperatorMenu::Of(VXEngine* engine) {
  if (engine == nullptr) return nullptr;
  // The result is null when the singleton registered under that name is not an OperatorMenu.
  return dynamic_cast<OperatorMenu*>(engine->GetTypeManager().GetSingleton(VXStr::Ref("OperatorMenu")));
}

void OperatorMenu::Initialize() {
  if (auto* table = dynamic_cast<OperatorMenuTable*>(GetEngine())) table->SetOperatorMenu(this);
  mSettingsHandler = static_cast<SettingsHandler*>(
      GetEngine()->GetTypeManager().GetSingleton(VXStr::Ref("SettingsHandler")));
  mOpenTable = nullptr;
  RaiseChilds();
  mForceFactory = false;
  mTicks = 0;
  mTickRemainder = 0.0f;
}

// The menu never takes the focus itself. Any child leaving the top level just raises "needAnExit",
// whichever element it is.
void OperatorMenu::FocusBack(GUIParent*) { Raise(sNeedAnExit); }

bool OperatorMenu::IsFactorySettings() const {
  // Free settings are the operator's own: only the others count.
  VXEngine* engine = const_cast<OperatorMenu*>(this)->GetEngine();
  // With no engine there is nothing to check, and true is returned. An engine with no settings
  // also gives true.
  if (engine == nullptr) return true;
  VXTypeManager::VXMultiMapIterator settings = engine->GetTypeManager().GetIterator(VXStr::Ref("Setting"));
  VXTarget* object = nullptr;
  while (settings.GetNext(object)) {
    if (dynamic_cast<FreeSetting*>(object) != nullptr) continue;
    // The first non-free setting off its factory value gives false.
    if (!static_cast<Setting*>(object)->IsFactorySetting()) return false;
  }
  return true;
}

void OperatorMenu::ResetBookings() {
  if (mSettingsHandler != nullptr) mSettingsHandler->Reset(false);
}

void OperatorMenu::Activate() {
  mOpenTable = GetEngine();
  mForceFactory = false;
  // A menu with no children gives no element the focus here.
  if (ChildCount() > 0) Child(0)->TakeFocus();
}

VXFont* OperatorMenu::Font() {
  // The warning is logged once per menu. Later calls return null silently.
  if (font == nullptr && !mNoFontNoted) {
    mNoFontNoted = true;
    JY_LOG(vornixLog, Jy::logWarning, "%n: no font; the operator menu draws no text", GetName());
  }
  return font;
}

void OperatorMenu::Play(SampleBase* sound) {
  if (sound != nullptr) sound->Play();
}

void OperatorMenu::HandleInput() {
  const Controller::Node& node = *controller.activeNode;
  const std::uint32_t pressed = node.buttonsPressed;
  const float now = node.axes[Jy::GamepadAxis::leftX];
  const float before = node.previousAxes[Jy::GamepadAxis::leftX];
  // These tests are true only on the frame the stick crosses the threshold, so holding it past the
  // threshold moves once.
  const bool stickLeft = before >= -kStickThreshold && now < -kStickThreshold;
  const bool stickRight = before <= kStickThreshold && now > kStickThreshold;
  // One key is taken per frame, in the order enter, left, right, back. Any key resets the tick
  // count, which restarts both the idle wait and the blink phase.
  if ((pressed & enterMask) != 0) {
    mTicks = 0;
    Play(mCurrent->Enter() ? snd_enter : snd_failed);
  } else if ((pressed & kLeftMask) != 0 || stickLeft) {
    mTicks = 0;
    Play(mCurrent->Left() ? snd_nav_left : snd_failed);
  } else if ((pressed & kRightMask) != 0 || stickRight) {
    mTicks = 0;
    Play(mCurrent->Right() ? snd_nav_right : snd_failed);
  } else if ((pressed & backMask) != 0) {
    mTicks = 0;
    Play(mCurrent->Back() ? snd_back : snd_failed);
  }
}

bool OperatorMenu::Process(float dt) {
  // With no focused element, the menu closes and reports false.
  if (mCurrent == nullptr) {
    mOpenTable = nullptr;
    return false;
  }
  if (mOpenTable != nullptr) HandleInput();
  // mCurrent is checked again because the key handler may have ended the menu.
  if (mCurrent != nullptr) {
    mTickRemainder += dt;
    // Whole ticks are counted and the fraction is carried over. Example: dt = 0.04 adds 2 ticks
    // and leaves about 0.0067.
    while (mTickRemainder > kTick) {
      mTickRemainder -= kTick;
      ++mTicks;
    }
    // Ticks 0–21 give the first blink phase, 22–43 the second, and so on.
    GUIDisplay display(*this, (mTicks / kBlinkTicks) % 2 == 0);
    mCurrent->Render(display);
  }
  // Idle is called on every frame once more than IdleCount ticks have passed without a key.
  if (IdleCount < mTicks && mCurrent != nullptr) mCurrent->Idle();
  return mOpenTable != nullptr;
}

void OperatorMenu::Onend() {
  mCurrent = nullptr;
  // The table is reset before it is forgotten. A menu that is already closed resets nothing.
  if (mOpenTable != nullptr) mOpenTable->Reset();
  mOpenTable = nullptr;
}

// The result is null while the menu is closed, or when the engine is not an OperatorMenuTable.
OperatorMenuTable* OperatorMenu::OpenTable() const { return dynamic_cast<OperatorMenuTable*>(mOpenTable); }

void OperatorMenu::OnDMD_OperatorMenuMode(const bool& on) {
  // "on" sets kModeOpen and "off" sets 0. The call is dropped while the menu is closed.
  if (OperatorMenuTable* table = OpenTable()) table->SetOperatorMenuMode(on ? kModeOpen : 0);
}

void OperatorMenu::Size(std::int32_t size) {
  if (OperatorMenuTable* table = OpenTable()) table->SetOperatorMenuSize(size);
}

void OperatorMenu::Position(std::int32_t position) {
  if (OperatorMenuTable* table = OpenTable()) table->SetOperatorMenuPosition(position);
}
