/*
 * Lets scripts gather events from many places into one output. Each reporter holds a reference to
 * one box of its value type. On "report", it raises that box's "Report" signal with the value, so
 * receivers wired to the box see the reports of every reporter that references it. The reference
 * property names the box's type and selector through a provider. The box's DescribeType must run
 * before any report, since it sets the signal index the reporters raise. Assert boxes only keep a
 * text and ignore their input.
 */
#pragma once

#include <cstdint>

#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"
#include "vornix/stock/StockSupport.h"

// --- report boxes and reporters -------------------------------------------------------

// A collecting point with one output, "Report", fed by any number of
// reporters that reference it.
template <class C, class T>
class ReportBoxOf : public VXTargetClass<C, VXTarget> {
 public:
  using Value = T;
  // The index of "Report" among the box type's signals. It is -1 until DescribeType runs, and one
  // value is shared by all boxes of class C, which lets a reporter raise it on whichever box it
  // references.
  static inline std::int32_t sReport = -1;

  static void DescribeType(VXTypeBuilder<C>& type) {
    // C supplies kTypeName, so each concrete box names itself while the signal code lives here
    // once.
    type.Name(C::kTypeName);
    sReport = type.template Signal<T>("Report");
  }
};

class ReportBoxVOID : public ReportBoxOf<ReportBoxVOID, VXVoid> {
 public:
  static constexpr const char* kTypeName = "ReportBoxVOID";
  // Returned by VXObjectPVPReportBox as the definition of a reporter's ReportBox property.
  static constexpr const char* kSelector = "ObjectSelector(ReportBoxVOID,True)";
};
class ReportBoxBOOL : public ReportBoxOf<ReportBoxBOOL, bool> {
 public:
  static constexpr const char* kTypeName = "ReportBoxBOOL";
  static constexpr const char* kSelector = "ObjectSelector(ReportBoxBOOL,True)";
};
class ReportBoxINT : public ReportBoxOf<ReportBoxINT, std::int64_t> {
 public:
  static constexpr const char* kTypeName = "ReportBoxINT";
  static constexpr const char* kSelector = "ObjectSelector(ReportBoxINT,True)";
};
class ReportBoxFLOAT : public ReportBoxOf<ReportBoxFLOAT, float> {
 public:
  static constexpr const char* kTypeName = "ReportBoxFLOAT";
  static constexpr const char* kSelector = "ObjectSelector(ReportBoxFLOAT,True)";
};
class ReportBoxSTRING : public ReportBoxOf<ReportBoxSTRING, VXUcs2> {
 public:
  static constexpr const char* kTypeName = "ReportBoxSTRING";
  static constexpr const char* kSelector = "ObjectSelector(ReportBoxSTRING,True)";
};

// The reference of a reporter to its box.
template <class Box>
class VXObjectPVPReportBox : public VXObjectPVP<Box> {
 public:
  // Both the signature and the definition come from the box class, so one template serves every
  // value type; the int argument is ignored.
  VXStr GetSignature() override { return VXStr::Ref(Box::kTypeName); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref(Box::kSelector); }
};

// Hands every "report" on through its box's "Report", as if the box had
// emitted it; without a box the report is dropped.
template <class C, class Box>
class ReporterOf : public VXTargetClass<C, VXTarget> {
 public:
  using Value = typename Box::Value;
  // The box this reporter feeds; while it is null, reports are dropped.
  Box* reportBox = nullptr;

  static void DescribeType(VXTypeBuilder<C>& type) {
    type.Name(C::kTypeName);
    type.template Property<&C::reportBox>("ReportBox", VX_PROVIDER(VXObjectPVPReportBox<Box>, nullptr), 0);
    type.template Slot<&C::Onreport>("report");
  }
  // Value is the box's value type, so a reporter takes exactly what its box's "Report" carries.
  void Onreport(const Value& value) {
    // Raised on the box, not on the reporter, so receivers connected to the box's "Report" get the
    // value. For VXVoid, StockPortValue passes the engine's zero value instead of the address of
    // the empty input.
    if (reportBox != nullptr) reportBox->RaiseSignal(Box::sReport, StockPortValue(value));
  }
  // Nothing to prepare: the reporter's only state is its reference.
  void Initialize() override {}
};

class ReporterVOID : public ReporterOf<ReporterVOID, ReportBoxVOID> {
 public:
  static constexpr const char* kTypeName = "ReporterVOID";
};
class ReporterBOOL : public ReporterOf<ReporterBOOL, ReportBoxBOOL> {
 public:
  static constexpr const char* kTypeName = "ReporterBOOL";
};
class ReporterINT : public ReporterOf<ReporterINT, ReportBoxINT> {
 public:
  static constexpr const char* kTypeName = "ReporterINT";
};
class ReporterFLOAT : public ReporterOf<ReporterFLOAT, ReportBoxFLOAT> {
 public:
  static constexpr const char* kTypeName = "ReporterFLOAT";
};
class ReporterSTRING : public ReporterOf<ReporterSTRING, ReportBoxSTRING> {
 public:
  static constexpr const char* kTypeName = "ReporterSTRING";
};

// --- assert boxes ------------------------------------------------------------------------

// Inert: a text kept with the table state, and inputs that change nothing,
// so a script with assert boxes runs as one without them.
class AssertBoxBase : public VXTargetClass<AssertBoxBase, VXTarget> {
 public:
  // Filled through the property set up in DescribeType; no shown code reads it.
  VXUcs2 text;

  static void DescribeType(VXTypeBuilder<AssertBoxBase>& type) {
    // BaseType(true) is set on the shared base of the typed assert boxes below.
    type.Name("AssertBoxBase").BaseType(true);
    // The property name is kept as it stands; the provider gives a null default text.
    type.Property<&AssertBoxBase::text>("haFalse_akkor_megall",
                                        VX_PROVIDER(VXUcs2PVP, static_cast<const char*>(nullptr)));
  }
};

template <class C, class T>
class AssertBoxOf : public VXTargetClass<C, AssertBoxBase> {
 public:
  // Registers only the name and "input"; the text property comes from AssertBoxBase.
  static void DescribeType(VXTypeBuilder<C>& type) {
    type.Name(C::kTypeName);
    type.template Slot<&C::Oninput>("input");
  }
  // Takes the value and raises nothing, which is what keeps assert boxes inert.
  void Oninput(const T&) {}
};

class AssertBoxVOID : public AssertBoxOf<AssertBoxVOID, VXVoid> {
 public:
  static constexpr const char* kTypeName = "AssertBoxVOID";
};
class AssertBoxINT : public AssertBoxOf<AssertBoxINT, std::int64_t> {
 public:
  static constexpr const char* kTypeName = "AssertBoxINT";
};
class AssertBoxFLOAT : public AssertBoxOf<AssertBoxFLOAT, float> {
 public:
  static constexpr const char* kTypeName = "AssertBoxFLOAT";
};
class AssertBoxSTRING : public AssertBoxOf<AssertBoxSTRING, VXUcs2> {
 public:
  static constexpr const char* kTypeName = "AssertBoxSTRING";
};
