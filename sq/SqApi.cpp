// The C interface over the VM, with Squirrel 3.0's stack conventions.

#include <cstring>
#include <string>

#include "jy/base/Fatal.h"
#include "sq/SqCompiler.h"
#include "sq/SqVm.h"
#include "sq/squirrel.h"

using Sq::as;

namespace {

// Every entry point that takes a VM goes through this first, directly or through slot, so a null
// or closed handle is the fatal stop rather than an error result. The same pointer is returned so
// the check can open a chain of calls.
SQVM* checked(HSQUIRRELVM v) {
  if (!v || v->_closed) JY_FATAL("script VM handle is null or closed");
  return v;
}

// The value at an API index; null when the index is outside the frame.
SQObjectPtr* slot(HSQUIRRELVM v, SQInteger idx) {
  // The index is turned into an absolute stack position by absIndex. A failed conversion becomes
  // null, which lets each caller choose between raising an error and stopping.
  SQInteger abs = 0;
  if (!checked(v)->absIndex(idx, abs)) return nullptr;
  return &v->at(abs);
}

// The same for calls without a failure result.
SQObjectPtr& slotOrStop(HSQUIRRELVM v, SQInteger idx) {
  // For entry points that return void or a plain value, where no error result can be reported.
  SQObjectPtr* o = slot(v, idx);
  if (!o) JY_FATAL("script stack index outside the frame");
  return *o;
}

// Raises the message on the VM and returns SQ_ERROR. The getters further down return SQ_ERROR
// without calling this, so they leave nothing raised.
SQRESULT fail(HSQUIRRELVM v, const char* message) {
  v->raise(message);
  return SQ_ERROR;
}

// The object types sq_pushobject accepts; any type not listed makes it stop.
bool knownType(SQObjectType t) {
  switch (t) {
    case OT_NULL:
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL:
    case OT_STRING:
    case OT_TABLE:
    case OT_USERDATA:
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
    case OT_USERPOINTER:
    case OT_FUNCPROTO:
    case OT_CLASS:
    case OT_INSTANCE:
    case OT_OUTER:
      return true;
    default:
      return false;
  }
}

// Type mask letters of sq_setparamscheck.
SQInteger maskOf(char c) {
  // A letter outside the table gives 0, which sq_setparamscheck treats as an invalid mask. '.'
  // gives -1, meaning any type. For example, 'n' yields integer | float.
  switch (c) {
    case 'o':
      return _RT_NULL;
    case 'i':
      return _RT_INTEGER;
    case 'f':
      return _RT_FLOAT;
    case 'n':
      return _RT_INTEGER | _RT_FLOAT;
    case 's':
      return _RT_STRING;
    case 't':
      return _RT_TABLE;
    case 'a':
      return _RT_ARRAY;
    case 'u':
      return _RT_USERDATA;
    case 'c':
      return _RT_CLOSURE | _RT_NATIVECLOSURE;
    case 'b':
      return _RT_BOOL;
    case 'g':
      return _RT_GENERATOR;
    case 'p':
      return _RT_USERPOINTER;
    case 'v':
      return _RT_THREAD;
    case 'x':
      return _RT_INSTANCE;
    case 'y':
      return _RT_CLASS;
    case 'r':
      return _RT_WEAKREF;
    case '.':
      return -1;
    default:
      return 0;
  }
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------- vm

HSQUIRRELVM sq_open(SQInteger initialstacksize) { return new SQVM(initialstacksize); }

// The VM is shut down while the object is still whole, and only then deleted; the handle must not
// be used after this.
void sq_close(HSQUIRRELVM v) {
  checked(v)->shutdown();
  delete v;
}

void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p) { checked(v)->_foreignptr = p; }
SQUserPointer sq_getforeignptr(HSQUIRRELVM v) { return checked(v)->_foreignptr; }

void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc, SQPRINTFUNCTION errfunc) {
  checked(v)->_printfunc = printfunc;
  v->_errorfunc = errfunc;
}
SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v) { return checked(v)->_printfunc; }
SQPRINTFUNCTION sq_geterrorfunc(HSQUIRRELVM v) { return checked(v)->_errorfunc; }
SQInteger sq_getversion(void) { return SQUIRREL_VERSION_NUMBER; }

// ---------------------------------------------------------------- compiler

SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size, const SQChar* sourcename,
                          SQBool raiseerror) {
  checked(v);
  // A null buffer is accepted only with size 0 and then compiles as empty source. A negative size,
  // or null with a positive size, fails.
  if (size < 0 || (!s && size > 0)) return fail(v, "invalid source buffer");
  Sq::CompileError error;
  // The compiler gets exactly `size` characters, so the buffer needs no terminator.
  SQObjectPtr proto = Sq::compile(std::string_view(s ? s : "", static_cast<size_t>(size)),
                                  sourcename ? sourcename : "", error);
  // Any result other than a function prototype is a failure. The message is always raised on the
  // VM. The handler is called only when raiseerror is set and a handler exists, and it gets the
  // error's line and column.
  if (proto._type != OT_FUNCPROTO) {
    v->raise(error.message);
    if (raiseerror && v->_compilererrorhandler) {
      v->_compilererrorhandler(v, error.message.c_str(), sourcename ? sourcename : "", error.line,
                               error.column);
    }
    return SQ_ERROR;
  }
  // On success exactly one closure is pushed; on failure nothing is.
  v->push(v->newClosure(as<SQFunctionProto>(proto)));
  return SQ_OK;
}

void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f) { checked(v)->_compilererrorhandler = f; }

// ---------------------------------------------------------------- stack

void sq_push(HSQUIRRELVM v, SQInteger idx) {
  // A bad index is the fatal stop. The value is copied out before pushing, so push never reads
  // through a reference into the stack it grows.
  SQObjectPtr copy = slotOrStop(v, idx);
  v->push(copy);
}

void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop) {
  checked(v);
  // The count may run from 0 to the current frame's size. With 3 values in the frame, popping 4 is
  // the fatal stop.
  if (nelemstopop < 0 || nelemstopop > v->_top - v->_stackbase) JY_FATAL("script stack pop below the frame");
  v->dropTo(v->_top - nelemstopop);
}

void sq_poptop(HSQUIRRELVM v) { sq_pop(v, 1); }

void sq_remove(HSQUIRRELVM v, SQInteger idx) {
  SQInteger abs = 0;
  if (!checked(v)->absIndex(idx, abs)) JY_FATAL("script stack index outside the frame");
  // Every value above the removed one moves down by one, and then the top is dropped. For a frame
  // holding [a, b, c], removing b leaves [a, c].
  for (SQInteger i = abs; i + 1 < v->_top; ++i) v->at(i) = std::move(v->at(i + 1));
  v->dropTo(v->_top - 1);
}

// Counted from the frame's base, so this is the number of values in the current frame, not on the
// whole stack.
SQInteger sq_gettop(HSQUIRRELVM v) { return checked(v)->_top - v->_stackbase; }

void sq_settop(HSQUIRRELVM v, SQInteger newtop) {
  checked(v);
  if (newtop < 0) JY_FATAL("negative script stack top");
  const SQInteger top = v->_top - v->_stackbase;
  // A smaller top drops values. A larger top first makes room, then fills each new position with
  // null.
  if (newtop < top) {
    v->dropTo(v->_stackbase + newtop);
  } else {
    if (!v->ensureStack(v->_stackbase + newtop)) JY_FATAL("script stack overflow");
    for (SQInteger i = top; i < newtop; ++i) v->pushNull();
  }
}

SQRESULT sq_reservestack(HSQUIRRELVM v, SQInteger nsize) {
  checked(v);
  // Only capacity is reserved; the top does not move. A negative size fails the same way an
  // overflow does.
  if (nsize < 0 || !v->ensureStack(v->_top + nsize)) return fail(v, "stack overflow");
  return SQ_OK;
}

// ---------------------------------------------------------------- values

void sq_newtable(HSQUIRRELVM v) { checked(v)->push(v->newTable()); }

SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size) {
  checked(v);
  SQUserData* ud = SQUserData::create(size);
  v->push(SQObjectPtr(OT_USERDATA, ud));
  return ud->data();
}

void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars) {
  checked(v);
  if (!func) JY_FATAL("native closure without function");
  // Free variables are taken from the top of the frame, so asking for more than the frame holds is
  // the fatal stop.
  if (nfreevars > static_cast<SQUnsignedInteger>(v->_top - v->_stackbase)) {
    JY_FATAL("native closure takes more free variables than the frame holds");
  }
  SQObjectPtr c = v->newNativeClosure(func);
  SQNativeClosure* nc = as<SQNativeClosure>(c);
  const SQInteger n = static_cast<SQInteger>(nfreevars);
  // The deepest value goes first. With x then y on top and nfreevars 2, the outers become [x, y];
  // both are popped and the closure pushed, so the stack changes by 1 - n.
  for (SQInteger i = 0; i < n; ++i) nc->_outers.push_back(v->at(v->_top - n + i));
  v->dropTo(v->_top - n);
  v->push(c);
}

SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask) {
  // The closure must be the value at the top of the frame.
  SQObjectPtr* o = slot(v, -1);
  if (!o || o->_type != OT_NATIVECLOSURE) return fail(v, "native closure expected");
  std::vector<SQInteger> masks;
  if (typemask) {
    const char* p = typemask;
    // Spaces separate parameters. Each parameter is one or more letters joined by '|'. For
    // example, "t n|s ." gives [table, integer|float|string, any].
    while (*p) {
      if (*p == ' ') {
        ++p;
        continue;
      }
      SQInteger mask = 0;
      for (;;) {
        SQInteger m = maskOf(*p);
        if (m == 0) return fail(v, "invalid type mask");
        // Once a '.' appears, the whole parameter stays "any" whatever letters are joined to it.
        mask = (m == -1 || mask == -1) ? -1 : (mask | m);
        ++p;
        if (*p != '|') break;
        ++p;
        // A trailing '|' with nothing after it is rejected.
        if (*p == 0) return fail(v, "invalid type mask");
      }
      masks.push_back(mask);
    }
  }
  // SQ_MATCHTYPEMASKSTRING becomes the parsed parameter count, so "tsn" gives 3. Because any parse
  // failure returns before this point, the closure is left unchanged.
  if (nparamscheck == SQ_MATCHTYPEMASKSTRING) nparamscheck = static_cast<SQInteger>(masks.size());
  SQNativeClosure* nc = as<SQNativeClosure>(*o);
  nc->_nparamscheck = nparamscheck;
  nc->_typecheck = std::move(masks);
  return SQ_OK;
}

SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name) {
  SQObjectPtr* o = slot(v, idx);
  if (!o || o->_type != OT_NATIVECLOSURE) return fail(v, "native closure expected");
  // A null name clears the stored name to a null object.
  as<SQNativeClosure>(*o)->_name = name ? Sq::makeString(name) : SQObjectPtr();
  return SQ_OK;
}

SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger* nparams,
                           SQUnsignedInteger* nfreevars) {
  SQObjectPtr* o = slot(v, idx);
  if (!o) return fail(v, "invalid stack index");
  SQUnsignedInteger np = 0, nf = 0;
  if (o->_type == OT_CLOSURE) {
    const SQClosure* c = as<SQClosure>(*o);
    np = static_cast<SQUnsignedInteger>(c->proto()->_nparams);
    nf = c->_outers.size();
  } else if (o->_type == OT_NATIVECLOSURE) {
    const SQNativeClosure* c = as<SQNativeClosure>(*o);
    // A negative parameter count is reported as its magnitude, so -2 reads as 2.
    np = static_cast<SQUnsignedInteger>(c->_nparamscheck < 0 ? -c->_nparamscheck : c->_nparamscheck);
    nf = c->_outers.size();
  } else {
    return fail(v, "the object is not a closure");
  }
  // Both outputs are optional; a null pointer is skipped.
  if (nparams) *nparams = np;
  if (nfreevars) *nfreevars = nf;
  return SQ_OK;
}

void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len) {
  checked(v);
  // A null string pushes null rather than failing.
  if (!s) {
    v->pushNull();
    return;
  }
  // A negative length measures up to the terminator. An explicit length is used as given, so
  // embedded zero characters are kept.
  const size_t n = len < 0 ? std::strlen(s) : static_cast<size_t>(len);
  v->push(Sq::wrap(SQString::create(s, n)));
}

void sq_pushfloat(HSQUIRRELVM v, SQFloat f) { checked(v)->push(SQObjectPtr::real(f)); }
void sq_pushinteger(HSQUIRRELVM v, SQInteger n) { checked(v)->push(SQObjectPtr::integer(n)); }
// Any nonzero value is true.
void sq_pushbool(HSQUIRRELVM v, SQBool b) { checked(v)->push(SQObjectPtr::boolean(b != 0)); }
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p) { checked(v)->push(SQObjectPtr::userPointer(p)); }
void sq_pushnull(HSQUIRRELVM v) { checked(v)->pushNull(); }

// An index outside the frame is the fatal stop, since the result has no error value.
SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx) { return slotOrStop(v, idx)._type; }

SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr* o = slot(v, idx);
  if (!o) return fail(v, "invalid stack index");
  // Only strings (by their stored length), tables (by entry count) and userdata (by byte size)
  // have a size.
  switch (o->_type) {
    case OT_STRING:
      return as<SQString>(*o)->_len;
    case OT_TABLE:
      return as<SQTable>(*o)->size();
    case OT_USERDATA:
      return static_cast<SQInteger>(as<SQUserData>(*o)->_size);
    default:
      return fail(v, "the object has no size");
  }
}

SQRESULT sq_tostring(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr* o = slot(v, idx);
  if (!o) return fail(v, "invalid stack index");
  // A string is pushed as it is. Any other value is pushed as a new string built by toText. The
  // original slot is left unchanged.
  SQObjectPtr s = o->_type == OT_STRING ? *o : Sq::makeString(Sq::toText(*o));
  v->push(s);
  return SQ_OK;
}

void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool* b) {
  const SQObjectPtr& o = slotOrStop(v, idx);
  // This uses script truthiness, so 0 or null gives false. sq_getbool, by contrast, accepts only
  // bool values.
  if (b) *b = Sq::isFalse(o) ? SQFalse : SQTrue;
}

SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c) {
  SQObjectPtr* o = slot(v, idx);
  if (!o || o->_type != OT_STRING) return SQ_ERROR;
  if (c) *c = as<SQString>(*o)->text();
  return SQ_OK;
}

SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i) {
  SQObjectPtr* o = slot(v, idx);
  // Both integers and floats pass, and a float is converted by toInteger.
  if (!o || !(o->_type & SQOBJECT_NUMERIC)) return SQ_ERROR;
  if (i) *i = Sq::toInteger(*o);
  return SQ_OK;
}

SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f) {
  SQObjectPtr* o = slot(v, idx);
  if (!o || !(o->_type & SQOBJECT_NUMERIC)) return SQ_ERROR;
  if (f) *f = Sq::toFloat(*o);
  return SQ_OK;
}

SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b) {
  SQObjectPtr* o = slot(v, idx);
  if (!o || o->_type != OT_BOOL) return SQ_ERROR;
  // A bool keeps its value in the integer field; any nonzero value reads as true.
  if (b) *b = o->_unVal.nInteger ? SQTrue : SQFalse;
  return SQ_OK;
}

SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p) {
  SQObjectPtr* o = slot(v, idx);
  if (!o || o->_type != OT_USERPOINTER) return SQ_ERROR;
  if (p) *p = o->_unVal.pUserPointer;
  return SQ_OK;
}

SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer* typetag) {
  SQObjectPtr* o = slot(v, idx);
  if (!o || o->_type != OT_USERDATA) return SQ_ERROR;
  SQUserData* ud = as<SQUserData>(*o);
  if (p) *p = ud->data();
  if (typetag) *typetag = ud->_typetag;
  return SQ_OK;
}

SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag) {
  SQObjectPtr* o = slot(v, idx);
  if (!o) return fail(v, "invalid stack index");
  // Only userdata and classes carry a tag of their own.
  if (o->_type == OT_USERDATA)
    as<SQUserData>(*o)->_typetag = typetag;
  else if (o->_type == OT_CLASS)
    as<SQClass>(*o)->_typetag = typetag;
  else
    return fail(v, "invalid object type");
  return SQ_OK;
}

// This works without a VM and raises nothing. An instance reports its class's tag, and fails if
// its class slot does not hold a class.
SQRESULT sq_getobjtypetag(const HSQOBJECT* o, SQUserPointer* typetag) {
  if (!o || !typetag) return SQ_ERROR;
  switch (o->_type) {
    case OT_USERDATA:
      *typetag = as<SQUserData>(*o)->_typetag;
      return SQ_OK;
    case OT_CLASS:
      *typetag = as<SQClass>(*o)->_typetag;
      return SQ_OK;
    case OT_INSTANCE: {
      const SQInstance* inst = as<SQInstance>(*o);
      if (inst->_class._type != OT_CLASS) return SQ_ERROR;
      *typetag = inst->cls()->_typetag;
      return SQ_OK;
    }
    default:
      return SQ_ERROR;
  }
}

SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer* typetag) {
  SQObjectPtr* o = slot(v, idx);
  if (!o) return fail(v, "invalid stack index");
  // A failure on the raw object is turned into a raised error here.
  if (SQ_FAILED(sq_getobjtypetag(o, typetag))) return fail(v, "invalid object type");
  return SQ_OK;
}

void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook) {
  SQObjectPtr& o = slotOrStop(v, idx);
  // Any type other than userdata or instance is left as it is, and nothing is raised.
  if (o._type == OT_USERDATA)
    as<SQUserData>(o)->_hook = hook;
  else if (o._type == OT_INSTANCE)
    as<SQInstance>(o)->_hook = hook;
}

SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase) {
  checked(v);
  SQObjectPtr base;
  // The base is checked before it is popped, so an invalid base leaves the stack untouched.
  if (hasbase) {
    SQObjectPtr* b = slot(v, -1);
    if (!b || b->_type != OT_CLASS) return fail(v, "invalid base type");
    base = *b;
    v->dropTo(v->_top - 1);
  }
  v->push(v->newClass(base._type == OT_CLASS ? as<SQClass>(base) : nullptr));
  return SQ_OK;
}

SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr* o = slot(v, idx);
  if (!o || o->_type != OT_CLASS) return fail(v, "the object is not a class");
  // The new instance is pushed on top; the class stays in its slot.
  SQObjectPtr inst = v->newInstance(as<SQClass>(*o));
  v->push(inst);
  return SQ_OK;
}

SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p) {
  SQObjectPtr* o = slot(v, idx);
  if (!o || o->_type != OT_INSTANCE) return fail(v, "the object is not a class instance");
  as<SQInstance>(*o)->_userpointer = p;
  return SQ_OK;
}

SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer typetag) {
  SQObjectPtr* o = slot(v, idx);
  if (!o || o->_type != OT_INSTANCE) return fail(v, "the object is not a class instance");
  const SQInstance* inst = as<SQInstance>(*o);
  // A null tag skips the check. Otherwise the walk goes up the class chain through _base, so an
  // instance of a derived class also matches its base class's tag.
  if (typetag) {
    bool tagged = false;
    for (const SQObjectPtr* c = &inst->_class; c->_type == OT_CLASS; c = &as<SQClass>(*c)->_base) {
      if (as<SQClass>(*c)->_typetag == typetag) {
        tagged = true;
        break;
      }
    }
    if (!tagged) return fail(v, "invalid type tag");
  }
  if (p) *p = inst->_userpointer;
  return SQ_OK;
}

SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr* o = slot(v, idx);
  if (!o || o->_type != OT_INSTANCE) return fail(v, "the object is not a class instance");
  SQObjectPtr cls = as<SQInstance>(*o)->_class;
  v->push(cls);
  return SQ_OK;
}

// ---------------------------------------------------------------- slots

void sq_pushroottable(HSQUIRRELVM v) {
  // The root is copied out before pushing, as sq_push does.
  SQObjectPtr root = checked(v)->_roottable;
  v->push(root);
}

void sq_pushregistrytable(HSQUIRRELVM v) {
  SQObjectPtr reg = checked(v)->_registry;
  v->push(reg);
}

SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic) {
  SQObjectPtr* o = slot(v, idx);
  // The frame must hold at least the target, a key and a value, with the key and value at the top.
  if (!o || sq_gettop(v) < 3) return fail(v, "invalid stack index");
  if (o->_type != OT_TABLE && o->_type != OT_CLASS) return fail(v, "invalid type");
  // The target, key and value are copied out before dropTo, because the pointers refer into slots
  // the drop releases. The key and value are popped whatever newSlot returns.
  SQObjectPtr self = *o, key = v->at(v->_top - 2), value = v->at(v->_top - 1);
  v->dropTo(v->_top - 2);
  return v->newSlot(self, key, value, bstatic != 0) ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  SQObjectPtr* o = slot(v, idx);
  if (!o || sq_gettop(v) < 2) return fail(v, "invalid stack index");
  // Only the key is popped. When pushval is set, the removed value is pushed on success.
  SQObjectPtr self = *o, key = v->at(v->_top - 1), old;
  v->dropTo(v->_top - 1);
  if (!v->deleteSlot(self, key, old)) return SQ_ERROR;
  if (pushval) v->push(old);
  return SQ_OK;
}

SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr* o = slot(v, idx);
  if (!o || sq_gettop(v) < 3) return fail(v, "invalid stack index");
  SQObjectPtr self = *o, key = v->at(v->_top - 2), value = v->at(v->_top - 1);
  v->dropTo(v->_top - 2);
  return v->set(self, key, value) ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr* o = slot(v, idx);
  if (!o || sq_gettop(v) < 2) return fail(v, "invalid stack index");
  // On failure the key is already popped and nothing is pushed in its place.
  SQObjectPtr self = *o, key = v->at(v->_top - 1), value;
  v->dropTo(v->_top - 1);
  if (!v->getOrRaise(self, key, value)) return SQ_ERROR;
  v->push(value);
  return SQ_OK;
}

SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr* o = slot(v, idx);
  if (!o || sq_gettop(v) < 2) return fail(v, "invalid stack index");
  // Same stack effect as sq_get, through rawGet instead of getOrRaise.
  SQObjectPtr self = *o, key = v->at(v->_top - 1), value;
  v->dropTo(v->_top - 1);
  if (!v->rawGet(self, key, value)) return SQ_ERROR;
  v->push(value);
  return SQ_OK;
}

SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr* o = slot(v, idx);
  if (!o || sq_gettop(v) < 3) return fail(v, "invalid stack index");
  SQObjectPtr self = *o, key = v->at(v->_top - 2), value = v->at(v->_top - 1);
  v->dropTo(v->_top - 2);
  return v->rawSet(self, key, value) ? SQ_OK : SQ_ERROR;
}

// ---------------------------------------------------------------- calls

SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror) {
  checked(v);
  // The frame must hold the function plus params values, the first of them being the receiver. For
  // example, pushing f, the root table and 1 means params is 2.
  if (params < 0 || params + 1 > v->_top - v->_stackbase) return fail(v, "invalid parameter count");
  SQObjectPtr f = v->at(v->_top - params - 1);
  SQObjectPtr result;
  // The function and its arguments stay on the stack after the call; only the result, when asked
  // for, is pushed above them.
  if (!v->call(f, params, v->_top - params, result, raiseerror != 0)) return SQ_ERROR;
  if (retval) v->push(result);
  return SQ_OK;
}

void sq_getlasterror(HSQUIRRELVM v) {
  // Pushes the last error value, which is null once sq_reseterror has run.
  SQObjectPtr e = checked(v)->_lasterror;
  v->push(e);
}

void sq_reseterror(HSQUIRRELVM v) { checked(v)->_lasterror.null(); }

SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err) {
  checked(v);
  // The error is only stored, not raised. Returning SQ_ERROR lets a native function return this
  // value directly.
  if (err)
    v->_lasterror = Sq::makeString(err);
  else
    v->_lasterror.null();
  return SQ_ERROR;
}

void sq_seterrorhandler(HSQUIRRELVM v) {
  SQObjectPtr& o = slotOrStop(v, -1);
  // A value of any other type stays on the stack, and the handler is left unchanged.
  if (o._type == OT_CLOSURE || o._type == OT_NATIVECLOSURE || o._type == OT_NULL) {
    v->_errorhandler = o;
    v->dropTo(v->_top - 1);
  }
}

SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si) {
  checked(v);
  // Level 0 is the innermost frame, the last one in _frames.
  if (level < 0 || level >= static_cast<SQInteger>(v->_frames.size()) || !si) return SQ_ERROR;
  const Sq::CallInfo& ci = v->_frames[v->_frames.size() - 1 - static_cast<size_t>(level)];
  if (ci.closure._type == OT_CLOSURE) {
    const SQFunctionProto* fp = as<SQClosure>(ci.closure)->proto();
    si->funcname = fp->_name._type == OT_STRING ? as<SQString>(fp->_name)->text() : "unknown";
    si->source = fp->_sourcename._type == OT_STRING ? as<SQString>(fp->_sourcename)->text() : "unknown";
    // ip points past the instruction being run, so ip - 1 gives its line; a frame with ip 0
    // reports the first line.
    si->line = ci.ip > 0 ? fp->lineAt(static_cast<size_t>(ci.ip - 1)) : fp->lineAt(0);
  } else {
    // Any frame whose closure is not a script closure is read as a native closure.
    const SQNativeClosure* nc = as<SQNativeClosure>(ci.closure);
    si->funcname = nc->_name._type == OT_STRING ? as<SQString>(nc->_name)->text() : "unknown";
    si->source = "NATIVE";
    si->line = -1;
  }
  return SQ_OK;
}

// ---------------------------------------------------------------- raw objects

SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT* po) {
  SQObjectPtr* o = slot(v, idx);
  if (!o || !po) return fail(v, "invalid stack index");
  // Only the raw type and value are copied. Nothing here holds the object; a reference kept
  // through sq_addref is what does.
  po->_type = o->_type;
  po->_unVal = o->_unVal;
  return SQ_OK;
}

void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj) {
  checked(v);
  // A type outside knownType is the fatal stop.
  if (!knownType(obj._type)) JY_FATAL("pushing a script object of unknown type");
  v->push(SQObjectPtr(obj));
}

void sq_addref(HSQUIRRELVM v, HSQOBJECT* po) {
  checked(v);
  // Values that are not reference counted are ignored and need no release.
  if (!po || !Sq::isRefCounted(po->_type)) return;
  Sq::RefEntry& e = v->_refs[po->_unVal.pRefCounted];
  // Only the first addref stores an owning copy in the table; later calls just count. For example,
  // after two addrefs, one release returns false and the second returns true and removes the
  // entry.
  if (e.count == 0) e.object = SQObjectPtr(*po);
  ++e.count;
}

SQBool sq_release(HSQUIRRELVM v, HSQOBJECT* po) {
  checked(v);
  // Objects that are not counted report true. A counted object that was never added reports false.
  if (!po || !Sq::isRefCounted(po->_type)) return SQTrue;
  auto it = v->_refs.find(po->_unVal.pRefCounted);
  if (it == v->_refs.end()) return SQFalse;
  if (--it->second.count > 0) return SQFalse;
  // Take the object out of the map before it can be freed.
  SQObjectPtr last = std::move(it->second.object);
  // `last` is destroyed only at return, after the entry is gone from the table.
  v->_refs.erase(it);
  return SQTrue;
}

SQUnsignedInteger sq_getrefcount(HSQUIRRELVM v, HSQOBJECT* po) {
  checked(v);
  // Objects that are not counted, and objects never added, report 0.
  if (!po || !Sq::isRefCounted(po->_type)) return 0;
  auto it = v->_refs.find(po->_unVal.pRefCounted);
  return it == v->_refs.end() ? 0 : it->second.count;
}

void sq_resetobject(HSQOBJECT* po) {
  if (!po) return;
  po->_type = OT_NULL;
  po->_unVal.raw = 0;
}

const SQChar* sq_objtostring(const HSQOBJECT* o) {
  // Any value other than a string gives null.
  if (!o || o->_type != OT_STRING) return nullptr;
  return as<SQString>(*o)->text();
}

SQBool sq_objtobool(const HSQOBJECT* o) {
  // These raw conversions return 0 or false for null or mismatched types, with no error.
  if (!o || o->_type != OT_BOOL) return SQFalse;
  return o->_unVal.nInteger ? SQTrue : SQFalse;
}

SQInteger sq_objtointeger(const HSQOBJECT* o) {
  if (!o || !(o->_type & SQOBJECT_NUMERIC)) return 0;
  return Sq::toInteger(*o);
}

SQFloat sq_objtofloat(const HSQOBJECT* o) {
  if (!o || !(o->_type & SQOBJECT_NUMERIC)) return 0.0f;
  return Sq::toFloat(*o);
}

void sq_setsteplimit(HSQUIRRELVM v, SQInteger steps) {
  checked(v);
  // A step count of 0 or less turns the limit off and sets the budget to 0.
  v->_stepLimited = steps > 0;
  v->_stepBudget = steps > 0 ? steps : 0;
}

}  // extern "C"
