#pragma once

#include <string>
#include <vector>

#include "jy/containers/ObjectLifetimeManager.h"

// Element types that record every construction, copy, assignment and
// destruction in one shared log, so tests can check which lifetime steps a
// container ran and in which order.

namespace JyTest {

struct LifeEvent {
  char what;  // 'd' default, 'c' copy, 'v' from a value, 'a' assign, 'x' destroy
  int value;
  bool operator==(const LifeEvent&) const = default;
};

inline std::vector<LifeEvent>& lifeLog() {
  static std::vector<LifeEvent> log;
  return log;
}

inline int countOf(char what) {
  int n = 0;
  for (const LifeEvent& e : lifeLog()) n += e.what == what;
  return n;
}

inline std::vector<int> valuesOf(char what) {
  std::vector<int> values;
  for (const LifeEvent& e : lifeLog()) {
    if (e.what == what) values.push_back(e.value);
  }
  return values;
}

// Objects alive now, by construction minus destruction.
inline int liveCount() { return countOf('d') + countOf('c') + countOf('v') - countOf('x'); }

// A general element: it remembers its own address and counts every time it
// finds itself somewhere else, which happens only if its bytes were moved.
struct Tracked {
  int value = 0;
  const Tracked* self = this;

  static int& misplaced() {
    static int n = 0;
    return n;
  }

  Tracked() { lifeLog().push_back({'d', value}); }
  Tracked(int v) : value(v) { lifeLog().push_back({'v', v}); }
  Tracked(const Tracked& other) : value(other.value) {
    other.check();
    lifeLog().push_back({'c', value});
  }
  Tracked& operator=(const Tracked& other) {
    check();
    other.check();
    value = other.value;
    lifeLog().push_back({'a', value});
    return *this;
  }
  ~Tracked() {
    check();
    lifeLog().push_back({'x', value});
  }
  void check() const {
    if (self != this) ++misplaced();
  }
  bool operator==(const Tracked& other) const { return value == other.value; }
  bool operator<(const Tracked& other) const { return value < other.value; }
};

// A relocatable element: may move as bytes, so it keeps no address of itself.
struct Relocated {
  int value = 0;

  Relocated() { lifeLog().push_back({'d', value}); }
  Relocated(int v) : value(v) { lifeLog().push_back({'v', v}); }
  Relocated(const Relocated& other) : value(other.value) { lifeLog().push_back({'c', value}); }
  Relocated& operator=(const Relocated& other) {
    value = other.value;
    lifeLog().push_back({'a', value});
    return *this;
  }
  ~Relocated() { lifeLog().push_back({'x', value}); }
  bool operator==(const Relocated& other) const { return value == other.value; }
};

// Names parameterised cases after their `name` field.
struct CaseName {
  template <class Info>
  std::string operator()(const Info& i) const {
    return i.param.name;
  }
};

inline void resetLife() {
  lifeLog().clear();
  Tracked::misplaced() = 0;
}

}  // namespace JyTest

template <>
struct Jy::IsRelocatable<JyTest::Relocated> : std::true_type {};
