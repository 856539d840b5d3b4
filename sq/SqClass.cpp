/*
 * Implements classes and their instances on top of the layout declared in SqClass.h. Each key in a
 * class's _members points to a slot in either _defaults (fields) or _methods (shared values). A
 * derived class starts as a copy of its base's tables, so the indices match, and the base is then
 * locked. Creating an instance locks its class and copies _defaults into the instance's _values.
 * Lookups resolve the key through findMember, then read fields from the instance and methods from
 * the class. noteSpecial keeps _metaGet, _metaSet and _constructor matching their members.
 */
#include "sq/SqClass.h"

namespace {

bool isFunction(const SQObject& o) { return o._type == OT_CLOSURE || o._type == OT_NATIVECLOSURE; }

bool keyIs(const SQObjectPtr& key, const char* name) {
  return key._type == OT_STRING && Sq::as<SQString>(key)->view() == name;
}

}  // namespace

// Copying all of the base's maps and vectors keeps member indices identical in base and derived
// class. A null base leaves every table empty.
SQClass::SQClass(Sq::Chain& chain, SQClass* base) : SQCollectable(chain) {
  if (!base) return;
  _base = SQObjectPtr(OT_CLASS, base);
  _members = base->_members;
  _defaults = base->_defaults;
  _methods = base->_methods;
  _metaGet = base->_metaGet;
  _metaSet = base->_metaSet;
  _constructor = base->_constructor;
  _typetag = base->_typetag;
  // Once a class has a subclass it accepts no new slots, so the copied layout can't drift from its
  // base.
  base->_locked = true;
}

bool SQClass::getMember(const SQObjectPtr& key, SQObjectPtr& out) const {
  const Member* m = findMember(key);
  if (!m) return false;
  // A field yields the class's default value, not any instance's current value.
  out = m->field ? _defaults[m->index] : _methods[m->index];
  return true;
}

void SQClass::noteSpecial(const SQObjectPtr& key, const SQObjectPtr& value) {
  // A value that is not a closure clears the special slot. For example, assigning 5 to
  // "constructor" leaves _constructor null.
  SQObjectPtr fn = isFunction(value) ? value : SQObjectPtr();
  if (keyIs(key, "_get"))
    _metaGet = fn;
  else if (keyIs(key, "_set"))
    _metaSet = fn;
  else if (keyIs(key, "constructor"))
    _constructor = fn;
}

bool SQClass::newSlot(const SQObjectPtr& key, const SQObjectPtr& value, bool isStatic) {
  // A locked class is left untouched, and noteSpecial is not reached either.
  if (_locked) return false;
  noteSpecial(key, value);
  auto it = _members.find(key);
  // An existing key keeps its kind. A field later given a function value is still stored in
  // _defaults.
  if (it != _members.end()) {
    Member& m = it->second;
    if (m.field)
      _defaults[m.index] = value;
    else
      _methods[m.index] = value;
    return true;
  }
  // Static entries and function values are shared through _methods, and everything else becomes a
  // per-instance field. The first field gets index 0 in _defaults whatever was added to _methods
  // before it.
  if (isStatic || isFunction(value)) {
    _members.emplace(key, Member{false, static_cast<uint32_t>(_methods.size())});
    _methods.push_back(value);
  } else {
    _members.emplace(key, Member{true, static_cast<uint32_t>(_defaults.size())});
    _defaults.push_back(value);
  }
  return true;
}

bool SQClass::setMember(const SQObjectPtr& key, const SQObjectPtr& value) {
  const Member* m = findMember(key);
  if (!m) return false;
  noteSpecial(key, value);
  if (m->field)
    _defaults[m->index] = value;
  else
    _methods[m->index] = value;
  return true;
}

bool SQClass::isSubclassOf(const SQClass* other) const {
  // The walk starts at this class itself, so a class counts as a subclass of itself. It ends at
  // the first _base that is not a class.
  for (const SQClass* c = this; c; c = c->_base._type == OT_CLASS ? Sq::as<SQClass>(c->_base) : nullptr) {
    if (c == other) return true;
  }
  return false;
}

void SQClass::finalize() {
  // Each member is moved into a local, so the object is already empty when those values are
  // released at return.
  SQObjectPtr base = std::move(_base);
  auto members = std::move(_members);
  auto defaults = std::move(_defaults);
  auto methods = std::move(_methods);
  SQObjectPtr g = std::move(_metaGet), s = std::move(_metaSet), c = std::move(_constructor);
  _base.null();
  _members.clear();
  _defaults.clear();
  _methods.clear();
}

SQInstance::SQInstance(Sq::Chain& chain, SQClass* cls) : SQCollectable(chain), _class(OT_CLASS, cls) {
  // Locking the class fixes _defaults' size, so _values lines up with every field index from now
  // on.
  cls->_locked = true;
  _values = cls->_defaults;
}

SQInstance::~SQInstance() {
  if (_hook) _hook(_userpointer, 0);
}

bool SQInstance::get(const SQObjectPtr& key, SQObjectPtr& out) const {
  // After finalize _class is null, so every lookup fails.
  if (_class._type != OT_CLASS) return false;
  const SQClass::Member* m = cls()->findMember(key);
  if (!m) return false;
  if (m->field) {
    if (m->index >= _values.size()) return false;
    out = _values[m->index];
  } else {
    out = cls()->_methods[m->index];
  }
  return true;
}

bool SQInstance::setField(const SQObjectPtr& key, const SQObjectPtr& value) {
  if (_class._type != OT_CLASS) return false;
  const SQClass::Member* m = cls()->findMember(key);
  // Methods live in the class, so they cannot be changed through an instance.
  if (!m || !m->field || m->index >= _values.size()) return false;
  _values[m->index] = value;
  return true;
}

bool SQInstance::instanceOf(const SQClass* c) const {
  return _class._type == OT_CLASS && cls()->isSubclassOf(c);
}

void SQInstance::finalize() {
  auto values = std::move(_values);
  _values.clear();
  SQObjectPtr c = std::move(_class);
  _class.null();
}
