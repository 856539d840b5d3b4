#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "gui/SQVM.h"
#include "jy/core/Delegate.h"
#include "jy/core/Ucs2.h"

// The call wrappers of script methods: a delegate of one native signature
// that reads its arguments from the script stack (position 2 on; "this" is
// at 1), calls, and pushes the result. A call with the wrong number of
// arguments, or with an argument of another kind than its parameter (text
// for a number, a number for text), never reaches the function; neither
// does one whose result scripts cannot read (UTF-16 text): all are script
// errors.
//
// The signatures in use: void (), void (bool), void (int), void (float),
// void (Jy::PureString const&), void (cObjectPtr), void (Jy::PureString, int),
// bool (), Jy::PureString (), bool (Jy::PureString const&),
// Jy::Ucs2 (Jy::PureString const&), int (int, int, cGUIChooserBase*).

// The base of the menus' chooser widgets; its step function is a script
// method of this last signature.
class cGUIChooserBase;

// The parts of a pointer to a member function.
template <class F>
struct SQMemberFunction;
template <class C, class R, class... A>
struct SQMemberFunction<R (C::*)(A...)> {
  using Result = R;
  template <std::size_t I>
  using Argument = std::tuple_element_t<I, std::tuple<A...>>;
};
template <class C, class R, class... A>
struct SQMemberFunction<R (C::*)(A...) const> : SQMemberFunction<R (C::*)(A...)> {};

namespace SQDetail {

template <class T>
inline constexpr bool kPushable = !std::is_same_v<std::remove_cvref_t<T>, Jy::Ucs2> &&
                                  !std::is_same_v<std::remove_cvref_t<T>, Jy::PureUcs2>;

template <class R, class... A, class D, std::size_t... I>
SQInteger CallFromSQStack(HSQUIRRELVM vm, const D& delegate, std::index_sequence<I...>) {
  if (sq_gettop(vm) != 1 + static_cast<SQInteger>(sizeof...(A))) {
    return SQScriptError(vm, "a method called with the wrong number of arguments");
  }
  if (!(true && ... && SQArgumentIsOfKind<A>(vm, static_cast<SQInteger>(I) + 2))) {
    return SQScriptError(vm, "a method called with an argument of the wrong kind");
  }
  if constexpr (!kPushable<R>) {
    return SQScriptError(vm, "scripts cannot call a method with a UTF-16 result");
  } else {
    // Each helper holds its argument (a string copy) through the call.
    std::tuple<PopFromSQStackHelper<A>...> helpers;
    if constexpr (std::is_void_v<R>) {
      delegate(std::get<I>(helpers).PopFromSQStack(vm, static_cast<SQInteger>(I) + 2)...);
      return 0;
    } else {
      return ::PushToSQStack(
          vm, delegate(std::get<I>(helpers).PopFromSQStack(vm, static_cast<SQInteger>(I) + 2)...));
    }
  }
}

}  // namespace SQDetail

class SQDelegateVoidBase0 : public Jy::DelegateBaseVoid0 {
 public:
  SQInteger CallFromSQStack(HSQUIRRELVM vm) const {
    return SQDetail::CallFromSQStack<void>(vm, *this, std::index_sequence<>());
  }
};

template <class A1>
class SQDelegateVoidBase1 : public Jy::DelegateBaseVoid1<A1> {
 public:
  SQInteger CallFromSQStack(HSQUIRRELVM vm) const {
    return SQDetail::CallFromSQStack<void, A1>(vm, *this, std::index_sequence_for<A1>());
  }
};

template <class A1, class A2>
class SQDelegateVoidBase2 : public Jy::DelegateBaseVoid2<A1, A2> {
 public:
  SQInteger CallFromSQStack(HSQUIRRELVM vm) const {
    return SQDetail::CallFromSQStack<void, A1, A2>(vm, *this, std::index_sequence_for<A1, A2>());
  }
};

template <class R>
class SQDelegateBase0 : public Jy::DelegateBase0<R> {
 public:
  SQInteger CallFromSQStack(HSQUIRRELVM vm) const {
    return SQDetail::CallFromSQStack<R>(vm, *this, std::index_sequence<>());
  }
};

template <class R, class A1>
class SQDelegateBase1 : public Jy::DelegateBase1<R, A1> {
 public:
  SQInteger CallFromSQStack(HSQUIRRELVM vm) const {
    return SQDetail::CallFromSQStack<R, A1>(vm, *this, std::index_sequence_for<A1>());
  }
};

template <class R, class A1, class A2, class A3>
class SQDelegateBase3 : public Jy::DelegateBase3<R, A1, A2, A3> {
 public:
  SQInteger CallFromSQStack(HSQUIRRELVM vm) const {
    return SQDetail::CallFromSQStack<R, A1, A2, A3>(vm, *this, std::index_sequence_for<A1, A2, A3>());
  }
};

// The wrapper of a signature.
template <class R, class... A>
struct SQDelegateSignature {
  static_assert(sizeof...(A) == 1000, "no script call wrapper for this method signature");
};
template <>
struct SQDelegateSignature<void> {
  using Type = SQDelegateVoidBase0;
};
template <class A1>
struct SQDelegateSignature<void, A1> {
  using Type = SQDelegateVoidBase1<A1>;
};
template <class A1, class A2>
struct SQDelegateSignature<void, A1, A2> {
  using Type = SQDelegateVoidBase2<A1, A2>;
};
template <class R>
struct SQDelegateSignature<R> {
  using Type = SQDelegateBase0<R>;
};
template <class R, class A1>
struct SQDelegateSignature<R, A1> {
  using Type = SQDelegateBase1<R, A1>;
};
template <class R, class A1, class A2, class A3>
struct SQDelegateSignature<R, A1, A2, A3> {
  using Type = SQDelegateBase3<R, A1, A2, A3>;
};

// The wrapper of a member function's signature, and the trampoline that calls
// the member on an object of Host (the member may be declared in a base).
template <class F>
struct SQDelegateFor;
template <class C, class R, class... A>
struct SQDelegateFor<R (C::*)(A...)> : SQDelegateSignature<R, A...> {
  template <class Host, auto Function>
  static R Trampoline(void* object, A... arguments) {
    return (static_cast<Host*>(object)->*Function)(std::forward<A>(arguments)...);
  }
};
template <class C, class R, class... A>
struct SQDelegateFor<R (C::*)(A...) const> : SQDelegateSignature<R, A...> {
  template <class Host, auto Function>
  static R Trampoline(void* object, A... arguments) {
    return (static_cast<const Host*>(object)->*Function)(std::forward<A>(arguments)...);
  }
};
