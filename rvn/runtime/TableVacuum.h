#pragma once

#include <cstdint>

// A ball vacuum as the running table drives it: sorted by priority once the
// objects are initialised, then asked every running frame, in that order,
// until one reports that it handled the frame.
class TableVacuum {
 public:
  virtual ~TableVacuum() = default;
  // The list is ordered by the low 32 bits, signed, ascending.
  virtual std::int64_t GetVacuumPriority() const = 0;
  virtual bool IsVacuumEnabled() const = 0;
  virtual void InitPorszivo() = 0;
  // True: this frame is handled, no later vacuum is asked.
  virtual bool Process() = 0;
};
