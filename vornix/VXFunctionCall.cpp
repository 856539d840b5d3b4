/*
 * Describes the properties and signals of the two call roots and registers all sixty-two generated
 * call classes. Each DescribeType keeps its signal indices in statics that stay -1 until it runs;
 * StartCall and Return raise their signals through them.
 */
#include "vornix/VXFunctionCall.h"

#include "vornix/VXHotseat.h"

#include "jy/core/Log.h"
#include "vornix/VXEnumPVP.h"

extern Jy::Log vornixLog;

namespace {

// The five call value types, for generating the families over them.
template <class... V>
struct CallValues {
  // One F<V> per value type: five classes.
  template <template <class> class F>
  static void AddEach() {
    VXRegisterTypes<F<V>...>();
  }
  template <template <class, class> class F, class A>
  static void AddRow() {
    VXRegisterTypes<F<A, V>...>();
  }
  // Every argument-result pair, with the argument outer: 25 classes.
  template <template <class, class> class F>
  static void AddGrid() {
    (AddRow<F, V>(), ...);
  }
};
using AllCallValues = CallValues<VXVoid, bool, std::int64_t, float, VXUcs2>;

}  // namespace

void FunctionCallerBase::DescribeType(VXTypeBuilder<FunctionCallerBase>& type) {
  type.Name("FunctionCallerBase").BaseType(true);
  // Saved with the run-time state bit, so a loaded state keeps its pending count.
  type.Property<&FunctionCallerBase::called>("Called", VX_PROVIDER(VXInt64PVP, 0),
                                             VXPropertyDesc::kSaved | 1);
  type.Property<&FunctionCallerBase::skipHotseat>("SkipHotseat", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&FunctionCallerBase::maxConcurrency>("maxConcurrency", VX_PROVIDER(VXInt64PVP, 1));
  SignalmaxConcurrencyReachedIndex = type.Signal<VXVoid>("maxConcurrencyReached");
}

bool FunctionCallerBase::IsPropertySerializable(const VXPropertyDesc& property) {
  // Decided by the function's SkipHotseat, which is false when no function is set.
  return SavedUnlessHotseatSkipped(*this, property, GetCallSkipHotSeat());
}

bool FunctionCallerBase::StartCall() {
  // A count at the top of its range (from a loaded state) admits no more.
  if (called > maxConcurrency || called == INT64_MAX) {
    Raise(SignalmaxConcurrencyReachedIndex, std::int64_t{0});
    return false;
  }
  ++called;
  return true;
}

void FunctionCallerBase::ReportNoFunction(const char* what) {
  // Never cleared, so each object warns at most once.
  if (mToldNoFunction) return;
  mToldNoFunction = true;
  JY_LOG(vornixLog, Jy::logWarning, "%n has no Function: %n does nothing", GetName(), what);
}

void FunctionCallBase::DescribeType(VXTypeBuilder<FunctionCallBase>& type) {
  type.Name("FunctionCallBase").BaseType(true);
  type.Property<&FunctionCallBase::skipHotseat>("SkipHotseat", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&FunctionCallBase::queueSize>("queueSize", VX_PROVIDER(VXInt64PVP, kDefaultQueueSize));
  type.Property<&FunctionCallBase::queueType>("queueType", VX_PROVIDER(VXQueueTypePVP, kQueue));
  Signalreturn_without_callIndex = type.Signal<VXVoid>("return_without_call");
}

bool FunctionCallBase::IsPropertySerializable(const VXPropertyDesc& property) {
  return SavedUnlessHotseatSkipped(*this, property, skipHotseat);
}

// 2 roots, 5 call bases, 25 calls, 5 caller bases and 25 callers make the 62.
void RegisterFunctionCallTypes() {
  VXRegisterTypes<FunctionCallerBase, FunctionCallBase>();
  AllCallValues::AddEach<FunctionCall_Base>();
  AllCallValues::AddGrid<FunctionCall>();
  AllCallValues::AddEach<FunctionCaller_Base>();
  AllCallValues::AddGrid<FunctionCaller>();
}
