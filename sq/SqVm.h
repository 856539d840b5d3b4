#pragma once

// The VM state and the interpreter: value stack, call frames, captured
// variables, the member access rules, calls to script and native functions,
// and error raising.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sq/SqClass.h"
#include "sq/SqFunction.h"
#include "sq/SqObject.h"
#include "sq/SqTable.h"

namespace Sq {

// Bounds that keep outside text from exhausting the native stack or memory;
// crossing one is a script error.
inline constexpr SQInteger kDefaultStackSize = 1024;
inline constexpr SQInteger kMaxStackSize = 1 << 18;  // value slots
inline constexpr size_t kMaxCallDepth = 10000;       // script frames
inline constexpr int kMaxNesting = 200;              // native <-> script re-entries
inline constexpr size_t kMaxStringLength = size_t{1} << 24;
inline constexpr SQInteger kNativeStackReserve = 20;  // free slots a native may count on

enum class Found { Yes, No, Error };

struct CallInfo {
  SQObjectPtr closure;  // script or native closure
  SQInteger base = 0;   // stack index of "this"
  int32_t ip = 0;
  bool root = false;         // returning from it ends the current run
  SQObjectPtr ctorInstance;  // a constructor call answers this instance
};

struct RefEntry {
  SQObjectPtr object;
  SQUnsignedInteger count = 0;
};

}  // namespace Sq

struct SQVM {
  explicit SQVM(SQInteger initialStack);
  ~SQVM();
  SQVM(const SQVM&) = delete;
  SQVM& operator=(const SQVM&) = delete;

  // Frees every object; the VM must not be used afterwards.
  void shutdown();

  // Stack.
  bool ensureStack(SQInteger size);
  void push(const SQObjectPtr& o);  // fatal stop when the stack is full
  void pushNull();
  void dropTo(SQInteger newTop);
  SQObjectPtr& at(SQInteger abs) { return _stack[static_cast<size_t>(abs)]; }
  // Absolute index of an API index in the current frame; false when outside.
  bool absIndex(SQInteger idx, SQInteger& abs) const;

  // Errors: set the last error and answer false.
  bool raise(std::string_view message);
  bool raiseIndex(const SQObject& key);
  void notifyError();

  // Calls f with the nargs values at base.. (the first is "this"). On return
  // the arguments are gone (top == base), whatever the outcome.
  bool call(const SQObjectPtr& f, SQInteger nargs, SQInteger base, SQObjectPtr& result, bool raiseerror);

  // Member access with metamethods and default delegates.
  Sq::Found get(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& out);
  bool getOrRaise(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& out);
  bool set(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& value);
  bool newSlot(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& value, bool isStatic);
  bool rawGet(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& out);
  bool rawSet(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& value);
  bool deleteSlot(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& old);

  // Operators.
  bool arith(Sq::Op op, const SQObject& a, const SQObject& b, SQObjectPtr& out);
  bool compare(Sq::Op op, const SQObject& a, const SQObject& b, SQObjectPtr& out);
  static bool isEqual(const SQObject& a, const SQObject& b);
  bool makeString(std::string&& s, SQObjectPtr& out);

  SQObjectPtr newTable();
  SQObjectPtr newClass(SQClass* base);
  SQObjectPtr newInstance(SQClass* cls);
  SQObjectPtr newClosure(SQFunctionProto* proto);
  SQObjectPtr newNativeClosure(SQFUNCTION fn);

  // Work done by the running script, for the step limit.
  void charge(SQInteger steps) {
    if (_stepLimited) _stepBudget -= steps;
  }

  // State. The chain is declared first so that it outlives every value.
  Sq::Chain _chain;
  std::vector<SQObjectPtr> _stack;
  SQInteger _top = 0;
  SQInteger _stackbase = 0;
  std::vector<Sq::CallInfo> _frames;
  std::vector<SQObjectPtr> _openOuters;  // SQOuter, by stack index ascending
  SQObjectPtr _roottable;
  SQObjectPtr _registry;
  SQObjectPtr _lasterror;
  SQObjectPtr _errorhandler;
  SQObjectPtr _numberDelegate;
  SQObjectPtr _stringDelegate;
  SQObjectPtr _tableDelegate;
  std::unordered_map<SQRefCounted*, Sq::RefEntry> _refs;
  SQPRINTFUNCTION _printfunc = nullptr;
  SQPRINTFUNCTION _errorfunc = nullptr;
  SQCOMPILERERROR _compilererrorhandler = nullptr;
  SQUserPointer _foreignptr = nullptr;
  int _nesting = 0;
  bool _inErrorHandler = false;
  bool _stepLimited = false;
  SQInteger _stepBudget = 0;
  bool _closed = false;

 private:
  bool execute(const SQObjectPtr& closure, SQInteger nargs, SQInteger base, SQObjectPtr& result,
               bool raiseerror);
  bool run(size_t entryFrame, SQInteger entryBase, SQObjectPtr& result, bool raiseerror);
  bool enterFrame(const SQObjectPtr& closure, SQInteger nargs, SQInteger base, bool root,
                  const SQObjectPtr& ctor);
  bool callNative(const SQObjectPtr& f, SQInteger nargs, SQInteger base, SQObjectPtr& result);
  bool callClass(const SQObjectPtr& cls, SQInteger nargs, SQInteger base, SQObjectPtr& result,
                 bool raiseerror);
  Sq::Found callMetaGet(const SQObjectPtr& meta, const SQObjectPtr& self, const SQObjectPtr& key,
                        SQObjectPtr& out);
  Sq::Found delegateGet(const SQObjectPtr& delegate, const SQObjectPtr& key, SQObjectPtr& out);
  SQObjectPtr findOuter(SQInteger stackIndex);
  void closeOuters(SQInteger level);
  const SQObjectPtr& outerValue(const SQObjectPtr& outer);
  void setOuterValue(const SQObjectPtr& outer, const SQObjectPtr& value);
  bool increment(SQObjectPtr& value, uint8_t flags, SQObjectPtr& result);
};

namespace Sq {
// Registers the root functions and the default delegates (SqBaseLib.cpp).
void registerBaseLibrary(SQVM* v);
}  // namespace Sq
