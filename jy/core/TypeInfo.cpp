#include "jy/core/TypeInfo.h"

#include "jy/base/Fatal.h"

namespace Jy {

constinit TypeInfo::List TypeInfo::m_rootList{nullptr, nullptr};
constinit TypeInfo::List TypeInfo::m_unresolvedList{nullptr, nullptr};

TypeInfo::TypeInfo(unsigned int id, const char* name) : m_name(name), m_id(id) {
  append(m_rootList, *this);
  m_holder = Holder::rootList;
}

TypeInfo::TypeInfo(unsigned int id, const char* name, TypeInfo& parent)
    : m_parent(&parent), m_name(name), m_id(id) {
  append(m_unresolvedList, *this);
  m_holder = Holder::unresolvedList;
}

TypeInfo::~TypeInfo() {
  // After unlink() an entry sits in the root or unresolved list and leaves
  // only that list. An entry destroyed while still attached (an entry that
  // lives shorter than the program) also takes itself off its parent and
  // hands its children back to the unresolved list, so nothing points at it.
  while (m_children.first) {
    TypeInfo& child = *m_children.first;
    remove(m_children, child);
    append(m_unresolvedList, child);
    child.m_holder = Holder::unresolvedList;
  }
  if (List* list = holderList()) remove(*list, *this);
  m_holder = Holder::none;
}

TypeInfo::List* TypeInfo::holderList() {
  switch (m_holder) {
    case Holder::rootList:
      return &m_rootList;
    case Holder::unresolvedList:
      return &m_unresolvedList;
    case Holder::parentChildren:
      return m_parent ? &m_parent->m_children : nullptr;
    case Holder::none:
      break;
  }
  return nullptr;
}

void TypeInfo::append(List& list, TypeInfo& entry) {
  entry.m_previous = list.last;
  entry.m_next = nullptr;
  if (list.last) {
    list.last->m_next = &entry;
  } else {
    list.first = &entry;
  }
  list.last = &entry;
}

void TypeInfo::remove(List& list, TypeInfo& entry) {
  if (entry.m_previous) {
    entry.m_previous->m_next = entry.m_next;
  } else {
    list.first = entry.m_next;
  }
  if (entry.m_next) {
    entry.m_next->m_previous = entry.m_previous;
  } else {
    list.last = entry.m_previous;
  }
  entry.m_previous = nullptr;
  entry.m_next = nullptr;
}

void TypeInfo::update() {
  while (TypeInfo* entry = m_unresolvedList.first) {
    remove(m_unresolvedList, *entry);
    append(entry->m_parent->m_children, *entry);
    entry->m_holder = Holder::parentChildren;
  }
  int counter = 0;
  for (TypeInfo* root = m_rootList.first; root; root = root->m_next) counter = root->update(counter);
}

int TypeInfo::update(int first) {
  m_firstIndex = first;
  int next = first + 1;
  for (TypeInfo* child = m_children.first; child; child = child->m_next) next = child->update(next);
  m_lastIndex = next - 1;
  return next;
}

void TypeInfo::unlink() {
  for (TypeInfo* root = m_rootList.first; root; root = root->m_next) root->unlink_();
}

void TypeInfo::unlink_() {
  if (m_parent && m_holder == Holder::parentChildren) {
    remove(m_parent->m_children, *this);
    append(m_unresolvedList, *this);
    m_holder = Holder::unresolvedList;
  }
  while (m_children.first) m_children.first->unlink_();
}

const TypeInfo* TypeInfo::find(unsigned int id) const {
  if (id == 0) return nullptr;
  if (m_id == id) return this;
  for (const TypeInfo* child = m_children.first; child; child = child->m_next) {
    if (const TypeInfo* found = child->find(id)) return found;
  }
  return nullptr;
}

TypeInfo::StoredId TypeInfo::eresolveStored(unsigned int id, const TypeInfo*& entry) const {
  entry = nullptr;
  if (id == 0) return StoredId::none;
  const TypeInfo* found = find(id);
  // An alias chain longer than the number of possible distinct ids in any
  // real family is a loop: give up rather than spin.
  for (int hops = 0; found && found->m_aliasId != 0; ++hops) {
    if (hops == 64) return StoredId::unknown;
    found = find(found->m_aliasId);
  }
  if (!found) return StoredId::unknown;
  entry = found;
  return StoredId::found;
}

const TypeInfo* TypeInfo::resolveStored(unsigned int id) const {
  const TypeInfo* entry = nullptr;
  if (eresolveStored(id, entry) == StoredId::unknown) JY_FATAL("unknown stored type id");
  return entry;
}

}  // namespace Jy
