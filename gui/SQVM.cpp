/*
 * Keeps one process-wide Squirrel VM behind a recursive lock and binds native objects to it. Init
 * and Shutdown open and close the VM and number each opening. cSQRef records the opening it was
 * taken in, so a reference that outlives a Shutdown or a later Init never releases into a VM that
 * is not its own. CreateClass builds a script class per run-time class, PushObject and
 * CreateObjectRef wrap native objects as its instances, and cSQScript compiles snippets through
 * CompileBuffer and runs them with such an instance as "this". The stack helpers at the end move
 * values between natives and scripts.
 */
#include "gui/SQVM.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gui/ClassRTI.h"
#include "gui/GUILog.h"
#include "gui/RTIProperty.h"

cSQVM gSQVM;

namespace {

// The last message of each kind; nothing shows or logs it.
char gPrintBuffer[cSQVM::messageBufferSize];
char gErrorBuffer[cSQVM::messageBufferSize];

// Which opening of the global VM is current; 0 while it is closed. Plain
// integers, so they stay readable by references destroyed at exit after
// gSQVM itself.
std::uint64_t gOpenings = 0;
std::uint64_t gCurrentOpening = 0;

// Freeing a script object may queue further objects in the VM's per-thread
// list, which is gone once exit has destroyed the thread's storage; static
// objects destroyed after that (descriptors, gSQVM itself) must not free
// anything in the VM. The watch is made before the VM's list, so it goes
// with it or after it.
bool gThreadStorageGone = false;
struct ThreadStorageWatch {
  ~ThreadStorageWatch() { gThreadStorageGone = true; }
};
thread_local ThreadStorageWatch tThreadStorageWatch;

// Never destroyed: references held by static objects are released at exit,
// after every destructor of this file has run.
Jy::Mutex& vmMutex() {
  static Jy::Mutex* const mutex = new Jy::Mutex;
  return *mutex;
}

}  // namespace

cSQVMLock::cSQVMLock() { vmMutex().lock(); }

cSQVMLock::~cSQVMLock() { vmMutex().unlock(); }

// When thread storage is already gone, clearing gCurrentOpening makes every cSQRef into gSQVM read
// as dead, so later destructors release nothing; the VM itself is not closed.
cSQVM::~cSQVM() {
  if (gThreadStorageGone) {
    // At exit the VM is left to the process's end.
    if (this == &gSQVM) gCurrentOpening = 0;
    mVM = nullptr;
    return;
  }
  Shutdown();
}

void cSQVM::Init() {
  const cSQVMLock lock;
  // A second Init keeps the open VM and its opening number, so references taken earlier stay
  // valid.
  if (mVM != nullptr) return;
  // Naming the thread_local forces its construction on this thread ahead of sq_open.
  static_cast<void>(&tThreadStorageWatch);
  mVM = sq_open(initialStackSize);
  sq_setprintfunc(mVM, &cSQVM::PrintFunc, &cSQVM::ErrorFunc);
  sq_pushroottable(mVM);
  sq_resetobject(&mRootTable);
  sq_getstackobj(mVM, -1, &mRootTable);
  // The added reference keeps the root table alive for CreateClass, which pushes it by handle;
  // Shutdown drops it before closing.
  sq_addref(mVM, &mRootTable);
  // Openings count from 1, so 0 can mean closed: the first Init makes 1, Shutdown then Init makes
  // 2, and a cSQRef still holding 1 then reads as dead.
  gCurrentOpening = ++gOpenings;
}

void cSQVM::Shutdown() {
  const cSQVMLock lock;
  if (mVM == nullptr) return;
  sq_release(mVM, &mRootTable);
  sq_resetobject(&mRootTable);
  sq_close(mVM);
  mVM = nullptr;
  gCurrentOpening = 0;
}

bool cSQVM::IsOpen() const {
  const cSQVMLock lock;
  return mVM != nullptr;
}

std::uint64_t cSQVM::CurrentOpening() {
  const cSQVMLock lock;
  return gCurrentOpening;
}

const char* cSQVM::GetLastPrint() { return gPrintBuffer; }

const char* cSQVM::GetLastError() { return gErrorBuffer; }

void cSQVM::PrintFunc(HSQUIRRELVM vm, const SQChar* format, ...) {
  (void)vm;
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf cuts a longer message to the buffer size less one and ends it with a zero.
  std::vsnprintf(gPrintBuffer, sizeof gPrintBuffer, format, arguments);
  va_end(arguments);
  JY_LOG(log_gui_script, Jy::logInfo, "%n", Jy::PureString(gPrintBuffer));
}

void cSQVM::ErrorFunc(HSQUIRRELVM vm, const SQChar* format, ...) {
  (void)vm;
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(gErrorBuffer, sizeof gErrorBuffer, format, arguments);
  va_end(arguments);
  JY_LOG(log_gui_script, Jy::logError, "%n", Jy::PureString(gErrorBuffer));
}

// ---------------------------------------------------------------- cSQRef

cSQRef::cSQRef(const cSQRef& other) {
  sq_resetobject(&mObject);
  const cSQVMLock lock;
  // A source whose VM is gone yields an empty copy rather than one that points at the closed VM.
  if (other.VMAlive()) {
    mOpening = other.mOpening;
    Take(other.mVM, other.mObject);
  }
}

cSQRef& cSQRef::operator=(const cSQRef& other) {
  if (this == &other) return *this;
  const cSQVMLock lock;
  // Take the new reference before dropping the old one: both may be the
  // same VM object.
  cSQRef copy(other);
  // copy holds its own reference while the old one goes; its destructor drops that at the end of
  // the call, leaving this object with the one Take adds.
  Release();
  if (copy.mVM != nullptr) {
    mOpening = copy.mOpening;
    Take(copy.mVM, copy.mObject);
  }
  return *this;
}

void cSQRef::Take(HSQUIRRELVM vm, const HSQOBJECT& object) {
  mVM = vm;
  mObject = object;
  // Callers hold the lock and set mOpening themselves.
  sq_addref(mVM, &mObject);
}

bool cSQRef::VMAlive() const {
  if (mVM == nullptr || gThreadStorageGone) return false;
  // mOpening 0 marks a VM other than gSQVM, taken as open; a global reference counts only while
  // its opening is current and gSQVM still has the same handle.
  return mOpening == 0 || (mOpening == gCurrentOpening && mVM == gSQVM.GetVM());
}

void cSQRef::Set(HSQUIRRELVM vm, SQInteger index) {
  const cSQVMLock lock;
  HSQOBJECT object;
  sq_resetobject(&object);
  // A failed read, such as an index outside the frame, empties this reference instead of keeping
  // its old object.
  if (vm == nullptr || SQ_FAILED(sq_getstackobj(vm, index, &object))) {
    Release();
    return;
  }
  // Only references into gSQVM get an opening number; any other VM gets 0.
  const std::uint64_t opening = vm == gSQVM.GetVM() ? gCurrentOpening : 0;
  // Hold the new object before the old one may go (it may be the same).
  sq_addref(vm, &object);
  Release();
  mVM = vm;
  mObject = object;
  mOpening = opening;
}

void cSQRef::Release() {
  const cSQVMLock lock;
  // A dead VM is not touched, but the fields are still cleared so IsNull and Push report null.
  if (VMAlive()) sq_release(mVM, &mObject);
  mVM = nullptr;
  mOpening = 0;
  sq_resetobject(&mObject);
}

bool cSQRef::IsNull() const {
  const cSQVMLock lock;
  return !VMAlive() || sq_isnull(mObject);
}

bool cSQRef::Push() const {
  const cSQVMLock lock;
  if (IsNull()) return false;
  sq_pushobject(mVM, mObject);
  return true;
}

// ---------------------------------------------------------------- binding

cSQRef cSQVM::CompileBuffer(const Jy::PureString& text, const Jy::PureString& name) {
  const cSQVMLock lock;
  cSQRef result;
  if (mVM == nullptr) return result;
  const Jy::StringZeroTerminator<64> sourceName(name);
  // SQTrue is the raise-error flag; on failure PrintLastError copies the VM's last error into
  // gErrorBuffer for the log line.
  if (SQ_FAILED(sq_compilebuffer(mVM, text.data, text.length, sourceName.result, SQTrue))) {
    PrintLastError();
    JY_LOG(log_gui_script, Jy::logError, "%n does not compile: %n", name, Jy::PureString(gErrorBuffer));
    return result;
  }
  // The compiled closure is on top; the reference takes it and the pop leaves the stack as it was.
  result.Set(mVM, -1);
  sq_pop(mVM, 1);
  return result;
}

void cSQVM::PrintLastError() {
  const cSQVMLock lock;
  if (mVM == nullptr) return;
  sq_getlasterror(mVM);
  const SQChar* text = nullptr;
  // An error that is no string leaves gErrorBuffer with its previous text; the pop removes the
  // pushed error either way.
  if (SQ_SUCCEEDED(sq_getstring(mVM, -1, &text)) && text != nullptr) {
    std::snprintf(gErrorBuffer, sizeof gErrorBuffer, "%s", text);
  }
  sq_pop(mVM, 1);
}

cSQRef cSQVM::CreateFunction(SQFUNCTION function, const char* name, const char* mask, const void* data,
                             std::int32_t length) {
  const cSQVMLock lock;
  cSQRef closure;
  // The name goes first so sq_newslot at -3 finds the target object below name and closure.
  sq_pushstring(mVM, name, -1);
  SQUnsignedInteger freeVariables = 0;
  if (data != nullptr && length > 0) {
    // The bytes are copied into new userdata, which sq_newclosure takes from the stack as the
    // closure's one free variable.
    void* copy = sq_newuserdata(mVM, static_cast<SQUnsignedInteger>(length));
    std::memcpy(copy, data, static_cast<std::size_t>(length));
    freeVariables = 1;
  }
  sq_newclosure(mVM, function, freeVariables);
  closure.Set(mVM, -1);
  // A null mask gives "t|y|x", checking only that "this" is a table, class or instance; "s" gives
  // "t|y|xs", adding one string parameter; a leading '*' sets no check.
  if (mask == nullptr) {
    sq_setparamscheck(mVM, SQ_MATCHTYPEMASKSTRING, "t|y|x");
  } else if (mask[0] != '*') {
    char typeMask[128];
    std::snprintf(typeMask, sizeof typeMask, "t|y|x%s", mask);
    sq_setparamscheck(mVM, SQ_MATCHTYPEMASKSTRING, typeMask);
  }
  // Stores the closure under the name and pops both, so the stack ends as it began.
  sq_newslot(mVM, -3, SQFalse);
  return closure;
}

cSQRef cSQVM::CreateClass(cClassRTIBase* cls, SQFUNCTION get, SQFUNCTION set, SQFUNCTION call) {
  const cSQVMLock lock;
  cSQRef result;
  if (mVM == nullptr || cls == nullptr) return result;
  // Every exit restores this top, so the caller's stack is unchanged whether or not the class was
  // made.
  const SQInteger top = sq_gettop(mVM);
  const Jy::StringZeroTerminator<64> className(cls->GetName());

  sq_pushobject(mVM, mRootTable);
  sq_pushstring(mVM, className.result, -1);
  if (SQ_FAILED(sq_newclass(mVM, SQFalse))) {
    sq_settop(mVM, top);
    return result;
  }
  // The reference is taken before sq_newslot pops the class; the type tag is what
  // PopObjectFromSQStack reads back as the instance's class.
  result.Set(mVM, -1);
  sq_settypetag(mVM, -1, cls);
  if (SQ_FAILED(sq_newslot(mVM, -3, SQFalse))) {
    sq_settop(mVM, top);
    // Returning a fresh empty reference drops the one Set took on the class that could not be
    // stored.
    return cSQRef();
  }

  // The class is pushed again so each CreateFunction and newslot below stores into it.
  result.Push();
  // _set takes a string key and a number, bool or string value; _get takes only a string key.
  CreateFunction(set, "_set", "sn|b|s", nullptr, 0);
  CreateFunction(get, "_get", "s", nullptr, 0);
  // i counts every property, function or not, so the index stored in each closure matches
  // GetPropertyAt.
  for (std::int32_t i = 0; i < cls->GetPropertyCount(); ++i) {
    cRTIProperty* property = cls->GetPropertyAt(i);
    cRTIFunctionProperty* function = property != nullptr ? property->AsFunction() : nullptr;
    if (function == nullptr) continue;
    const Jy::StringZeroTerminator<64> methodName(function->GetName());
    sq_pushstring(mVM, methodName.result, -1);
    sq_pushinteger(mVM, i);
    // The pushed index becomes the closure's one free variable; the function property keeps its
    // own reference to the closure.
    sq_newclosure(mVM, call, 1);
    function->GetScriptClosure().Set(mVM, -1);
    sq_newslot(mVM, -3, SQFalse);
  }
  sq_settop(mVM, top);
  return result;
}

bool cSQVM::PushObject(cObjectPtr object) {
  const cSQVMLock lock;
  if (mVM == nullptr || object.mObject == nullptr || object.mClass == nullptr) return false;
  const cSQRef& scriptClass = object.mClass->GetScriptClass();
  if (scriptClass.IsNull() || scriptClass.GetVM() != mVM) return false;
  const SQInteger top = sq_gettop(mVM);
  scriptClass.Push();
  // No constructor runs; on either failure the top goes back to where it was.
  if (SQ_FAILED(sq_createinstance(mVM, -1)) || SQ_FAILED(sq_setinstanceup(mVM, -1, object.mObject))) {
    sq_settop(mVM, top);
    return false;
  }
  // Drops the class and leaves the instance, so success grows the stack by one.
  sq_remove(mVM, -2);
  return true;
}

cSQRef cSQVM::CreateObjectRef(cObjectPtr object) {
  const cSQVMLock lock;
  cSQRef result;
  if (!PushObject(object)) return result;
  result.Set(mVM, -1);
  sq_pop(mVM, 1);
  return result;
}

// ---------------------------------------------------------------- scripts

bool cSQScript::Create(const Jy::PureString& text) {
  mClosure = gSQVM.CompileBuffer(text, "cSQScript::Create");
  return !mClosure.IsNull();
}

bool cSQScript::RunInternal(const cSQRef& self, bool wantResult) const {
  const cSQVMLock lock;
  HSQUIRRELVM vm = mClosure.GetVM();
  if (!mClosure.Push()) return false;
  if (!self.Push()) sq_pushroottable(vm);
  // One parameter, "this"; the closure and any result stay on the stack for the caller to clear.
  if (SQ_FAILED(sq_call(vm, 1, wantResult ? SQTrue : SQFalse, SQTrue))) {
    gSQVM.PrintLastError();
    JY_LOG(log_gui_script, Jy::logError, "script failed: %n", Jy::PureString(gErrorBuffer));
    return false;
  }
  return true;
}

bool cSQScript::Run(const cSQRef& self) const {
  const cSQVMLock lock;
  if (mClosure.IsNull()) return false;
  HSQUIRRELVM vm = mClosure.GetVM();
  const SQInteger top = sq_gettop(vm);
  const bool ran = RunInternal(self, false);
  sq_settop(vm, top);
  return ran;
}

template <>
bool cSQScript::Run<bool>(const cSQRef& self, bool& result) const {
  const cSQVMLock lock;
  if (mClosure.IsNull()) return false;
  HSQUIRRELVM vm = mClosure.GetVM();
  const SQInteger top = sq_gettop(vm);
  const bool ran = RunInternal(self, true);
  // The result is the top value; settop then drops it and the closure.
  if (ran) result = PopBoolFromSQStack(vm, sq_gettop(vm));
  sq_settop(vm, top);
  return ran;
}

SQInteger SQScriptError(HSQUIRRELVM vm, const char* message) {
  JY_LOG(log_gui_script, Jy::logError, "%n", Jy::PureString(message));
  // sq_throwerror sets the error and returns the failure value a native must return.
  return sq_throwerror(vm, message);
}

// ---------------------------------------------------------------- stack values

SQInteger PushToSQStack(HSQUIRRELVM vm, bool value) {
  sq_pushbool(vm, value ? SQTrue : SQFalse);
  return 1;
}
SQInteger PushToSQStack(HSQUIRRELVM vm, signed char value) {
  sq_pushinteger(vm, value);
  return 1;
}
SQInteger PushToSQStack(HSQUIRRELVM vm, unsigned char value) {
  sq_pushinteger(vm, value);
  return 1;
}
SQInteger PushToSQStack(HSQUIRRELVM vm, short value) {
  sq_pushinteger(vm, value);
  return 1;
}
SQInteger PushToSQStack(HSQUIRRELVM vm, int value) {
  sq_pushinteger(vm, value);
  return 1;
}
SQInteger PushToSQStack(HSQUIRRELVM vm, unsigned int value) {
  // Every unsigned int fits the 64-bit script integer, so the value is kept exactly.
  sq_pushinteger(vm, static_cast<SQInteger>(value));
  return 1;
}
SQInteger PushToSQStack(HSQUIRRELVM vm, long long value) {
  sq_pushinteger(vm, value);
  return 1;
}
SQInteger PushToSQStack(HSQUIRRELVM vm, unsigned long long value) {
  // Bit for bit: the script integer is 64-bit signed.
  sq_pushinteger(vm, static_cast<SQInteger>(value));
  return 1;
}
SQInteger PushToSQStack(HSQUIRRELVM vm, float value) {
  sq_pushfloat(vm, value);
  return 1;
}
SQInteger PushToSQStack(HSQUIRRELVM vm, const Jy::PureString& value) {
  sq_pushstring(vm, value.data != nullptr ? value.data : "", value.length);
  return 1;
}
SQInteger PushToSQStack(HSQUIRRELVM vm, const Jy::PureUcs2&) {
  return SQScriptError(vm, "scripts cannot read UTF-16 texts");
}

SQInteger PushToSQStack(HSQUIRRELVM vm, cObjectPtr value) {
  // Only gSQVM holds the script classes PushObject uses, so any other VM gets null, still one
  // value pushed.
  if (vm != gSQVM.GetVM() || !gSQVM.PushObject(value)) sq_pushnull(vm);
  return 1;
}

namespace {
bool HasPosition(HSQUIRRELVM vm, SQInteger position) {
  // Only absolute positions count: a negative, top-relative index reads as absent.
  return vm != nullptr && position >= 1 && position <= sq_gettop(vm);
}
}  // namespace

bool PopBoolFromSQStack(HSQUIRRELVM vm, SQInteger position) {
  SQBool value = SQFalse;
  if (!HasPosition(vm, position) || SQ_FAILED(sq_getbool(vm, position, &value))) return false;
  return value != SQFalse;
}

std::int32_t PopIntFromSQStack(HSQUIRRELVM vm, SQInteger position) {
  SQInteger value = 0;
  if (!HasPosition(vm, position) || SQ_FAILED(sq_getinteger(vm, position, &value))) return 0;
  // 4294967301 (2^32 + 5) reads as 5, and -1 stays -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

float PopFloatFromSQStack(HSQUIRRELVM vm, SQInteger position) {
  SQFloat value = 0.0f;
  if (!HasPosition(vm, position) || SQ_FAILED(sq_getfloat(vm, position, &value))) return 0.0f;
  return value;
}

Jy::PureString PopStringFromSQStack(HSQUIRRELVM vm, SQInteger position) {
  const SQChar* text = nullptr;
  if (!HasPosition(vm, position) || SQ_FAILED(sq_getstring(vm, position, &text)) || text == nullptr) {
    return Jy::PureString();
  }
  return Jy::PureString(text);
}

cObjectPtr PopObjectFromSQStack(HSQUIRRELVM vm, SQInteger position) {
  // A null argument, which SQArgumentIsOfKind admits, reads as the empty handle.
  if (!HasPosition(vm, position) || sq_gettype(vm, position) != OT_INSTANCE) return cObjectPtr();
  SQUserPointer object = nullptr;
  SQUserPointer tag = nullptr;
  if (SQ_FAILED(sq_getinstanceup(vm, position, &object, nullptr)) ||
      SQ_FAILED(sq_gettypetag(vm, position, &tag)) || object == nullptr || tag == nullptr) {
    return cObjectPtr();
  }
  return cObjectPtr(object, static_cast<cClassRTIBase*>(tag));
}
