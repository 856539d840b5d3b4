/*
 * Label tables for the index lists of the enum value provider: the entry index picks the label and
 * is also the value that gets stored.
 */
#include "vornix/VXEnumPVP.h"

VXStr VXQueueTypeList::GetLabel(std::uint32_t index) {
  static const char* const kLabels[kCount] = {"STACK", "QUEUE"};
  // Unchecked: index must be below kCount.
  return VXStr::Ref(kLabels[index]);
}

VXStr GameModeMultiSwitchModeList::GetLabel(std::uint32_t index) {
  static const char* const kLabels[kCount] = {"RUN_next",        "RUN_stop",           "NOT_run_next",
                                              "NOT_run_stop",    "PAUSED_next",        "PAUSED_stop",
                                              "NOT_PAUSED_next", "NOT_PAUSED_stop",    "ACTIVAED_next",
                                              "ACTIVAED_stop",   "NOT_ACTIVATED_next", "NOT_ACTIVATED_stop"};
  // Index must be below kCount (12).
  return VXStr::Ref(kLabels[index]);
}
