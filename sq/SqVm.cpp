/*
 * Runs scripts on a growable value stack divided into call frames. Each callee sits at base-1 and
 * its arguments, starting with this, from base upward. Member access, arithmetic, comparison and
 * calls report failure by storing an error object in _lasterror through raise() and returning
 * false or Found::Error. The caller chooses whether notifyError() then runs the installed error
 * handler. Script closures run in the single loop of run(), which enters and leaves frames without
 * recursing in C++. Native functions, class constructors reached through call(), and metamethods
 * recurse through call() and are bounded by _nesting. Captured locals live in outers that stay
 * open on their stack slots until closeOuters() copies the values out.
 */
#include "sq/SqVm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "jy/base/Fatal.h"

using Sq::as;
using Sq::Found;
using Sq::Op;

// Zero or negative sizes select the default, and larger ones are clamped to kMaxStackSize. The
// root table, registry and delegate tables are created before registerBaseLibrary(this) runs.
SQVM::SQVM(SQInteger initialStack) {
  if (initialStack <= 0) initialStack = Sq::kDefaultStackSize;
  if (initialStack > Sq::kMaxStackSize) initialStack = Sq::kMaxStackSize;
  _stack.resize(static_cast<size_t>(initialStack));
  _roottable = newTable();
  _registry = newTable();
  _numberDelegate = newTable();
  _stringDelegate = newTable();
  _tableDelegate = newTable();
  Sq::registerBaseLibrary(this);
}

// shutdown() is guarded by _closed, so calling it earlier makes this a no-op.
SQVM::~SQVM() { shutdown(); }

// Roots are dropped before finalizeAll(). While the stack, root table or delegates still held
// objects, those objects would survive the first pass and could be detached as externally held.
void SQVM::shutdown() {
  if (_closed) return;
  _closed = true;
  _openOuters.clear();
  _frames.clear();
  for (SQObjectPtr& s : _stack) s.null();
  _top = 0;
  _stackbase = 0;
  _refs.clear();
  _roottable.null();
  _registry.null();
  _lasterror.null();
  _errorhandler.null();
  _numberDelegate.null();
  _stringDelegate.null();
  _tableDelegate.null();
  _chain.finalizeAll();
}

// ---------------------------------------------------------------- stack

bool SQVM::ensureStack(SQInteger size) {
  // Growth at least doubles, capped at kMaxStackSize. Asking for 600 slots with 512 present gives
  // 1024. Resizing may move the vector, so references obtained from at() before this call must not
  // be used after it.
  if (size <= static_cast<SQInteger>(_stack.size())) return true;
  if (size > Sq::kMaxStackSize) return false;
  SQInteger grown = std::max<SQInteger>(size, static_cast<SQInteger>(_stack.size()) * 2);
  _stack.resize(static_cast<size_t>(std::min(grown, Sq::kMaxStackSize)));
  return true;
}

void SQVM::push(const SQObjectPtr& o) {
  if (!ensureStack(_top + 1)) JY_FATAL("script stack overflow");
  _stack[static_cast<size_t>(_top++)] = o;
}

void SQVM::pushNull() { push(SQObjectPtr()); }

// Each dropped slot is set to null, so values are released as the stack shrinks, top first.
void SQVM::dropTo(SQInteger newTop) {
  while (_top > newTop) _stack[static_cast<size_t>(--_top)].null();
}

// Positive indexes count from the frame base (1 = this) and negative ones from the top. With
// _stackbase 10 and _top 13, idx 1 maps to 10 and -1 to 12. Zero or anything beyond the 3 live
// slots fails.
bool SQVM::absIndex(SQInteger idx, SQInteger& abs) const {
  SQInteger n = _top - _stackbase;
  if (idx > 0 && idx <= n) {
    abs = _stackbase + idx - 1;
    return true;
  }
  if (idx < 0 && -idx <= n) {
    abs = _top + idx;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- errors

bool SQVM::raise(std::string_view message) {
  // Returns false so that failure paths can end with return raise(...).
  _lasterror = Sq::makeString(message);
  return false;
}

bool SQVM::raiseIndex(const SQObject& key) {
  std::string k = Sq::toText(key);
  // Long key texts are cut to 64 bytes to keep messages short.
  if (k.size() > 64) k.resize(64);
  return raise("the index '" + k + "' does not exist");
}

void SQVM::notifyError() {
  // Does nothing unless the handler is a function. It also does nothing while a handler is already
  // running, which stops an error inside the handler from calling it again.
  if (_inErrorHandler || (_errorhandler._type != OT_CLOSURE && _errorhandler._type != OT_NATIVECLOSURE))
    return;
  _inErrorHandler = true;
  SQObjectPtr error = _lasterror;
  SQObjectPtr handler = _errorhandler;
  if (ensureStack(_top + 2)) {
    SQInteger base = _top;
    push(_roottable);
    push(error);
    SQObjectPtr ignored;
    // The handler gets the root table as this and the error as its argument. Its own failure is
    // not reported, because raiseerror is false.
    call(handler, 2, base, ignored, false);
  }
  // The handler call can replace or clear _lasterror (callNative nulls it on entry), so the
  // original error is put back.
  _lasterror = error;
  _inErrorHandler = false;
}

// ---------------------------------------------------------------- objects

SQObjectPtr SQVM::newTable() { return SQObjectPtr(OT_TABLE, new SQTable(_chain)); }
// Each object is linked into _chain so that shutdown can finalize it. A new object starts with
// count zero, and the SQObjectPtr constructor takes its first reference.
SQObjectPtr SQVM::newClass(SQClass* base) { return SQObjectPtr(OT_CLASS, new SQClass(_chain, base)); }
SQObjectPtr SQVM::newInstance(SQClass* cls) { return SQObjectPtr(OT_INSTANCE, new SQInstance(_chain, cls)); }
SQObjectPtr SQVM::newClosure(SQFunctionProto* proto) {
  return SQObjectPtr(OT_CLOSURE, new SQClosure(_chain, proto));
}
SQObjectPtr SQVM::newNativeClosure(SQFUNCTION fn) {
  return SQObjectPtr(OT_NATIVECLOSURE, new SQNativeClosure(_chain, fn));
}

bool SQVM::makeString(std::string&& s, SQObjectPtr& out) {
  // Oversized results are script errors, not fatal. charge() receives one unit per 256 bytes, so a
  // 1000-byte string passes 3.
  if (s.size() > Sq::kMaxStringLength) return raise("string too long");
  charge(static_cast<SQInteger>(s.size() / 256));
  out = Sq::makeString(s);
  return true;
}

// ---------------------------------------------------------------- outers

SQObjectPtr SQVM::findOuter(SQInteger stackIndex) {
  // _openOuters is sorted by stack index, ascending. The search walks from the back and reuses an
  // outer already open on the slot, so every closure capturing that local shares one variable.
  // Otherwise it inserts a new one in order: with open indexes 3, 7 and 9, a request for 5 passes
  // 9 and 7, stops at 3, and gives 3, 5, 7, 9.
  auto pos = _openOuters.end();
  while (pos != _openOuters.begin()) {
    SQOuter* o = as<SQOuter>(*(pos - 1));
    if (o->_index == stackIndex) return *(pos - 1);
    if (o->_index < stackIndex) break;
    --pos;
  }
  // The new outer is open, so reads and writes go to the stack slot until closeOuters() runs.
  SQObjectPtr outer(OT_OUTER, new SQOuter(_chain, stackIndex));
  _openOuters.insert(pos, outer);
  return outer;
}

// Closes every open outer at or above level by copying the slot's current value into it, so the
// variable survives the slot being dropped. The sorted order allows stopping at the first index
// below level. Callers run this before dropTo() for the same range.
void SQVM::closeOuters(SQInteger level) {
  while (!_openOuters.empty()) {
    SQOuter* o = as<SQOuter>(_openOuters.back());
    if (o->_index < level) break;
    o->_value = at(o->_index);
    o->_open = false;
    _openOuters.pop_back();
  }
}

const SQObjectPtr& SQVM::outerValue(const SQObjectPtr& outer) {
  SQOuter* o = as<SQOuter>(outer);
  // When the outer is open, the returned reference points into _stack and is invalidated by stack
  // growth.
  return o->_open ? at(o->_index) : o->_value;
}

void SQVM::setOuterValue(const SQObjectPtr& outer, const SQObjectPtr& value) {
  SQOuter* o = as<SQOuter>(outer);
  if (o->_open)
    at(o->_index) = value;
  else
    o->_value = value;
}

// ---------------------------------------------------------------- member access

Found SQVM::delegateGet(const SQObjectPtr& delegate, const SQObjectPtr& key, SQObjectPtr& out) {
  // Only table delegates are consulted. Any other delegate value counts as not found.
  if (delegate._type == OT_TABLE && as<SQTable>(delegate)->get(key, out)) return Found::Yes;
  return Found::No;
}

Found SQVM::callMetaGet(const SQObjectPtr& meta, const SQObjectPtr& self, const SQObjectPtr& key,
                        SQObjectPtr& out) {
  // self and key are pushed as the metamethod's this and argument. Errors are not reported to the
  // handler here, because the caller decides.
  if (!ensureStack(_top + 2)) {
    raise("stack overflow");
    return Found::Error;
  }
  SQInteger base = _top;
  push(self);
  push(key);
  if (call(meta, 2, base, out, false)) return Found::Yes;
  // A metamethod that fails without an error object means "no such member".
  return _lasterror._type == OT_NULL ? Found::No : Found::Error;
}

// For each receiver type the lookup order is as follows. Tables check their own slots, then
// _tableDelegate. Instances check their own lookup, then the class's _metaGet if it has one.
// Classes check their members. Strings serve integer indexes directly and other keys from
// _stringDelegate. Numbers and booleans use _numberDelegate. Every other type finds nothing.
Found SQVM::get(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& out) {
  switch (self._type) {
    case OT_TABLE:
      if (as<SQTable>(self)->get(key, out)) return Found::Yes;
      return delegateGet(_tableDelegate, key, out);
    case OT_INSTANCE: {
      SQInstance* inst = as<SQInstance>(self);
      if (inst->get(key, out)) return Found::Yes;
      SQClass* cls = inst->_class._type == OT_CLASS ? inst->cls() : nullptr;
      if (cls && cls->_metaGet._type != OT_NULL) {
        SQObjectPtr meta = cls->_metaGet;
        return callMetaGet(meta, self, key, out);
      }
      return Found::No;
    }
    case OT_CLASS:
      return as<SQClass>(self)->getMember(key, out) ? Found::Yes : Found::No;
    case OT_STRING:
      if (key._type == OT_INTEGER) {
        const SQString* s = as<SQString>(self);
        SQInteger i = key._unVal.nInteger;
        if (i < 0 || i >= s->_len) {
          raise("index out of range");
          return Found::Error;
        }
        // Each byte is returned as a signed char value, so a byte of 0xE9 yields -23, not 233.
        out = SQObjectPtr::integer(static_cast<signed char>(s->text()[i]));
        return Found::Yes;
      }
      return delegateGet(_stringDelegate, key, out);
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL:
      return delegateGet(_numberDelegate, key, out);
    default:
      return Found::No;
  }
}

// Turns Found::No into an index error and leaves an error already raised untouched.
bool SQVM::getOrRaise(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& out) {
  switch (get(self, key, out)) {
    case Found::Yes:
      return true;
    case Found::No:
      return raiseIndex(key);
    case Found::Error:
      return false;
  }
  return false;
}

// Assignment changes only existing slots. For a table, a missing key is an index error, and
// creating it needs newSlot(). An instance with a _metaSet handler passes unknown keys to it. A
// handler that fails without an error object falls through to the index error.
bool SQVM::set(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& value) {
  switch (self._type) {
    case OT_TABLE:
      if (as<SQTable>(self)->set(key, value)) return true;
      return raiseIndex(key);
    case OT_INSTANCE: {
      SQInstance* inst = as<SQInstance>(self);
      if (inst->setField(key, value)) return true;
      SQClass* cls = inst->_class._type == OT_CLASS ? inst->cls() : nullptr;
      if (cls && cls->_metaSet._type != OT_NULL) {
        SQObjectPtr meta = cls->_metaSet;
        if (!ensureStack(_top + 3)) return raise("stack overflow");
        SQInteger base = _top;
        push(self);
        push(key);
        push(value);
        SQObjectPtr ignored;
        if (call(meta, 3, base, ignored, false)) return true;
        if (_lasterror._type != OT_NULL) return false;
      }
      return raiseIndex(key);
    }
    case OT_CLASS:
      if (as<SQClass>(self)->setMember(key, value)) return true;
      return raiseIndex(key);
    default:
      return raise(std::string("trying to set '") + Sq::typeName(self._type) + "'");
  }
}

bool SQVM::newSlot(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& value, bool isStatic) {
  // A null key is rejected before the receiver's type is checked.
  if (key._type == OT_NULL) return raise("null cannot be used as index");
  switch (self._type) {
    case OT_TABLE:
      as<SQTable>(self)->newSlot(key, value);
      return true;
    case OT_CLASS:
      // The class refuses new members in the case the error message names: once it has been
      // instantiated.
      if (!as<SQClass>(self)->newSlot(key, value, isStatic)) {
        return raise("trying to modify a class that has already been instantiated");
      }
      return true;
    case OT_INSTANCE:
      return raise("class instances do not support the new slot operator");
    default:
      return raise(std::string("indexing ") + Sq::typeName(self._type) + " with " + Sq::typeName(key._type));
  }
}

// Unlike get(), consults neither delegates nor metamethods. Any miss is an index error.
bool SQVM::rawGet(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& out) {
  switch (self._type) {
    case OT_TABLE:
      if (as<SQTable>(self)->get(key, out)) return true;
      break;
    case OT_CLASS:
      if (as<SQClass>(self)->getMember(key, out)) return true;
      break;
    case OT_INSTANCE:
      if (as<SQInstance>(self)->get(key, out)) return true;
      break;
    default:
      return raise(std::string("rawget works only on tables, classes and instances"));
  }
  return raiseIndex(key);
}

// A table creates the slot if needed. A class updates an existing member, else adds one as
// non-static. An instance can only change existing fields.
bool SQVM::rawSet(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& value) {
  switch (self._type) {
    case OT_TABLE:
      if (key._type == OT_NULL) return raise("null cannot be used as index");
      as<SQTable>(self)->newSlot(key, value);
      return true;
    case OT_CLASS:
      if (as<SQClass>(self)->setMember(key, value)) return true;
      return newSlot(self, key, value, false);
    case OT_INSTANCE:
      if (as<SQInstance>(self)->setField(key, value)) return true;
      return raiseIndex(key);
    default:
      return raise(std::string("rawset works only on tables, classes and instances"));
  }
}

// Only tables support deletion. The removed value is handed back through old.
bool SQVM::deleteSlot(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& old) {
  if (self._type != OT_TABLE) {
    return raise(std::string("cannot delete a slot from ") + Sq::typeName(self._type));
  }
  if (!as<SQTable>(self)->remove(key, old)) return raiseIndex(key);
  return true;
}

// ---------------------------------------------------------------- operators

bool SQVM::arith(Op op, const SQObject& a, const SQObject& b, SQObjectPtr& out) {
  // Integer results are computed on uint64_t and cast back, so INT64_MAX + 1 gives INT64_MIN.
  // Division and modulo truncate toward zero: -7 / 2 is -3 and -7 % 2 is -1.
  if (a._type == OT_INTEGER && b._type == OT_INTEGER) {
    // Wrap around on overflow instead of leaving it undefined.
    const SQInteger x = a._unVal.nInteger, y = b._unVal.nInteger;
    const uint64_t ux = static_cast<uint64_t>(x), uy = static_cast<uint64_t>(y);
    switch (op) {
      case Op::Add:
        out = SQObjectPtr::integer(static_cast<SQInteger>(ux + uy));
        return true;
      case Op::Sub:
        out = SQObjectPtr::integer(static_cast<SQInteger>(ux - uy));
        return true;
      case Op::Mul:
        out = SQObjectPtr::integer(static_cast<SQInteger>(ux * uy));
        return true;
      case Op::Div:
        if (y == 0) return raise("division by zero");
        // Dividing by -1 is done as negation, because INT64_MIN / -1 overflows in C++. That case
        // yields INT64_MIN.
        out = SQObjectPtr::integer(y == -1 ? static_cast<SQInteger>(0 - ux) : x / y);
        return true;
      case Op::Mod:
        if (y == 0) return raise("modulo by zero");
        // x % -1 is 0 for every x, and taking it directly avoids the INT64_MIN % -1 overflow.
        out = SQObjectPtr::integer(y == -1 ? 0 : x % y);
        return true;
      default:
        break;
    }
  } else if ((a._type & SQOBJECT_NUMERIC) && (b._type & SQOBJECT_NUMERIC)) {
    // A mixed integer and float pair is computed in float. No zero check is made here, so 1.0 / 0
    // follows IEEE float rules instead of raising.
    const SQFloat x = Sq::toFloat(a), y = Sq::toFloat(b);
    switch (op) {
      case Op::Add:
        out = SQObjectPtr::real(x + y);
        return true;
      case Op::Sub:
        out = SQObjectPtr::real(x - y);
        return true;
      case Op::Mul:
        out = SQObjectPtr::real(x * y);
        return true;
      case Op::Div:
        out = SQObjectPtr::real(x / y);
        return true;
      case Op::Mod:
        out = SQObjectPtr::real(std::fmod(x, y));
        return true;
      default:
        break;
    }
  } else if (op == Op::Add && (a._type == OT_STRING || b._type == OT_STRING)) {
    std::string s;
    Sq::appendText(s, a);
    Sq::appendText(s, b);
    return makeString(std::move(s), out);
  }
  // Every operation not handled above ends here, including the bitwise ones. Operators without a
  // symbol below show as '?'.
  char sym = '?';
  switch (op) {
    case Op::Add:
      sym = '+';
      break;
    case Op::Sub:
      sym = '-';
      break;
    case Op::Mul:
      sym = '*';
      break;
    case Op::Div:
      sym = '/';
      break;
    case Op::Mod:
      sym = '%';
      break;
    default:
      break;
  }
  return raise(std::string("arith op ") + sym + " on between '" + Sq::typeName(a._type) + "' and '" +
               Sq::typeName(b._type) + "'");
}

// Values of the same type compare by value for scalars, by content for strings, and by identity
// for counted objects. Mixed numeric types compare as floats, so 1 == 1.0 is true. NaN is unequal
// to itself here, unlike KeyEq.
bool SQVM::isEqual(const SQObject& a, const SQObject& b) {
  if (a._type == b._type) {
    switch (a._type) {
      case OT_NULL:
        return true;
      case OT_INTEGER:
      case OT_BOOL:
        return a._unVal.nInteger == b._unVal.nInteger;
      case OT_FLOAT:
        return a._unVal.fFloat == b._unVal.fFloat;
      case OT_STRING:
        return as<SQString>(a)->view() == as<SQString>(b)->view();
      case OT_USERPOINTER:
        return a._unVal.pUserPointer == b._unVal.pUserPointer;
      default:
        return a._unVal.pRefCounted == b._unVal.pRefCounted;
    }
  }
  if ((a._type & SQOBJECT_NUMERIC) && (b._type & SQOBJECT_NUMERIC)) return Sq::toFloat(a) == Sq::toFloat(b);
  return false;
}

bool SQVM::compare(Op op, const SQObject& a, const SQObject& b, SQObjectPtr& out) {
  // c collects the order as -1, 0 or 1. The final switch maps it to a boolean, or to an integer
  // for the three-way compare.
  int c = 0;
  if ((a._type & SQOBJECT_NUMERIC) && (b._type & SQOBJECT_NUMERIC)) {
    if (a._type == OT_INTEGER && b._type == OT_INTEGER) {
      const SQInteger x = a._unVal.nInteger, y = b._unVal.nInteger;
      c = x < y ? -1 : (x > y ? 1 : 0);
    } else {
      const SQFloat x = Sq::toFloat(a), y = Sq::toFloat(b);
      // Compare floats directly so that NaN answers false to every order.
      switch (op) {
        case Op::Lt:
          out = SQObjectPtr::boolean(x < y);
          return true;
        case Op::Le:
          out = SQObjectPtr::boolean(x <= y);
          return true;
        case Op::Gt:
          out = SQObjectPtr::boolean(x > y);
          return true;
        case Op::Ge:
          out = SQObjectPtr::boolean(x >= y);
          return true;
        default:
          // For the three-way compare, an unordered NaN pair is neither less nor equal, so it
          // yields 1.
          c = x < y ? -1 : (x == y ? 0 : 1);
          break;
      }
    }
  } else if (a._type == b._type) {
    switch (a._type) {
      case OT_STRING: {
        // Strings order by their bytes through string_view::compare.
        int r = as<SQString>(a)->view().compare(as<SQString>(b)->view());
        c = r < 0 ? -1 : (r > 0 ? 1 : 0);
        break;
      }
      case OT_NULL:
        c = 0;
        break;
      case OT_BOOL: {
        SQInteger x = a._unVal.nInteger, y = b._unVal.nInteger;
        c = x < y ? -1 : (x > y ? 1 : 0);
        break;
      }
      // Other same-typed values order by address: consistent while both live, but not meaningful.
      default: {
        auto x = reinterpret_cast<uintptr_t>(
            Sq::isRefCounted(a._type) ? static_cast<void*>(a._unVal.pRefCounted) : a._unVal.pUserPointer);
        auto y = reinterpret_cast<uintptr_t>(
            Sq::isRefCounted(b._type) ? static_cast<void*>(b._unVal.pRefCounted) : b._unVal.pUserPointer);
        c = x < y ? -1 : (x > y ? 1 : 0);
        break;
      }
    }
  } else {
    // Mixed types that are not both numeric cannot be ordered, and this case is an error.
    return raise(std::string("comparison between '") + Sq::typeName(a._type) + "' and '" +
                 Sq::typeName(b._type) + "'");
  }
  switch (op) {
    case Op::Lt:
      out = SQObjectPtr::boolean(c < 0);
      break;
    case Op::Le:
      out = SQObjectPtr::boolean(c <= 0);
      break;
    case Op::Gt:
      out = SQObjectPtr::boolean(c > 0);
      break;
    case Op::Ge:
      out = SQObjectPtr::boolean(c >= 0);
      break;
    default:
      out = SQObjectPtr::integer(c);
      break;
  }
  return true;
}

// kIncDown selects subtraction and kIncPost returns the old value. With value 5, the post form
// yields 5 and leaves 6, while the pre form yields 6 for both. value is updated in place, and
// callers holding a copy must write it back.
bool SQVM::increment(SQObjectPtr& value, uint8_t flags, SQObjectPtr& result) {
  SQObjectPtr one = SQObjectPtr::integer(1);
  SQObjectPtr next;
  if (!(value._type & SQOBJECT_NUMERIC)) {
    return raise(std::string("arith op ") + ((flags & Sq::kIncDown) ? '-' : '+') + " on between '" +
                 Sq::typeName(value._type) + "' and 'integer'");
  }
  // Going through arith() gives the same integer wrapping and int-to-float rules as a + 1 or a -
  // 1.
  if (!arith((flags & Sq::kIncDown) ? Op::Sub : Op::Add, value, one, next)) return false;
  result = (flags & Sq::kIncPost) ? value : next;
  value = std::move(next);
  return true;
}

// ---------------------------------------------------------------- calls

bool SQVM::call(const SQObjectPtr& f, SQInteger nargs, SQInteger base, SQObjectPtr& result, bool raiseerror) {
  // The callee finds this at base and the other arguments after it. Script closures and classes
  // report their own errors, so they return directly. Native and non-callable values are reported
  // here when raiseerror is set.
  bool ok = false;
  switch (f._type) {
    case OT_CLOSURE:
      return execute(f, nargs, base, result, raiseerror);
    case OT_NATIVECLOSURE:
      ok = callNative(f, nargs, base, result);
      break;
    case OT_CLASS:
      return callClass(f, nargs, base, result, raiseerror);
    default:
      // The arguments are dropped even though nothing ran.
      dropTo(base);
      ok = raise(std::string("attempt to call '") + Sq::typeName(f._type) + "'");
      break;
  }
  if (!ok && raiseerror) notifyError();
  return ok;
}

bool SQVM::callClass(const SQObjectPtr& cls, SQInteger nargs, SQInteger base, SQObjectPtr& result,
                     bool raiseerror) {
  // Slot base must exist because the new instance replaces whatever was passed there as this.
  if (nargs < 1) {
    dropTo(base);
    raise("wrong number of parameters");
    if (raiseerror) notifyError();
    return false;
  }
  SQObjectPtr inst = newInstance(as<SQClass>(cls));
  at(base) = inst;
  SQObjectPtr ctor = as<SQClass>(cls)->_constructor;
  if (ctor._type == OT_CLOSURE || ctor._type == OT_NATIVECLOSURE) {
    SQObjectPtr ignored;
    // The constructor runs with the instance as this, and its return value is discarded. A class
    // without a constructor just drops the arguments.
    if (!call(ctor, nargs, base, ignored, raiseerror)) return false;
  } else {
    dropTo(base);
  }
  result = std::move(inst);
  return true;
}

// The parameter check works by sign. A positive _nparamscheck requires exactly that many
// arguments, this included. A negative one requires at least its absolute value, so -2 accepts 2
// or more. Zero accepts any count.
bool SQVM::callNative(const SQObjectPtr& f, SQInteger nargs, SQInteger base, SQObjectPtr& result) {
  SQNativeClosure* nc = as<SQNativeClosure>(f);
  if (_nesting >= Sq::kMaxNesting) {
    dropTo(base);
    return raise("native stack overflow");
  }
  if ((nc->_nparamscheck > 0 && nargs != nc->_nparamscheck) ||
      (nc->_nparamscheck < 0 && nargs < -nc->_nparamscheck)) {
    dropTo(base);
    return raise("wrong number of parameters");
  }
  // Each mask is a set of accepted type bits, and -1 accepts anything. Arguments beyond the mask
  // list are not checked.
  const size_t checked = std::min(static_cast<size_t>(nargs), nc->_typecheck.size());
  for (size_t i = 0; i < checked; ++i) {
    const SQInteger mask = nc->_typecheck[i];
    const SQObjectType t = at(base + static_cast<SQInteger>(i))._type;
    if (mask != -1 && !(static_cast<SQInteger>(t) & mask)) {
      std::string expected;
      // Each set bit is named by the last listed type whose value contains that bit, and the names
      // are joined with '|'.
      for (SQInteger bit = 1; bit <= _RT_OUTER; bit <<= 1) {
        if (!(mask & bit)) continue;
        if (!expected.empty()) expected += '|';
        SQObjectType named = OT_NULL;
        for (SQObjectType cand : {OT_NULL, OT_INTEGER, OT_FLOAT, OT_BOOL, OT_STRING, OT_TABLE, OT_ARRAY,
                                  OT_USERDATA, OT_CLOSURE, OT_NATIVECLOSURE, OT_GENERATOR, OT_USERPOINTER,
                                  OT_THREAD, OT_FUNCPROTO, OT_CLASS, OT_INSTANCE, OT_WEAKREF, OT_OUTER}) {
          if (static_cast<SQInteger>(cand) & bit) named = cand;
        }
        expected += Sq::typeName(named);
      }
      dropTo(base);
      // The reported parameter number is 0-based, with this as parameter 0.
      return raise("parameter " + std::to_string(i) + " has an invalid type '" + Sq::typeName(t) +
                   "' ; expected: '" + expected + "'");
    }
  }
  // kNativeStackReserve extra slots are made available above the arguments and outers for the
  // native's own pushes.
  if (_frames.size() >= Sq::kMaxCallDepth ||
      !ensureStack(base + nargs + static_cast<SQInteger>(nc->_outers.size()) + Sq::kNativeStackReserve)) {
    dropTo(base);
    return raise("stack overflow");
  }
  // The native's captured values are pushed after the arguments, so they sit directly above them.
  for (const SQObjectPtr& o : nc->_outers) push(o);

  _frames.push_back(Sq::CallInfo{f, base, 0, false, SQObjectPtr()});
  const SQInteger savedBase = _stackbase;
  // With _stackbase at base, index 1 seen by the native is this.
  _stackbase = base;
  ++_nesting;
  // Cleared so that callers such as callMetaGet can tell a native that failed with an error object
  // from one that failed without one.
  _lasterror.null();
  const SQInteger ret = nc->_function(this);
  --_nesting;
  _stackbase = savedBase;
  _frames.pop_back();

  // A negative return is failure with _lasterror as the error. A positive one returns the top
  // stack value, and zero returns null. Every path drops the stack back to base.
  if (ret < 0) {
    dropTo(base);
    return false;
  }
  if (ret > 0 && _top > base)
    result = at(_top - 1);
  else
    result.null();
  dropTo(base);
  return true;
}

bool SQVM::execute(const SQObjectPtr& closure, SQInteger nargs, SQInteger base, SQObjectPtr& result,
                   bool raiseerror) {
  // _nesting counts C++-level recursion through execute and callNative, not script frames.
  // Script-to-script calls inside run() do not increase it.
  if (_nesting >= Sq::kMaxNesting) {
    dropTo(base);
    raise("native stack overflow");
    if (raiseerror) notifyError();
    return false;
  }
  ++_nesting;
  const size_t entry = _frames.size();
  // The entry frame is marked as root, so its Return ends this run() call. entry lets the error
  // path trim _frames back to what it was.
  bool ok = enterFrame(closure, nargs, base, true, SQObjectPtr());
  if (ok) {
    ok = run(entry, base, result, raiseerror);
  } else {
    dropTo(base);
    if (raiseerror) notifyError();
  }
  --_nesting;
  return ok;
}

// Argument counts must match exactly unless the function takes varargs. With _nparams 2, a varargs
// function called with 4 arguments has the stack cut to base + 2. Fewer arguments than _nparams
// always fail. A non-null ctor marks a constructor frame, whose Return yields that instance.
bool SQVM::enterFrame(const SQObjectPtr& closure, SQInteger nargs, SQInteger base, bool root,
                      const SQObjectPtr& ctor) {
  SQFunctionProto* fp = as<SQClosure>(closure)->proto();
  if (nargs != fp->_nparams) {
    if (!fp->_varparams || nargs < fp->_nparams) return raise("wrong number of parameters");
    dropTo(base + fp->_nparams);  // extra arguments of the main function are not kept
  }
  // The whole frame is reserved here, because push_ inside run() cannot grow the stack.
  if (_frames.size() >= Sq::kMaxCallDepth || !ensureStack(base + fp->_maxstack))
    return raise("stack overflow");
  _frames.push_back(Sq::CallInfo{closure, base, 0, root, ctor});
  return true;
}

// Only this stack frame holds the interpreter loop. Script calls push frames and continue in the
// same loop.
bool SQVM::run(size_t entryFrame, SQInteger entryBase, SQObjectPtr& result, bool raiseerror) {
  size_t fi = 0;
  SQClosure* cl = nullptr;
  SQFunctionProto* fp = nullptr;
  const Sq::Instr* code = nullptr;
  SQInteger base = 0;
  // Caches the current frame's closure, prototype, code and base. It must run after every frame
  // push or pop, because those values change and the vector of frames may move.
  auto reload = [&] {
    fi = _frames.size() - 1;
    cl = as<SQClosure>(_frames[fi].closure);
    fp = cl->proto();
    code = fp->_code.data();
    base = _frames[fi].base;
  };
  auto top = [&]() -> SQObjectPtr& { return at(_top - 1); };
  // The compiler sized every frame; these checks only guard that promise.
  auto push_ = [&](SQObjectPtr&& o) {
    if (_top >= static_cast<SQInteger>(_stack.size())) JY_FATAL("script frame larger than compiled");
    at(_top++) = std::move(o);
  };
  auto pop_ = [&](SQInteger n) {
    for (SQInteger i = 0; i < n; ++i) at(--_top).null();
  };
  reload();

  for (;;) {
    // When step limiting is on, each instruction costs one unit. Running out is an ordinary script
    // error, handled by the error path.
    if (_stepLimited) {
      if (_stepBudget <= 0) {
        raise("instruction limit exceeded");
        goto error;
      }
      --_stepBudget;
    }
    if (static_cast<size_t>(_frames[fi].ip) >= fp->_code.size()) JY_FATAL("script code ran past its end");
    // ip is advanced before the instruction runs, so jump offsets are relative to the next
    // instruction.
    const Sq::Instr in = code[_frames[fi].ip++];
    switch (in.op) {
      case Op::LoadNull:
        push_(SQObjectPtr());
        break;
      case Op::LoadTrue:
        push_(SQObjectPtr::boolean(true));
        break;
      case Op::LoadFalse:
        push_(SQObjectPtr::boolean(false));
        break;
      case Op::LoadInt:
        push_(SQObjectPtr::integer(in.a));
        break;
      case Op::LoadConst:
        push_(SQObjectPtr(fp->_constants[static_cast<size_t>(in.a)]));
        break;
      case Op::LoadRoot:
        push_(SQObjectPtr(_roottable));
        break;
      case Op::LoadLocal:
        push_(SQObjectPtr(at(base + in.a)));
        break;
      case Op::StoreLocal:
        at(base + in.a) = top();
        break;
      case Op::GetOuter:
        push_(SQObjectPtr(outerValue(cl->_outers[static_cast<size_t>(in.a)])));
        break;
      case Op::SetOuter:
        setOuterValue(cl->_outers[static_cast<size_t>(in.a)], top());
        break;

      // The name is looked up on this first and, only if not found, in the root table. An error
      // from a metamethod on this is not retried on the root table.
      case Op::GetEnv: {
        SQObjectPtr self = at(base);
        const SQObjectPtr& key = fp->_constants[static_cast<size_t>(in.a)];
        SQObjectPtr value;
        Found f = get(self, key, value);
        if (f == Found::No && as<SQTable>(_roottable)->get(key, value)) f = Found::Yes;
        if (f == Found::No) raiseIndex(key);
        if (f != Found::Yes) goto error;
        push_(std::move(value));
        break;
      }
      // Assigns through set(), so only an existing slot on this can change, and the root table is
      // not used. The value stays on the stack as the expression's result.
      case Op::SetEnv: {
        SQObjectPtr self = at(base);
        SQObjectPtr value = top();
        if (!set(self, fp->_constants[static_cast<size_t>(in.a)], value)) goto error;
        break;
      }
      // The stack goes from self, key to value.
      case Op::Get: {
        SQObjectPtr self = at(_top - 2), key = at(_top - 1), value;
        if (!getOrRaise(self, key, value)) goto error;
        pop_(1);
        top() = std::move(value);
        break;
      }
      // The stack goes from self, key, value to value, so the assignment expression yields what
      // was stored.
      case Op::Set:
      case Op::NewSlot: {
        SQObjectPtr self = at(_top - 3), key = at(_top - 2), value = at(_top - 1);
        bool ok = in.op == Op::Set ? set(self, key, value) : newSlot(self, key, value, false);
        if (!ok) goto error;
        pop_(2);
        top() = std::move(value);
        break;
      }
      // self stays on the stack and key and value are popped, so successive members can be added
      // to the same class or table. in.b is the static flag.
      case Op::NewMember: {
        SQObjectPtr self = at(_top - 3), key = at(_top - 2), value = at(_top - 1);
        if (!newSlot(self, key, value, in.b != 0)) goto error;
        pop_(2);
        break;
      }
      // The removed value becomes the result of the delete expression.
      case Op::Delete: {
        SQObjectPtr self = at(_top - 2), key = at(_top - 1), old;
        if (!deleteSlot(self, key, old)) goto error;
        pop_(1);
        top() = std::move(old);
        break;
      }
      // self, key becomes function, self. The receiver ends up as the this argument, right above
      // the callee slot.
      case Op::PrepCall: {
        SQObjectPtr self = at(_top - 2), key = at(_top - 1), fn;
        if (!getOrRaise(self, key, fn)) goto error;
        at(_top - 2) = std::move(fn);
        at(_top - 1) = std::move(self);
        break;
      }
      // The callee sits at cbase-1 and nargs counts this. A script closure gets a new frame and
      // the loop continues in it, and its Return writes the result into cbase-1. Native results
      // are stored there directly.
      case Op::Call: {
        const SQInteger nargs = in.a;
        const SQInteger cbase = _top - nargs;
        SQObjectPtr callee = at(cbase - 1);
        switch (callee._type) {
          case OT_CLOSURE:
            if (!enterFrame(callee, nargs, cbase, false, SQObjectPtr())) goto error;
            reload();
            break;
          case OT_NATIVECLOSURE: {
            SQObjectPtr r;
            if (!callNative(callee, nargs, cbase, r)) goto error;
            at(cbase - 1) = std::move(r);
            break;
          }
          // The new instance replaces the this argument. A script constructor's frame carries the
          // instance, so its Return leaves the instance, not the constructor's value, in the
          // callee slot.
          case OT_CLASS: {
            SQClass* cls = as<SQClass>(callee);
            SQObjectPtr inst = newInstance(cls);
            at(cbase) = inst;
            SQObjectPtr ctor = cls->_constructor;
            if (ctor._type == OT_CLOSURE) {
              if (!enterFrame(ctor, nargs, cbase, false, inst)) goto error;
              reload();
            } else if (ctor._type == OT_NATIVECLOSURE) {
              SQObjectPtr ignored;
              if (!callNative(ctor, nargs, cbase, ignored)) goto error;
              at(cbase - 1) = std::move(inst);
            } else {
              dropTo(cbase);
              at(cbase - 1) = std::move(inst);
            }
            break;
          }
          default:
            raise(std::string("attempt to call '") + Sq::typeName(callee._type) + "'");
            goto error;
        }
        break;
      }
      case Op::Pop:
        pop_(1);
        break;
      case Op::PopN:
        pop_(in.a);
        break;
      // Outers on the popped locals are closed before the slots are nulled, so closures keep the
      // final values.
      case Op::ClosePop:
        closeOuters(_top - in.a);
        pop_(in.a);
        break;
      case Op::Dup: {
        SQObjectPtr v = top();
        push_(std::move(v));
        break;
      }
      // The stack goes from a, b to a, b, a, b.
      case Op::Dup2: {
        SQObjectPtr a = at(_top - 2), b = at(_top - 1);
        push_(std::move(a));
        push_(std::move(b));
        break;
      }

      case Op::Add:
      case Op::Sub:
      case Op::Mul:
      case Op::Div:
      case Op::Mod: {
        SQObjectPtr& a = at(_top - 2);
        const SQObjectPtr& b = at(_top - 1);
        // For integer + and - the result is written straight into a. --_top may skip nulling b
        // because an integer holds no reference.
        if (a._type == OT_INTEGER && b._type == OT_INTEGER && (in.op == Op::Add || in.op == Op::Sub)) {
          // The common case without temporaries: wrap around like arith().
          const uint64_t x = static_cast<uint64_t>(a._unVal.nInteger),
                         y = static_cast<uint64_t>(b._unVal.nInteger);
          a._unVal.nInteger = static_cast<SQInteger>(in.op == Op::Add ? x + y : x - y);
          --_top;
          break;
        }
        SQObjectPtr r;
        if (!arith(in.op, at(_top - 2), at(_top - 1), r)) goto error;
        pop_(1);
        top() = std::move(r);
        break;
      }
      case Op::BitAnd:
      case Op::BitOr:
      case Op::BitXor:
      case Op::Shl:
      case Op::Shr:
      case Op::UShr: {
        const SQObjectPtr& a = at(_top - 2);
        const SQObjectPtr& b = at(_top - 1);
        if (a._type != OT_INTEGER || b._type != OT_INTEGER) {
          raise(std::string("bitwise op between '") + Sq::typeName(a._type) + "' and '" +
                Sq::typeName(b._type) + "'");
          goto error;
        }
        const SQInteger x = a._unVal.nInteger, y = b._unVal.nInteger;
        // Only the low 6 bits are used: a count of 65 shifts by 1 and -1 shifts by 63. Shr shifts
        // the signed value and UShr the unsigned one, so -8 >> 1 is -4 while -8 >>> 1 is a large
        // positive number.
        const unsigned shift = static_cast<unsigned>(y) & 63u;  // a shift by 64 or more is not defined in C++
        SQInteger r = 0;
        switch (in.op) {
          case Op::BitAnd:
            r = x & y;
            break;
          case Op::BitOr:
            r = x | y;
            break;
          case Op::BitXor:
            r = x ^ y;
            break;
          case Op::Shl:
            r = static_cast<SQInteger>(static_cast<uint64_t>(x) << shift);
            break;
          case Op::Shr:
            r = x >> shift;
            break;
          default:
            r = static_cast<SQInteger>(static_cast<uint64_t>(x) >> shift);
            break;
        }
        pop_(1);
        top() = SQObjectPtr::integer(r);
        break;
      }
      case Op::Eq:
      case Op::Ne: {
        bool eq = isEqual(at(_top - 2), at(_top - 1));
        pop_(1);
        top() = SQObjectPtr::boolean(in.op == Op::Eq ? eq : !eq);
        break;
      }
      case Op::Lt:
      case Op::Le:
      case Op::Gt:
      case Op::Ge:
      case Op::Cmp3: {
        SQObjectPtr& a = at(_top - 2);
        const SQObjectPtr& b = at(_top - 1);
        // Integer ordering overwrites a in place. This is valid because neither an integer nor a
        // boolean holds a reference.
        if (a._type == OT_INTEGER && b._type == OT_INTEGER && in.op != Op::Cmp3) {
          const SQInteger x = a._unVal.nInteger, y = b._unVal.nInteger;
          bool r = in.op == Op::Lt ? x < y : in.op == Op::Le ? x <= y : in.op == Op::Gt ? x > y : x >= y;
          a._type = OT_BOOL;
          a._unVal.nInteger = r ? 1 : 0;
          --_top;
          break;
        }
        SQObjectPtr r;
        if (!compare(in.op, at(_top - 2), at(_top - 1), r)) goto error;
        pop_(1);
        top() = std::move(r);
        break;
      }
      case Op::InstanceOf: {
        const SQObjectPtr& a = at(_top - 2);
        const SQObjectPtr& b = at(_top - 1);
        if (b._type != OT_CLASS) {
          raise(std::string("cannot apply instanceof between a ") + Sq::typeName(a._type) + " and a " +
                Sq::typeName(b._type));
          goto error;
        }
        // The right side must be a class. A left side that is not an instance gives false rather
        // than an error.
        bool r = a._type == OT_INSTANCE && as<SQInstance>(a)->instanceOf(as<SQClass>(b));
        pop_(1);
        top() = SQObjectPtr::boolean(r);
        break;
      }
      // Tables are checked for their own keys, without the delegate. An instance is checked
      // against its class's members. Every other type gives false.
      case Op::In: {
        const SQObjectPtr& key = at(_top - 2);
        const SQObjectPtr& obj = at(_top - 1);
        bool r = false;
        if (obj._type == OT_TABLE)
          r = as<SQTable>(obj)->contains(key);
        else if (obj._type == OT_CLASS)
          r = as<SQClass>(obj)->findMember(key) != nullptr;
        else if (obj._type == OT_INSTANCE && as<SQInstance>(obj)->_class._type == OT_CLASS) {
          r = as<SQInstance>(obj)->cls()->findMember(key) != nullptr;
        }
        pop_(1);
        top() = SQObjectPtr::boolean(r);
        break;
      }
      case Op::Neg: {
        SQObjectPtr& v = top();
        if (v._type == OT_INTEGER) {
          // Negation wraps, so -INT64_MIN stays INT64_MIN.
          v = SQObjectPtr::integer(static_cast<SQInteger>(0 - static_cast<uint64_t>(v._unVal.nInteger)));
        } else if (v._type == OT_FLOAT) {
          v = SQObjectPtr::real(-v._unVal.fFloat);
        } else {
          raise(std::string("attempt to negate a ") + Sq::typeName(v._type));
          goto error;
        }
        break;
      }
      case Op::Not:
        top() = SQObjectPtr::boolean(Sq::isFalse(top()));
        break;
      case Op::BitNot: {
        SQObjectPtr& v = top();
        if (v._type != OT_INTEGER) {
          raise(std::string("attempt to perform a bitwise op on a ") + Sq::typeName(v._type));
          goto error;
        }
        v = SQObjectPtr::integer(~v._unVal.nInteger);
        break;
      }
      case Op::TypeOf:
        // A new string object is made for each typeof.
        top() = Sq::makeString(Sq::typeName(top()._type));
        break;

      case Op::Jmp:
        _frames[fi].ip += in.a;
        break;
      // The condition is popped whether or not the jump is taken.
      case Op::Jz: {
        bool f = Sq::isFalse(top());
        pop_(1);
        if (f) _frames[fi].ip += in.a;
        break;
      }
      // This implements short-circuiting. When the jump is taken, the deciding value stays as the
      // expression's result. Otherwise it is popped, and the right operand's value replaces it.
      case Op::AndJ:
        if (Sq::isFalse(top()))
          _frames[fi].ip += in.a;
        else
          pop_(1);
        break;
      case Op::OrJ:
        if (!Sq::isFalse(top()))
          _frames[fi].ip += in.a;
        else
          pop_(1);
        break;

      // The local slot is changed in place, and the expression result is pushed.
      case Op::IncLocal: {
        SQObjectPtr r;
        if (!increment(at(base + in.a), in.b, r)) goto error;
        push_(std::move(r));
        break;
      }
      case Op::IncOuter: {
        const SQObjectPtr& outer = cl->_outers[static_cast<size_t>(in.a)];
        // Works on a copy, which is written back only after the increment succeeds.
        SQObjectPtr v = outerValue(outer), r;
        if (!increment(v, in.b, r)) goto error;
        setOuterValue(outer, v);
        push_(std::move(r));
        break;
      }
      // Unlike GetEnv, this does not fall back to the root table. The name must exist on this,
      // because set() only changes existing slots.
      case Op::IncEnv: {
        SQObjectPtr self = at(base);
        const SQObjectPtr key = fp->_constants[static_cast<size_t>(in.a)];
        SQObjectPtr v, r;
        Found f = get(self, key, v);
        if (f == Found::No) raiseIndex(key);
        if (f != Found::Yes) goto error;
        if (!increment(v, in.b, r) || !set(self, key, v)) goto error;
        push_(std::move(r));
        break;
      }
      case Op::IncMember: {
        SQObjectPtr self = at(_top - 2), key = at(_top - 1), v, r;
        // The stack goes from self, key to the increment's result, after writing the new value
        // back through set().
        if (!getOrRaise(self, key, v) || !increment(v, in.b, r) || !set(self, key, v)) goto error;
        pop_(1);
        top() = std::move(r);
        break;
      }

      case Op::NewTable:
        push_(newTable());
        break;
      case Op::NewClass: {
        SQClass* baseClass = nullptr;
        SQObjectPtr baseObj;
        // in.b means the base class is on top of the stack. It is checked and popped before the
        // new class is pushed.
        if (in.b) {
          baseObj = top();
          if (baseObj._type != OT_CLASS) {
            raise(std::string("trying to inherit from a ") + Sq::typeName(baseObj._type));
            goto error;
          }
          baseClass = as<SQClass>(baseObj);
          pop_(1);
        }
        push_(newClass(baseClass));
        break;
      }
      case Op::Closure: {
        SQFunctionProto* nested = as<SQFunctionProto>(fp->_functions[static_cast<size_t>(in.a)]);
        SQObjectPtr c = newClosure(nested);
        SQClosure* nc = as<SQClosure>(c);
        nc->_outers.reserve(nested->_outers.size());
        // Captures that come from a local of this frame share an outer through findOuter. The rest
        // are inherited from the enclosing closure's outers by index.
        for (const Sq::OuterInfo& oi : nested->_outers) {
          if (oi.fromLocal)
            nc->_outers.push_back(findOuter(base + oi.index));
          else
            nc->_outers.push_back(cl->_outers[static_cast<size_t>(oi.index)]);
        }
        push_(std::move(c));
        break;
      }

      case Op::Return:
      case Op::ReturnNull: {
        SQObjectPtr ret = in.op == Op::Return ? top() : SQObjectPtr();
        Sq::CallInfo& ci = _frames[fi];
        // A constructor frame returns its instance, whatever value the constructor itself
        // produced.
        if (ci.ctorInstance._type != OT_NULL) ret = ci.ctorInstance;
        const bool root = ci.root;
        // Outers are closed before the frame's slots are dropped, so captured locals keep their
        // last values.
        closeOuters(base);
        dropTo(base);
        _frames.pop_back();
        if (root) {
          result = std::move(ret);
          return true;
        }
        // After dropTo(base), the caller's top is the callee slot at base-1, so the result takes
        // the place of the function value.
        at(base - 1) = std::move(ret);
        reload();
        break;
      }
    }
  }

// notifyError runs before unwinding. After that, every frame this run() entered is removed, with
// its outers closed and its stack dropped back to entryBase.
error:
  if (raiseerror) notifyError();
  closeOuters(entryBase);
  dropTo(entryBase);
  _frames.resize(entryFrame);
  return false;
}
