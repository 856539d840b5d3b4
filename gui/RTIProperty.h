#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "gui/ClassRTIObjectPtr.h"
#include "gui/SQDelegate.h"
#include "gui/SQVM.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Config.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"

// Properties: the named fields of a run-time class through which
// configuration files set an object's state and scripts read and write it.
// Property objects are made once per class by its InitClass and shared by
// every object of the class.
//
// Kinds: values in a member (tSimpleRTIProperty; strings in place,
// tComplexRTIProperty) or behind a setter and a getter (tManualRTIProperty);
// arrays of values (tSimpleDynamicArrayRTIProperty); pointers to other run-time
// objects, given inline or by reference path (tObjPtrRTIProperty,
// tManualObjPtrRTIProperty); arrays of such pointers
// (tPtrDynamicArrayRTIProperty) or of interfaces
// (tInterfaceDynamicArrayRTIProperty); and script methods
// (tRTIFunctionProperty).
//
// Configuration is the program's own data: a use it must not make (a number
// that is not one, a property scripts only may call) is a data error, which
// stops the program naming the file, the object path and the key (or is
// logged and skipped when the serializer reads outside data). Scripts are
// snippets of menus: a use they must not make (writing a 64-bit or UTF-16
// property, reading or writing an array, writing an object pointer) is a
// script error, logged to "gui.script", never a stop.
class cRTIFunctionProperty;
class cClassRTIBase;

class cRTIProperty {
 public:
  static constexpr std::uint8_t kFlagFunction = 4;
  // An object pointer whose object its owner deletes: it takes inline objects
  // only, since one given by reference would be deleted by two owners.
  static constexpr std::uint8_t kFlagOwned = 8;

  cRTIProperty(const Jy::PureString& name, std::uint8_t flags) : mName(name), mFlags(flags) {}
  virtual ~cRTIProperty() = default;
  cRTIProperty(const cRTIProperty&) = delete;
  cRTIProperty& operator=(const cRTIProperty&) = delete;

  // Sets the object's property from one configuration entry. False, with the
  // object untouched, when the entry's value is of a type the property cannot
  // take (a structure or an array for a scalar, no value at all) or a data
  // error was reported.
  virtual bool SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node,
                             cConfigSerializer* serializer) = 0;
  // Pushes the object's value onto the script stack (returns 1). A kind that
  // scripts cannot read raises a script error instead.
  virtual SQInteger PushToSQStack(HSQUIRRELVM vm, cObjectPtr object);
  // Stores the script value at stack position 3 into the object (returns 0).
  // A kind that scripts cannot write raises a script error instead.
  virtual SQInteger PopFromSQStack(HSQUIRRELVM vm, cObjectPtr object);

  const Jy::PureString& GetName() const { return mName; }
  std::uint8_t GetFlags() const { return mFlags; }
  bool IsFunction() const { return (mFlags & kFlagFunction) != 0; }
  // The property as a script method; null for value properties.
  virtual cRTIFunctionProperty* AsFunction() { return nullptr; }

 protected:
  // The script error of a use this kind does not allow ("Count: <why>").
  SQInteger RefuseScriptUse(HSQUIRRELVM vm, const char* why) const;

  Jy::PureString mName;
  std::uint8_t mFlags;
};

// Reports a data error of one configuration key: with a serializer, through
// it (a fatal stop naming file, object path and key; for outside data logged,
// and then it returns); without one, a fatal stop naming the key.
void RTIDataError(cConfigSerializer* serializer, const Jy::PureString& key, const char* message);
// The configuration text of one entry after named-constant substitution;
// the null text when the value is not text.
Jy::PureString RTIConfigText(const Jy::ConfigNode& node, cConfigSerializer* serializer, bool& isText);

// How each value type is read from configuration text and moved over the
// script stack. A number outside its type's range is not of its kind: a
// narrow integer never keeps the low bits of a wider one.
template <class V>
struct tRTIValueTraits;

namespace RTIDetail {
// The shared parts of the traits of one value type; `From` and `Pop` are
// given per type.
template <bool configurable, bool readable, bool writable>
struct Uses {
  static constexpr bool kConfigurable = configurable;
  static constexpr bool kScriptReadable = readable;
  static constexpr bool kScriptWritable = writable;
};

// Whether the text is wholly a number that V holds, read as the next wider
// kind the engine tests (base-0 rules).
template <class V>
bool FitsIn(const Jy::PureString& text) {
  if constexpr (std::is_signed_v<V>) {
    return text.isS32() && std::in_range<V>(text.asS32());
  } else {
    return text.isU32() && std::in_range<V>(text.asU32());
  }
}
}  // namespace RTIDetail

#define RTI_INTEGER_TRAITS_(V, what, test, fromText, pop, writable)                                    \
  template <>                                                                                          \
  struct tRTIValueTraits<V> : RTIDetail::Uses<true, true, writable> {                                  \
    static constexpr const char* kWhat = what;                                                         \
    static bool Convertible(const Jy::PureString& text) { return test; }                               \
    static V FromText(const Jy::PureString& text) { return static_cast<V>(text.fromText()); }          \
    static SQInteger Push(HSQUIRRELVM vm, V value) { return ::PushToSQStack(vm, value); }              \
    static V Pop([[maybe_unused]] HSQUIRRELVM vm, [[maybe_unused]] SQInteger position) { return pop; } \
  };

RTI_INTEGER_TRAITS_(signed char, "an integer from -128 to 127", RTIDetail::FitsIn<signed char>(text), asS32,
                    static_cast<signed char>(PopIntFromSQStack(vm, position)), true)
RTI_INTEGER_TRAITS_(unsigned char, "an integer from 0 to 255", RTIDetail::FitsIn<unsigned char>(text), asU32,
                    static_cast<unsigned char>(PopIntFromSQStack(vm, position)), true)
RTI_INTEGER_TRAITS_(short, "an integer from -32768 to 32767", RTIDetail::FitsIn<short>(text), asS32,
                    static_cast<short>(PopIntFromSQStack(vm, position)), true)
RTI_INTEGER_TRAITS_(int, "an integer", text.isS32(), asS32, PopIntFromSQStack(vm, position), true)
RTI_INTEGER_TRAITS_(unsigned int, "an integer from 0 to 4294967295", text.isU32(), asU32,
                    static_cast<unsigned int>(PopIntFromSQStack(vm, position)), true)
// A script integer is 64-bit, but the stack readers keep 32 bits: scripts
// read these and never write them.
RTI_INTEGER_TRAITS_(long long, "an integer", text.isS64(), asS64, 0, false)
RTI_INTEGER_TRAITS_(unsigned long long, "an integer from 0 to 18446744073709551615", text.isU64(), asU64, 0,
                    false)
#undef RTI_INTEGER_TRAITS_

template <>
struct tRTIValueTraits<bool> : RTIDetail::Uses<true, true, true> {
  static constexpr const char* kWhat = "a number (0 is false)";
  static bool Convertible(const Jy::PureString& text) { return text.isS32(); }
  static bool FromText(const Jy::PureString& text) { return text.asS32() != 0; }
  static SQInteger Push(HSQUIRRELVM vm, bool value) { return ::PushToSQStack(vm, value); }
  static bool Pop(HSQUIRRELVM vm, SQInteger position) { return PopBoolFromSQStack(vm, position); }
};

template <>
struct tRTIValueTraits<float> : RTIDetail::Uses<true, true, true> {
  static constexpr const char* kWhat = "a number";
  static bool Convertible(const Jy::PureString& text) { return text.isFloat(); }
  static float FromText(const Jy::PureString& text) { return text.asFloat(); }
  static SQInteger Push(HSQUIRRELVM vm, float value) { return ::PushToSQStack(vm, value); }
  static float Pop(HSQUIRRELVM vm, SQInteger position) { return PopFloatFromSQStack(vm, position); }
};

template <>
struct tRTIValueTraits<Jy::String> : RTIDetail::Uses<true, true, true> {
  static constexpr const char* kWhat = "a text";
  static bool Convertible(const Jy::PureString&) { return true; }
  static Jy::String FromText(const Jy::PureString& text) { return Jy::String(text); }
  static SQInteger Push(HSQUIRRELVM vm, const Jy::String& value) {
    return ::PushToSQStack(vm, static_cast<const Jy::PureString&>(value));
  }
  static Jy::String Pop(HSQUIRRELVM vm, SQInteger position) {
    return Jy::String(PopStringFromSQStack(vm, position));
  }
};

// A view of the configuration text, valid during the setter call only; the
// setter copies what it keeps. From a script, a view of the string on the
// stack, valid as long.
template <>
struct tRTIValueTraits<Jy::PureString> : RTIDetail::Uses<true, true, true> {
  static constexpr const char* kWhat = "a text";
  static bool Convertible(const Jy::PureString&) { return true; }
  static Jy::PureString FromText(const Jy::PureString& text) { return text; }
  static SQInteger Push(HSQUIRRELVM vm, const Jy::PureString& value) { return ::PushToSQStack(vm, value); }
  static Jy::PureString Pop(HSQUIRRELVM vm, SQInteger position) { return PopStringFromSQStack(vm, position); }
};

// An object handle (both words): scripts see it as an instance of its class;
// configuration cannot name one.
template <>
struct tRTIValueTraits<cObjectPtr> : RTIDetail::Uses<false, true, true> {
  static constexpr const char* kWhat = "an object handle";
  static bool Convertible(const Jy::PureString&) { return false; }
  static cObjectPtr FromText(const Jy::PureString&) { return cObjectPtr(); }
  static SQInteger Push(HSQUIRRELVM vm, cObjectPtr value) { return ::PushToSQStack(vm, value); }
  static cObjectPtr Pop(HSQUIRRELVM vm, SQInteger position) { return PopObjectFromSQStack(vm, position); }
};

// UTF-16 texts (event getters) are read by code only.
template <>
struct tRTIValueTraits<Jy::Ucs2> : RTIDetail::Uses<false, false, false> {
  static constexpr const char* kWhat = "a UTF-16 text";
  static bool Convertible(const Jy::PureString&) { return false; }
  static Jy::Ucs2 FromText(const Jy::PureString&) { return Jy::Ucs2(); }
  static SQInteger Push(HSQUIRRELVM, const Jy::Ucs2&) { return SQ_ERROR; }
  static Jy::Ucs2 Pop(HSQUIRRELVM, SQInteger) { return Jy::Ucs2(); }
};

// The shared step of the scalar kinds: converts one configuration entry
// (after named constants) and hands the value to the kind's SetProperty.
// Text that is not wholly a number of the type is a data error naming the
// key; so is any text for a type configuration cannot set.
template <class Kind, class V>
struct tRTIProperty_Setter {
  using Traits = tRTIValueTraits<V>;

  static bool SerializeFrom(const Kind& property, cObjectPtr object, const Jy::ConfigNode& node,
                            cConfigSerializer* serializer) {
    if (object.mObject == nullptr) return false;
    if constexpr (!Traits::kConfigurable) {
      RTIDataError(serializer, node.name, "this property cannot be set from configuration");
      return false;
    } else {
      bool isText = false;
      const Jy::PureString text = RTIConfigText(node, serializer, isText);
      if (!isText) return false;
      if (!Traits::Convertible(text)) {
        ReportNotConvertible(serializer, node.name, text);
        return false;
      }
      property.SetProperty(object, Traits::FromText(text));
      return true;
    }
  }

 private:
  static void ReportNotConvertible(cConfigSerializer* serializer, const Jy::PureString& key,
                                   const Jy::PureString& text) {
    Jy::EmbeddedString<160> message;
    message.format("\"%n\" is not %n", Jy::fstring(text, -1), Jy::PureString(Traits::kWhat));
    const Jy::StringZeroTerminator<161> terminated(message.view());
    RTIDataError(serializer, key, terminated.result);
  }
};

// A value property: the kinds below say where the value lives.
template <class V>
class tRTIPropertyBase : public cRTIProperty {
 public:
  using Traits = tRTIValueTraits<V>;
  using cRTIProperty::cRTIProperty;

  virtual void SetProperty(cObjectPtr object, const V& value) const = 0;
  virtual V GetProperty(cObjectPtr object) const = 0;

  bool SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, cConfigSerializer* serializer) override {
    return tRTIProperty_Setter<tRTIPropertyBase, V>::SerializeFrom(*this, object, node, serializer);
  }
  SQInteger PushToSQStack(HSQUIRRELVM vm, cObjectPtr object) override {
    if constexpr (!Traits::kScriptReadable) {
      return RefuseScriptUse(vm, "scripts cannot read this kind of property");
    } else {
      return Traits::Push(vm, GetProperty(object));
    }
  }
  SQInteger PopFromSQStack(HSQUIRRELVM vm, cObjectPtr object) override {
    if constexpr (!Traits::kScriptWritable) {
      return RefuseScriptUse(vm, "scripts cannot write this kind of property");
    } else {
      SetProperty(object, Traits::Pop(vm, 3));
      return 0;
    }
  }
};

// The property as a value property whose values are of type V; null for a
// property of another value type, a method or no property. Generic readers
// (listeners configured by name) read through it, so a configured type that
// differs from the property's own never misreads the object.
template <class V>
tRTIPropertyBase<V>* AsRTIValueProperty(cRTIProperty* property) {
  return dynamic_cast<tRTIPropertyBase<V>*>(property);
}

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

// A text member read and written in place: configuration and scripts copy
// straight into the member's own buffer. The host is reached through a place
// function made per (class, member), so one property class serves every host.
template <class Host, class V>
class tComplexRTIProperty;

template <>
class tComplexRTIProperty<void*, Jy::String> final : public tRTIPropertyBase<Jy::String> {
 public:
  using Place = Jy::String& (*)(void* object);

  tComplexRTIProperty(const Jy::PureString& name, Place place, std::uint8_t flags = 0)
      : tRTIPropertyBase<Jy::String>(name, flags), mPlace(place) {}

  void SetProperty(cObjectPtr object, const Jy::String& value) const override {
    mPlace(object.mObject).set(value.data, value.length);
  }
  Jy::String GetProperty(cObjectPtr object) const override { return mPlace(object.mObject); }

  bool SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, cConfigSerializer* serializer) override;
  SQInteger PushToSQStack(HSQUIRRELVM vm, cObjectPtr object) override;
  SQInteger PopFromSQStack(HSQUIRRELVM vm, cObjectPtr object) override;

 private:
  Place mPlace;
};

namespace RTIDetail {
template <class Host, auto Member>
Jy::String& StringPlace(void* object) {
  return static_cast<Host*>(object)->*Member;
}
}  // namespace RTIDetail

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

// Reads one array element of configuration (no named constants): false, with
// a data error reported, when it is not wholly of the element type.
template <class E>
bool RTIArrayElementFromConfig(const Jy::ConfigValue& element, cConfigSerializer* serializer,
                               const Jy::PureString& key, E& out) {
  using Traits = tRTIValueTraits<E>;
  static_assert(Traits::kConfigurable, "an array of a type configuration cannot set");
  const Jy::PureString text = element.text();
  if (!element.isText() || !Traits::Convertible(text)) {
    Jy::EmbeddedString<160> message;
    message.format("an element of the array is not %n", Jy::PureString(Traits::kWhat));
    const Jy::StringZeroTerminator<161> terminated(message.view());
    RTIDataError(serializer, key, terminated.result);
    return false;
  }
  out = Traits::FromText(text);
  return true;
}

// The reading of an array of values: the elements of the entry (an array, a
// single text as one element, no value as none) are appended, in order, to
// what the array holds (values a template set stay in front).
template <class E>
struct tSimpleRTIArrayProperty_Serializer {
  static bool SerializeFrom(Jy::DynamicArray<E>& array, const Jy::ConfigNode& node,
                            cConfigSerializer* serializer) {
    const std::int32_t n = node.value.nElements();
    if (n > 0) array.reserve(array.count + n);
    for (std::int32_t i = 0; i < n; ++i) {
      E element{};
      if (!RTIArrayElementFromConfig(node.value[i], serializer, node.name, element)) return false;
      array.add(element);
    }
    return true;
  }
};

// An array of values (numbers or texts) in a member. Scripts cannot reach it.
template <class Host, class E>
class tSimpleDynamicArrayRTIProperty final : public cRTIProperty {
 public:
  tSimpleDynamicArrayRTIProperty(const Jy::PureString& name, Jy::DynamicArray<E> Host::*member,
                                 std::uint8_t flags = 0)
      : cRTIProperty(name, flags), mMember(member) {}

  bool SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, cConfigSerializer* serializer) override {
    if (object.mObject == nullptr) return false;
    return tSimpleRTIArrayProperty_Serializer<E>::SerializeFrom(static_cast<Host*>(object.mObject)->*mMember,
                                                                node, serializer);
  }

 private:
  Jy::DynamicArray<E> Host::*mMember;
};

// A property that takes other run-time objects: its configuration may name
// them by reference path, which the serializer resolves once every object of
// the file exists.
class cReferencedRTIProperty : public cRTIProperty {
 public:
  using cRTIProperty::cRTIProperty;
  // The owner's reference is resolved: `target` is the object found at the
  // path, or the empty handle when none was.
  // A target of another class than this resolves to nothing (the
  // serializer reports it first).
  virtual void ResolveReference(cObjectPtr owner, cObjectPtr target) = 0;
  // The class every object the property takes must be usable as (an
  // instance of it, or for an interface class, a class that offers it).
  virtual const cClassRTIBase* GetReferenceClass() const = 0;
};

// A pointer to one object: a structure creates it at once (registered under
// the property's key); text is a reference path, resolved later. Scripts read
// it as an instance and cannot write it.
class cObjPtrBaseRTIProperty : public cReferencedRTIProperty {
 public:
  using cReferencedRTIProperty::cReferencedRTIProperty;

  bool SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, cConfigSerializer* serializer) override;
  void ResolveReference(cObjectPtr owner, cObjectPtr target) override;
  // Stores the target's object (null for the empty handle) into the owner.
  virtual void SetObjPtrProperty(cObjectPtr owner, cObjectPtr target) const = 0;

  SQInteger PopFromSQStack(HSQUIRRELVM vm, cObjectPtr object) override;
};

template <class Host, class T>
class tObjPtrRTIProperty final : public cObjPtrBaseRTIProperty {
 public:
  tObjPtrRTIProperty(const Jy::PureString& name, T* Host::*member, std::uint8_t flags = 0)
      : cObjPtrBaseRTIProperty(name, flags), mMember(member) {}

  void SetObjPtrProperty(cObjectPtr owner, cObjectPtr target) const override {
    static_cast<Host*>(owner.mObject)->*mMember = static_cast<T*>(target.mObject);
  }
  const cClassRTIBase* GetReferenceClass() const override { return &T::s_ClassRTI; }
  SQInteger PushToSQStack(HSQUIRRELVM vm, cObjectPtr object) override {
    return PushObjectToSQStack(vm, static_cast<Host*>(object.mObject)->*mMember);
  }

 private:
  T* Host::*mMember;
};

// The same through a setter and a getter of the host (a setter may take over
// the object, as an owner does).
template <class Host, class T>
class tManualObjPtrRTIProperty final : public cObjPtrBaseRTIProperty {
 public:
  using Setter = void (Host::*)(T*);
  using Getter = T* (Host::*)() const;

  tManualObjPtrRTIProperty(const Jy::PureString& name, Setter setter, Getter getter, std::uint8_t flags = 0)
      : cObjPtrBaseRTIProperty(name, flags), mSetter(setter), mGetter(getter) {}

  void SetObjPtrProperty(cObjectPtr owner, cObjectPtr target) const override {
    if (mSetter != nullptr) (static_cast<Host*>(owner.mObject)->*mSetter)(static_cast<T*>(target.mObject));
  }
  const cClassRTIBase* GetReferenceClass() const override { return &T::s_ClassRTI; }
  SQInteger PushToSQStack(HSQUIRRELVM vm, cObjectPtr object) override {
    T* value = mGetter != nullptr ? (static_cast<Host*>(object.mObject)->*mGetter)() : nullptr;
    return PushObjectToSQStack(vm, value);
  }

 private:
  Setter mSetter;
  Getter mGetter;
};

// The shared reading of the object arrays: every element that is a structure
// is created at once, named "<key>:<index>"; every other element is a
// reference path, held by a null place until it resolves. Elements are
// appended to what the array holds.
class cObjectArrayRTIPropertyBase : public cReferencedRTIProperty {
 public:
  using cReferencedRTIProperty::cReferencedRTIProperty;

  bool SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, cConfigSerializer* serializer) override;
  // Fills the first null place with the target, or appends it when none is
  // left. A target that resolved to nothing fills nothing.
  void ResolveReference(cObjectPtr owner, cObjectPtr target) override;

 protected:
  // The owner's array, typed by the kinds below.
  virtual void Reserve(cObjectPtr owner, std::int32_t more) const = 0;
  // Appends the target as an element (null for the empty handle).
  virtual void Append(cObjectPtr owner, cObjectPtr target) const = 0;
  // Puts the target into the first null element; false when there is none.
  virtual bool FillFirstNull(cObjectPtr owner, cObjectPtr target) const = 0;
};

// The array places of the object arrays over elements of type E*.
template <class Host, class E>
class tObjectArrayRTIProperty : public cObjectArrayRTIPropertyBase {
 public:
  tObjectArrayRTIProperty(const Jy::PureString& name, Jy::DynamicArray<E*> Host::*member, std::uint8_t flags)
      : cObjectArrayRTIPropertyBase(name, flags), mMember(member) {}

 protected:
  // The target as an element.
  virtual E* ElementOf(cObjectPtr target) const = 0;

  void Reserve(cObjectPtr owner, std::int32_t more) const override {
    Jy::DynamicArray<E*>& array = static_cast<Host*>(owner.mObject)->*mMember;
    array.reserve(array.count + more);
  }
  void Append(cObjectPtr owner, cObjectPtr target) const override {
    (static_cast<Host*>(owner.mObject)->*mMember)
        .add(target.mObject != nullptr ? ElementOf(target) : nullptr);
  }
  bool FillFirstNull(cObjectPtr owner, cObjectPtr target) const override {
    Jy::DynamicArray<E*>& array = static_cast<Host*>(owner.mObject)->*mMember;
    for (E*& element : array) {
      if (element == nullptr) {
        element = ElementOf(target);
        return true;
      }
    }
    return false;
  }

 private:
  Jy::DynamicArray<E*> Host::*mMember;
};

// An array of pointers to objects of class T (or derived from it).
template <class Host, class T>
class tPtrDynamicArrayRTIProperty final : public tObjectArrayRTIProperty<Host, T> {
 public:
  tPtrDynamicArrayRTIProperty(const Jy::PureString& name, Jy::DynamicArray<T*> Host::*member,
                              std::uint8_t flags = 0)
      : tObjectArrayRTIProperty<Host, T>(name, member, flags) {}

 protected:
  const cClassRTIBase* GetReferenceClass() const override { return &T::s_ClassRTI; }
  T* ElementOf(cObjectPtr target) const override { return static_cast<T*>(target.mObject); }
};

// An array of pointers to interface I of the objects named: each element is
// the object seen through I.
template <class Host, class I>
class tInterfaceDynamicArrayRTIProperty final : public tObjectArrayRTIProperty<Host, I> {
 public:
  tInterfaceDynamicArrayRTIProperty(const Jy::PureString& name, Jy::DynamicArray<I*> Host::*member,
                                    std::uint8_t flags = 0)
      : tObjectArrayRTIProperty<Host, I>(name, member, flags) {}

 protected:
  const cClassRTIBase* GetReferenceClass() const override { return &I::s_ClassRTI; }
  I* ElementOf(cObjectPtr target) const override {
    return static_cast<I*>(target.GetInterface(&I::s_ClassRTI).mObject);
  }
};

// A script method: a native member function of the host class that scripts
// call through the instance. It is no value: naming it in a configuration is
// a data error.
class cRTIFunctionProperty : public cRTIProperty {
 public:
  cRTIFunctionProperty(const Jy::PureString& name, std::uint8_t flags)
      : cRTIProperty(name, static_cast<std::uint8_t>(flags | kFlagFunction)) {}

  bool SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, cConfigSerializer* serializer) override;
  cRTIFunctionProperty* AsFunction() override { return this; }
  // Runs the function for one script call on the object: the stack holds
  // "this" and one value per parameter. Returns 1 with a result pushed, 0
  // without, or a negative value when the argument count is wrong.
  virtual SQInteger CallFromSQStack(HSQUIRRELVM vm, cObjectPtr object);

  // The script closure made for this method with the class's script class.
  cSQRef& GetScriptClosure() { return mScriptClosure; }
  // The method's unbound call wrapper when its wrapper type is `wrapper`;
  // null for any other signature. Native callers (menu options naming a
  // screen function) go through RTICallFunction below.
  virtual const void* GetNativeWrapper(const std::type_info& wrapper) const {
    (void)wrapper;
    return nullptr;
  }

 private:
  cSQRef mScriptClosure;
};

// The method of one signature: its wrapper (SQDelegate.h) is made unbound
// once and bound to the calling instance's object at every call, on a copy,
// so calls from two threads never share one binding.
template <class Host, auto Function>
class tRTIFunctionProperty final : public cRTIFunctionProperty {
 public:
  using Wrapper = typename SQDelegateFor<decltype(Function)>::Type;

  explicit tRTIFunctionProperty(const Jy::PureString& name, std::uint8_t flags = 0)
      : cRTIFunctionProperty(name, flags) {
    mDelegate.callback = &SQDelegateFor<decltype(Function)>::template Trampoline<Host, Function>;
  }

  SQInteger CallFromSQStack(HSQUIRRELVM vm, cObjectPtr object) override {
    Wrapper bound = mDelegate;
    bound.object = object.mObject;
    return bound.CallFromSQStack(vm);
  }
  const void* GetNativeWrapper(const std::type_info& wrapper) const override {
    return wrapper == typeid(Wrapper) ? &mDelegate : nullptr;
  }

 private:
  Wrapper mDelegate;
};

// A native call of a script method by name: the method of the object's
// class whose signature is exactly Signature, bound to the object. Empty
// (object null) when the object is empty, its class has no such method or
// the method has another signature.
template <class Signature>
struct RTINativeFunction;
template <class R, class... A>
struct RTINativeFunction<R(A...)> {
  using Wrapper = typename SQDelegateSignature<R, A...>::Type;

  static Wrapper Find(cObjectPtr object, const Jy::PureString& name) {
    Wrapper bound;
    if (object.mObject == nullptr) return bound;
    cRTIProperty* property = object.GetProperty(name);
    cRTIFunctionProperty* function = property != nullptr ? property->AsFunction() : nullptr;
    const void* unbound = function != nullptr ? function->GetNativeWrapper(typeid(Wrapper)) : nullptr;
    if (unbound == nullptr) return bound;
    bound = *static_cast<const Wrapper*>(unbound);
    bound.object = object.mObject;
    return bound;
  }
};

// Class sets (RTI_ADD_PROPERTY and its siblings, ClassRTI.h) build their
// property objects through these.
namespace RTIDetail {
template <class T>
concept RTIClass = requires {
  T::s_ClassRTI;
};

template <class M>
struct MemberOf;
template <class C, class V>
struct MemberOf<V C::*> {
  using Type = V;
};

template <class V>
struct ArrayElement {
  using Type = void;
};
template <class E>
struct ArrayElement<Jy::DynamicArray<E>> {
  using Type = E;
};
}  // namespace RTIDetail

// The property object of a member of Host (the member may be declared in a
// base), its kind chosen by the member's type: texts in place, arrays of
// numbers or texts, arrays of run-time objects, pointers to run-time objects,
// and plain values.
template <class Host, auto Member>
cRTIProperty* MakeRTIProperty(const Jy::PureString& name, std::uint8_t flags = 0) {
  using V = typename RTIDetail::MemberOf<decltype(Member)>::Type;
  using E = typename RTIDetail::ArrayElement<V>::Type;
  if constexpr (std::is_same_v<V, Jy::String>) {
    return new tComplexRTIProperty<void*, Jy::String>(name, &RTIDetail::StringPlace<Host, Member>, flags);
  } else if constexpr (std::is_pointer_v<E> && RTIDetail::RTIClass<std::remove_pointer_t<E>>) {
    return new tPtrDynamicArrayRTIProperty<Host, std::remove_pointer_t<E>>(name, Member, flags);
  } else if constexpr (!std::is_void_v<E>) {
    return new tSimpleDynamicArrayRTIProperty<Host, E>(name, Member, flags);
  } else if constexpr (std::is_pointer_v<V> && RTIDetail::RTIClass<std::remove_pointer_t<V>>) {
    return new tObjPtrRTIProperty<Host, std::remove_pointer_t<V>>(name, Member, flags);
  } else {
    return new tSimpleRTIProperty<Host, V>(name, Member, flags);
  }
}

// An array member of pointers to interface I of the objects it names.
template <class Host, auto Member>
cRTIProperty* MakeRTIInterfaceArrayProperty(const Jy::PureString& name) {
  using V = typename RTIDetail::MemberOf<decltype(Member)>::Type;
  using I = std::remove_pointer_t<typename RTIDetail::ArrayElement<V>::Type>;
  return new tInterfaceDynamicArrayRTIProperty<Host, I>(name, Member);
}

// A property behind a setter and a getter of Host (either may be declared in
// a base). A setter that takes a pointer to a run-time class makes an object
// pointer property.
template <class Host, class Setter, class Getter>
cRTIProperty* MakeRTIProperty(const Jy::PureString& name, Setter setter, Getter getter,
                              std::uint8_t flags = 0) {
  using SetArg = typename SQMemberFunction<Setter>::template Argument<0>;
  using GetResult = typename SQMemberFunction<Getter>::Result;
  using V = std::remove_cvref_t<SetArg>;
  static_assert(std::is_same_v<V, std::remove_cvref_t<GetResult>>, "setter and getter of different types");
  if constexpr (std::is_pointer_v<V> && RTIDetail::RTIClass<std::remove_pointer_t<V>>) {
    using T = std::remove_pointer_t<V>;
    return new tManualObjPtrRTIProperty<Host, T>(name, static_cast<void (Host::*)(T*)>(setter),
                                                 static_cast<T* (Host::*)() const>(getter), flags);
  } else {
    return new tManualRTIProperty<Host, V, SetArg, GetResult>(
        name, static_cast<void (Host::*)(SetArg)>(setter), static_cast<GetResult (Host::*)() const>(getter),
        flags);
  }
}

// A property that is only read (events give no setter): writes do nothing.
template <class Host, class Getter>
cRTIProperty* MakeRTIGetterProperty(const Jy::PureString& name, Getter getter) {
  using GetResult = typename SQMemberFunction<Getter>::Result;
  using V = std::remove_cvref_t<GetResult>;
  return new tManualRTIProperty<Host, V, V, GetResult>(name, nullptr,
                                                       static_cast<GetResult (Host::*)() const>(getter));
}

// A property that is only written (a name a class copies): reads give the
// empty value.
template <class Host, class Setter>
cRTIProperty* MakeRTISetterProperty(const Jy::PureString& name, Setter setter) {
  using SetArg = typename SQMemberFunction<Setter>::template Argument<0>;
  using V = std::remove_cvref_t<SetArg>;
  return new tManualRTIProperty<Host, V, SetArg, V>(name, static_cast<void (Host::*)(SetArg)>(setter),
                                                    nullptr);
}

template <class Host, auto Function>
cRTIProperty* MakeRTIFunctionProperty(const Jy::PureString& name) {
  return new tRTIFunctionProperty<Host, Function>(name);
}
