#pragma once

#include <type_traits>
#include <utility>

#include "jy/base/Fatal.h"

// Bound callbacks: an object pointer and a trampoline that calls one member
// function of the object's class. Two machine words, copied as bytes,
// allocating and owning nothing. The object must outlive every invocation.

namespace Jy {

namespace detail {

// The fields and operations shared by every delegate base. Self is the base
// that create and createEmpty hand out.
template <class Self, class R, class... A>
class DelegateFields {
 public:
  using Callback = R (*)(void*, A...);

  // The object the member is called on; null while unset.
  void* object = nullptr;
  Callback callback = nullptr;

  template <class C, R (C::*member)(A...)>
  static Self create(C& obj) {
    return make(&obj, &trampoline<C, member>);
  }
  template <class C, R (C::*member)(A...) const>
  static Self create(const C& obj) {
    return make(const_cast<C*>(&obj), &constTrampoline<C, member>);
  }

  // The holder puts the object into `object` before each call.
  template <class C, R (C::*member)(A...)>
  static Self createEmpty() {
    return make(nullptr, &trampoline<C, member>);
  }
  template <class C, R (C::*member)(A...) const>
  static Self createEmpty() {
    return make(nullptr, &constTrampoline<C, member>);
  }

  // Without a result an unset delegate does nothing. With one there is no
  // value to give back: holders test `object` first, and invoking an unset
  // delegate is the fatal stop rather than a call through a null object.
  R operator()(A... arguments) const {
    if constexpr (std::is_void_v<R>) {
      if (object == nullptr) return;
    } else {
      if (object == nullptr) JY_FATAL("Delegate: invoked without an object");
    }
    return callback(object, std::forward<A>(arguments)...);
  }

 private:
  static Self make(void* obj, Callback cb) {
    Self result;
    result.object = obj;
    result.callback = cb;
    return result;
  }

  // One per (class, member); a virtual member is called virtually.
  template <class C, R (C::*member)(A...)>
  static R trampoline(void* obj, A... arguments) {
    return (static_cast<C*>(obj)->*member)(std::forward<A>(arguments)...);
  }
  template <class C, R (C::*member)(A...) const>
  static R constTrampoline(void* obj, A... arguments) {
    return (static_cast<const C*>(obj)->*member)(std::forward<A>(arguments)...);
  }
};

}  // namespace detail

class DelegateBaseVoid0 : public detail::DelegateFields<DelegateBaseVoid0, void> {};

template <class A1>
class DelegateBaseVoid1 : public detail::DelegateFields<DelegateBaseVoid1<A1>, void, A1> {};

template <class A1, class A2>
class DelegateBaseVoid2 : public detail::DelegateFields<DelegateBaseVoid2<A1, A2>, void, A1, A2> {};

template <class R>
class DelegateBase0 : public detail::DelegateFields<DelegateBase0<R>, R> {};

template <class R, class A1>
class DelegateBase1 : public detail::DelegateFields<DelegateBase1<R, A1>, R, A1> {};

template <class R, class A1, class A2>
class DelegateBase2 : public detail::DelegateFields<DelegateBase2<R, A1, A2>, R, A1, A2> {};

template <class R, class A1, class A2, class A3>
class DelegateBase3 : public detail::DelegateFields<DelegateBase3<R, A1, A2, A3>, R, A1, A2, A3> {};

namespace detail {
// The base matching a signature. No form exists without a result and with
// three arguments, nor with more than three.
template <class R, class... A>
struct DelegateBaseFor;
template <>
struct DelegateBaseFor<void> {
  using Type = DelegateBaseVoid0;
};
template <class A1>
struct DelegateBaseFor<void, A1> {
  using Type = DelegateBaseVoid1<A1>;
};
template <class A1, class A2>
struct DelegateBaseFor<void, A1, A2> {
  using Type = DelegateBaseVoid2<A1, A2>;
};
template <class R>
struct DelegateBaseFor<R> {
  using Type = DelegateBase0<R>;
};
template <class R, class A1>
struct DelegateBaseFor<R, A1> {
  using Type = DelegateBase1<R, A1>;
};
template <class R, class A1, class A2>
struct DelegateBaseFor<R, A1, A2> {
  using Type = DelegateBase2<R, A1, A2>;
};
template <class R, class A1, class A2, class A3>
struct DelegateBaseFor<R, A1, A2, A3> {
  using Type = DelegateBase3<R, A1, A2, A3>;
};
}  // namespace detail

template <class Signature>
class Delegate;

// Jy::Delegate<R(A...)>: the delegate of a signature, built with the base's
// create / createEmpty:
//   Jy::Delegate<void(int)> d = Jy::Delegate<void(int)>::create<Screen, &Screen::onEvent>(screen);
template <class R, class... A>
class Delegate<R(A...)> : public detail::DelegateBaseFor<R, A...>::Type {
 public:
  using Base = typename detail::DelegateBaseFor<R, A...>::Type;

  Delegate() = default;
  Delegate(const Base& base) : Base(base) {}
};

}  // namespace Jy
