#pragma once

#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "gui/ClassRTIObjectPtr.h"
#include "gui/SQVM.h"
#include "jy/core/Config.h"
#include "jy/core/String.h"

// Properties: the named fields of a run-time class through which
// configuration files set an object's state and scripts read and write it.
// Property objects are made once per class by its InitClass and shared by
// every object of the class.
class cRTIFunctionProperty;

class cRTIProperty {
 public:
  static constexpr std::uint8_t kFlagFunction = 4;

  cRTIProperty(const Jy::PureString& name, std::uint8_t flags) : mName(name), mFlags(flags) {}
  virtual ~cRTIProperty() = default;
  cRTIProperty(const cRTIProperty&) = delete;
  cRTIProperty& operator=(const cRTIProperty&) = delete;

  // Sets the object's property from one configuration entry. False, with the
  // object untouched, when the entry's value is of a type the property cannot
  // take (a structure or an array for a scalar, no value at all).
  virtual bool SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node,
                             cConfigSerializer* serializer) = 0;
  // Pushes the object's value onto the script stack (returns 1). A kind that
  // scripts cannot read stops here.
  virtual SQInteger PushToSQStack(HSQUIRRELVM vm, cObjectPtr object);
  // Stores the script value at stack position 3 into the object (returns 0).
  // A kind that scripts cannot write stops here.
  virtual SQInteger PopFromSQStack(HSQUIRRELVM vm, cObjectPtr object);

  const Jy::PureString& GetName() const { return mName; }
  std::uint8_t GetFlags() const { return mFlags; }
  bool IsFunction() const { return (mFlags & kFlagFunction) != 0; }
  // The property as a script method; null for value properties.
  virtual cRTIFunctionProperty* AsFunction() { return nullptr; }

 protected:
  Jy::PureString mName;
  std::uint8_t mFlags;
};

// How each value type is read from configuration text and moved over the
// script stack. The number conversions stop on text that is not wholly a
// number; narrow types keep the low bits.
template <class V>
struct tRTIValueTraits;

#define RTI_INTEGER_TRAITS_(V, fromText, pop)                                                 \
  template <>                                                                                 \
  struct tRTIValueTraits<V> {                                                                 \
    static V FromText(const Jy::PureString& text) { return static_cast<V>(text.fromText()); } \
    static SQInteger Push(HSQUIRRELVM vm, V value) { return ::PushToSQStack(vm, value); }     \
    static V Pop(HSQUIRRELVM vm, SQInteger position) { return pop; }                          \
  };

RTI_INTEGER_TRAITS_(signed char, asS32, static_cast<signed char>(PopIntFromSQStack(vm, position)))
RTI_INTEGER_TRAITS_(unsigned char, asS32, static_cast<unsigned char>(PopIntFromSQStack(vm, position)))
RTI_INTEGER_TRAITS_(short, asS32, static_cast<short>(PopIntFromSQStack(vm, position)))
RTI_INTEGER_TRAITS_(int, asS32, PopIntFromSQStack(vm, position))
RTI_INTEGER_TRAITS_(unsigned int, asU32, static_cast<unsigned int>(PopIntFromSQStack(vm, position)))
#undef RTI_INTEGER_TRAITS_

// 64-bit members are read by scripts but never written by them.
[[noreturn]] void RTIStopScriptWrite(const char* reason);

template <>
struct tRTIValueTraits<long long> {
  static long long FromText(const Jy::PureString& text) { return static_cast<long long>(text.asS64()); }
  static SQInteger Push(HSQUIRRELVM vm, long long value) { return ::PushToSQStack(vm, value); }
  static long long Pop(HSQUIRRELVM, SQInteger) {
    RTIStopScriptWrite("scripts cannot write 64-bit properties");
  }
};

template <>
struct tRTIValueTraits<unsigned long long> {
  static unsigned long long FromText(const Jy::PureString& text) {
    return static_cast<unsigned long long>(text.asU64());
  }
  static SQInteger Push(HSQUIRRELVM vm, unsigned long long value) { return ::PushToSQStack(vm, value); }
  static unsigned long long Pop(HSQUIRRELVM, SQInteger) {
    RTIStopScriptWrite("scripts cannot write 64-bit properties");
  }
};

template <>
struct tRTIValueTraits<bool> {
  static bool FromText(const Jy::PureString& text) { return text.asS32() != 0; }
  static SQInteger Push(HSQUIRRELVM vm, bool value) { return ::PushToSQStack(vm, value); }
  static bool Pop(HSQUIRRELVM vm, SQInteger position) { return PopBoolFromSQStack(vm, position); }
};

template <>
struct tRTIValueTraits<float> {
  static float FromText(const Jy::PureString& text) { return text.asFloat(); }
  static SQInteger Push(HSQUIRRELVM vm, float value) { return ::PushToSQStack(vm, value); }
  static float Pop(HSQUIRRELVM vm, SQInteger position) { return PopFloatFromSQStack(vm, position); }
};

template <>
struct tRTIValueTraits<Jy::String> {
  static Jy::String FromText(const Jy::PureString& text) { return Jy::String(text); }
  static SQInteger Push(HSQUIRRELVM vm, const Jy::String& value) {
    return ::PushToSQStack(vm, static_cast<const Jy::PureString&>(value));
  }
  static Jy::String Pop(HSQUIRRELVM vm, SQInteger position) {
    return Jy::String(PopStringFromSQStack(vm, position));
  }
};

// A view of the configuration text, valid during the setter call only; the
// setter copies what it keeps.
template <>
struct tRTIValueTraits<Jy::PureString> {
  static Jy::PureString FromText(const Jy::PureString& text) { return text; }
  static SQInteger Push(HSQUIRRELVM vm, const Jy::PureString& value) { return ::PushToSQStack(vm, value); }
  static Jy::PureString Pop(HSQUIRRELVM vm, SQInteger position) { return PopStringFromSQStack(vm, position); }
};

// An object handle: scripts see it as an instance of its class; it is never
// read from configuration text.
[[noreturn]] void RTIStopObjectFromText();

template <>
struct tRTIValueTraits<cObjectPtr> {
  static cObjectPtr FromText(const Jy::PureString&) { RTIStopObjectFromText(); }
  static SQInteger Push(HSQUIRRELVM vm, cObjectPtr value) { return ::PushToSQStack(vm, value); }
  static cObjectPtr Pop(HSQUIRRELVM vm, SQInteger position) { return PopObjectFromSQStack(vm, position); }
};

// The configuration text of one entry after named-constant substitution;
// the null text when the value is not text.
Jy::PureString RTIConfigText(const Jy::ConfigNode& node, cConfigSerializer* serializer, bool& isText);

// A value property: the kinds below say where the value lives.
template <class V>
class tRTIPropertyBase : public cRTIProperty {
 public:
  using Traits = tRTIValueTraits<V>;
  using cRTIProperty::cRTIProperty;

  virtual void SetProperty(cObjectPtr object, const V& value) const = 0;
  virtual V GetProperty(cObjectPtr object) const = 0;

  bool SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, cConfigSerializer* serializer) override {
    if (object.mObject == nullptr) return false;
    bool isText = false;
    const Jy::PureString text = RTIConfigText(node, serializer, isText);
    if (!isText) return false;
    SetProperty(object, Traits::FromText(text));
    return true;
  }
  SQInteger PushToSQStack(HSQUIRRELVM vm, cObjectPtr object) override {
    return Traits::Push(vm, GetProperty(object));
  }
  SQInteger PopFromSQStack(HSQUIRRELVM vm, cObjectPtr object) override {
    SetProperty(object, Traits::Pop(vm, 3));
    return 0;
  }
};

// The value is a member of the host class.
template <class Host, class V>
class tSimpleRTIProperty final : public tRTIPropertyBase<V> {
  static_assert(!std::is_same_v<V, Jy::PureString>,
                "a view member would keep configuration text past its load");

 public:
  tSimpleRTIProperty(const Jy::PureString& name, V Host::*member, std::uint8_t flags = 0)
      : tRTIPropertyBase<V>(name, flags), mMember(member) {}

  void SetProperty(cObjectPtr object, const V& value) const override {
    static_cast<Host*>(object.mObject)->*mMember = value;
  }
  V GetProperty(cObjectPtr object) const override { return static_cast<Host*>(object.mObject)->*mMember; }

 private:
  V Host::*mMember;
};

// The value goes through member functions of the host class, which may take
// the value or a const reference to it and may return either. Either may be
// null when the class never reads or never writes the property: such a read
// gives the default value, such a write does nothing.
template <class Host, class V, class SetArg = V, class GetResult = V>
class tManualRTIProperty final : public tRTIPropertyBase<V> {
 public:
  using Setter = void (Host::*)(SetArg);
  using Getter = GetResult (Host::*)() const;

  tManualRTIProperty(const Jy::PureString& name, Setter setter, Getter getter, std::uint8_t flags = 0)
      : tRTIPropertyBase<V>(name, flags), mSetter(setter), mGetter(getter) {}

  void SetProperty(cObjectPtr object, const V& value) const override {
    if (mSetter != nullptr) (static_cast<Host*>(object.mObject)->*mSetter)(value);
  }
  V GetProperty(cObjectPtr object) const override {
    return mGetter != nullptr ? V((static_cast<Host*>(object.mObject)->*mGetter)()) : V();
  }

 private:
  Setter mSetter;
  Getter mGetter;
};

// The property object of a member, its kind chosen by the member's type.
template <class Host, class V>
cRTIProperty* MakeRTIProperty(const Jy::PureString& name, V Host::*member) {
  return new tSimpleRTIProperty<Host, V>(name, member);
}

template <class Host, class SetArg, class GetResult>
cRTIProperty* MakeRTIProperty(const Jy::PureString& name, void (Host::*setter)(SetArg),
                              GetResult (Host::*getter)() const) {
  using V = std::remove_cvref_t<SetArg>;
  static_assert(std::is_same_v<V, std::remove_cvref_t<GetResult>>, "setter and getter of different types");
  return new tManualRTIProperty<Host, V, SetArg, GetResult>(name, setter, getter);
}

// A script method: a native member function of the host class that scripts
// call through the instance. It is no value: naming it in a configuration is
// a fatal stop.
class cRTIFunctionProperty : public cRTIProperty {
 public:
  cRTIFunctionProperty(const Jy::PureString& name, std::uint8_t flags)
      : cRTIProperty(name, static_cast<std::uint8_t>(flags | kFlagFunction)) {}

  bool SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, cConfigSerializer* serializer) override;
  cRTIFunctionProperty* AsFunction() override { return this; }
  // Runs the function for one script call: the stack holds "this" and one
  // value per parameter. Returns 1 with a result pushed, 0 without, or a
  // negative value when the argument count is wrong.
  virtual SQInteger CallFromSQStack(HSQUIRRELVM vm, cObjectPtr object);

  // The script closure made for this method with the class's script class.
  cSQRef& GetScriptClosure() { return mScriptClosure; }

 private:
  cSQRef mScriptClosure;
};

// A property that is only read (events give no setter): writes do nothing.
template <class Host, class GetResult>
cRTIProperty* MakeRTIGetterProperty(const Jy::PureString& name, GetResult (Host::*getter)() const) {
  using V = std::remove_cvref_t<GetResult>;
  return new tManualRTIProperty<Host, V, V, GetResult>(name, nullptr, getter);
}

template <class Host, class R, class... Args>
class tRTIFunctionProperty final : public cRTIFunctionProperty {
 public:
  using Function = R (Host::*)(Args...);

  tRTIFunctionProperty(const Jy::PureString& name, Function function, std::uint8_t flags = 0)
      : cRTIFunctionProperty(name, flags), mFunction(function) {}

  SQInteger CallFromSQStack(HSQUIRRELVM vm, cObjectPtr object) override {
    if (sq_gettop(vm) != 1 + static_cast<SQInteger>(sizeof...(Args))) return SQ_ERROR;
    return Call(vm, static_cast<Host*>(object.mObject), std::index_sequence_for<Args...>());
  }

 private:
  template <std::size_t... I>
  SQInteger Call(HSQUIRRELVM vm, Host* host, std::index_sequence<I...>) {
    // Braced, so the arguments are read in order; each holder (a string copy
    // or a view into the stack) lives through the call.
    std::tuple<std::remove_cvref_t<Args>...> arguments{
        tRTIValueTraits<std::remove_cvref_t<Args>>::Pop(vm, static_cast<SQInteger>(I) + 2)...};
    (void)arguments;
    if constexpr (std::is_void_v<R>) {
      (host->*mFunction)(std::get<I>(arguments)...);
      return 0;
    } else {
      return tRTIValueTraits<std::remove_cvref_t<R>>::Push(vm, (host->*mFunction)(std::get<I>(arguments)...));
    }
  }

  Function mFunction;
};

template <class Host, class R, class... Args>
cRTIProperty* MakeRTIFunctionProperty(const Jy::PureString& name, R (Host::*function)(Args...)) {
  return new tRTIFunctionProperty<Host, R, Args...>(name, function);
}
