/*
 * Specializes the stock routing, switching and reporting templates for DMI_AND_Data_Ref, so a
 * display reference can be copied, chosen between, held and reported like any other routed value.
 * Each type only supplies its type name, through kTypeName or a DescribeType that registers it;
 * the behaviour comes from the base template. The cast type is the one exception, adding a slot
 * that drops the reference and fires a plain void signal.
 */
#pragma once

#include "rvn/dotmatrix/Event.h"
#include "vornix/VXGameModeSwitch.h"
#include "vornix/stock/Cases.h"
#include "vornix/stock/RandomSwitches.h"
#include "vornix/stock/Replicators.h"
#include "vornix/stock/Reporters.h"
#include "vornix/stock/Switches.h"

// The stock routing objects over display references: an event's report
// travels unchanged through them to the next event's emit_on_this.

// Turns a display report into a plain trigger.
class Cast_DMI_AND_Data_Ref_VOID : public VXTargetClass<Cast_DMI_AND_Data_Ref_VOID, VXTarget> {
 public:
  // Holds -1 until DescribeType registers the signal, so Oncast raises a valid index only after
  // the type has been described.
  static inline std::int32_t sSignal = -1;
  static void DescribeType(VXTypeBuilder<Cast_DMI_AND_Data_Ref_VOID>& type) {
    type.Name("Cast_DMI_AND_Data_Ref_VOID");
    type.Slot<&Cast_DMI_AND_Data_Ref_VOID::Oncast>("cast");
    sSignal = type.Signal<VXVoid>("signal");
  }
  // The reference's content is ignored; only the plain signal fires.
  void Oncast(const DMI_AND_Data_Ref&) { Raise(sSignal); }
};

class ReplicatorDMI_AND_Data_Ref : public VXReplicator<ReplicatorDMI_AND_Data_Ref, DMI_AND_Data_Ref, 32> {
 public:
  static void DescribeType(VXTypeBuilder<ReplicatorDMI_AND_Data_Ref>& type) {
    Describe(type, "ReplicatorDMI_AND_Data_Ref");
  }
};
class CaseDMI_AND_Data_Ref : public CaseOf<CaseDMI_AND_Data_Ref, DMI_AND_Data_Ref, 8> {
 public:
  static constexpr const char* kTypeName = "CaseDMI_AND_Data_Ref";
};
class StateDiverterDMI_AND_Data_Ref
    : public StateDiverterOf<StateDiverterDMI_AND_Data_Ref, DMI_AND_Data_Ref> {
 public:
  static constexpr const char* kTypeName = "StateDiverterDMI_AND_Data_Ref";
};
// Supplies the switch type names for display references; GameModeSwitch below is built with false,
// matching the absent NG name.
template <>
struct VXSwitchNames<DMI_AND_Data_Ref> {
  static constexpr const char* kPlain = "GameModeSwitchDMI_AND_Data_Ref";
  static constexpr const char* kNG = nullptr;  // there is no NG switch of display references
};
using GameModeSwitchDMI_AND_Data_Ref = GameModeSwitch<DMI_AND_Data_Ref, false>;
class CircularRandomSwitchDMI_AND_DataRef
    : public CircularRandomSwitchOf<CircularRandomSwitchDMI_AND_DataRef, DMI_AND_Data_Ref> {
 public:
  static constexpr const char* kTypeName = "CircularRandomSwitchDMI_AND_DataRef";
};
class ReportBoxDMI_AND_Data_Ref : public ReportBoxOf<ReportBoxDMI_AND_Data_Ref, DMI_AND_Data_Ref> {
 public:
  static constexpr const char* kTypeName = "ReportBoxDMI_AND_Data_Ref";
  // Selector definition used when editing a property that points at one of these report boxes.
  static constexpr const char* kSelector = "ObjectSelector(ReportBoxDMI_AND_Data_Ref,True)";
};
using VXObjectPVPReportBoxDMI_AND_Data_Ref = VXObjectPVPReportBox<ReportBoxDMI_AND_Data_Ref>;
class ReporterDMI_AND_Data_Ref : public ReporterOf<ReporterDMI_AND_Data_Ref, ReportBoxDMI_AND_Data_Ref> {
 public:
  static constexpr const char* kTypeName = "ReporterDMI_AND_Data_Ref";
};
class StateSwitchDMI_AND_Data_Ref : public StateSwitchOf<StateSwitchDMI_AND_Data_Ref, DMI_AND_Data_Ref> {
 public:
  static constexpr const char* kTypeName = "StateSwitchDMI_AND_Data_Ref";
};
class StateCaseDMI_AND_Data_Ref : public StateCaseOf<StateCaseDMI_AND_Data_Ref, DMI_AND_Data_Ref, 8> {
 public:
  static constexpr const char* kTypeName = "StateCaseDMI_AND_Data_Ref";
};
