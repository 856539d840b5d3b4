#pragma once

#include <cstdint>

#include "gui/ClassRTIObjectPtr.h"
#include "jy/core/String.h"
#include "sq/squirrel.h"

class cClassRTIBase;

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
//     HSQUIRRELVM vm = gSQVM.GetVM();
//
// Main thread only.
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

  bool IsOpen() const { return mVM != nullptr; }
  HSQUIRRELVM GetVM() const { return mVM; }
  const HSQOBJECT& GetRootTable() const { return mRootTable; }

  // Compiles script text under a source name; the compiled function, or a
  // null reference when the VM is closed or the text does not compile.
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

  static void PrintFunc(HSQUIRRELVM vm, const SQChar* format, ...) __attribute__((format(printf, 2, 3)));
  static void ErrorFunc(HSQUIRRELVM vm, const SQChar* format, ...) __attribute__((format(printf, 2, 3)));

  // Which opening of the global VM is current (0 while it is closed).
  static std::uint64_t CurrentOpening();

 private:
  HSQUIRRELVM mVM = nullptr;
  HSQOBJECT mRootTable{};
};

extern cSQVM gSQVM;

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
// An empty handle, or one whose class has no script class, pushes null.
SQInteger PushToSQStack(HSQUIRRELVM vm, cObjectPtr value);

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
