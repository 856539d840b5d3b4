#pragma once

// Tables: hash maps from any non-null value to a value.

#include <unordered_map>

#include "sq/SqObject.h"

struct SQTable final : SQCollectable {
  explicit SQTable(Sq::Chain& chain) : SQCollectable(chain) {}

  bool get(const SQObjectPtr& key, SQObjectPtr& out) const {
    auto it = _map.find(key);
    if (it == _map.end()) return false;
    out = it->second;
    return true;
  }
  bool contains(const SQObjectPtr& key) const { return _map.find(key) != _map.end(); }
  // Changes an existing slot only.
  bool set(const SQObjectPtr& key, const SQObjectPtr& value) {
    auto it = _map.find(key);
    if (it == _map.end()) return false;
    it->second = value;
    return true;
  }
  void newSlot(const SQObjectPtr& key, const SQObjectPtr& value) { _map[key] = value; }
  bool remove(const SQObjectPtr& key, SQObjectPtr& old) {
    auto it = _map.find(key);
    if (it == _map.end()) return false;
    old = std::move(it->second);
    _map.erase(it);
    return true;
  }
  SQInteger size() const { return static_cast<SQInteger>(_map.size()); }

  void finalize() override {
    // Move the slots out first: releasing them may run code that looks here.
    auto slots = std::move(_map);
    _map.clear();
  }

  std::unordered_map<SQObjectPtr, SQObjectPtr, Sq::KeyHash, Sq::KeyEq> _map;
};
