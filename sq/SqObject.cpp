/*
 * Holds the out-of-line parts of the value model. Reference release defers nested destructions
 * through a thread-local queue, and the chain teardown pins every collectable object before
 * breaking its references. The file also covers string hashing and allocation, user data
 * allocation, the text form of values used by printing and concatenation, and the hash and
 * equality used for table keys. Numeric conversion saturates, and the key functions treat floats
 * by their exact bits.
 */
#include "sq/SqObject.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "jy/base/Fatal.h"

namespace Sq {

namespace {

// Objects whose count reached zero while another destruction was running.
thread_local std::vector<SQRefCounted*> tPending;
// Set while release() is inside a delete. Any object whose count reaches zero meanwhile is queued
// in tPending instead of being deleted recursively.
thread_local bool tDestroying = false;

}  // namespace

// A count already at zero is fatal rather than wrapping. For a table holding a table holding a
// table, deleting the outer one drops the middle one to zero, which is queued. The loop below
// deletes it, which queues the inner one, and so on, so the C++ stack depth stays flat however
// deep the nesting is.
void release(SQRefCounted* o) {
  if (o->_uiRef == 0) JY_FATAL("script object released more often than referenced");
  if (--o->_uiRef != 0) return;
  if (tDestroying) {
    tPending.push_back(o);
    return;
  }
  // Reset the flag even if a release hook unwinds through here.
  struct Destroying {
    Destroying() { tDestroying = true; }
    ~Destroying() { tDestroying = false; }
  } destroying;
  delete o;
  // Deleting a queued object can queue more, so the loop runs until the queue is empty, not over a
  // snapshot of it.
  while (!tPending.empty()) {
    SQRefCounted* next = tPending.back();
    tPending.pop_back();
    delete next;
  }
}

// Each pass takes one extra reference to every object on the chain, finalizes them all, and then
// drops the extra references. Objects held only by each other die when held is cleared, and their
// destructors unlink them from the chain. The loop stops when head is empty, or when a pass finds
// no fewer objects than the one before. On the first pass before is SIZE_MAX, so that test cannot
// trigger.
void Chain::finalizeAll() {
  // Hold every object while the references between them are dropped, so that
  // none is freed half-way; then let go, and each dies with its last holder.
  size_t before = SIZE_MAX;
  while (head) {
    std::vector<SQObjectPtr> held;
    for (SQCollectable* c = head; c; c = c->_next) held.emplace_back(OT_TABLE, c);  // any counted type
    if (held.size() >= before) {
      // Something outside the VM still counts these objects: detach them so
      // they do not point at a chain that is about to disappear.
      while (head) {
        SQCollectable* c = head;
        head = c->_next;
        // With _chain null, ~SQCollectable skips unlinking, so a detached object can outlive the
        // chain.
        c->_prev = c->_next = nullptr;
        c->_chain = nullptr;
      }
      return;
    }
    before = held.size();
    for (SQObjectPtr& h : held) as<SQCollectable>(h)->finalize();
    held.clear();
  }
}

// The same bytes give the same value on every platform, because each byte is read as unsigned
// before mixing.
SQHash hashBytes(const char* s, size_t len) {
  // FNV-1a, 64 bit.
  SQHash h = 1469598103934665603ull;
  for (size_t i = 0; i < len; ++i) {
    h ^= static_cast<unsigned char>(s[i]);
    h *= 1099511628211ull;
  }
  return h;
}

SQObjectPtr makeString(std::string_view s) { return wrap(SQString::create(s.data(), s.size())); }

// Script closures, native closures and function prototypes all report the name "function".
const char* typeName(SQObjectType t) {
  switch (t) {
    case OT_NULL:
      return "null";
    case OT_INTEGER:
      return "integer";
    case OT_FLOAT:
      return "float";
    case OT_BOOL:
      return "bool";
    case OT_STRING:
      return "string";
    case OT_TABLE:
      return "table";
    case OT_ARRAY:
      return "array";
    case OT_USERDATA:
      return "userdata";
    case OT_CLOSURE:
      return "function";
    case OT_NATIVECLOSURE:
      return "function";
    case OT_GENERATOR:
      return "generator";
    case OT_USERPOINTER:
      return "userpointer";
    case OT_THREAD:
      return "thread";
    case OT_FUNCPROTO:
      return "function";
    case OT_CLASS:
      return "class";
    case OT_INSTANCE:
      return "instance";
    case OT_WEAKREF:
      return "weakref";
    case OT_OUTER:
      return "outer";
  }
  return "unknown";
}

// Null, integer 0, boolean false and float zero (including negative zero) are false. Every other
// value, an empty string included, is true.
bool isFalse(const SQObject& o) {
  switch (o._type) {
    case OT_NULL:
      return true;
    case OT_BOOL:
    case OT_INTEGER:
      return o._unVal.nInteger == 0;
    case OT_FLOAT:
      return o._unVal.fFloat == 0.0f;
    default:
      return false;
  }
}

// NaN maps to 0 and out-of-range values clamp to the int64 limits. Values inside the range are
// truncated toward zero, so -2.7 gives -2.
SQInteger floatToInteger(SQFloat f) {
  if (std::isnan(f)) return 0;
  // 2^63 is exactly representable; anything at or beyond it saturates.
  if (f >= 9223372036854775808.0f) return INT64_MAX;
  if (f <= -9223372036854775808.0f) return INT64_MIN;
  return static_cast<SQInteger>(f);
}

std::string formatFloat(SQFloat f) {
  // "%g" in the C locale, whatever the process locale is.
  char buf[64];
  // Uses precision 6 in general format: 3.0 prints as "3", 0.5 as "0.5" and 1e20 as "1e+20".
  auto r = std::to_chars(buf, buf + sizeof(buf), f, std::chars_format::general, 6);
  return std::string(buf, r.ptr);
}

void appendText(std::string& out, const SQObject& o) {
  char buf[64];
  switch (o._type) {
    case OT_NULL:
      out += "null";
      return;
    case OT_BOOL:
      out += o._unVal.nInteger ? "true" : "false";
      return;
    case OT_INTEGER: {
      auto r = std::to_chars(buf, buf + sizeof(buf), o._unVal.nInteger);
      out.append(buf, r.ptr);
      return;
    }
    case OT_FLOAT:
      out += formatFloat(o._unVal.fFloat);
      return;
    case OT_STRING:
      out += as<SQString>(o)->view();
      return;
    default:
      break;
  }
  // Values without a plain text form print their type and address in lower-case hex, as in "(table
  // : 0x…)".
  const void* p =
      isRefCounted(o._type) ? static_cast<const void*>(o._unVal.pRefCounted) : o._unVal.pUserPointer;
  auto r = std::to_chars(buf, buf + sizeof(buf), reinterpret_cast<uintptr_t>(p), 16);
  out += '(';
  out += typeName(o._type);
  out += " : 0x";
  out.append(buf, r.ptr);
  out += ')';
}

std::string toText(const SQObject& o) {
  std::string s;
  appendText(s, o);
  return s;
}

// Must agree with KeyEq: equal keys hash equally. Strings reuse the hash stored at creation.
// Integers and booleans with the same number get different hashes because the type is mixed in.
size_t KeyHash::operator()(const SQObjectPtr& k) const noexcept {
  switch (k._type) {
    case OT_STRING:
      return static_cast<size_t>(as<SQString>(k)->_hash);
    case OT_INTEGER:
    case OT_BOOL: {
      uint64_t x = static_cast<uint64_t>(k._unVal.nInteger) * 0x9E3779B97F4A7C15ull;
      return static_cast<size_t>(x ^ (x >> 29) ^ static_cast<uint64_t>(k._type));
    }
    case OT_FLOAT: {
      uint32_t bits;
      std::memcpy(&bits, &k._unVal.fFloat, sizeof bits);
      return static_cast<size_t>(bits * 0x9E3779B97F4A7C15ull);
    }
    default: {
      uintptr_t p = isRefCounted(k._type) ? reinterpret_cast<uintptr_t>(k._unVal.pRefCounted)
                                          : reinterpret_cast<uintptr_t>(k._unVal.pUserPointer);
      return static_cast<size_t>((p >> 4) * 0x9E3779B97F4A7C15ull);
    }
  }
}

bool KeyEq::operator()(const SQObjectPtr& a, const SQObjectPtr& b) const noexcept {
  if (a._type != b._type) return false;
  switch (a._type) {
    case OT_NULL:
      return true;
    case OT_STRING: {
      const SQString* x = as<SQString>(a);
      const SQString* y = as<SQString>(b);
      // Comparing the stored hashes first rejects most unequal strings without reading their
      // bytes.
      return x == y || (x->_hash == y->_hash && x->view() == y->view());
    }
    case OT_INTEGER:
    case OT_BOOL:
      return a._unVal.nInteger == b._unVal.nInteger;
    case OT_FLOAT:
      // Floats match by bit pattern, so 0.0 and -0.0 are different keys, and a NaN key can be
      // found again. This differs from SQVM::isEqual.
      return std::memcmp(&a._unVal.fFloat, &b._unVal.fFloat, sizeof(SQFloat)) == 0;
    default:
      if (isRefCounted(a._type)) return a._unVal.pRefCounted == b._unVal.pRefCounted;
      return a._unVal.pUserPointer == b._unVal.pUserPointer;
  }
}

}  // namespace Sq

// Links the new object at the head of the chain, so the newest object comes first.
SQCollectable::SQCollectable(Sq::Chain& chain) : _chain(&chain) {
  _next = chain.head;
  if (_next) _next->_prev = this;
  chain.head = this;
}

// Objects detached by finalizeAll have no chain and skip unlinking. Others splice themselves out,
// moving head when they were first.
SQCollectable::~SQCollectable() {
  if (!_chain) return;
  if (_prev)
    _prev->_next = _next;
  else
    _chain->head = _next;
  if (_next) _next->_prev = _prev;
}

SQString* SQString::create(const char* s, size_t len) {
  // Header and characters share one allocation. The characters start right after the object (str +
  // 1), which is where text() reads them. The extra byte holds the terminating zero.
  void* mem = ::operator new(sizeof(SQString) + len + 1);
  SQString* str = new (mem) SQString();
  char* dst = reinterpret_cast<char*>(str + 1);
  if (len) std::memcpy(dst, s, len);
  dst[len] = 0;
  str->_len = static_cast<SQInteger>(len);
  str->_hash = Sq::hashBytes(dst, len);
  return str;
}

SQUserData* SQUserData::create(SQUnsignedInteger size) {
  // The header size is rounded up to kAlign, so data() is 16-byte aligned. This allocation must be
  // matched by the aligned operator delete declared on the class.
  void* mem = ::operator new (headerSize() + static_cast<size_t>(size), std::align_val_t{kAlign});
  SQUserData* ud = new (mem) SQUserData();
  ud->_size = size;
  std::memset(ud->data(), 0, static_cast<size_t>(size));
  return ud;
}

SQUserData::~SQUserData() {
  // The hook receives the data pointer and size before the memory is freed.
  if (_hook) _hook(data(), static_cast<SQInteger>(_size));
}
