/*
 * Implements the operator-menu setting page, its free variant and the preset trigger. A Setting
 * keeps its shown index in mAct and its stored index in the handler slot chosen by Bind. Set
 * writes that slot, updates mAct and calls Apply, which raises "setted". Enter, Back, Left and
 * Right move mEditState between browsing, editing and a confirmation countdown that Render
 * decrements once per call. PreSetter passes a preset name to the table's SettingsHandler, which
 * calls PresetSetting on each setting and then commits storage.
 */
#include "rvn/operatormenu/Settings.h"

#include "rvn/operatormenu/OperatorMenu.h"
#include "rvn/operatormenu/SettingsHandler.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/sound/SampleBase.h"
#include "vornix/VXEngine.h"

namespace {

bool Same(const Jy::PureString& a, const char* b) { return a == Jy::PureString(b); }

}  // namespace

// ---------------------------------------------------------------- Setting

void Setting::DescribeType(VXTypeBuilder<Setting>& type) {
  type.Name("Setting");
  // The family registers the ten label properties "value_0" to "value_9", each defaulting to an
  // empty string, and Step skips any label that is left empty.
  type.PropertyFamily<&Setting::labels>("value_", 0, VX_PROVIDER(VXStringPVP, ""), 0);
  type.Property<&Setting::ExtraEasy>("ExtraEasy", VX_PROVIDER(VXInt64PVP, kUnset), 0);
  type.Property<&Setting::Easy>("Easy", VX_PROVIDER(VXInt64PVP, kUnset), 0);
  type.Property<&Setting::NormalFactory>("NormalFactory", VX_PROVIDER(VXInt64PVP, kUnset), 0);
  type.Property<&Setting::Hard>("Hard", VX_PROVIDER(VXInt64PVP, kUnset), 0);
  type.Property<&Setting::ExtraHard>("ExtraHard", VX_PROVIDER(VXInt64PVP, kUnset), 0);
  // The signal ids are statics shared by every Setting, and Apply and Back raise them.
  sSetted = type.Signal<std::int64_t>("setted");
  sExit = type.Signal<VXVoid>("exit");
}

void Setting::Initialize() {
  GUIFolderElement::Initialize();
  // mAct starts at the factory index, and PostInitialize later replaces it with the stored one.
  mAct = FactoryIndex();
  VXEngine* engine = GetEngine();
  if (engine != nullptr && engine->GetTypeManager().GetSingleton(VXStr::Ref("SettingsHandler")) == nullptr)
    RefuseObject(this, "the setting \"%n\" has no %n", VXStr::Ref("SettingsHandler"));
  if (engine != nullptr && OperatorMenu::Of(engine) == nullptr)
    RefuseObject(this, "the setting \"%n\" has no %n", VXStr::Ref("OperatorMenu"));
}

void Setting::PostInitialize() {
  mEditState = kBrowsing;
  mAct = StoredIndex();
}

std::int32_t Setting::StoredIndex() {
  if (mHandler == nullptr || mStorageIndex < 0) return FactoryIndex();
  // Reads the slot as an integer, and a value outside 0..9, such as 12 or -1, gives the factory
  // index.
  return Held(mHandler->SettingValue(mStorageIndex).AsInt(), FactoryIndex());
}

void Setting::Set(std::int32_t index) {
  // Held maps an out-of-range index to the factory index before the write, so this path only
  // stores 0..9.
  const std::int32_t held = Held(index, FactoryIndex());
  if (mHandler != nullptr && mStorageIndex >= 0)
    mHandler->SettingValue(mStorageIndex) = BookingValue::Int(held);
  mAct = held;
  Apply();
}

void Setting::Step(std::int32_t direction) {
  // Every label empty: the index stays after one round.
  std::int32_t act = mAct;
  for (std::int32_t steps = 0; steps < kLabelCount; ++steps) {
    // Adding kLabelCount keeps the sum non-negative for direction -1, so from index 0 the next
    // index is (0 - 1 + 10) % 10 = 9.
    act = (act + direction + kLabelCount) % kLabelCount;
    if (labels[act].length > 0) {
      mAct = act;
      return;
    }
  }
}

std::u16string Setting::Label(std::int32_t index) {
  // An index outside 0..9 shows label 0.
  return OperatorMenuText(*this, labels[Held(index, 0)].view());
}

bool Setting::Enter() {
  if (mEditState == kBrowsing) {
    mEditState = kEditing;
  } else if (mEditState == kEditing) {
    // Saves the shown index and commits permanent storage when the engine is a VXTable. It then
    // starts the countdown at 100, and Enter during the countdown changes nothing.
    Set(mAct);
    if (auto* table = dynamic_cast<VXTable*>(GetEngine())) table->CommitPermanent();
    mEditState = kConfirming;
  }
  return true;
}

bool Setting::Back() {
  if (mEditState == kBrowsing) {
    if (mParent != nullptr) mParent->FocusBack(this);
    Raise(sExit);
  } else {
    mEditState = kBrowsing;
    // Rollback reloads mAct from storage, so after a confirmed save it keeps the index that was
    // just saved.
    Rollback();
  }
  return true;
}

// While a save is confirmed neither key steps: what shows is what was saved.
bool Setting::Left() {
  if (mEditState == kBrowsing) {
    if (mParent != nullptr) mParent->Left();
  } else if (mEditState == kEditing) {
    Step(-1);
  }
  return true;
}

bool Setting::Right() {
  if (mEditState == kBrowsing) {
    if (mParent != nullptr) mParent->Right();
  } else if (mEditState == kEditing) {
    Step(1);
  }
  return true;
}

void Setting::Render(GUIDisplay& display) {
  display.Clear();
  // States above kEditing form the countdown. Renders at 100 through 2 show the confirmation and
  // each one decrements, so after 99 renders the state is kEditing again.
  if (mEditState > kEditing) {
    if (mEditState == kConfirming) {
      // The save sound plays only on the first countdown render, at state 100.
      if (SampleBase* sound = display.Menu().snd_save) sound->Play();
    }
    // mAct is compared with the raw NormalFactory property, so an unset factory value never
    // matches and the "Saving new" wording shows.
    const bool factory = mAct == NormalFactory;
    display.TextAt("C", "4", OperatorMenuText(*this, factory ? "Preforming factory" : "Saving new"), true);
    display.TextAt("C", "12", OperatorMenuText(*this, factory ? "adjustment value" : "adjustment value2"),
                   true);
    --mEditState;
    return;
  }
  display.TextAt("C", "2", Name(), mEditState == kBrowsing);
  // The number comes from the parent folder's current index, and the value label is placed using
  // the x returned for the tag text.
  const std::int64_t position = mParent != nullptr ? mParent->GetAct() : 0;
  const std::int32_t x = display.TextAt("L", "14", GetTag() + OperatorMenuNumber(position), false);
  display.TextAt("R", "14", Label(mAct), mEditState == kEditing, static_cast<float>(x));
  if (mAct == NormalFactory) display.TextAt("R", "24", OperatorMenuText(*this, "(FAC.SETTING)"), false);
}

// Any name other than the five preset properties returns 0.
std::int64_t Setting::PresetValue(const Jy::PureString& name) const {
  if (Same(name, "ExtraEasy")) return ExtraEasy;
  if (Same(name, "Easy")) return Easy;
  if (Same(name, "NormalFactory")) return NormalFactory;
  if (Same(name, "Hard")) return Hard;
  if (Same(name, "ExtraHard")) return ExtraHard;
  return 0;
}

void Setting::PresetSetting(const Jy::PureString& name) {
  // An unset preset's low 32 bits are 0: index 0.
  Set(static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(PresetValue(name)))));
}

void Setting::Apply() {
  OperatorMenu* menu = OperatorMenu::Of(GetEngine());
  const std::int64_t value =
      menu != nullptr && menu->IsForcingFactorySettings() ? NormalFactory : StoredIndex();
  Raise(sSetted, value);
}

bool Setting::IsPreset(ePreset preset) {
  static constexpr const char* kNames[] = {"ExtraEasy", "Easy", "NormalFactory", "Hard", "ExtraHard"};
  if (preset < kExtraEasy || preset > kExtraHard) return false;
  if (mHandler == nullptr || mStorageIndex < 0) return false;
  // Compares the stored value with the preset's raw property value, which is kUnset when that
  // preset was never given.
  return BookingValue::Equal(mHandler->SettingValue(mStorageIndex),
                             BookingValue::Int(PresetValue(Jy::PureString(kNames[preset]))));
}

// ---------------------------------------------------------------- FreeSetting

void FreeSetting::PresetSetting(const Jy::PureString& name) {
  const std::int64_t value = PresetValue(name);
  // Negative values, kUnset included, leave the stored index alone and only raise "setted" again
  // with it.
  if (value < 0) {
    Apply();
  } else {
    // Values of 10 or more are passed as 10, which Held in Set turns into the factory index, while
    // 0..9 are stored as given.
    Set(static_cast<std::int32_t>(value > kLabelCount ? kLabelCount : value));
  }
}

// Unlike Setting::Apply, this ignores forced factory settings and always raises the stored index.
void FreeSetting::Apply() { Raise(sSetted, static_cast<std::int64_t>(StoredIndex())); }

// ---------------------------------------------------------------- PreSetter

void PreSetter::DescribeType(VXTypeBuilder<PreSetter>& type) {
  type.Name("PreSetter");
  type.Slot<&PreSetter::OnExtraEasy>("resetExtraEasySettings");
  type.Slot<&PreSetter::OnEasy>("resetEasySettings");
  type.Slot<&PreSetter::OnFactory>("resetFactorySettings");
  type.Slot<&PreSetter::OnHard>("resetHardSettings");
  type.Slot<&PreSetter::OnExtraHard>("resetExtraHardSettings");
}

void PreSetter::Preset(const char* name) {
  VXEngine* engine = GetEngine();
  auto* handler = engine != nullptr ? static_cast<SettingsHandler*>(engine->GetTypeManager().GetSingleton(
                                          VXStr::Ref("SettingsHandler")))
                                    : nullptr;
  // Without an engine or a "SettingsHandler" singleton the preset is dropped and nothing is
  // committed.
  if (handler != nullptr) handler->PresetSetting(Jy::PureString(name));
}
