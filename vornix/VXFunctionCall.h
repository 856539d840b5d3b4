#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "vornix/VXArrayPVP.h"
#include "vornix/VXEngine.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXPropertyValueProvider.h"
#include "vornix/VXTargetClass.h"

// Script subroutines. A function-call object (FunctionCall_<ARG>_<RET>) is a
// subroutine body: a started call raises its "Called" signal with the
// argument, the objects wired to it do the work and send the result into its
// "Return" slot. Function-caller objects (FunctionCaller_<ARG>_<RET>) are the
// call sites: "Call" offers a call to the function named by "Function",
// "calling" tells when it starts and "Return" carries its result back to this
// caller only. A busy function keeps further calls waiting in its queue,
// which the saved state carries with the running call.
//
// Both families are generated over the argument and the result type, each one
// of VXVoid, bool, std::int64_t, float and VXUcs2 (the tokens VOID, BOOL,
// INT, FLOAT and STRING of the type names).

class FunctionCallerBase;

// The token and value provider of a call value type.
template <class T>
struct VXCallValue;
template <>
struct VXCallValue<VXVoid> {
  static constexpr const char* kToken = "VOID";
  using Provider = VXVoidPVP;
};
template <>
struct VXCallValue<bool> {
  static constexpr const char* kToken = "BOOL";
  using Provider = VXBoolPVP;
};
template <>
struct VXCallValue<std::int64_t> {
  static constexpr const char* kToken = "INT";
  using Provider = VXInt64PVP;
};
template <>
struct VXCallValue<float> {
  static constexpr const char* kToken = "FLOAT";
  using Provider = VXFloatPVP;
};
template <>
struct VXCallValue<VXUcs2> {
  static constexpr const char* kToken = "STRING";
  using Provider = VXUcs2PVP;
};

namespace vxdetail {
// "<family>_<argument token>_<suffix>", built once per class and kept for the
// process.
template <class Class>
const char* CallTypeName(const char* family, const char* argument, const char* suffix) {
  static const std::array<char, 48> text = [&] {
    std::array<char, 48> out{};
    std::snprintf(out.data(), out.size(), "%s_%s_%s", family, argument, suffix);
    return out;
  }();
  return text.data();
}
}  // namespace vxdetail

// One pending call: the caller that made it (null: no call) and its argument.
template <class T>
struct FCStackEntry {
  FunctionCallerBase* caller = nullptr;
  T value{};

  FCStackEntry() = default;
  FCStackEntry(FunctionCallerBase* from, const T& argument) : caller(from), value(argument) {}
  bool operator==(const FCStackEntry& other) const {
    return caller == other.caller && VXValueEquals(value, other.value);
  }
};
template <class T>
struct Jy::IsRelocatable<FCStackEntry<T>> : std::true_type {};

// The call site. Called counts its calls that were accepted and have neither
// returned nor been taken back; a call is refused once Called exceeds
// maxConcurrency, so maxConcurrency + 1 calls may be pending.
class FunctionCallerBase : public VXTargetClass<FunctionCallerBase, VXTarget> {
 public:
  std::int64_t called = 0;
  bool skipHotseat = false;
  std::int64_t maxConcurrency = 1;

  static inline std::int32_t SignalmaxConcurrencyReachedIndex = -1;

  static void DescribeType(VXTypeBuilder<FunctionCallerBase>& type);

  // In hot-seat saves the caller follows its function: its pending count is
  // kept or swapped together with the function's queue and running call.
  bool IsPropertySerializable(const VXPropertyDesc& property) override;
  void Reset() override { called = 0; }

  // Whether the function this caller calls keeps one state for all players.
  virtual bool GetCallSkipHotSeat() = 0;
  virtual void CallCalling(const void* argument) = 0;
  virtual void CallReturn(const void* result) = 0;

  // Admission: counts the call, or raises "maxConcurrencyReached" and
  // refuses it.
  bool StartCall();
  // One pending call fewer (a count loaded from a state stays in range).
  void Uncount() {
    if (called > INT64_MIN) --called;
  }

 protected:
  // A caller without a function does nothing; the table is told once.
  void ReportNoFunction(const char* what);

 private:
  bool mToldNoFunction = false;
};

// References to callers, by name or object index.
class VXObjectPVPFunctionCallerBase : public VXObjectPVP<FunctionCallerBase> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("FunctionCallerBase"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(FunctionCallerBase,True)"); }
};

// The provider of a call entry: saved as the caller's 16-bit object index
// (0xFFFF for none) and the argument in its own provider's form. Entries
// have no text form, and two entries are the same when their callers are,
// so a running call is saved exactly when there is one.
template <class T, class PVP = typename VXCallValue<T>::Provider>
class VXFCStackEntryPVP : public VXPropertyValueProvider<FCStackEntry<T>> {
 public:
  using Entry = FCStackEntry<T>;

  VXObjectPVPFunctionCallerBase callerProvider;
  PVP valueProvider;

  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("FCStackEntry"); }
  VXStr GetSignature() override { return VXStr::Ref("FCStackEntry"); }

  VXStr ToStringValue(VXEngine* engine, const Entry& entry) override {
    Jy::String text;
    text.format("%n calls(%n)", callerProvider.ToStringValue(engine, entry.caller),
                valueProvider.ToStringValue(engine, entry.value));
    return VXStorageOf(engine).Allocate(text.data, static_cast<std::uint32_t>(text.length));
  }
  // The word None is no call; any other text is refused and keeps the default.
  Entry ParseValue(VXEngine* engine, const Jy::PureString& text) override {
    if (text.data != nullptr) this->SetErrorText(engine, "a call entry has no text form");
    return this->m_DefaultValue;
  }
  void SaveTyped(DataBufferIOHandler& handler, const Entry& entry, std::uint32_t version) override {
    callerProvider.SaveTyped(handler, entry.caller, version);
    valueProvider.SaveTyped(handler, entry.value, version);
  }
  // A missing or foreign index gives no caller; the argument is read all the same.
  void LoadTyped(VXEngine* engine, DataBufferIOHandler& handler, Entry& entry,
                 std::uint32_t version) override {
    callerProvider.LoadTyped(engine, handler, entry.caller, version);
    if (callerProvider.HasError()) {
      this->SetErrorText(engine, callerProvider.GetErrorText().view());
      callerProvider.ResetError();
    }
    valueProvider.LoadTyped(engine, handler, entry.value, version);
  }
  std::int32_t CompareValues(const Entry& a, const Entry& b) override { return a.caller == b.caller ? 0 : 1; }
};

// The waiting calls of a function: the array provider over entries, which
// refuses text like its elements.
template <class T>
class VXFCStackEntryArrayPVP : public VXArrayPVP<FCStackEntry<T>, VXFCStackEntryPVP<T>> {
 public:
  using Array = Jy::DynamicArray<FCStackEntry<T>>;
  Array ParseValue(VXEngine* engine, const Jy::PureString& text) override {
    if (text.data != nullptr) this->SetErrorText(engine, "a call queue has no text form");
    return this->m_DefaultValue;
  }
};

// The subroutine body's object: at most one call runs; others wait in the
// queue (STACK runs the newest next, QUEUE the oldest) up to queueSize.
class FunctionCallBase : public VXTargetClass<FunctionCallBase, VXTarget> {
 public:
  static constexpr std::int32_t kStack = 0;
  static constexpr std::int32_t kQueue = 1;
  static constexpr std::int64_t kDefaultQueueSize = 42;

  bool skipHotseat = false;
  std::int64_t queueSize = kDefaultQueueSize;
  std::int32_t queueType = kQueue;

  static inline std::int32_t Signalreturn_without_callIndex = -1;

  static void DescribeType(VXTypeBuilder<FunctionCallBase>& type);

  // With "HotseatSaveMode" set, an object with SkipHotseat keeps its state
  // out of the per-player states.
  bool IsPropertySerializable(const VXPropertyDesc& property) override;

  // Raises "Called" with the argument.
  virtual void CallCalled(const void* argument) = 0;

  // Offers a call its caller has already counted: started at once when idle,
  // else queued while fewer than queueSize calls wait. False when the queue
  // was full and the call dropped (no signal to either side).
  template <class T>
  bool Call(FCStackEntry<T>& inProgress, Jy::DynamicArray<FCStackEntry<T>>& queue, FunctionCallerBase* caller,
            const T& argument);
  // Ends the running call (its caller raises "Return" with the result), or
  // raises "return_without_call" when none runs; then, if that left the
  // object idle, starts the next waiting call.
  template <class T>
  void Return(FCStackEntry<T>& inProgress, Jy::DynamicArray<FCStackEntry<T>>& queue, const void* result);
  // Withdraws the caller's waiting call that would start last.
  template <class T>
  void CancelIfNotStarted(Jy::DynamicArray<FCStackEntry<T>>& queue, FunctionCallerBase* caller);

 private:
  // Signals may start, end or cancel calls: the running call is read again
  // after each one.
  template <class T>
  void Start(FCStackEntry<T>& inProgress, const T& argument);
};

template <class T>
void FunctionCallBase::Start(FCStackEntry<T>& inProgress, const T& argument) {
  inProgress.caller->CallCalling(&argument);
  if (inProgress.caller != nullptr) CallCalled(&argument);
}

template <class T>
bool FunctionCallBase::Call(FCStackEntry<T>& inProgress, Jy::DynamicArray<FCStackEntry<T>>& queue,
                            FunctionCallerBase* caller, const T& argument) {
  if (inProgress.caller == nullptr) {
    inProgress.caller = caller;
    const T value = argument;  // the signal's value may change while it is delivered
    Start(inProgress, value);
    return true;
  }
  if (queue.count >= queueSize) return false;
  if (queueType == kStack) {
    queue.add(FCStackEntry<T>(caller, argument));
  } else {
    queue.addAt(0, FCStackEntry<T>(caller, argument));
  }
  return true;
}

template <class T>
void FunctionCallBase::Return(FCStackEntry<T>& inProgress, Jy::DynamicArray<FCStackEntry<T>>& queue,
                              const void* result) {
  if (inProgress.caller != nullptr) {
    FunctionCallerBase* caller = inProgress.caller;
    inProgress.caller = nullptr;
    caller->Uncount();
    caller->CallReturn(result);
  } else {
    Raise(Signalreturn_without_callIndex, std::int64_t{0});
  }
  // A handler of those signals may have started a call: it keeps the object,
  // and the waiting calls wait for its return.
  if (inProgress.caller != nullptr || queue.count == 0) return;
  const FCStackEntry<T> next = queue[queue.count - 1];
  queue.removeAt(queue.count - 1);
  inProgress = next;
  Start(inProgress, next.value);
}

template <class T>
void FunctionCallBase::CancelIfNotStarted(Jy::DynamicArray<FCStackEntry<T>>& queue,
                                          FunctionCallerBase* caller) {
  for (std::int32_t i = 0; i < queue.count; ++i) {
    if (queue[i].caller != caller) continue;
    queue.removeAt(i);
    caller->Uncount();
    return;
  }
}

// The function-call family of one argument type: the running call and the
// waiting ones, both in the saved state.
template <class A>
class FunctionCall_Base : public VXTargetClass<FunctionCall_Base<A>, FunctionCallBase> {
 public:
  using Entry = FCStackEntry<A>;
  using EntryArray = Jy::DynamicArray<Entry>;
  using EntryProvider = VXFCStackEntryPVP<A>;
  using QueueProvider = VXFCStackEntryArrayPVP<A>;
  // Run-time state that the saved state carries (bit 0 marks it).
  static constexpr std::int32_t kStateFlags = VXPropertyDesc::kSaved | 1;

  Entry callInProgress;
  EntryArray queue;

  static inline std::int32_t SignalCalledIndex = -1;

  static void DescribeType(VXTypeBuilder<FunctionCall_Base>& type) {
    type.Name(vxdetail::CallTypeName<FunctionCall_Base>("FunctionCall", VXCallValue<A>::kToken, "Base"))
        .BaseType(true);
    type.template Property<&FunctionCall_Base::callInProgress>(
        "CallInProgress", VX_PROVIDER(EntryProvider, Entry()), kStateFlags);
    type.template Property<&FunctionCall_Base::queue>("Queue", VX_PROVIDER(QueueProvider, EntryArray()),
                                                      kStateFlags);
    SignalCalledIndex = type.template Signal<A>("Called");
  }

  void CallCalled(const void* argument) override { this->RaiseSignal(SignalCalledIndex, argument); }
  void Reset() override {
    queue.removeAll();
    callInProgress.caller = nullptr;
  }
  bool Offer(FunctionCallerBase* caller, const A& argument) {
    return this->Call(callInProgress, queue, caller, argument);
  }
};

template <class A, class R>
class FunctionCaller;

template <class A, class R>
class FunctionCall : public VXTargetClass<FunctionCall<A, R>, FunctionCall_Base<A>> {
 public:
  // Loaded call records name their callers by index: a record whose object
  // is no caller of this signature (or none, in the queue) is dropped, as
  // its signals would carry values of another type.
  bool PostLoad() override;
  static const char* TypeName() {
    return vxdetail::CallTypeName<FunctionCall>("FunctionCall", VXCallValue<A>::kToken,
                                                VXCallValue<R>::kToken);
  }
  static void DescribeType(VXTypeBuilder<FunctionCall>& type) {
    type.Name(TypeName());
    type.template Slot<&FunctionCall::OnReturn>("Return");
  }
  void OnReturn(const R& result) { this->Return(this->callInProgress, this->queue, &result); }
};

// References to the function-call objects of one argument and result type.
template <class A, class R>
class VXObjectPVPFunctionCall : public VXObjectPVP<FunctionCall<A, R>> {
 public:
  VXStr GetSignature() override { return VXStr::Ref(FunctionCall<A, R>::TypeName()); }
  VXStr GetDefinition(std::int32_t) override {
    static const std::array<char, 80> text = [] {
      std::array<char, 80> out{};
      std::snprintf(out.data(), out.size(), "ObjectSelector(%s,True)", FunctionCall<A, R>::TypeName());
      return out;
    }();
    return VXStr::Ref(text.data());
  }
};

// The call site of one argument type: the slots "Call", "cancel" and
// "cancelIfNotStarted" and the signal "calling".
template <class A>
class FunctionCaller_Base : public VXTargetClass<FunctionCaller_Base<A>, FunctionCallerBase> {
 public:
  static inline std::int32_t SignalcallingIndex = -1;

  static void DescribeType(VXTypeBuilder<FunctionCaller_Base>& type) {
    type.Name(vxdetail::CallTypeName<FunctionCaller_Base>("FunctionCaller", VXCallValue<A>::kToken, "Base"))
        .BaseType(true);
    type.template Slot<&FunctionCaller_Base::SlotHandlercancelIfNotStarted>("cancelIfNotStarted");
    type.template Slot<&FunctionCaller_Base::Oncancel>("cancel");
    type.template Slot<&FunctionCaller_Base::OnCall>("Call");
    SignalcallingIndex = type.template Signal<A>("calling");
  }

  virtual FunctionCall_Base<A>* GetCallFunction() = 0;
  void CallCalling(const void* argument) override { this->RaiseSignal(SignalcallingIndex, argument); }

  void OnCall(const A& argument) {
    FunctionCall_Base<A>* function = GetCallFunction();
    if (function == nullptr) return this->ReportNoFunction("Call");
    if (!this->StartCall()) return;
    // A dropped call never returns: it gives its unit of the allowance back.
    if (!function->Offer(this, argument)) this->Uncount();
  }
  // Abandons this caller's running call (its body gets no signal) and
  // withdraws one of its waiting calls.
  void Oncancel() {
    FunctionCall_Base<A>* function = GetCallFunction();
    if (function == nullptr) return this->ReportNoFunction("cancel");
    if (function->callInProgress.caller == this) {
      this->Uncount();
      function->callInProgress.caller = nullptr;
    }
    function->CancelIfNotStarted(function->queue, this);
  }
  void SlotHandlercancelIfNotStarted() {
    FunctionCall_Base<A>* function = GetCallFunction();
    if (function == nullptr) return this->ReportNoFunction("cancelIfNotStarted");
    function->CancelIfNotStarted(function->queue, this);
  }
};

template <class A, class R>
class FunctionCaller : public VXTargetClass<FunctionCaller<A, R>, FunctionCaller_Base<A>> {
 public:
  using FunctionProvider = VXObjectPVPFunctionCall<A, R>;

  FunctionCall<A, R>* function = nullptr;

  static inline std::int32_t SignalReturnIndex = -1;

  static const char* TypeName() {
    return vxdetail::CallTypeName<FunctionCaller>("FunctionCaller", VXCallValue<A>::kToken,
                                                  VXCallValue<R>::kToken);
  }
  static void DescribeType(VXTypeBuilder<FunctionCaller>& type) {
    type.Name(TypeName());
    type.template Property<&FunctionCaller::function>("Function", VX_PROVIDER(FunctionProvider, nullptr));
    SignalReturnIndex = type.template Signal<R>("Return");
  }

  bool GetCallSkipHotSeat() override { return function != nullptr && function->skipHotseat; }
  void CallReturn(const void* result) override { this->RaiseSignal(SignalReturnIndex, result); }
  FunctionCall_Base<A>* GetCallFunction() override { return function; }
};

template <class A, class R>
bool FunctionCall<A, R>::PostLoad() {
  const VXStr callerType = VXStr::Ref(FunctionCaller<A, R>::TypeName());
  auto fits = [&](const FunctionCallerBase* caller) {
    return caller != nullptr && VXTarget::IsInstanceOf(caller->GetDesc(), callerType);
  };
  if (!fits(this->callInProgress.caller)) this->callInProgress.caller = nullptr;
  for (std::int32_t i = this->queue.count - 1; i >= 0; --i) {
    if (!fits(this->queue[i].caller)) this->queue.removeAt(i);
  }
  return false;
}

// The C++ names of the generated classes, as the script knows them.
#define VX_CALL_RESULT_ALIASES(ARG, A, RET, R)               \
  using FunctionCall_##ARG##_##RET = FunctionCall<A, R>;     \
  using FunctionCaller_##ARG##_##RET = FunctionCaller<A, R>; \
  using VXObjectPVPFunctionCall_##ARG##_##RET = VXObjectPVPFunctionCall<A, R>;
#define VX_CALL_ALIASES(ARG, A)                               \
  using FunctionCall_##ARG##_Base = FunctionCall_Base<A>;     \
  using FunctionCaller_##ARG##_Base = FunctionCaller_Base<A>; \
  VX_CALL_RESULT_ALIASES(ARG, A, VOID, VXVoid)                \
  VX_CALL_RESULT_ALIASES(ARG, A, BOOL, bool)                  \
  VX_CALL_RESULT_ALIASES(ARG, A, INT, std::int64_t)           \
  VX_CALL_RESULT_ALIASES(ARG, A, FLOAT, float)                \
  VX_CALL_RESULT_ALIASES(ARG, A, STRING, VXUcs2)
VX_CALL_ALIASES(VOID, VXVoid)
VX_CALL_ALIASES(BOOL, bool)
VX_CALL_ALIASES(INT, std::int64_t)
VX_CALL_ALIASES(FLOAT, float)
VX_CALL_ALIASES(STRING, VXUcs2)
#undef VX_CALL_ALIASES
#undef VX_CALL_RESULT_ALIASES

// Lists the sixty-two classes of both families with the type initializer:
// the two roots, the call bases, the calls (argument outer, result inner, in
// token order), the caller bases, the callers.
void RegisterFunctionCallTypes();
