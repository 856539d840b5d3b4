#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "platformlib/core/Event.h"
#include "rvn/operatormenu/hooks/TableOperatorMenu.h"
#include "vornix/BookingValue.h"
#include "vornix/PermanentStorage.h"
#include "vornix/VXTargetClass.h"

class Booking;
struct BookingValuePair;

// The table's settings handler ("SettingsHandler", one per table): binds
// every booking and setting of the script to the storage groups "booking",
// "perm_booking" and "settings" of the running table's permanent storage,
// makes every change of a booking's values, ranks the bookings for the
// statistics screen, resets them ("resetBookings": those since the last
// reset), applies the settings and puts them all on a preset.
//
// Each group carries two digests of the names bound to it, so a stored blob
// from a script whose bookings or settings changed is ignored as a whole.
class SettingsHandler : public VXTargetClass<SettingsHandler, VXTarget>, public TableSettingsHandler {
 public:
  // (EntryName of the booking, all-time value before, after).
  using ChangeEvent =
      PlatformLib::Event<void(const Jy::PureString&, const BookingValue&, const BookingValue&)>;

  // The group "settings"; also saved with the table state.
  PermanentStorageGroup* Settings = nullptr;
  ChangeEvent changeEvent;

  static void DescribeType(VXTypeBuilder<SettingsHandler>& type);

  // Installs itself with the running table, binds the bookings and the
  // settings, ranks the bookings; resets them all when the server disables
  // booking saving for this table.
  void Initialize() override;
  // After a saved table state: every setting again.
  bool PostLoad() override {
    ApplyAllSettings();
    return false;
  }

  // Every booking (but averages and percentages) to its default: those since
  // the last reset, and the all-time ones too with all.
  using VXTarget::Reset;
  void Reset(bool all);
  void OnRestart() override;
  void ApplyAllSettings() override;
  // Every setting to the preset of that name ("Hard"), then the storage is
  // written.
  void PresetSetting(const Jy::PureString& name);

  // The changes of both values; none (and no event) in a split-screen or
  // match game.
  void SetBooking(Booking* booking, const BookingValue& value);
  void AddBooking(Booking* booking, const BookingValue& value);
  void MaxBooking(Booking* booking, const BookingValue& value);
  void IncBooking(Booking* booking);
  BookingValuePair GetBooking(Booking* booking);

  std::int32_t GetStatsNum() const override { return static_cast<std::int32_t>(mRanked.size()); }
  std::u16string GetStatName(std::int32_t i) const override;
  std::u16string GetStatValue(std::int32_t i, bool allTime) const override;

  // The stored value index of the setting at that storage index.
  BookingValue& SettingValue(std::int32_t index);
  std::int32_t GetSettingCount() const { return mSettingCount; }
  std::int32_t GetBookingCount() const { return mBookings.count; }
  Booking* GetRanked(std::int32_t i) const {
    return i >= 0 && i < GetStatsNum() ? mRanked[static_cast<std::size_t>(i)] : nullptr;
  }
  // The server's parameter "DisableBooking_<short name>" is set.
  bool IsBookingSavingDisabled() const;

  void OnresetBookings() { Reset(false); }

 private:
  // Both values' entries exist.
  void Grow(std::int32_t index);
  // Whether this game counts (not split screen, not a match).
  bool Counts() const;
  template <class F>
  void Change(Booking* booking, F change);

  std::int32_t mSettingCount = 0;
  Jy::DynamicArray<Booking*> mBookings;
  std::vector<Booking*> mRanked;
  PermanentStorageGroup* mBookingGroup = nullptr;
  PermanentStorageGroup* mAllTimeGroup = nullptr;
};

// The provider of a storage-group property: "[name]{values}" in text, the
// name and the values in saved state, never anything in a binary skeleton.
class VXPermanentStorageGroupPVP : public VXPropertyValueProvider<PermanentStorageGroup*> {
 public:
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("PermanentStorageGroup()"); }
  VXStr GetSignature() override { return VXStr::Ref("PermanentStorageGroup"); }
  VXStr ToStringValue(VXEngine* engine, PermanentStorageGroup* const& value) override;
  PermanentStorageGroup* ParseValue(VXEngine* engine, const Jy::PureString& text) override;
  void ParseStream(VXEngine*, VXStreamReader&, PermanentStorageGroup*& value) override { value = nullptr; }
  void SaveTyped(DataBufferIOHandler& handler, PermanentStorageGroup* const& value, std::uint32_t) override;
  void LoadTyped(VXEngine* engine, DataBufferIOHandler& handler, PermanentStorageGroup*& value,
                 std::uint32_t) override;
  std::int32_t CompareValues(PermanentStorageGroup* const& a, PermanentStorageGroup* const& b) override;
};
