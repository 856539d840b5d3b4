#pragma once

#include <cstdint>
#include <string>

#include "jy/core/String.h"
#include "rvn/operatormenu/GUIElements.h"
#include "vornix/BookingValue.h"

class SettingsHandler;

// An adjustable rule of the table ("Setting"), one page of an adjustments
// folder: labelled value indices 0 to 9 ("value_0" ... "value_9"; an empty
// label is not offered) and the index of each of five presets. The index in
// force is stored in the settings handler's group "settings" and handed to
// the script with "setted" whenever the setting applies.
//
//     browsing: Enter edits, Back leaves (then "exit"), Left and Right go to
//       the neighbouring page
//     editing:  Left and Right step through the labels, Enter saves (the
//       storage is written, "setted" raised, a confirmation shows for 99
//       renders), Back drops the change
//
// A stored index outside 0 to 9 (a damaged profile) reads as the factory
// index.
class Setting : public VXTargetClass<Setting, GUIFolderElement> {
 public:
  enum ePreset : std::int32_t { kExtraEasy = 0, kEasy = 1, kNormalFactory = 2, kHard = 3, kExtraHard = 4 };
  static constexpr std::int32_t kLabelCount = 10;
  static constexpr std::int64_t kUnset = INT64_MIN;
  // Edit states: browsing, editing, and the first of the confirmation's
  // renders (counting down to editing).
  static constexpr std::int32_t kBrowsing = 0;
  static constexpr std::int32_t kEditing = 1;
  static constexpr std::int32_t kConfirming = 100;

  static inline std::int32_t sSetted = -1;
  static inline std::int32_t sExit = -1;

  VXStr labels[kLabelCount];
  std::int64_t ExtraEasy = kUnset;
  std::int64_t Easy = kUnset;
  std::int64_t NormalFactory = kUnset;
  std::int64_t Hard = kUnset;
  std::int64_t ExtraHard = kUnset;

  static void DescribeType(VXTypeBuilder<Setting>& type);

  // Announces EntryName; shows the factory index. Refuses the table without
  // a settings handler or an operator menu.
  void Initialize() override;
  // Shows the stored index, browsing.
  void PostInitialize() override;
  std::u16string GetTag() override { return mParent != nullptr ? mParent->GetTag() : std::u16string(); }
  bool Enter() override;
  bool Left() override;
  bool Right() override;
  bool Back() override;
  void Render(GUIDisplay& display) override;
  std::int32_t GetAct() override { return mAct; }

  // Moves to the preset named by its property ("Hard"); another name reads
  // as index 0.
  virtual void PresetSetting(const Jy::PureString& name);
  // Raises "setted" with the index in force: the factory one while the
  // operator menu forces it, else the stored one.
  virtual void Apply();
  virtual bool IsFactorySetting() { return IsPreset(kNormalFactory); }
  virtual bool IsPreset(ePreset preset);

  void Bind(SettingsHandler* handler, std::int32_t index) {
    mHandler = handler;
    mStorageIndex = index;
  }
  std::int32_t GetStorageIndex() const { return mStorageIndex; }
  std::int32_t GetEditState() const { return mEditState; }
  // The stored index, held to 0 to 9.
  std::int32_t StoredIndex();
  // The factory index, held to 0 to 9 (0 when unset).
  std::int32_t FactoryIndex() const { return Held(NormalFactory, 0); }

 protected:
  static std::int32_t Held(std::int64_t index, std::int32_t otherwise) {
    return index >= 0 && index < kLabelCount ? static_cast<std::int32_t>(index) : otherwise;
  }
  // The preset's index as its property holds it.
  std::int64_t PresetValue(const Jy::PureString& name) const;
  // Stores the index, shows it and applies it.
  void Set(std::int32_t index);
  void Rollback() { mAct = StoredIndex(); }
  // To the previous or next offered label; at most one round.
  void Step(std::int32_t direction);
  std::u16string Label(std::int32_t index);

  SettingsHandler* mHandler = nullptr;
  std::int32_t mStorageIndex = -1;
  std::int32_t mAct = 0;
  std::int32_t mEditState = kBrowsing;
};

// A setting that forced-factory play and the factory check leave alone
// ("FreeSetting"); an unset preset keeps its value.
class FreeSetting : public VXTargetClass<FreeSetting, Setting> {
 public:
  static void DescribeType(VXTypeBuilder<FreeSetting>& type) { type.Name("FreeSetting"); }
  void PresetSetting(const Jy::PureString& name) override;
  void Apply() override;
  bool IsFactorySetting() override { return true; }
  bool IsPreset(ePreset) override { return false; }
};

// Puts every setting of the table on one preset ("PreSetter"), then the
// storage is written.
class PreSetter : public VXTargetClass<PreSetter, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<PreSetter>& type);
  void OnExtraEasy() { Preset("ExtraEasy"); }
  void OnEasy() { Preset("Easy"); }
  void OnFactory() { Preset("NormalFactory"); }
  void OnHard() { Preset("Hard"); }
  void OnExtraHard() { Preset("ExtraHard"); }

 private:
  void Preset(const char* name);
};
