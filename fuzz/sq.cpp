// Compiles and runs random text in a fresh VM with a step limit. The VM
// offers a native class (with _get, _set and a method) and one instance of it,
// so scripts also reach the native paths. Nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/support/FuzzGuard.h"
#include "sq/squirrel.h"

namespace {

// The state behind the one script instance; it is reset to these values before each run.
struct Native {
  SQInteger number = 7;
  char text[16] = "abc";
};

// Only its address is used: it is the class's type tag and is checked by self, so instances of
// other classes are refused.
int gTag;

// Slot 1 holds the instance a native method was called on; null comes back when that is not an
// instance tagged with gTag.
Native* self(HSQUIRRELVM v) {
  SQUserPointer up = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, 1, &up, &gTag))) return nullptr;
  return static_cast<Native*>(up);
}

// Only "number" and "text" are answered; any other key gives SQ_ERROR.
SQInteger nativeGet(HSQUIRRELVM v) {
  Native* n = self(v);
  const SQChar* key = nullptr;
  if (!n || SQ_FAILED(sq_getstring(v, 2, &key))) return SQ_ERROR;
  if (std::strcmp(key, "number") == 0) {
    sq_pushinteger(v, n->number);
    return 1;
  }
  if (std::strcmp(key, "text") == 0) {
    sq_pushstring(v, n->text, -1);
    return 1;
  }
  return SQ_ERROR;
}

SQInteger nativeSet(HSQUIRRELVM v) {
  Native* n = self(v);
  const SQChar* key = nullptr;
  if (!n || SQ_FAILED(sq_getstring(v, 2, &key))) return SQ_ERROR;
  // Only "number" can be written. The mask lets numbers, bools and strings through, so
  // sq_getinteger decides which values are accepted.
  if (std::strcmp(key, "number") == 0) return SQ_SUCCEEDED(sq_getinteger(v, 3, &n->number)) ? 0 : SQ_ERROR;
  return SQ_ERROR;
}

SQInteger nativeAdd(HSQUIRRELVM v) {
  Native* n = self(v);
  SQInteger d = 0;
  // No type mask is set for add, so this checks for exactly "this" plus one integer argument.
  if (!n || sq_gettop(v) != 2 || SQ_FAILED(sq_getinteger(v, 2, &d))) return sq_throwerror(v, "bad call");
  // The remainder keeps each call's change below 1000 either way; for example, add(2500) adds 500.
  n->number += d % 1000;
  sq_pushinteger(v, n->number);
  return 1;
}

// Walks every frame of the failing stack; a frame without a function name or source traps.
SQInteger errorHandler(HSQUIRRELVM v) {
  SQStackInfos si;
  for (SQInteger level = 0; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); ++level) {
    if (!si.funcname || !si.source) __builtin_trap();
  }
  return 0;
}

void discard(HSQUIRRELVM, const SQChar*, ...) {}

// Expects the class on top of the stack. The name and closure pushed above it make -3 the class,
// into which newslot stores the method.
void addFunction(HSQUIRRELVM v, const char* name, SQFUNCTION f, const char* mask) {
  sq_pushstring(v, name, -1);
  sq_newclosure(v, f, 0);
  if (mask) sq_setparamscheck(v, SQ_MATCHTYPEMASKSTRING, mask);
  sq_newslot(v, -3, SQFalse);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Native native;
  bool finished = false;
  JyFuzz::guard([&] {
    // Clears any number a previous run left in the shared instance.
    native = Native{};
    HSQUIRRELVM v = sq_open(64);
    sq_setprintfunc(v, discard, discard);
    sq_newclosure(v, errorHandler, 0);
    sq_seterrorhandler(v);
    // Bounds the run of scripts that loop without end.
    sq_setsteplimit(v, 20000);

    sq_pushroottable(v);
    sq_pushstring(v, "Obj", -1);
    sq_newclass(v, SQFalse);
    sq_settypetag(v, -1, &gTag);
    addFunction(v, "_get", nativeGet, "xs");
    addFunction(v, "_set", nativeSet, "xsn|b|s");
    addFunction(v, "add", nativeAdd, nullptr);
    sq_pushstring(v, "obj", -1);
    sq_createinstance(v, -2);
    sq_setinstanceup(v, -1, &native);
    // The stack is root, "Obj", class, "obj", instance, so -5 is the root table; newslot pops the
    // key and value, leaving the class slot at -3 for the next call.
    sq_newslot(v, -5, SQFalse);  // root.obj
    sq_newslot(v, -3, SQFalse);  // root.Obj
    sq_pop(v, 1);

    // The stack height before compiling; any value a script run leaves behind shows up as a
    // difference at the check below.
    const SQInteger top = sq_gettop(v);
    if (SQ_SUCCEEDED(sq_compilebuffer(v, reinterpret_cast<const char*>(data), static_cast<SQInteger>(size),
                                      "fuzz", SQTrue))) {
      sq_pushroottable(v);
      if (SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue))) {
        // The stack is closure, result, string here; popping 2 removes the string and result, and
        // the pop after removes the closure on either path.
        sq_tostring(v, -1);
        sq_pop(v, 2);
      }
      sq_pop(v, 1);
    }
    if (sq_gettop(v) != top) __builtin_trap();
    sq_close(v);
    // This is reached only when the guarded body ran to its end without a fatal stop.
    finished = true;
  });
  // No text may reach the fatal stop: that is kept for broken native code.
  if (!finished) __builtin_trap();
  return 0;
}
