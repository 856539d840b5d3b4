/*
 * Implements the operator-menu bookings. Each Booking is a GUI folder element whose value pair
 * comes from its SettingsHandler, or from its defaults while unbound. It renders either the
 * all-time or the since-reset value, chosen by one per-table flag that Enter toggles. The
 * subclasses differ in Convert, which turns a value into display text. The average and percentage
 * kinds compute a quotient of two other bookings through Ratio. An undefined value is held as the
 * float -FLT_MAX.
 */
#include "rvn/operatormenu/Bookings.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "rvn/operatormenu/SettingsHandler.h"
#include "rvn/runtime/VXTable.h"
#include "vornix/VXInterface.h"

namespace {

// Widens each byte, read as unsigned, into one UTF-16 unit, so bytes above 127 become the code
// points of the same number.
std::u16string Ascii(const char* text) {
  std::u16string out;
  for (; *text != 0; ++text) out += static_cast<char16_t>(static_cast<unsigned char>(*text));
  return out;
}

bool Undefined(float value) { return value == -FLT_MAX; }

// The quotient of two bookings' current values in the dividend's text, or
// "--" while either is undefined or the divisor is 0.
std::u16string Ratio(Booking* dividend, Booking* divisor, float scale, Booking& converter) {
  if (dividend == nullptr || divisor == nullptr) return u"--";
  const bool allTime = BookingShowAllTime(converter.GetEngine());
  const BookingValuePair x = dividend->Get();
  const BookingValuePair n = divisor->Get();
  // Both values come from the same side of their pairs, all-time or since-reset, so a ratio never
  // mixes the two.
  const float value = (allTime ? x.allTime : x.actual).AsFloat();
  const float count = (allTime ? n.allTime : n.actual).AsFloat();
  if (Undefined(count) || Undefined(value) || count == 0.0f) return u"--";
  // Example: a part of 30 over a total of 120 with scale 100 gives 30 * 100 / 120 = 25, which the
  // converter then formats.
  return converter.Convert(BookingValue::Float(value * scale / count));
}

}  // namespace

BookingValue UndefinedBookingValue() { return BookingValue::Float(-FLT_MAX); }

bool BookingShowAllTime(VXEngine* engine) {
  auto* table = dynamic_cast<VXTable*>(engine);
  // Without a VXTable engine the flag reads false, so the menu shows the since-reset values.
  return table != nullptr && table->showAllTime;
}

void SetBookingShowAllTime(VXEngine* engine, bool allTime) {
  if (auto* table = dynamic_cast<VXTable*>(engine)) table->showAllTime = allTime;
}

// ---------------------------------------------------------------- Booking

void Booking::DescribeType(VXTypeBuilder<Booking>& type) {
  type.Name("Booking");
  type.Property<&Booking::statRank>("statRank", VX_PROVIDER(VXInt64PVP, kNotRanked), 0);
  type.Property<&Booking::measurement>("measurement", VX_PROVIDER(VXUcs2PVP, ""), 0);
}

void Booking::Initialize() {
  GUIFolderElement::Initialize();
  if (measurement.length > 0) RegisterOperatorMenuTextU16(*this, measurement.view());
  VXEngine* engine = GetEngine();
  if (engine != nullptr && engine->GetTypeManager().GetSingleton(VXStr::Ref("SettingsHandler")) == nullptr)
    RefuseObject(this, "the booking \"%n\" has no %n", VXStr::Ref("SettingsHandler"));
}

std::u16string Booking::GetTag() {
  if (mParent == nullptr) return std::u16string();
  // Appends ParentAct(2) to the parent's tag; a booking with no parent has an empty tag.
  return mParent->GetTag() + ParentAct(2);
}

bool Booking::Enter() {
  // The flag lives on the table, so entering any booking flips the view of every booking at once.
  SetBookingShowAllTime(GetEngine(), !BookingShowAllTime(GetEngine()));
  return true;
}

void Booking::Render(GUIDisplay& display) {
  display.Clear();
  display.TextAt("C", "4", Name(), true);
  const std::int32_t x = display.TextAt("L", "16", GetTag(), false);
  display.TextAt("L", "24",
                 OperatorMenuText(*this, BookingShowAllTime(GetEngine()) ? Jy::PureString("ALL-TIME")
                                                                         : Jy::PureString("LAST RESET")),
                 false);
  display.TextAt("R", "16", GetValue() + u" " + Measurement(), false, static_cast<float>(x));
}

BookingValuePair Booking::Get() {
  if (mHandler != nullptr) return mHandler->GetBooking(this);
  return BookingValuePair{GetDefault(), GetDefault()};
}

std::u16string Booking::Convert(const BookingValue& value) { return OperatorMenuUnits(value.AsStr()); }

std::u16string Booking::GetValue() {
  const BookingValuePair pair = Get();
  return Convert(BookingShowAllTime(GetEngine()) ? pair.allTime : pair.actual);
}

// ---------------------------------------------------------------- kinds

std::u16string BookingINT::Convert(const BookingValue& value) { return OperatorMenuNumber(value.AsInt()); }

std::u16string BookingTIME::Convert(const BookingValue& value) {
  // Whole seconds, rounded; a remainder of 59.5 s or more carries into the
  // minutes. Beyond the 64-bit range a time is held at its end.
  const double x = static_cast<double>(value.AsFloat());
  // Example: 3725.6 s rounds to 3726 and shows as 01:02:06. The sign is applied separately, so
  // -0.4 rounds to 0 and shows no minus. NaN and infinities show as 00:00:00.
  const double rounded = std::isfinite(x) ? std::floor(std::fabs(x) + 0.5) : 0.0;
  const std::int64_t total =
      rounded >= 9.0e18 ? INT64_C(9000000000000000000) : static_cast<std::int64_t>(rounded);
  // Example: 90061 s is 1 day and 01:01:01, because the hours field subtracts 24 for each whole
  // day.
  const std::int64_t days = total / 86400;
  std::u16string text;
  if (x < 0.0 && total != 0) text.push_back(u'-');
  if (days > 0) {
    std::u16string day = Ascii("day");
    // Without an interface instance, the label stays the plain "day".
    if (VXInterface* host = VXInterface::m_Instance)
      day = OperatorMenuUnits(host->GetString(Jy::PureString("Sec2Time"), Jy::PureString("day"), false));
    text.append(OperatorMenuNumber(days));
    text.push_back(u' ');
    text.append(day);
    text.push_back(u' ');
  }
  text.append(OperatorMenuNumber(total / 3600 - 24 * days, 2));
  text.push_back(u':');
  text.append(OperatorMenuNumber(total / 60 - 60 * (total / 3600), 2));
  text.push_back(u':');
  text.append(OperatorMenuNumber(total - 60 * (total / 60), 2));
  return text;
}

void BookingAverage::DescribeType(VXTypeBuilder<BookingAverage>& type) {
  type.Name("BookingAverage");
  type.Property<&BookingAverage::summa>("summa", VX_PROVIDER(VXObjectPVPBooking, nullptr));
  type.Property<&BookingAverage::count>("count", VX_PROVIDER(VXObjectPVPBookingINT, nullptr));
}

void BookingAverage::Initialize() {
  Booking::Initialize();
  if (summa == nullptr) RefuseObject(this, "the average \"%n\" has no %n", VXStr::Ref("summa"));
  if (count == nullptr) RefuseObject(this, "the average \"%n\" has no %n", VXStr::Ref("count"));
}

std::u16string BookingAverage::GetValue() {
  if (summa == nullptr) return u"--";
  // The summa is passed as the converter, so the average is printed in the summa's format. A time
  // summa divided by a count, for example, prints as a time.
  return Ratio(summa, count, 1.0f, *summa);
}

void BookingPercent::DescribeType(VXTypeBuilder<BookingPercent>& type) {
  type.Name("BookingPercent");
  type.Property<&BookingPercent::part>("part", VX_PROVIDER(VXObjectPVPBooking, nullptr));
  type.Property<&BookingPercent::total>("total", VX_PROVIDER(VXObjectPVPBookingINT, nullptr));
}

void BookingPercent::Initialize() {
  Booking::Initialize();
  if (part == nullptr) RefuseObject(this, "the percentage \"%n\" has no %n", VXStr::Ref("part"));
  if (total == nullptr) RefuseObject(this, "the percentage \"%n\" has no %n", VXStr::Ref("total"));
}

std::u16string BookingPercent::Convert(const BookingValue& value) {
  char text[64];
  // Zero-padded to five characters with two decimals: 7.5 prints as 07.50% and 25 as 25.00%.
  std::snprintf(text, sizeof text, "%05.2f%%", static_cast<double>(value.AsFloat()));
  return Ascii(text);
}

std::u16string BookingPercent::GetValue() { return Ratio(part, total, 100.0f, *this); }
