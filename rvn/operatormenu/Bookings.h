#pragma once

#include <cstdint>
#include <string>

#include "rvn/operatormenu/GUIElements.h"
#include "vornix/BookingValue.h"
#include "vornix/VXObjectPVP.h"

class SettingsHandler;
class BookingINT;

// A booking's two values: since the last bookkeeping reset, and all-time.
struct BookingValuePair {
  BookingValue actual;
  BookingValue allTime;
};

// The value that stands for a missing one in derived bookings: the most
// negative finite float.
BookingValue UndefinedBookingValue();

// The running table's view of every booking page: the all-time values when
// set, those since the last reset otherwise. False without a running table.
bool BookingShowAllTime(VXEngine* engine);
void SetBookingShowAllTime(VXEngine* engine, bool allTime);

// A bookkeeping entry ("Booking"), one page of an audits folder: its values
// live in the settings handler's "booking" and "perm_booking" groups at its
// storage index. "statRank" above 0 lists it on the statistics screen
// (lower first); "measurement" is the unit key shown after the value.
//
//     page: name (blinking) / tag, "ALL-TIME" or "LAST RESET" / value unit
//     Enter switches the view of every page; Left and Right go to the
//     neighbouring page.
class Booking : public VXTargetClass<Booking, GUIFolderElement> {
 public:
  static constexpr std::int64_t kNotRanked = INT64_MIN;

  std::int64_t statRank = kNotRanked;
  VXUcs2 measurement;

  static void DescribeType(VXTypeBuilder<Booking>& type);

  // Announces EntryName and the measurement; refuses the table without a
  // settings handler.
  void Initialize() override;
  // The parent's tag and its selection, two digits: "B03".
  std::u16string GetTag() override;
  bool Enter() override;
  bool Left() override { return mParent != nullptr && mParent->Left(); }
  bool Right() override { return mParent != nullptr && mParent->Right(); }
  void Render(GUIDisplay& display) override;

  // The two values, from the handler (defaults while unbound).
  virtual BookingValuePair Get();
  // The text of a value of this kind.
  virtual std::u16string Convert(const BookingValue& value);
  // What a fresh or reset booking holds.
  virtual BookingValue GetDefault() { return BookingValue::Int(0); }
  // The text of the value in the current view.
  virtual std::u16string GetValue();

  // Set by the handler when it binds the booking.
  void Bind(SettingsHandler* handler, std::int32_t index) {
    mHandler = handler;
    mStorageIndex = index;
  }
  SettingsHandler* GetHandler() const { return mHandler; }
  std::int32_t GetStorageIndex() const { return mStorageIndex; }
  // The looked-up measurement.
  std::u16string Measurement() { return OperatorMenuTextU16(*this, measurement.view()); }

 protected:
  SettingsHandler* mHandler = nullptr;
  std::int32_t mStorageIndex = -1;
};

// A counter ("BookingINT"): the value as a whole decimal number.
class BookingINT : public VXTargetClass<BookingINT, Booking> {
 public:
  static void DescribeType(VXTypeBuilder<BookingINT>& type) { type.Name("BookingINT"); }
  std::u16string Convert(const BookingValue& value) override;
};

// A text ("BookingString"), empty when fresh.
class BookingString : public VXTargetClass<BookingString, Booking> {
 public:
  static void DescribeType(VXTypeBuilder<BookingString>& type) { type.Name("BookingString"); }
  BookingValue GetDefault() override { return BookingValue(VXUcs2()); }
};

// A time in seconds ("BookingTIME"): "hh:mm:ss", with the days and the
// looked-up "day" in front from one day on. Seconds round to the nearest
// whole one and carry into the minutes, as a clock does.
class BookingTIME : public VXTargetClass<BookingTIME, Booking> {
 public:
  static void DescribeType(VXTypeBuilder<BookingTIME>& type) { type.Name("BookingTIME"); }
  std::u16string Convert(const BookingValue& value) override;
  BookingValue GetDefault() override { return BookingValue::Float(0.0f); }
};

// An average ("BookingAverage") of "summa" over "count", in the summa's
// own text; "--" while the count is 0 or either is undefined. It keeps no
// value of its own.
class BookingAverage : public VXTargetClass<BookingAverage, Booking> {
 public:
  Booking* summa = nullptr;
  BookingINT* count = nullptr;

  static void DescribeType(VXTypeBuilder<BookingAverage>& type);
  // Refuses the table without both references.
  void Initialize() override;
  BookingValue GetDefault() override { return UndefinedBookingValue(); }
  std::u16string GetValue() override;
};

// A percentage ("BookingPercent") of "part" in "total": "05.25%"; "--"
// as for an average.
class BookingPercent : public VXTargetClass<BookingPercent, Booking> {
 public:
  Booking* part = nullptr;
  BookingINT* total = nullptr;

  static void DescribeType(VXTypeBuilder<BookingPercent>& type);
  // Refuses the table without both references.
  void Initialize() override;
  std::u16string Convert(const BookingValue& value) override;
  BookingValue GetDefault() override { return UndefinedBookingValue(); }
  std::u16string GetValue() override;
};

// References to bookings of each kind.
class VXObjectPVPBooking : public VXObjectPVP<Booking> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("Booking"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(Booking,True)"); }
};
class VXObjectPVPBookingINT : public VXObjectPVP<BookingINT> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("BookingINT"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(BookingINT,True)"); }
};
class VXObjectPVPBookingString : public VXObjectPVP<BookingString> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("BookingString"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(BookingString,True)"); }
};
class VXObjectPVPBookingTIME : public VXObjectPVP<BookingTIME> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("BookingTIME"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(BookingTIME,True)"); }
};
