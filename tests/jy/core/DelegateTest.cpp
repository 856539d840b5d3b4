/*
 * Tests Jy::Delegate, a pair of object pointer and callback that calls a member function fixed as
 * a template argument of create or createEmpty. The static_asserts pin its size to two pointers
 * and its element kind to plain. They also pin the base chosen per signature: void forms for up to
 * two arguments and result forms for up to three. The tests cover calls with arguments and
 * results, a late-set object, unset delegates (silent without a result, fatal with one), virtual
 * dispatch, copies and by-value arguments. Screen records each call as a string so order and
 * arguments can be compared.
 */
#include "jy/core/Delegate.h"

#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "jy/containers/ObjectLifetimeManager.h"
#include "tests/support/FatalCatcher.h"

namespace {

struct Screen {
  std::vector<std::string> calls;
  // factor scales the result-returning members, so a result shows which object served the call.
  int factor = 1;

  void onShow() { calls.push_back("show"); }
  void onEvent(int code) { calls.push_back("event " + std::to_string(code)); }
  void onMove(int x, int y) { calls.push_back("move " + std::to_string(x) + "," + std::to_string(y)); }
  void onText(const std::string& text) { calls.push_back("text " + text); }
  bool isVisible() { return true; }
  int scaled(int v) const { return v * factor; }
  int sum2(int a, int b) { return (a + b) * factor; }
  int sum3(int a, int b, int c) { return (a + b + c) * factor; }
  // The virtual destructor and kind let MenuScreen override kind through a Screen reference.
  virtual ~Screen() = default;
  virtual std::string kind() { return "screen"; }
};

struct MenuScreen : Screen {
  std::string kind() override { return "menu"; }
};

// Only the object and callback pointers fit in this size. The member chosen at create time must
// therefore be carried by the callback's template instance, not stored in the delegate.
static_assert(sizeof(Jy::Delegate<void(int)>) == 2 * sizeof(void*));
static_assert(Jy::elementKindOf<Jy::Delegate<void(int)>> == Jy::elementPlain);
static_assert(std::is_base_of_v<Jy::DelegateBaseVoid0, Jy::Delegate<void()>>);
static_assert(std::is_base_of_v<Jy::DelegateBaseVoid1<int>, Jy::Delegate<void(int)>>);
static_assert(std::is_base_of_v<Jy::DelegateBaseVoid2<int, int>, Jy::Delegate<void(int, int)>>);
static_assert(std::is_base_of_v<Jy::DelegateBase0<bool>, Jy::Delegate<bool()>>);
static_assert(std::is_base_of_v<Jy::DelegateBase1<int, int>, Jy::Delegate<int(int)>>);
static_assert(std::is_base_of_v<Jy::DelegateBase2<int, int, int>, Jy::Delegate<int(int, int)>>);
static_assert(std::is_base_of_v<Jy::DelegateBase3<int, int, int, int>, Jy::Delegate<int(int, int, int)>>);

TEST(Delegate, CallsTheBoundMemberWithItsArguments) {
  Screen s;
  Jy::Delegate<void()> show = Jy::Delegate<void()>::create<Screen, &Screen::onShow>(s);
  Jy::Delegate<void(int)> event = Jy::Delegate<void(int)>::create<Screen, &Screen::onEvent>(s);
  Jy::Delegate<void(int, int)> move = Jy::Delegate<void(int, int)>::create<Screen, &Screen::onMove>(s);
  Jy::Delegate<void(const std::string&)> text =
      Jy::Delegate<void(const std::string&)>::create<Screen, &Screen::onText>(s);
  show();
  event(7);
  move(1, 2);
  text("hi");
  EXPECT_EQ(s.calls, (std::vector<std::string>{"show", "event 7", "move 1,2", "text hi"}));
  // object is a public field holding the address of the bound instance.
  EXPECT_EQ(show.object, &s);
}

TEST(Delegate, ResultFormsReturnTheMembersResult) {
  Screen s;
  s.factor = 10;
  EXPECT_TRUE((Jy::Delegate<bool()>::create<Screen, &Screen::isVisible>(s))());
  EXPECT_EQ((Jy::Delegate<int(int)>::create<Screen, &Screen::scaled>(s))(4), 40);
  EXPECT_EQ((Jy::Delegate<int(int, int)>::create<Screen, &Screen::sum2>(s))(1, 2), 30);
  // DelegateBase3 is used directly, and its create binds and calls the same way as through
  // Delegate.
  EXPECT_EQ((Jy::DelegateBase3<int, int, int, int>::create<Screen, &Screen::sum3>(s))(1, 2, 3), 60);
}

TEST(Delegate, UnsetDelegateWithoutResultDoesNothingUntilItsObjectIsSet) {
  Jy::Delegate<void(int)> unset;
  unset(1);  // neither object nor callback: nothing happens
  Screen s;
  // createEmpty binds the member but no object. For a void signature, calls made before object is
  // assigned do nothing.
  Jy::Delegate<void(int)> d = Jy::Delegate<void(int)>::createEmpty<Screen, &Screen::onEvent>();
  EXPECT_EQ(d.object, nullptr);
  d(1);
  EXPECT_TRUE(s.calls.empty());
  d.object = &s;
  d(2);
  EXPECT_EQ(s.calls, (std::vector<std::string>{"event 2"}));
}

TEST(Delegate, EmptyFormServesOneObjectPerCall) {
  Screen a, b;
  a.factor = 2;
  b.factor = 3;
  // One callback serves any Screen. Swapping object redirects the next call, giving 5*2 = 10 and
  // then 5*3 = 15.
  Jy::Delegate<int(int)> d = Jy::Delegate<int(int)>::createEmpty<Screen, &Screen::scaled>();
  d.object = &a;
  EXPECT_EQ(d(5), 10);
  d.object = &b;
  EXPECT_EQ(d(5), 15);
}

TEST(Delegate, UnsetDelegateWithResultIsAFatalStopNotANullCall) {
  Jy::Delegate<int(int)> unset;
  // With a result signature there is no value to return, so both the default-constructed and the
  // createEmpty delegate must take the fatal path that EXPECT_FATAL catches.
  EXPECT_FATAL(unset(1));
  Jy::Delegate<int(int)> empty = Jy::Delegate<int(int)>::createEmpty<Screen, &Screen::scaled>();
  EXPECT_FATAL(empty(1));
}

TEST(Delegate, VirtualMembersCallTheOverride) {
  MenuScreen menu;
  Screen& asBase = menu;
  Jy::Delegate<std::string()> d = Jy::Delegate<std::string()>::create<Screen, &Screen::kind>(asBase);
  // The bound member is virtual, so the call through the Screen binding reaches the MenuScreen
  // override.
  EXPECT_EQ(d(), "menu");
}

TEST(Delegate, CopiesAreIndependentPairsOfTheSameBinding) {
  Screen a, b;
  Jy::Delegate<void(int)> d = Jy::Delegate<void(int)>::create<Screen, &Screen::onEvent>(a);
  // A copy shares the callback but has its own object pointer. Retargeting copy to b leaves d
  // bound to a, which is why a sees events 1 and 3.
  Jy::Delegate<void(int)> copy = d;
  EXPECT_EQ(copy.callback, d.callback);
  copy(1);
  copy.object = &b;
  copy(2);
  d(3);
  EXPECT_EQ(a.calls, (std::vector<std::string>{"event 1", "event 3"}));
  EXPECT_EQ(b.calls, (std::vector<std::string>{"event 2"}));
}

TEST(Delegate, ArgumentsPassedByValueAreCopiedForTheCall) {
  struct Counter {
    std::vector<int> seen;
    void take(std::vector<int> v) { seen = v; }
  };
  Counter c;
  std::vector<int> original{1, 2, 3};
  Jy::Delegate<void(std::vector<int>)> d =
      Jy::Delegate<void(std::vector<int>)>::create<Counter, &Counter::take>(c);
  // take has a by-value parameter, so it receives its own vector.
  d(original);
  EXPECT_EQ(c.seen, original);
  EXPECT_EQ(original.size(), 3u);  // the caller's value is untouched
}

}  // namespace
