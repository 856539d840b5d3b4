#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "vornix/VXBlockAllocator.h"
#include "vornix/VXTarget.h"

// Declaring script classes. A class derives from VXTargetClass<Class, Base>
// (Base is VXTarget or another script class), describes its ports once in a
// static DescribeType, and registers from its source file:
//
//     class Counter : public VXTargetClass<Counter, VXTarget> {
//      public:
//       std::int64_t value = 0;
//       std::int64_t items[4] = {};
//       static inline std::int32_t sChanged = -1;
//       void Add(const std::int64_t& n) { value += n; Raise(sChanged, value); }
//       void Clear() { value = 0; }
//       void SetItem(std::int32_t port, const std::int64_t& v) { items[port] = v; }
//       static void DescribeType(VXTypeBuilder<Counter>& type) {
//         type.Name("Counter").Sizes(2, 4);
//         type.Property<&Counter::value>("value", VX_PROVIDER(VXInt64PVP, 0));
//         type.PropertyFamily<&Counter::items>("item", 0, VX_PROVIDER(VXInt64PVP, 0));
//         type.Slot<&Counter::Add>("add");
//         type.Slot<&Counter::Clear>("clear");
//         type.SlotFamily<&Counter::SetItem>("set", 4, 1);   // set1 .. set4
//         sChanged = type.Signal<std::int64_t>("changed");
//       }
//     };
//     VX_REGISTER_TARGET(Counter);
//
// A class without Name is an unregistered base that only contributes ports.
// Slot handlers take nothing (void ports), the value by const reference, or
// the port number first for numbered families.

// The declared value type text of a port value.
template <class T>
struct VXPortType;
template <>
struct VXPortType<VXVoid> {
  static constexpr const char* kName = "void";
};
template <>
struct VXPortType<bool> {
  static constexpr const char* kName = "bool";
};
template <>
struct VXPortType<std::int64_t> {
  static constexpr const char* kName = "Jy::s64";
};
template <>
struct VXPortType<float> {
  static constexpr const char* kName = "float";
};
template <>
struct VXPortType<VXUcs2> {
  static constexpr const char* kName = "VXUcs2";
};

// A provider object that lives for the process, one per use in a type's
// description, with the property's default stored into it.
template <class P, class V>
P* VXWithDefault(P* provider, const V& value) {
  provider->SetDefaultValue(value);
  return provider;
}
#define VX_PROVIDER(Type, defaultValue) \
  VXWithDefault(                        \
      []() -> Type* {                   \
        static Type provider;           \
        return &provider;               \
      }(),                              \
      (defaultValue))

// Registration. A static initialiser is dropped with its object file when a
// static library's file is not otherwise referenced, so classes that live in
// a library are listed in one registration function of that library, which
// the program (and each tool and test that reads skeletons) calls before it
// builds an engine:
//
//     VX_DEFINE_TYPE_REGISTRATION(RegisterMechanismTypes, VXBumper, VXSpinner)
//
// VX_REGISTER_TARGET stays for classes compiled into the executable itself.
// A registration function may run more than once; a class listed both ways
// is set up once all the same.
template <class... C>
void VXRegisterTypes() {
  (VXTypeInitializer::Get().AddOnce(&C::GetDescStatic), ...);
}
#define VX_DEFINE_TYPE_REGISTRATION(Function, ...) \
  void Function() { VXRegisterTypes<__VA_ARGS__>(); }

// Appends the class's registration to the type initializer at start-up (one
// use per line).
#define VX_REGISTER_CONCAT2(a, b) a##b
#define VX_REGISTER_CONCAT(a, b) VX_REGISTER_CONCAT2(a, b)
#define VX_REGISTER_TARGET(Class)                                                 \
  [[maybe_unused]] static const bool VX_REGISTER_CONCAT(vxRegistered, __LINE__) = \
      VXTypeInitializer::Get().Add(&Class::GetDescStatic)

// The base's name for a numbered port: base name and number, in the global
// block allocator.
VXStr VXNumberedName(const char* baseName, std::int32_t number);

namespace vxdetail {

template <class M>
struct DataMember;
template <class O, class T>
struct DataMember<T O::*> {
  using Value = T;
};

template <class H>
struct Handler;
template <class O>
struct Handler<void (O::*)()> {
  using Value = VXVoid;
  static constexpr bool kNumbered = false;
};
template <class O, class T>
struct Handler<void (O::*)(T)> {
  using Value = std::remove_cvref_t<T>;
  static constexpr bool kNumbered = false;
};
template <class O, class T>
struct Handler<void (O::*)(std::int32_t, T)> {
  using Value = std::remove_cvref_t<T>;
  static constexpr bool kNumbered = true;
};

template <class C, auto M>
void SetMember(VXTarget* object, std::uint16_t, const void* value) {
  using V = typename DataMember<decltype(M)>::Value;
  static_cast<C*>(object)->*M = *static_cast<const V*>(value);
}
template <class C, auto M>
void* GetMember(VXTarget* object, std::uint16_t) {
  return &(static_cast<C*>(object)->*M);
}
template <class C, auto M>
void SetElement(VXTarget* object, std::uint16_t index, const void* value) {
  using V = std::remove_extent_t<typename DataMember<decltype(M)>::Value>;
  (static_cast<C*>(object)->*M)[index] = *static_cast<const V*>(value);
}
template <class C, auto M>
void* GetElement(VXTarget* object, std::uint16_t index) {
  return &(static_cast<C*>(object)->*M)[index];
}
template <class C, auto H>
void CallHandler(VXTarget* object, std::uint16_t index, const void* value) {
  using Traits = Handler<decltype(H)>;
  using V = typename Traits::Value;
  C* self = static_cast<C*>(object);
  if constexpr (Traits::kNumbered) {
    (self->*H)(static_cast<std::int32_t>(index), *static_cast<const V*>(value));
  } else if constexpr (std::is_same_v<V, VXVoid> && std::is_invocable_v<decltype(H), C*>) {
    (self->*H)();
  } else {
    (self->*H)(*static_cast<const V*>(value));
  }
}
template <class C, class I>
void* CastTo(VXTarget* object) {
  return static_cast<I*>(static_cast<C*>(object));
}

}  // namespace vxdetail

template <class C>
VXTarget* VXCreateTarget(VXEngine* engine, VXTargetDesc* desc, std::int32_t size, const VXStr& name,
                         bool run) {
  static_assert(alignof(C) <= VXBlockAllocator::kAlignment, "script objects are 16-byte aligned at most");
  void* memory = VXStorageOf(engine).AllocateMemory(sizeof(C));
  return VXTarget::InitTarget(engine, ::new (memory) C(), desc, size, name, run);
}

// Fills a type's descriptor: its name, sizes and ports. Each port gets the
// next index of its list; numbered families get one entry per port number.
template <class C>
class VXTypeBuilder {
 public:
  explicit VXTypeBuilder(VXTargetDesc& desc) : mDesc(desc) {}

  VXTargetDesc& Desc() { return mDesc; }

  VXTypeBuilder& Name(const char* typeName) {
    mDesc.typeName = VXStr::Ref(typeName);
    return *this;
  }
  VXTypeBuilder& SizedName(const char* pattern) {
    mDesc.sizedTypeName = VXStr::Ref(pattern);
    return *this;
  }
  template <class... S>
  VXTypeBuilder& Sizes(S... sizes) {
    static_assert(sizeof...(S) >= 1 && sizeof...(S) <= VXTargetDesc::kMultiSizeCount);
    mDesc.SetMultiSizes(static_cast<std::int32_t>(sizes)...);
    return *this;
  }
  VXTypeBuilder& SizeLimit(std::uint16_t largest) {
    mDesc.sizeLimit = largest;
    return *this;
  }
  VXTypeBuilder& BaseType(bool isBase) {
    mDesc.baseType = isBase ? 1 : 0;
    return *this;
  }
  VXTypeBuilder& DumpOrder(std::uint8_t order) {
    mDesc.dumpOrder = order;
    return *this;
  }
  // Keeps the type's objects out of the engine's type index.
  VXTypeBuilder& Unlisted() {
    mDesc.unlisted = 1;
    return *this;
  }
  VXTypeBuilder& SaveVersions(std::uint32_t first, std::uint32_t last) {
    mDesc.firstSaveVersion = first;
    mDesc.lastSaveVersion = last;
    return *this;
  }
  VXTypeBuilder& Group(const char* first, const char* second) {
    mDesc.GroupProperties(VXStr::Ref(first), VXStr::Ref(second));
    return *this;
  }
  VXTypeBuilder& InterfaceName(const char* name) {
    mDesc.interfaceNames.add(VXStr::Ref(name));
    return *this;
  }
  // Objects of the type answer GetInterface<I>.
  template <class I>
  VXTypeBuilder& Implements() {
    mDesc.interfaceCasts[Interface<I>::StaticGetInterfaceID()] = &vxdetail::CastTo<C, I>;
    return *this;
  }

  // A property stored in a data member.
  template <auto Member>
  std::int32_t Property(const char* name, VXPropertyValueProviderBase* provider,
                        std::int32_t flags = VXPropertyDesc::kSaved, std::uint32_t first = 0,
                        std::uint32_t last = 0xFFFFFFFF) {
    return AddProperty(name, -1, VXStr::Ref(name), Setter(&vxdetail::SetMember<C, Member>, VXSetter::kPlain),
                       Getter(&vxdetail::GetMember<C, Member>, VXSetter::kPlain), provider, flags, first,
                       last);
  }
  // A property stored in a data member whose changes go through a handler
  // (taking the value by const reference).
  template <auto Member, auto OnSet>
  std::int32_t Property(const char* name, VXPropertyValueProviderBase* provider,
                        std::int32_t flags = VXPropertyDesc::kSaved, std::uint32_t first = 0,
                        std::uint32_t last = 0xFFFFFFFF) {
    return AddProperty(name, -1, VXStr::Ref(name), Setter(&vxdetail::CallHandler<C, OnSet>, VXSetter::kPlain),
                       Getter(&vxdetail::GetMember<C, Member>, VXSetter::kPlain), provider, flags, first,
                       last);
  }
  // A numbered family over an array member: one property per element, named
  // base name and (port number + firstNumber). Answers the first index.
  template <auto Member>
  std::int32_t PropertyFamily(const char* baseName, std::int32_t firstNumber,
                              VXPropertyValueProviderBase* provider,
                              std::int32_t flags = VXPropertyDesc::kSaved, std::uint32_t first = 0,
                              std::uint32_t last = 0xFFFFFFFF) {
    constexpr std::int32_t count =
        static_cast<std::int32_t>(std::extent_v<typename vxdetail::DataMember<decltype(Member)>::Value>);
    static_assert(count > 0, "a property family is an array member");
    const std::int32_t firstIndex = mDesc.properties.count;
    for (std::int32_t port = 0; port < count; ++port) {
      const auto index = static_cast<std::uint16_t>(port);
      AddProperty(baseName, port, VXNumberedName(baseName, port + firstNumber),
                  Setter(&vxdetail::SetElement<C, Member>, index),
                  Getter(&vxdetail::GetElement<C, Member>, index), provider, flags, first, last);
    }
    return firstIndex;
  }
  // Replaces the provider (and so the default) of an inherited property.
  void OverrideProvider(const char* name, VXPropertyValueProviderBase* provider);

  template <auto H>
  std::int32_t Slot(const char* name, const char* valueType = nullptr) {
    static_assert(!vxdetail::Handler<decltype(H)>::kNumbered, "numbered handlers go to SlotFamily");
    const std::int32_t index = mDesc.slots.count;
    mDesc.slots.add(VXSlotDesc(index, VXStr::Ref(name), -1, VXStr::Ref(name),
                               Setter(&vxdetail::CallHandler<C, H>, VXSetter::kPlain), TypeText<H>(valueType),
                               SizeOf<HandlerValue<H>>()));
    return index;
  }
  template <auto H>
  std::int32_t SlotFamily(const char* baseName, std::int32_t count, std::int32_t firstNumber,
                          const char* valueType = nullptr) {
    static_assert(vxdetail::Handler<decltype(H)>::kNumbered, "family handlers take the port number first");
    const std::int32_t firstIndex = mDesc.slots.count;
    for (std::int32_t port = 0; port < count; ++port) {
      mDesc.slots.add(VXSlotDesc(mDesc.slots.count, VXStr::Ref(baseName), port,
                                 VXNumberedName(baseName, port + firstNumber),
                                 Setter(&vxdetail::CallHandler<C, H>, static_cast<std::uint16_t>(port)),
                                 TypeText<H>(valueType), SizeOf<HandlerValue<H>>()));
    }
    return firstIndex;
  }
  // Answers the signal's index, for the class to raise it by.
  template <class T>
  std::int32_t Signal(const char* name, const char* valueType = nullptr) {
    const std::int32_t index = mDesc.signals.count;
    mDesc.signals.add(VXSignalDesc(index, VXStr::Ref(name), -1, VXStr::Ref(name), ValueTypeText<T>(valueType),
                                   SizeOf<T>()));
    return index;
  }
  // Answers the first signal's index; port p is that plus p.
  template <class T>
  std::int32_t SignalFamily(const char* baseName, std::int32_t count, std::int32_t firstNumber,
                            const char* valueType = nullptr) {
    const std::int32_t firstIndex = mDesc.signals.count;
    for (std::int32_t port = 0; port < count; ++port) {
      mDesc.signals.add(VXSignalDesc(mDesc.signals.count, VXStr::Ref(baseName), port,
                                     VXNumberedName(baseName, port + firstNumber),
                                     ValueTypeText<T>(valueType), SizeOf<T>()));
    }
    return firstIndex;
  }

 private:
  static VXSetter Setter(VXSetter::Function function, std::uint16_t index) {
    VXSetter setter;
    setter.function = function;
    setter.index = index;
    return setter;
  }
  static VXGetter Getter(VXGetter::Function function, std::uint16_t index) {
    VXGetter getter;
    getter.function = function;
    getter.index = index;
    return getter;
  }
  template <class T>
  static VXStr ValueTypeText(const char* given) {
    if (given != nullptr) return VXStr::Ref(given);
    return VXStr::Ref(VXPortType<T>::kName);
  }
  template <auto H>
  using HandlerValue = typename vxdetail::Handler<decltype(H)>::Value;
  template <auto H>
  static VXStr TypeText(const char* given) {
    return ValueTypeText<HandlerValue<H>>(given);
  }
  // Bytes of a port value; a port without a value has none.
  template <class T>
  static constexpr std::int32_t SizeOf() {
    if constexpr (std::is_same_v<T, VXVoid>) {
      return 0;
    } else {
      return static_cast<std::int32_t>(sizeof(T));
    }
  }
  std::int32_t AddProperty(const char* baseName, std::int32_t port, const VXStr& name, const VXSetter& setter,
                           const VXGetter& getter, VXPropertyValueProviderBase* provider, std::int32_t flags,
                           std::uint32_t first, std::uint32_t last) {
    const std::int32_t index = mDesc.properties.count;
    mDesc.properties.add(VXPropertyDesc(index, VXStr::Ref(baseName), port, name, setter, getter, provider,
                                        flags, first, last));
    return index;
  }

  VXTargetDesc& mDesc;
};

template <class C>
void VXTypeBuilder<C>::OverrideProvider(const char* name, VXPropertyValueProviderBase* provider) {
  const VXStr key = VXStr::Ref(name);
  for (VXPropertyDesc& property : mDesc.properties) {
    if (VXCompareStr(property.name, key) == 0) {
      property.provider = provider;
      property.signature = provider != nullptr ? provider->GetSignature() : VXStr();
      return;
    }
  }
  JY_FATAL("OverrideProvider: no such inherited property");
}

// The descriptor machinery of one script class C over its base class.
template <class C, class Base>
class VXTargetClass : public Base {
 public:
  // The class's descriptor, set up on first use (and again after Deinit).
  static VXTargetDesc* GetDescStatic() {
    static VXTargetDesc desc;
    static bool setUp = false;
    if (!setUp) SetupTargetDesc(desc, &setUp);
    return &desc;
  }

  static void SetupTargetDesc(VXTargetDesc& desc, bool* setUpFlag) {
    desc = *Base::GetDescStatic();
    desc.propertyPairs.removeAll();
    desc.setupFlag = setUpFlag;
    desc.typeName = VXStr();
    desc.sizedTypeName = VXStr();
    desc.creator = nullptr;
    if constexpr (!std::is_abstract_v<C>) desc.creator = &VXCreateTarget<C>;
    desc.baseType = 0;
    desc.unlisted = 0;
    desc.firstSaveVersion = 0;
    desc.lastSaveVersion = 0xFFFFFFFF;
    VXTypeBuilder<C> type(desc);
    C::DescribeType(type);
    if (desc.typeName.length > 0) {
      VXTarget::RegisterTarget(desc);
    } else {
      *setUpFlag = true;
    }
  }
};
