/*
 * Implements the booking interfaces' script slots. Each change slot looks up the SettingsHandler
 * that bound its booking and passes it the value wrapped as a BookingValue of its kind; it does
 * nothing while the booking is missing or unbound. The get slots read the booking's pair directly
 * and raise both signals, the actual value first. The time interface keeps a timer start taken
 * from the engine's game clock and turns the elapsed span into an add.
 */
#include "rvn/operatormenu/BookingInterfaces.h"

#include "rvn/operatormenu/SettingsHandler.h"
#include "rvn/runtime/VXTable.h"
#include "vornix/VXEngine.h"

namespace {

// The handler that bound the booking; null while unbound.
SettingsHandler* HandlerOf(::Booking* booking) {
  return booking != nullptr ? booking->GetHandler() : nullptr;
}

// Only reports a missing booking at Initialize. The slots still guard every call, because
// HandlerOf returns null for a null booking as well as an unbound one.
void RequireBooking(VXTarget* target, const void* booking) {
  if (booking == nullptr)
    RefuseObject(target, "the booking interface \"%n\" has no %n", VXStr::Ref("Booking"));
}

}  // namespace

// ---------------------------------------------------------------- INT

void BookingInterface_INT::DescribeType(VXTypeBuilder<BookingInterface_INT>& type) {
  type.Name("BookingInterface_INT");
  type.Property<&BookingInterface_INT::Booking>("Booking", VX_PROVIDER(VXObjectPVPBookingINT, nullptr), 0);
  type.Slot<&BookingInterface_INT::Oninc>("inc");
  type.Slot<&BookingInterface_INT::Onadd>("add");
  type.Slot<&BookingInterface_INT::Onset>("set");
  type.Slot<&BookingInterface_INT::OnsetMax>("setMax");
  type.Slot<&BookingInterface_INT::Onget>("get");
  // The signal ids are statics shared by every instance of this type, so each Raise uses the ids
  // registered here.
  sValueActual = type.Signal<std::int64_t>("valueActual");
  sValueAllTime = type.Signal<std::int64_t>("valueAllTime");
}

void BookingInterface_INT::Initialize() { RequireBooking(this, Booking); }

void BookingInterface_INT::Oninc() {
  if (SettingsHandler* handler = HandlerOf(Booking)) handler->IncBooking(Booking);
}

void BookingInterface_INT::Onadd(const std::int64_t& n) {
  if (SettingsHandler* handler = HandlerOf(Booking)) handler->AddBooking(Booking, BookingValue::Int(n));
}

void BookingInterface_INT::Onset(const std::int64_t& n) {
  if (SettingsHandler* handler = HandlerOf(Booking)) handler->SetBooking(Booking, BookingValue::Int(n));
}

void BookingInterface_INT::OnsetMax(const std::int64_t& n) {
  if (SettingsHandler* handler = HandlerOf(Booking)) handler->MaxBooking(Booking, BookingValue::Int(n));
}

void BookingInterface_INT::Onget() {
  // Without a booking both signals carry 0. With one, Get answers the handler's pair, or the
  // booking's defaults while it is unbound.
  const BookingValuePair pair =
      Booking != nullptr ? Booking->Get() : BookingValuePair{BookingValue::Int(0), BookingValue::Int(0)};
  Raise(sValueActual, pair.actual.AsInt());
  Raise(sValueAllTime, pair.allTime.AsInt());
}

// ---------------------------------------------------------------- String

void BookingInterface_String::DescribeType(VXTypeBuilder<BookingInterface_String>& type) {
  type.Name("BookingInterface_String");
  type.Property<&BookingInterface_String::Booking>("Booking", VX_PROVIDER(VXObjectPVPBookingString, nullptr));
  type.Slot<&BookingInterface_String::Onset>("set");
  type.Slot<&BookingInterface_String::Onget>("get");
  sValueActual = type.Signal<VXUcs2>("valueActual");
  sValueAllTime = type.Signal<VXUcs2>("valueAllTime");
}

void BookingInterface_String::Initialize() { RequireBooking(this, Booking); }

void BookingInterface_String::Onset(const VXUcs2& text) {
  if (SettingsHandler* handler = HandlerOf(Booking)) handler->SetBooking(Booking, BookingValue(text));
}

void BookingInterface_String::Onget() {
  const BookingValuePair pair =
      Booking != nullptr ? Booking->Get() : BookingValuePair{BookingValue(VXUcs2()), BookingValue(VXUcs2())};
  Raise(sValueActual, pair.actual.AsStr());
  Raise(sValueAllTime, pair.allTime.AsStr());
}

// ---------------------------------------------------------------- Time

void BookingInterface_Time::DescribeType(VXTypeBuilder<BookingInterface_Time>& type) {
  type.Name("BookingInterface_Time");
  type.Property<&BookingInterface_Time::Booking>("Booking", VX_PROVIDER(VXObjectPVPBookingTIME, nullptr));
  type.Slot<&BookingInterface_Time::Onadd>("add");
  type.Slot<&BookingInterface_Time::OnstartTimer>("startTimer");
  type.Slot<&BookingInterface_Time::OnaddTimeAndRestartTimer>("addTimeAndRestartTimer");
}

void BookingInterface_Time::Initialize() {
  // Reset at each Initialize, so an addTimeAndRestartTimer that comes before any startTimer counts
  // from clock 0.
  mTimerStart = 0.0f;
  RequireBooking(this, Booking);
}

void BookingInterface_Time::Onadd(const float& seconds) {
  if (SettingsHandler* handler = HandlerOf(Booking))
    handler->AddBooking(Booking, BookingValue::Float(seconds));
}

void BookingInterface_Time::OnstartTimer() {
  mTimerStart = GetEngine() != nullptr ? GetEngine()->GetGameClock() : 0.0f;
}

void BookingInterface_Time::OnaddTimeAndRestartTimer() {
  const float now = GetEngine() != nullptr ? GetEngine()->GetGameClock() : 0.0f;
  // Example: a timer started at 12.5 and called at 20.0 adds 7.5 seconds and restarts at 20.0. If
  // the clock has gone back, say to 3.0, the span is negative, nothing is added, and the start
  // still moves to now.
  const float elapsed = now - mTimerStart;
  if (elapsed > 0.0f) Onadd(elapsed);
  mTimerStart = now;
}
