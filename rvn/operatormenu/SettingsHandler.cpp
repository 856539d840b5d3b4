/*
 * Binds the table's Booking and Setting objects to three permanent storage groups and carries out
 * every read and write on them. Initialize fetches the groups and gives each booking and setting a
 * storage index in engine iteration order. It also seeds defaults and name digests and builds the
 * ranked statistics list. Booking writes go through Change, which edits the since-reset and
 * all-time values together and then fires changeEvent. Settings reach their slot through
 * SettingValue. The provider class at the end converts a storage-group pointer property to and
 * from text and saved state.
 */
#include "rvn/operatormenu/SettingsHandler.h"

#include "content/TableInfo.h"
#include "rvn/operatormenu/Bookings.h"
#include "rvn/operatormenu/Settings.h"
#include "rvn/operatormenu/hooks/OperatorMenuTable.h"
#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXEngine.h"
#include "vornix/VXInterface.h"

namespace {

// Each object of the type, in the engine's order for it.
template <class F>
void ForEach(VXEngine* engine, const char* type, F f) {
  if (engine == nullptr) return;
  VXTypeManager::VXMultiMapIterator objects = engine->GetTypeManager().GetIterator(VXStr::Ref(type));
  VXTarget* object = nullptr;
  while (objects.GetNext(object)) f(object);
}

void AddName(VXHash& legacy, VXHash& current, VXTarget& object, const VXStr& entryName) {
  const VXStr name = object.GetName();
  // The object name feeds the legacy digest, and the EntryName feeds the current one.
  legacy.Add(name.data, name.length);
  current.Add(entryName.data, entryName.length);
}

// Ranked order: statRank as 32-bit integers, then creation order.
bool RanksBefore(Booking* a, Booking* b) {
  const auto ra = static_cast<std::int32_t>(a->statRank);
  const auto rb = static_cast<std::int32_t>(b->statRank);
  if (ra != rb) return ra < rb;
  // Equal ranks fall back to object index, so the order is total and ties keep creation order.
  return a->GetObjectIndex() < b->GetObjectIndex();
}

}  // namespace

void SettingsHandler::DescribeType(VXTypeBuilder<SettingsHandler>& type) {
  type.Name("SettingsHandler");
  type.Property<&SettingsHandler::Settings>("Settings", VX_PROVIDER(VXPermanentStorageGroupPVP, nullptr), 3);
  type.Slot<&SettingsHandler::OnresetBookings>("resetBookings");
}

void SettingsHandler::Initialize() {
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  // Registration happens before the VXTable check, so an engine that only implements
  // OperatorMenuTable still receives the handler.
  if (auto* menuTable = dynamic_cast<OperatorMenuTable*>(GetEngine())) menuTable->SetSettingsHandler(this);
  if (table == nullptr) return;
  PermanentStorage& storage = table->GetPermanentStorage();
  Settings = &storage.GetSettings(VXStr::Ref("settings"));
  mBookingGroup = &storage.GetSettings(VXStr::Ref("booking"));
  mAllTimeGroup = &storage.GetSettings(VXStr::Ref("perm_booking"));

  // Clearing first means a repeated Initialize rebuilds both lists instead of appending to them.
  mBookings.removeAll();
  mRanked.clear();
  VXHash legacy, current;
  ForEach(table, "Booking", [&](VXTarget* object) {
    auto* booking = static_cast<Booking*>(object);
    // A booking's storage index is its position in iteration. Grow must come before the writes so
    // that values[index] exists in both groups.
    const std::int32_t index = mBookings.count;
    booking->Bind(this, index);
    booking->CheckInitialized();
    Grow(index);
    mBookingGroup->values[index] = booking->GetDefault();
    mAllTimeGroup->values[index] = booking->GetDefault();
    mBookings.add(booking);
    AddName(legacy, current, *booking, booking->EntryName);
  });
  mBookingGroup->legacyHash = legacy;
  mBookingGroup->hash = current;
  mAllTimeGroup->legacyHash = legacy;
  mAllTimeGroup->hash = current;

  mSettingCount = 0;
  VXHash settingsLegacy, settingsCurrent;
  ForEach(table, "Setting", [&](VXTarget* object) {
    auto* setting = static_cast<Setting*>(object);
    const std::int32_t index = mSettingCount++;
    setting->Bind(this, index);
    setting->CheckInitialized();
    // Each setting's slot is seeded with its GetAct value at binding time.
    SettingValue(index) = BookingValue::Int(setting->GetAct());
    AddName(settingsLegacy, settingsCurrent, *setting, setting->EntryName);
  });
  // The digests are assigned only after the loop, so they cover every bound setting.
  Settings->legacyHash = settingsLegacy;
  Settings->hash = settingsCurrent;

  for (Booking* booking : mBookings) {
    // Bookings with statRank 0 or less are left off the statistics screen.
    if (booking->statRank <= 0) continue;
    auto at = mRanked.begin();
    while (at != mRanked.end() && RanksBefore(*at, booking)) ++at;
    mRanked.insert(at, booking);
  }
  // This runs after binding so that Reset finds every booking's storage index.
  if (IsBookingSavingDisabled()) Reset(true);
}

bool SettingsHandler::IsBookingSavingDisabled() const {
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  if (table == nullptr || table->GetHost() == nullptr || table->GetTableInfo() == nullptr) return false;
  Jy::String name;
  name.format("DisableBooking_%n", table->GetTableInfo()->shortName);
  const OnlineConfigValue value = table->GetHost()->GetOnlineConfigValue(name);
  // Only an integer other than 0 disables saving. A missing host, missing table info or a
  // non-integer value leaves it enabled.
  return value.type == OnlineConfigValue::kInteger && value.integer != 0;
}

void SettingsHandler::Grow(std::int32_t index) {
  // Grow takes a count, so index + 1 entries are made to exist.
  if (mBookingGroup != nullptr) mBookingGroup->Grow(index + 1);
  if (mAllTimeGroup != nullptr) mAllTimeGroup->Grow(index + 1);
}

BookingValue& SettingsHandler::SettingValue(std::int32_t index) {
  if (Settings == nullptr) {
    // Outside a running table there is no storage: a scratch value, reset
    // on every request, so nothing is kept.
    static BookingValue sNone;
    // Reassigning on every call discards whatever a caller wrote through the previous reference.
    sNone = BookingValue::Int(0);
    return sNone;
  }
  Settings->Grow(index + 1);
  return Settings->values[index];
}

void SettingsHandler::Reset(bool all) {
  if (mBookingGroup == nullptr || mAllTimeGroup == nullptr) return;
  for (Booking* booking : mBookings) {
    const BookingValue value = booking->GetDefault();
    // Bookings whose default is the undefined value are skipped and keep their values.
    if (BookingValue::Equal(value, UndefinedBookingValue())) continue;
    const std::int32_t index = booking->GetStorageIndex();
    Grow(index);
    mBookingGroup->values[index] = value;
    // With all false only the since-reset group returns to default, and the all-time value is
    // kept.
    if (all) mAllTimeGroup->values[index] = value;
  }
}

void SettingsHandler::OnRestart() {
  if (IsBookingSavingDisabled()) Reset(true);
}

void SettingsHandler::ApplyAllSettings() {
  ForEach(GetEngine(), "Setting", [](VXTarget* object) { static_cast<Setting*>(object)->Apply(); });
}

void SettingsHandler::PresetSetting(const Jy::PureString& name) {
  ForEach(GetEngine(), "Setting",
          [&](VXTarget* object) { static_cast<Setting*>(object)->PresetSetting(name); });
  if (auto* table = dynamic_cast<VXTable*>(GetEngine())) table->CommitPermanent();
}

bool SettingsHandler::Counts() const {
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  const std::int32_t mode = table != nullptr ? table->GetMultiplayerKind() : 0;
  // Without a VXTable the mode is 0, which counts.
  return mode != kMultiplayerSplitScreen && mode != kMultiplayerMatch;
}

template <class F>
void SettingsHandler::Change(Booking* booking, F change) {
  if (booking == nullptr || !Counts() || mBookingGroup == nullptr || mAllTimeGroup == nullptr) return;
  const std::int32_t index = booking->GetStorageIndex();
  if (index < 0) return;
  Grow(index);
  // The all-time value is copied before the change so the event can report both before and after.
  const BookingValue old = mAllTimeGroup->values[index];
  change(mBookingGroup->values[index]);
  change(mAllTimeGroup->values[index]);
  // Fires after both groups have changed and reports only the all-time values.
  changeEvent.Trigger(booking->EntryName.view(), old, mAllTimeGroup->values[index]);
}

void SettingsHandler::SetBooking(Booking* booking, const BookingValue& value) {
  Change(booking, [&](BookingValue& v) { v = value; });
}

void SettingsHandler::AddBooking(Booking* booking, const BookingValue& value) {
  Change(booking, [&](BookingValue& v) { v = v + value; });
}

void SettingsHandler::MaxBooking(Booking* booking, const BookingValue& value) {
  Change(booking, [&](BookingValue& v) {
    // Replaces the value unless it is below v. With v at 5, a value of 7 gives 7 and a value of 3
    // keeps 5.
    if (!BookingValue::Less(value, v)) v = value;
  });
}

void SettingsHandler::IncBooking(Booking* booking) {
  Change(booking, [](BookingValue& v) { v = v + BookingValue::Int(1); });
}

BookingValuePair SettingsHandler::GetBooking(Booking* booking) {
  if (booking == nullptr || mBookingGroup == nullptr || mAllTimeGroup == nullptr ||
      booking->GetStorageIndex() < 0)
    return BookingValuePair{BookingValue::Int(0), BookingValue::Int(0)};
  const std::int32_t index = booking->GetStorageIndex();
  Grow(index);
  return BookingValuePair{mBookingGroup->values[index], mAllTimeGroup->values[index]};
}

std::u16string SettingsHandler::GetStatName(std::int32_t i) const {
  Booking* booking = GetRanked(i);
  if (booking == nullptr) return std::u16string();
  VXInterface* host = VXInterface::m_Instance;
  if (host == nullptr)
    return std::u16string(booking->EntryName.data, booking->EntryName.data + booking->EntryName.length);
  return OperatorMenuUnits(host->GetString(GetName().view(), booking->EntryName.view(), false));
}

std::u16string SettingsHandler::GetStatValue(std::int32_t i, bool allTime) const {
  Booking* booking = GetRanked(i);
  if (booking == nullptr) return std::u16string();
  VXEngine* engine = const_cast<SettingsHandler*>(this)->GetEngine();
  const bool view = BookingShowAllTime(engine);
  // The all-time flag belongs to the whole engine, so it is switched only while GetValue formats
  // the requested value and then restored.
  SetBookingShowAllTime(engine, allTime);
  std::u16string text = booking->GetValue();
  SetBookingShowAllTime(engine, view);
  // A unit is appended after a space only when measurement is non-empty.
  if (booking->measurement.length == 0) return text;
  VXInterface* host = VXInterface::m_Instance;
  const std::u16string unit =
      host != nullptr
          ? OperatorMenuUnits(host->GetStringU16(GetName().view(), booking->measurement.view(), false))
          : OperatorMenuUnits(booking->measurement);
  return text + u" " + unit;
}

// ---------------------------------------------------------------- the group provider

VXStr VXPermanentStorageGroupPVP::ToStringValue(VXEngine* engine, PermanentStorageGroup* const& value) {
  // A null group is written as "None".
  if (value == nullptr) return VXStr::Ref("None");
  const Jy::String text = PermanentStorageGroupForm::Text(*value, engine);
  return VXStorageOf(engine).Allocate(text.data, static_cast<std::uint32_t>(text.length));
}

PermanentStorageGroup* VXPermanentStorageGroupPVP::ParseValue(VXEngine* engine, const Jy::PureString& text) {
  auto* table = dynamic_cast<VXTable*>(engine);
  // Without a VXTable no storage is reachable, so parsing yields null.
  return table != nullptr ? PermanentStorageGroupForm::Parse(table->GetPermanentStorage(), text) : nullptr;
}

void VXPermanentStorageGroupPVP::SaveTyped(DataBufferIOHandler& handler, PermanentStorageGroup* const& value,
                                           std::uint32_t) {
  PermanentStorageGroupForm::Save(handler, value);
}

void VXPermanentStorageGroupPVP::LoadTyped(VXEngine* engine, DataBufferIOHandler& handler,
                                           PermanentStorageGroup*& value, std::uint32_t) {
  auto* table = dynamic_cast<VXTable*>(engine);
  if (table == nullptr) {
    value = nullptr;
    // The stream is flagged short and the value is left null.
    handler.MarkShort();
    return;
  }
  value = PermanentStorageGroupForm::Load(table->GetPermanentStorage(), handler);
  // The error text is set only when nothing was loaded and the stream reports being short.
  if (value == nullptr && handler.WasShort()) SetErrorText(engine, "storage group cut short or damaged");
}

std::int32_t VXPermanentStorageGroupPVP::CompareValues(PermanentStorageGroup* const& a,
                                                       PermanentStorageGroup* const& b) {
  if (a == b) return 0;
  // Null sorts after any group, and two groups compare by name with the result clamped to -1, 0 or
  // 1.
  if (a == nullptr) return 1;
  if (b == nullptr) return -1;
  const std::int32_t c = VXCompareStr(a->name, b->name);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
