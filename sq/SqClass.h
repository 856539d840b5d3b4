#pragma once

// Classes and their instances. A class keeps its members in one map: fields
// (a default value copied into every new instance) and methods (one value
// shared by all instances). Once instantiated or derived from, a class is
// locked against new members, so instances never need to grow.

#include <unordered_map>
#include <vector>

#include "sq/SqObject.h"

struct SQClass final : SQCollectable {
  struct Member {
    bool field;
    uint32_t index;
  };

  SQClass(Sq::Chain& chain, SQClass* base);

  bool getMember(const SQObjectPtr& key, SQObjectPtr& out) const;
  const Member* findMember(const SQObjectPtr& key) const {
    auto it = _members.find(key);
    return it == _members.end() ? nullptr : &it->second;
  }
  // Adds or replaces a member; false when the class is locked.
  bool newSlot(const SQObjectPtr& key, const SQObjectPtr& value, bool isStatic);
  // Replaces an existing member's value; false when there is none.
  bool setMember(const SQObjectPtr& key, const SQObjectPtr& value);
  bool isSubclassOf(const SQClass* other) const;

  void finalize() override;

  // Keeps the metamethods and the constructor in step with their members.
  void noteSpecial(const SQObjectPtr& key, const SQObjectPtr& value);

  SQObjectPtr _base;  // class or null
  std::unordered_map<SQObjectPtr, Member, Sq::KeyHash, Sq::KeyEq> _members;
  std::vector<SQObjectPtr> _defaults;
  std::vector<SQObjectPtr> _methods;
  SQObjectPtr _metaGet;
  SQObjectPtr _metaSet;
  SQObjectPtr _constructor;
  SQUserPointer _typetag = nullptr;
  bool _locked = false;
};

struct SQInstance final : SQCollectable {
  SQInstance(Sq::Chain& chain, SQClass* cls);
  ~SQInstance() override;

  SQClass* cls() const { return Sq::as<SQClass>(_class); }
  bool get(const SQObjectPtr& key, SQObjectPtr& out) const;
  // Changes a field; false when the key names no field.
  bool setField(const SQObjectPtr& key, const SQObjectPtr& value);
  bool instanceOf(const SQClass* c) const;

  void finalize() override;

  SQObjectPtr _class;
  std::vector<SQObjectPtr> _values;
  SQUserPointer _userpointer = nullptr;
  SQRELEASEHOOK _hook = nullptr;
};
