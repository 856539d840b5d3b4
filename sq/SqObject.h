#pragma once

// The VM's value model: counted heap objects, the owning value handle
// SQObjectPtr, strings, user data, and the chain through which the VM finds
// every object that can take part in a reference cycle.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "sq/squirrel.h"

struct SQRefCounted {
  SQRefCounted() = default;
  SQRefCounted(const SQRefCounted&) = delete;
  SQRefCounted& operator=(const SQRefCounted&) = delete;
  virtual ~SQRefCounted() = default;

  SQUnsignedInteger _uiRef = 0;
};

namespace Sq {

inline bool isRefCounted(SQObjectType t) { return (t & SQOBJECT_REF_COUNTED) != 0; }
inline void addRef(SQRefCounted* o) { ++o->_uiRef; }

// Drops one reference and destroys the object at zero. Objects freed while
// another one is being destroyed are queued and freed in a loop, so a long
// chain of nested tables never recurses through the destructors.
void release(SQRefCounted* o);

}  // namespace Sq

// An owning value: copying adds a reference, destruction drops it.
struct SQObjectPtr : SQObject {
  SQObjectPtr() {
    _type = OT_NULL;
    _unVal.raw = 0;
  }
  SQObjectPtr(const SQObject& o) {  // NOLINT: implicit on purpose, like a value
    _type = o._type;
    _unVal = o._unVal;
    if (Sq::isRefCounted(_type)) Sq::addRef(_unVal.pRefCounted);
  }
  SQObjectPtr(const SQObjectPtr& o) : SQObjectPtr(static_cast<const SQObject&>(o)) {}
  SQObjectPtr(SQObjectPtr&& o) noexcept {
    _type = o._type;
    _unVal = o._unVal;
    o._type = OT_NULL;
    o._unVal.raw = 0;
  }
  SQObjectPtr(SQObjectType t, SQRefCounted* p) {
    _type = t;
    _unVal.pRefCounted = p;
    Sq::addRef(p);
  }
  ~SQObjectPtr() {
    if (Sq::isRefCounted(_type)) Sq::release(_unVal.pRefCounted);
  }
  SQObjectPtr& operator=(const SQObjectPtr& o) {
    SQObjectPtr tmp(o);
    swap(tmp);
    return *this;
  }
  SQObjectPtr& operator=(SQObjectPtr&& o) noexcept {
    SQObjectPtr tmp(std::move(o));
    swap(tmp);
    return *this;
  }
  SQObjectPtr& operator=(const SQObject& o) {
    SQObjectPtr tmp(o);
    swap(tmp);
    return *this;
  }
  void swap(SQObjectPtr& o) noexcept {
    std::swap(_type, o._type);
    std::swap(_unVal, o._unVal);
  }
  // Drops the value; the old one is released only after this holds null.
  void null() {
    SQObjectPtr tmp;
    swap(tmp);
  }

  static SQObjectPtr integer(SQInteger i) {
    SQObjectPtr o;
    o._type = OT_INTEGER;
    o._unVal.nInteger = i;
    return o;
  }
  static SQObjectPtr real(SQFloat f) {
    SQObjectPtr o;
    o._type = OT_FLOAT;
    o._unVal.raw = 0;
    o._unVal.fFloat = f;
    return o;
  }
  static SQObjectPtr boolean(bool b) {
    SQObjectPtr o;
    o._type = OT_BOOL;
    o._unVal.nInteger = b ? 1 : 0;
    return o;
  }
  static SQObjectPtr userPointer(SQUserPointer p) {
    SQObjectPtr o;
    o._type = OT_USERPOINTER;
    o._unVal.raw = 0;
    o._unVal.pUserPointer = p;
    return o;
  }
};

namespace Sq {
struct Chain;
}

// Objects that hold references to other objects: the VM keeps them on a
// chain so that closing it can break every cycle (finalize) and free all.
struct SQCollectable : SQRefCounted {
  explicit SQCollectable(Sq::Chain& chain);
  ~SQCollectable() override;
  // Drops every reference the object holds.
  virtual void finalize() = 0;

  SQCollectable* _prev = nullptr;
  SQCollectable* _next = nullptr;
  Sq::Chain* _chain;
};

namespace Sq {

struct Chain {
  SQCollectable* head = nullptr;
  // Finalizes and frees every object on the chain.
  void finalizeAll();
};

}  // namespace Sq

// Immutable text of a known length; always followed by a zero byte.
struct SQString final : SQRefCounted {
  static SQString* create(const char* s, size_t len);
  static void operator delete(void* p) { ::operator delete(p); }

  const char* text() const { return reinterpret_cast<const char*>(this + 1); }
  std::string_view view() const { return {text(), static_cast<size_t>(_len)}; }

  SQInteger _len = 0;
  SQHash _hash = 0;

 private:
  SQString() = default;
};

// A block of raw bytes owned by the VM, with a type tag and release hook.
struct SQUserData final : SQRefCounted {
  static SQUserData* create(SQUnsignedInteger size);
  static void operator delete(void* p) { ::operator delete (p, std::align_val_t{kAlign}); }
  ~SQUserData() override;

  void* data() { return reinterpret_cast<char*>(this) + headerSize(); }
  static constexpr size_t kAlign = 16;
  static constexpr size_t headerSize() { return (sizeof(SQUserData) + kAlign - 1) / kAlign * kAlign; }

  SQUnsignedInteger _size = 0;
  SQUserPointer _typetag = nullptr;
  SQRELEASEHOOK _hook = nullptr;

 private:
  SQUserData() = default;
};

namespace Sq {

// Typed views of a value; the caller has checked the type.
template <class T>
inline T* as(const SQObject& o) {
  return static_cast<T*>(o._unVal.pRefCounted);
}

SQObjectPtr makeString(std::string_view s);
inline SQObjectPtr wrap(SQString* s) { return SQObjectPtr(OT_STRING, s); }

const char* typeName(SQObjectType t);
bool isFalse(const SQObject& o);

// Conversions of numbers; float to integer saturates and maps NaN to 0.
SQInteger floatToInteger(SQFloat f);
inline SQFloat toFloat(const SQObject& o) {
  return o._type == OT_INTEGER ? static_cast<SQFloat>(o._unVal.nInteger) : o._unVal.fFloat;
}
inline SQInteger toInteger(const SQObject& o) {
  return o._type == OT_INTEGER ? o._unVal.nInteger : floatToInteger(o._unVal.fFloat);
}

// Text form of a value, as print and string concatenation show it.
std::string toText(const SQObject& o);
void appendText(std::string& out, const SQObject& o);
std::string formatFloat(SQFloat f);

// Identity of table keys: strings by content, numbers by value and type,
// everything else by address.
struct KeyHash {
  size_t operator()(const SQObjectPtr& k) const noexcept;
};
struct KeyEq {
  bool operator()(const SQObjectPtr& a, const SQObjectPtr& b) const noexcept;
};

SQHash hashBytes(const char* s, size_t len);

}  // namespace Sq
