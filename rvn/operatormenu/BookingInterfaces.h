#pragma once

#include <cstdint>

#include "rvn/operatormenu/Bookings.h"

// What table scripts feed bookings through: each slot goes to the table's
// settings handler, which changes both values of the "Booking" at once (or
// nothing in a split-screen or match game). Each interface refuses the
// table at load without its booking.
//
//     "BookingInterface_INT":    inc, add n, set n, setMax n, get ->
//                                valueActual, valueAllTime
//     "BookingInterface_String": set t, get -> valueActual, valueAllTime
//     "BookingInterface_Time":   add seconds, startTimer,
//                                addTimeAndRestartTimer (the script clock)
class BookingInterface_INT : public VXTargetClass<BookingInterface_INT, VXTarget> {
 public:
  static inline std::int32_t sValueActual = -1;
  static inline std::int32_t sValueAllTime = -1;

  BookingINT* Booking = nullptr;

  static void DescribeType(VXTypeBuilder<BookingInterface_INT>& type);
  void Initialize() override;

  void Oninc();
  void Onadd(const std::int64_t& n);
  void Onset(const std::int64_t& n);
  void OnsetMax(const std::int64_t& n);
  void Onget();
};

class BookingInterface_String : public VXTargetClass<BookingInterface_String, VXTarget> {
 public:
  static inline std::int32_t sValueActual = -1;
  static inline std::int32_t sValueAllTime = -1;

  BookingString* Booking = nullptr;

  static void DescribeType(VXTypeBuilder<BookingInterface_String>& type);
  void Initialize() override;

  void Onset(const VXUcs2& text);
  void Onget();
};

class BookingInterface_Time : public VXTargetClass<BookingInterface_Time, VXTarget> {
 public:
  BookingTIME* Booking = nullptr;

  static void DescribeType(VXTypeBuilder<BookingInterface_Time>& type);
  // The timer starts at clock 0.
  void Initialize() override;

  void Onadd(const float& seconds);
  void OnstartTimer();
  // Adds the time since the timer started (when positive), then restarts it.
  void OnaddTimeAndRestartTimer();

 private:
  float mTimerStart = 0.0f;
};
