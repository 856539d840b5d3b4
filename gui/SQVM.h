#pragma once

#include <cstdint>
#include <type_traits>

#include "gui/ClassRTIObjectPtr.h"
#include "jy/core/Mutex.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "sq/squirrel.h"

class cClassRTIBase;

// The lock of the global VM. Objects are built and their scripts compiled on
// the loader thread while the main thread runs the current menu's scripts, so
// every cSQVM entry point, every cSQScript run and cSQRef's set, copy and
// release hold it. It is recursive: natives that a script calls re-enter the
// binding freely. Code that works on gSQVM's stack directly holds a
// cSQVMLock for as long. A native called from a script must never wait for
// the loader thread: that thread may be waiting for this lock.
class cSQVMLock {
 public:
  cSQVMLock();
  ~cSQVMLock();
  cSQVMLock(const cSQVMLock&) = delete;
  cSQVMLock& operator=(const cSQVMLock&) = delete;
};

// A counted reference to one object of a script VM. Copying adds a VM
// reference; assignment and destruction release the old one. A reference into
// the global VM that outlives the VM (static objects destroyed after it shut
// down) is dropped without touching the closed VM.
class cSQRef {
 public:
  cSQRef() { sq_resetobject(&mObject); }
  cSQRef(const cSQRef& other);
  cSQRef& operator=(const cSQRef& other);
  virtual ~cSQRef() { Release(); }

  // Takes a reference to the value at the stack index; an index outside the
  // frame leaves the reference empty.
  void Set(HSQUIRRELVM vm, SQInteger index);
  void Release();
  // True when the reference was never set or holds the script null (or its
  // VM has been closed since).
  bool IsNull() const;

  const HSQOBJECT& GetObject() const { return mObject; }
  HSQUIRRELVM GetVM() const { return mVM; }
  // Pushes the object onto its VM's stack; false (nothing pushed) when null.
  bool Push() const;

 private:
  void Take(HSQUIRRELVM vm, const HSQOBJECT& object);
  bool VMAlive() const;

  HSQOBJECT mObject;
  HSQUIRRELVM mVM = nullptr;
  // The global VM's opening the reference was taken in; 0 for other VMs,
  // whose owners release their references before closing them.
  std::uint64_t mOpening = 0;
};

// The process-wide script VM in which the menus' script snippets run, and the
// binding that shows run-time classes to it.
//
//     gSQVM.Init();                 // engine start-up
//     cSQScript action;
//     action.Create("this.Count += 1");
//     action.Run(gSQVM.CreateObjectRef(cObjectPtr(&button, button.GetClass())));
class cSQVM {
 public:
  static constexpr SQInteger initialStackSize = 1024;
  static constexpr int messageBufferSize = 2048;

  cSQVM() = default;
  ~cSQVM();
  cSQVM(const cSQVM&) = delete;
  cSQVM& operator=(const cSQVM&) = delete;

  // Opens the VM, installs the print and error handlers and keeps the root
  // table (it stays on the stack). A VM already open stays as it is.
  void Init();
  // Releases the root table and closes the VM.
  void Shutdown();

  bool IsOpen() const;
  HSQUIRRELVM GetVM() const { return mVM; }
  const HSQOBJECT& GetRootTable() const { return mRootTable; }

  // Compiles script text under a source name; the compiled function, or a
  // null reference when the VM is closed or the text does not compile (the
  // compiler's message is logged to "gui.script").
  cSQRef CompileBuffer(const Jy::PureString& text, const Jy::PureString& name);
  // Fetches the VM's last error as text (kept in the error buffer).
  void PrintLastError();

  // The script class of a run-time class: stored in the root table under the
  // class name, tagged with the descriptor, with "_get" and "_set" members
  // and one method per function property. Null when the VM is closed or the
  // class cannot be made; the stack is as before either way.
  cSQRef CreateClass(cClassRTIBase* cls, SQFUNCTION get, SQFUNCTION set, SQFUNCTION call);
  // A native closure stored under `name` in the object just below the name on
  // the stack. `mask` checks the call's parameters after "this" (a leading
  // '*' checks nothing); `data` of `length` bytes becomes its free variable.
  cSQRef CreateFunction(SQFUNCTION function, const char* name, const char* mask, const void* data,
                        std::int32_t length);
  // Pushes a new script instance of the object (its class's script class,
  // no constructor, the object as user pointer). False, with the stack as
  // before, when the handle is empty or its class has no script class.
  bool PushObject(cObjectPtr object);
  // A reference to a new script instance of the object; null when it cannot
  // be made.
  cSQRef CreateObjectRef(cObjectPtr object);

  // The last message each handler received (truncated to the buffer).
  static const char* GetLastPrint();
  static const char* GetLastError();

  // Both also log the text to "gui.script" (print as information, error as
  // an error).
  static void PrintFunc(HSQUIRRELVM vm, const SQChar* format, ...) __attribute__((format(printf, 2, 3)));
  static void ErrorFunc(HSQUIRRELVM vm, const SQChar* format, ...) __attribute__((format(printf, 2, 3)));

  // Which opening of the global VM is current (0 while it is closed).
  static std::uint64_t CurrentOpening();

 private:
  HSQUIRRELVM mVM = nullptr;
  HSQOBJECT mRootTable{};
};

extern cSQVM gSQVM;

// A compiled script snippet of a configuration (a button's action, a test
// whether an option is active), run with a chosen native object as "this".
class cSQScript {
 public:
  cSQScript() = default;
  virtual ~cSQScript() = default;

  // Compiles the text (source name "cSQScript::Create"); text that does not
  // compile leaves no function, and running it then does nothing. False then.
  bool Create(const Jy::PureString& text);
  bool IsCompiled() const { return !mClosure.IsNull(); }

  // Runs the script with `self` as "this" (the root table when `self` is
  // null). A script that fails at run time ends there; its error is logged.
  // False when nothing ran to the end.
  bool Run(const cSQRef& self) const;
  // The same, taking the script's result as a bool: a result that is no
  // script bool reads false; with no function or a failed run the result
  // keeps its value.
  template <class T>
  bool Run(const cSQRef& self, T& result) const;

  // The shared call: pushes the function and "this" and calls, keeping the
  // result on the stack when asked (the function stays below it). False, with
  // the error logged, when the call failed.
  bool RunInternal(const cSQRef& self, bool wantResult) const;

 private:
  cSQRef mClosure;
};

template <>
bool cSQScript::Run<bool>(const cSQRef& self, bool& result) const;

// Raises a script error from a native: the message goes to "gui.script" and
// becomes the error the script sees. Returns the failure result to return
// from the native.
SQInteger SQScriptError(HSQUIRRELVM vm, const char* message);

// Moving native values to and from the script stack. Every push returns 1.
SQInteger PushToSQStack(HSQUIRRELVM vm, bool value);
SQInteger PushToSQStack(HSQUIRRELVM vm, signed char value);
SQInteger PushToSQStack(HSQUIRRELVM vm, unsigned char value);
SQInteger PushToSQStack(HSQUIRRELVM vm, short value);
SQInteger PushToSQStack(HSQUIRRELVM vm, int value);
SQInteger PushToSQStack(HSQUIRRELVM vm, unsigned int value);
SQInteger PushToSQStack(HSQUIRRELVM vm, long long value);
SQInteger PushToSQStack(HSQUIRRELVM vm, unsigned long long value);
SQInteger PushToSQStack(HSQUIRRELVM vm, float value);
SQInteger PushToSQStack(HSQUIRRELVM vm, const Jy::PureString& value);
// Scripts have no UTF-16 text: nothing is pushed and the script gets an
// error instead.
SQInteger PushToSQStack(HSQUIRRELVM vm, const Jy::PureUcs2& value);
// An empty handle, or one whose class has no script class, pushes null.
SQInteger PushToSQStack(HSQUIRRELVM vm, cObjectPtr value);

// Pushes a native object with its dynamic class (its GetClass()); null for a
// null pointer.
template <class T>
SQInteger PushObjectToSQStack(HSQUIRRELVM vm, T* object) {
  if (object == nullptr) return PushToSQStack(vm, cObjectPtr());
  return PushToSQStack(vm, cObjectPtr(object, object->GetClass()));
}

// Readers of the value at a stack position; they leave it in place. A
// position past the top or a value of another type reads as false, 0, 0.0,
// the null text or the empty handle.
bool PopBoolFromSQStack(HSQUIRRELVM vm, SQInteger position);
// The low 32 bits of the script integer (a float is truncated first).
std::int32_t PopIntFromSQStack(HSQUIRRELVM vm, SQInteger position);
float PopFloatFromSQStack(HSQUIRRELVM vm, SQInteger position);
// A view of the script string up to its first zero byte, valid while the
// string stays on the stack.
Jy::PureString PopStringFromSQStack(HSQUIRRELVM vm, SQInteger position);
// An instance with a native object and a tagged class gives (object, class).
cObjectPtr PopObjectFromSQStack(HSQUIRRELVM vm, SQInteger position);

// One argument of a native call read from the stack as type T. The string
// types are held as an owned copy while the helper lives, so a function may
// keep a view of its argument for the whole call.
template <class T>
class PopFromSQStackHelper;

// Whether the script value at the position is of the kind a native
// parameter of type T reads: a number for int and float, a bool for bool,
// a string for texts, an instance (or null) for objects. A value of another kind would be read as zero or
// empty, so the call is refused before it reaches the function.
template <class T>
bool SQArgumentIsOfKind(HSQUIRRELVM vm, SQInteger position) {
  using V = std::remove_cvref_t<T>;
  const SQObjectType type = sq_gettype(vm, position);
  if constexpr (std::is_same_v<V, bool>) {
    return type == OT_BOOL;
  } else if constexpr (std::is_integral_v<V> || std::is_floating_point_v<V>) {
    return type == OT_INTEGER || type == OT_FLOAT;
  } else if constexpr (std::is_same_v<V, Jy::String> || std::is_same_v<V, Jy::PureString>) {
    return type == OT_STRING;
  } else {
    return type == OT_INSTANCE || type == OT_NULL;
  }
}

template <>
class PopFromSQStackHelper<bool> {
 public:
  bool PopFromSQStack(HSQUIRRELVM vm, SQInteger position) { return PopBoolFromSQStack(vm, position); }
};

template <>
class PopFromSQStackHelper<int> {
 public:
  int PopFromSQStack(HSQUIRRELVM vm, SQInteger position) { return PopIntFromSQStack(vm, position); }
};

template <>
class PopFromSQStackHelper<float> {
 public:
  float PopFromSQStack(HSQUIRRELVM vm, SQInteger position) { return PopFloatFromSQStack(vm, position); }
};

template <>
class PopFromSQStackHelper<cObjectPtr> {
 public:
  cObjectPtr PopFromSQStack(HSQUIRRELVM vm, SQInteger position) { return PopObjectFromSQStack(vm, position); }
};

template <>
class PopFromSQStackHelper<Jy::String> {
 public:
  const Jy::String& PopFromSQStack(HSQUIRRELVM vm, SQInteger position) {
    mHeld = PopStringFromSQStack(vm, position);
    return mHeld;
  }

 private:
  Jy::String mHeld;
};

template <>
class PopFromSQStackHelper<Jy::PureString> : private PopFromSQStackHelper<Jy::String> {
 public:
  Jy::PureString PopFromSQStack(HSQUIRRELVM vm, SQInteger position) {
    return PopFromSQStackHelper<Jy::String>::PopFromSQStack(vm, position);
  }
};

template <>
class PopFromSQStackHelper<const Jy::String&> : public PopFromSQStackHelper<Jy::String> {};
template <>
class PopFromSQStackHelper<const Jy::PureString&> : public PopFromSQStackHelper<Jy::PureString> {};

// A native object of run-time class T (or a class derived from it): its
// address when the instance's class is one, null otherwise, so a script can
// never hand a function an object of another class.
template <class T>
class PopFromSQStackHelper<T*> {
 public:
  T* PopFromSQStack(HSQUIRRELVM vm, SQInteger position) {
    const cObjectPtr object = PopObjectFromSQStack(vm, position);
    if (object.mObject == nullptr || !object.IsInstanceOf(&T::s_ClassRTI)) return nullptr;
    return static_cast<T*>(object.mObject);
  }
};
