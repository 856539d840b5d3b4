#pragma once

// The run-time type registry. Every class whose objects engine files store
// registers one TypeInfo entry: the 32-bit id written in front of its records,
// its name and its parent class's entry. Entries form one tree per class
// family; after update() numbers the forest in preorder, "is an instance of"
// is a range test on two numbers, and a stored id resolves to its class's
// entry (and that entry's creator) with find().
//
// Entries are static objects constructed in whatever order the static
// initialisers run, so a derived entry may exist before its parent: roots wait
// in the root list, derived entries in the unresolved list, until update()
// attaches them. unlink() takes the trees apart again so the static
// destructors may run in any order.
//
// Registration and update() happen before other threads start, unlink() after
// they end; in between the trees are read-only and need no lock.

#include <cstdint>

namespace Jy {

class InputStream;

class TypeInfo {
 public:
  // Family root.
  TypeInfo(unsigned int id, const char* name);
  // Derived class; attached to its parent by update().
  TypeInfo(unsigned int id, const char* name, TypeInfo& parent);
  ~TypeInfo();
  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;

  // Attaches every unresolved entry to its parent and numbers the forest.
  static void update();
  // Numbers this entry's subtree from first; returns the next free number.
  int update(int first);
  // Takes every tree apart: derived entries go back to the unresolved list.
  static void unlink();
  void unlink_();

  // The entry with that id in this entry's subtree (this entry first, then
  // each child's subtree in order), or null. Id 0 marks a class that is never
  // stored and is never found.
  const TypeInfo* find(unsigned int id) const;

  // Outcome of resolving a stored id under a family root.
  enum class StoredId { none, found, unknown };

  // Resolves a stored id under this family root, following alias ids until an
  // entry without one. 0 means that no record follows (none, entry null); an
  // id that is not registered, or an alias chain that does not end, is
  // unknown (entry null). This is the reporting form for loaders that can
  // hand a failure back.
  StoredId eresolveStored(unsigned int id, const TypeInfo*& entry) const;
  // The same, where an unknown id is a fatal stop: null only for id 0.
  const TypeInfo* resolveStored(unsigned int id) const;

  // The stream forms (defined with the streams, jy/io): a record's u32
  // little-endian type id is read first (a short read takes the stream's
  // error path), then resolved as above. The stream is left at the record's
  // body.
  static unsigned int fread_storedId(InputStream& stream);
  StoredId ereadStored(InputStream& stream, const TypeInfo*& entry) const;
  const TypeInfo* readStored(InputStream& stream) const;

  // True when this class is the given class or derives from it.
  bool isA(const TypeInfo& base) const {
    return base.m_firstIndex <= m_firstIndex && m_firstIndex <= base.m_lastIndex;
  }

  unsigned int id() const { return m_id; }
  const char* name() const { return m_name; }
  const TypeInfo* parent() const { return m_parent; }
  const TypeInfo* firstChild() const { return m_children.first; }
  // The next entry of whichever list holds this one (for children: the next sibling).
  const TypeInfo* next() const { return m_next; }
  int firstIndex() const { return m_firstIndex; }
  int lastIndex() const { return m_lastIndex; }

  // When not 0, the id whose entry stands in for this one when a stored
  // record is read.
  unsigned int aliasId() const { return m_aliasId; }
  void setAliasId(unsigned int id) { m_aliasId = id; }

  // The creator attached by a TypeInfo_WithCreator entry, as the family's
  // creator interface C; null for an entry without creator.
  template <class C>
  const C* creator() const {
    return static_cast<const C*>(m_creator);
  }

  static const TypeInfo* firstRoot() { return m_rootList.first; }
  static const TypeInfo* firstUnresolved() { return m_unresolvedList.first; }

 protected:
  const void* m_creator = nullptr;

 private:
  struct List {
    TypeInfo* first;
    TypeInfo* last;
  };
  enum class Holder : std::uint8_t { rootList, unresolvedList, parentChildren, none };

  static void append(List& list, TypeInfo& entry);
  static void remove(List& list, TypeInfo& entry);
  List* holderList();

  static constinit List m_rootList;
  static constinit List m_unresolvedList;

  TypeInfo* m_previous = nullptr;
  TypeInfo* m_next = nullptr;
  List m_children{nullptr, nullptr};
  TypeInfo* m_parent = nullptr;
  int m_firstIndex = -1;
  int m_lastIndex = -2;
  const char* m_name;
  unsigned int m_id;
  unsigned int m_aliasId = 0;
  Holder m_holder = Holder::none;
};

// An entry with its class's creator. C is the creator interface of the whole
// family (for example a family's "_creator" base with its create(InputStream&)),
// so a loader can take the creator of any entry it finds under the family root.
template <class C>
class TypeInfo_WithCreator : public TypeInfo {
 public:
  TypeInfo_WithCreator(unsigned int id, const char* name, const C* creator) : TypeInfo(id, name) {
    m_creator = creator;
  }
  TypeInfo_WithCreator(unsigned int id, const char* name, TypeInfo& parent, const C* creator)
      : TypeInfo(id, name, parent) {
    m_creator = creator;
  }
  const C* creator() const { return static_cast<const C*>(m_creator); }
};

template <class C>
using TypeInfo_WithCreatorRoot = TypeInfo_WithCreator<C>;
template <class C>
using TypeInfo_WithCreatorDerived = TypeInfo_WithCreator<C>;

// Base of a family root class T with stored id Id. T declares
//     static constexpr const char* typeInfoName = "Fp::Space";
// and Creator is the family's creator interface; CreatorImpl (default Creator)
// is this class's own creator, one static instance of which is registered.
// Each object points at its class's entry. The entry (and its creator) is
// instantiated wherever the class's constructor is compiled, which every
// class with a creator has; a class that is never constructed registers
// nothing unless instantiated explicitly.
template <unsigned int Id, class T, class Creator, class CreatorImpl = Creator>
class TypeInfoableRoot {
 public:
  using FamilyCreator = Creator;
  static constexpr unsigned int typeId = Id;

  static const CreatorImpl m_screator;
  static TypeInfo_WithCreatorRoot<Creator> m_stypeInfo;

  TypeInfoableRoot() : m_typeInfo(&m_stypeInfo) {}

  const TypeInfo& typeInfo() const { return *m_typeInfo; }
  static const TypeInfo& staticTypeInfo() { return m_stypeInfo; }
  // True when the object's class is cls or derives from it.
  bool isInstanceOf(const TypeInfo& cls) const { return m_typeInfo->isA(cls); }

 protected:
  const TypeInfo* m_typeInfo;
};

template <unsigned int Id, class T, class Creator, class CreatorImpl>
const CreatorImpl TypeInfoableRoot<Id, T, Creator, CreatorImpl>::m_screator{};

template <unsigned int Id, class T, class Creator, class CreatorImpl>
TypeInfo_WithCreatorRoot<Creator> TypeInfoableRoot<Id, T, Creator, CreatorImpl>::m_stypeInfo{
    Id, T::typeInfoName, &TypeInfoableRoot<Id, T, Creator, CreatorImpl>::m_screator};

// Base of a class T derived from Base (itself a TypeInfoableRoot or
// TypeInfoableDerived class) with stored id Id (0: never stored). It sits
// between Base and T, forwards T's constructor arguments to Base and then
// points the object at T's entry.
template <unsigned int Id, class Base, class T, class CreatorImpl = typename Base::FamilyCreator>
class TypeInfoableDerived : public Base {
 public:
  using FamilyCreator = typename Base::FamilyCreator;
  static constexpr unsigned int typeId = Id;

  static const CreatorImpl m_screator;
  static TypeInfo_WithCreatorDerived<FamilyCreator> m_stypeInfo;

  template <class... Args>
  explicit TypeInfoableDerived(Args&&... args) : Base(static_cast<Args&&>(args)...) {
    this->m_typeInfo = &m_stypeInfo;
  }

  static const TypeInfo& staticTypeInfo() { return m_stypeInfo; }
};

template <unsigned int Id, class Base, class T, class CreatorImpl>
const CreatorImpl TypeInfoableDerived<Id, Base, T, CreatorImpl>::m_screator{};

template <unsigned int Id, class Base, class T, class CreatorImpl>
TypeInfo_WithCreatorDerived<typename Base::FamilyCreator>
    TypeInfoableDerived<Id, Base, T, CreatorImpl>::m_stypeInfo{
        Id, T::typeInfoName, Base::m_stypeInfo, &TypeInfoableDerived<Id, Base, T, CreatorImpl>::m_screator};

}  // namespace Jy
