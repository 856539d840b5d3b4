#pragma once

#include <cstdint>
#include <type_traits>

#include "gui/ClassRTIObjectPtr.h"
#include "gui/RTIProperty.h"
#include "gui/SQVM.h"
#include "jy/base/Fatal.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Config.h"
#include "jy/core/String.h"

// Run-time classes: every class that data builds by name (layers, screens,
// components, records, events) carries one static descriptor, s_ClassRTI,
// with its name, its ancestors, its properties and its interfaces. The
// descriptors register themselves while static objects are constructed;
// cClassRTIRegistry::Initialize fills them once at start-up.
//
// A class declares itself in a few lines:
//
//   // header
//   class cScoreLabel : public cLabel {
//     RTI_DECLARE_CLASS(cScoreLabel)
//    public:
//     int mDigits = 0;
//     Jy::String mCaption;
//   };
//   // source
//   RTI_DEFINE_CLASS(cScoreLabel)
//   void cScoreLabel::InitClass(cClassRTIBase* rti, cScoreLabel*) {
//     RTI_ADD_PARENT(rti, cLabel);               // base first: its properties win
//     RTI_ADD_PROPERTY(rti, cScoreLabel, "Digits", mDigits);
//     RTI_ADD_PROPERTY(rti, cScoreLabel, "Caption", mCaption);
//     RTI_ADD_INTERFACE(rti, cScoreLabel, cLayoutObject);
//   }
//
// A class without an RTI base uses RTI_DECLARE_ROOT_CLASS; abstract classes
// and interfaces use RTI_DECLARE_ABSTRACT_CLASS / RTI_DECLARE_ABSTRACT_ROOT_CLASS
// with RTI_DEFINE_ABSTRACT_CLASS. The RTI base must be a class's first base
// (at offset 0): handles carry the address of the object as its own class,
// and the base's properties and interface getters read it as the base.

class cRTIProperty;
class cInterfaceDefinitionBase;
class tChildRTIClass;

class cClassRTIBase {
 public:
  explicit cClassRTIBase(const Jy::PureString& name);
  virtual ~cClassRTIBase();
  cClassRTIBase(const cClassRTIBase&) = delete;
  cClassRTIBase& operator=(const cClassRTIBase&) = delete;

  virtual void InitClass() = 0;
  virtual cObjectPtr CreateObject() const = 0;
  virtual void DestroyObject(cObjectPtr& object) const = 0;
  virtual bool IsInstanceOf(const cClassRTIBase* other) const = 0;
  // Sets the object's properties from a configuration structure; `subPaths`
  // lets a key "child:Property" reach a child the serializer registered under
  // the current object path. False when the value is not a structure.
  virtual bool SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, bool subPaths,
                             cConfigSerializer* serializer) = 0;
  virtual bool SerializeFrom(cObjectPtr object, const Jy::ConfigValue& value, bool subPaths,
                             cConfigSerializer* serializer) = 0;
  // Every key that names no property ends here; by default it is ignored.
  virtual void SerializeCustom(cObjectPtr object, const Jy::ConfigNode& node, cConfigSerializer* serializer);
  virtual void PostSerialize(cObjectPtr object, cConfigSerializer* serializer);
  // Makes (or remakes) the script class; stays null while the VM is closed.
  virtual void InitSquirrelClass();
  // The descriptor as one that keeps ancestors; null for other kinds.
  virtual tChildRTIClass* AsChildClass() { return nullptr; }
  // Abstract classes and interfaces are never created.
  virtual bool IsAbstract() const { return false; }

  const Jy::PureString& GetName() const { return mName; }
  std::int16_t GetClassIndex() const { return mClassIndex; }
  bool IsInitialized() const { return mInitialized != 0; }
  const cSQRef& GetScriptClass() const { return mScriptClass; }

  // Properties: linear search by name, the first (a base's) wins.
  cRTIProperty* GetProperty(const Jy::PureString& name) const;
  std::int32_t FindProperty(const Jy::PureString& name) const;
  std::int32_t GetPropertyCount() const { return mProperties.count; }
  cRTIProperty* GetPropertyAt(std::int32_t index) const;
  // Takes ownership. With `replace` a property of the same name is destroyed
  // and the new one takes its slot; without, it is appended unchecked.
  void AddProperty(cRTIProperty* property, bool replace);

  // Interfaces: a new entry replaces every entry it conflicts with (either
  // interface class is an instance of the other). Takes ownership.
  void AddInterface(cInterfaceDefinitionBase* definition, bool unused);
  cInterfaceDefinitionBase* FindInterfaceDefinition(cClassRTIBase* interfaceClass) const;
  std::int32_t GetInterfaceCount() const { return mInterfaces.count; }
  cObjectPtr GetInterface(cObjectPtr object, cClassRTIBase* interfaceClass) const;
  // Whether an entry of the interface table gives `interfaceClass`.
  bool HasInterface(const cClassRTIBase* interfaceClass) const;
  // Whether an object of this class may stand where `required` is wanted: it
  // is an instance of it, or offers it as an interface. Anything may stand for
  // a null requirement.
  bool IsUsableAs(const cClassRTIBase* required) const;

  // Frees the property and interface tables.
  void Destroy();

  // The script class's members: "_get", "_set" and every method.
  static SQInteger SQGetProperty(HSQUIRRELVM vm);
  static SQInteger SQSetProperty(HSQUIRRELVM vm);
  static SQInteger SQCallFunction(HSQUIRRELVM vm);

 protected:
  // The walk over a structure's keys shared by the descriptors that set
  // properties from configuration.
  bool SerializeProperties(cObjectPtr object, const Jy::ConfigValue& value, bool subPaths,
                           cConfigSerializer* serializer);

  Jy::PureString mName;
  Jy::DynamicArray<cRTIProperty*> mProperties;
  Jy::DynamicArray<cInterfaceDefinitionBase*> mInterfaces;
  std::uint8_t mInitialized = 0;
  std::int16_t mClassIndex = -1;
  cSQRef mScriptClass;

 private:
  friend class cClassRTIRegistry;
};

// A descriptor that keeps its class's ancestors, nearest first.
class tChildRTIClass : public cClassRTIBase {
 public:
  explicit tChildRTIClass(const Jy::PureString& name) : cClassRTIBase(name) {}

  bool IsInstanceOf(const cClassRTIBase* other) const override;
  tChildRTIClass* AsChildClass() override { return this; }

  // Appends B's descriptor to the ancestors and runs B's registration body on
  // this descriptor, so B's ancestors, properties and interfaces come first.
  template <class B>
  void AddParent() {
    mParents.add(static_cast<cClassRTIBase*>(&B::s_ClassRTI));
    B::InitClass(this, static_cast<B*>(nullptr));
  }

  std::int32_t GetParentCount() const { return mParents.count; }
  cClassRTIBase* GetParentAt(std::int32_t index) const {
    return index >= 0 && index < mParents.count ? mParents[index] : nullptr;
  }

 protected:
  Jy::DynamicArray<cClassRTIBase*> mParents;
};

// The descriptor of every creatable class.
class tClassRTI : public tChildRTIClass {
 public:
  using InitClassRTIFunction = void (*)(cClassRTIBase*);
  using CreateObjectFunction = cObjectPtr (*)();
  using DestroyObjectFunction = void (*)(cObjectPtr&);

  tClassRTI(const Jy::PureString& name, InitClassRTIFunction initClassRTI, CreateObjectFunction createObject,
            DestroyObjectFunction destroyObject);

  // The first call registers the class's ancestors, properties and
  // interfaces; every call (re)makes the script class, so a second
  // Initialize after the VM opened fills what the first left null.
  void InitClass() override;
  cObjectPtr CreateObject() const override;
  void DestroyObject(cObjectPtr& object) const override;
  bool SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, bool subPaths,
                     cConfigSerializer* serializer) override;
  bool SerializeFrom(cObjectPtr object, const Jy::ConfigValue& value, bool subPaths,
                     cConfigSerializer* serializer) override;

 protected:
  InitClassRTIFunction mInitClassRTI;
  CreateObjectFunction mCreateObject;
  DestroyObjectFunction mDestroyObject;
};

// The descriptor of classes that read extra keys themselves: every key that
// names no property goes to the object's own
// SerializeCustom(const Jy::ConfigNode&, cConfigSerializer*).
template <class T>
class tForwardingClassRTI : public tClassRTI {
 public:
  using tClassRTI::tClassRTI;
  void SerializeCustom(cObjectPtr object, const Jy::ConfigNode& node,
                       cConfigSerializer* serializer) override {
    if (object.mObject != nullptr) static_cast<T*>(object.mObject)->SerializeCustom(node, serializer);
  }
};

// The descriptor of records that finish themselves once read (the
// catalogue's entries): after the standard value serialisation the object's
// own PostSerialize() runs.
template <class T>
class tPostSerializeClassRTI : public tClassRTI {
 public:
  using tClassRTI::SerializeFrom;
  using tClassRTI::tClassRTI;
  bool SerializeFrom(cObjectPtr object, const Jy::ConfigValue& value, bool subPaths,
                     cConfigSerializer* serializer) override {
    if (!tClassRTI::SerializeFrom(object, value, subPaths, serializer)) return false;
    static_cast<T*>(object.mObject)->PostSerialize();
    return true;
  }
};

// The descriptor of abstract classes and interfaces: nothing of it is ever
// created or serialised, and it keeps no ancestors of its own (so an
// interface class is an instance only of itself).
class tAbstractClassRTI : public tChildRTIClass {
 public:
  explicit tAbstractClassRTI(const Jy::PureString& name) : tChildRTIClass(name) {}

  void InitClass() override;
  cObjectPtr CreateObject() const override;
  void DestroyObject(cObjectPtr& object) const override;
  bool SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, bool subPaths,
                     cConfigSerializer* serializer) override;
  bool SerializeFrom(cObjectPtr object, const Jy::ConfigValue& value, bool subPaths,
                     cConfigSerializer* serializer) override;
  void SerializeCustom(cObjectPtr object, const Jy::ConfigNode& node, cConfigSerializer* serializer) override;
  void PostSerialize(cObjectPtr object, cConfigSerializer* serializer) override;
  void InitSquirrelClass() override {}
  bool IsAbstract() const override { return true; }
};

// The process-wide table of descriptors, in registration order.
class cClassRTIRegistry {
 public:
  static constexpr std::int32_t kMaxClasses = 512;

  static cClassRTIRegistry* GetInstance();

  // Runs InitClass of every registered descriptor and marks the registry
  // initialized. Descriptors already filled only remake their script class.
  void Initialize();
  bool IsInitialized() const { return mInitialized != 0; }

  // The first descriptor of that name, or null.
  cClassRTIBase* GetClass(const Jy::PureString& name) const;
  std::int32_t GetCount() const { return mCount; }
  // Null outside the range and for the slot of a descriptor destroyed since.
  cClassRTIBase* GetClassAt(std::int32_t index) const;

  // Puts the descriptor into the next slot; a registration past the last
  // slot is a fatal stop.
  void Register(cClassRTIBase* cls);
  // Empties the descriptor's slot (a descriptor going away before exit).
  void Unregister(cClassRTIBase* cls);

  ~cClassRTIRegistry() { mCount = 0; }
  cClassRTIRegistry(const cClassRTIRegistry&) = delete;
  cClassRTIRegistry& operator=(const cClassRTIRegistry&) = delete;

 private:
  cClassRTIRegistry() = default;

  cClassRTIBase* mClasses[kMaxClasses] = {};
  std::int32_t mCount = 0;
  std::uint8_t mInitialized = 0;
};

// One entry of a descriptor's interface table.
class cInterfaceDefinitionBase {
 public:
  using Getter = cObjectPtr (*)(cObjectPtr);

  cInterfaceDefinitionBase(cClassRTIBase* interfaceClass, Getter getter)
      : mInterfaceClass(interfaceClass), mGetter(getter) {}

  cClassRTIBase* GetInterfaceClass() const { return mInterfaceClass; }
  Getter GetGetter() const { return mGetter; }
  cObjectPtr Get(cObjectPtr object) const { return mGetter != nullptr ? mGetter(object) : cObjectPtr(); }
  bool Implements(const cClassRTIBase* cls) const;
  bool Conflict(const cInterfaceDefinitionBase* other) const;

 private:
  cClassRTIBase* mInterfaceClass;
  Getter mGetter;
};

// The getter of interface I for objects of Host (or of classes derived from
// Host with Host at offset 0): the object seen as I, with I's descriptor.
template <class Host, class I>
cObjectPtr GetInterfaceStaticImpl(cObjectPtr object) {
  if constexpr (std::is_base_of_v<I, Host>) {
    if (object.mObject == nullptr) return cObjectPtr();
    I* seen = static_cast<Host*>(object.mObject);
    return cObjectPtr(seen, &I::s_ClassRTI);
  } else {
    return cObjectPtr();
  }
}

namespace RTIDetail {
// Runs B's registration on a descriptor that keeps ancestors.
template <class B>
void AddParentTo(cClassRTIBase* rti) {
  tChildRTIClass* child = rti->AsChildClass();
  if (child == nullptr) JY_FATAL("run-time class without an ancestor list");
  child->AddParent<B>();
}
}  // namespace RTIDetail

#define RTI_DECLARE_MEMBERS_(T, DescriptorKind) \
 public:                                        \
  static DescriptorKind s_ClassRTI;             \
  static void InitClassRTI(cClassRTIBase* rti); \
  static void InitClass(cClassRTIBase* rti, T* selectClass);

#define RTI_DECLARE_CREATION_(T)    \
  static cObjectPtr CreateObject(); \
  static void DestroyObject(cObjectPtr& object);

// In the body of a creatable class whose base is an RTI class; the _KIND
// forms name another descriptor kind derived from tClassRTI.
#define RTI_DECLARE_CLASS_KIND(T, Kind)                               \
  RTI_DECLARE_MEMBERS_(T, Kind)                                       \
  RTI_DECLARE_CREATION_(T)                                            \
  cClassRTIBase* GetClass() const override { return &T::s_ClassRTI; } \
                                                                      \
 private:
#define RTI_DECLARE_CLASS(T) RTI_DECLARE_CLASS_KIND(T, tClassRTI)

// In the body of a creatable class without an RTI base.
#define RTI_DECLARE_ROOT_CLASS_KIND(T, Kind)                         \
  RTI_DECLARE_MEMBERS_(T, Kind)                                      \
  RTI_DECLARE_CREATION_(T)                                           \
  virtual cClassRTIBase* GetClass() const { return &T::s_ClassRTI; } \
                                                                     \
 private:
#define RTI_DECLARE_ROOT_CLASS(T) RTI_DECLARE_ROOT_CLASS_KIND(T, tClassRTI)

// Abstract classes and interfaces, with and without an RTI base.
#define RTI_DECLARE_ABSTRACT_CLASS(T)                                 \
  RTI_DECLARE_MEMBERS_(T, tAbstractClassRTI)                          \
  cClassRTIBase* GetClass() const override { return &T::s_ClassRTI; } \
                                                                      \
 private:

#define RTI_DECLARE_ABSTRACT_ROOT_CLASS(T)                           \
  RTI_DECLARE_MEMBERS_(T, tAbstractClassRTI)                         \
  virtual cClassRTIBase* GetClass() const { return &T::s_ClassRTI; } \
                                                                     \
 private:

// In the source of a creatable class; the class then writes its InitClass.
#define RTI_DEFINE_CLASS_KIND(T, Kind)                                                      \
  Kind T::s_ClassRTI(#T, &T::InitClassRTI, &T::CreateObject, &T::DestroyObject);            \
  void T::InitClassRTI(cClassRTIBase* rti) { T::InitClass(rti, static_cast<T*>(nullptr)); } \
  cObjectPtr T::CreateObject() { return cObjectPtr(new T(), &T::s_ClassRTI); }              \
  void T::DestroyObject(cObjectPtr& object) {                                               \
    delete static_cast<T*>(object.mObject);                                                 \
    object = cObjectPtr();                                                                  \
  }

#define RTI_DEFINE_CLASS(T) RTI_DEFINE_CLASS_KIND(T, tClassRTI)

#define RTI_DEFINE_ABSTRACT_CLASS(T)   \
  tAbstractClassRTI T::s_ClassRTI(#T); \
  void T::InitClassRTI(cClassRTIBase* rti) { T::InitClass(rti, static_cast<T*>(nullptr)); }

// Statements of an InitClass body, in this order: the base, the class's own
// properties in declaration order, then its interfaces.
#define RTI_ADD_PARENT(rti, B) ::RTIDetail::AddParentTo<B>(rti)
// A member of T (texts, numbers, flags, arrays of numbers or texts, pointers to
// run-time objects and arrays of them; the kind follows the member's type).
#define RTI_ADD_PROPERTY(rti, T, name, member) \
  (rti)->AddProperty(::MakeRTIProperty<T, &T::member>(name), false)
// An array member of pointers to an interface of the objects it names.
#define RTI_ADD_INTERFACE_ARRAY_PROPERTY(rti, T, name, member) \
  (rti)->AddProperty(::MakeRTIInterfaceArrayProperty<T, &T::member>(name), false)
// A property reached through a setter and a getter of the class.
#define RTI_ADD_ACCESSOR_PROPERTY(rti, T, name, setter, getter) \
  (rti)->AddProperty(::MakeRTIProperty<T>(name, &T::setter, &T::getter), false)
// An object the class owns (its setter takes it over): given inline only.
#define RTI_ADD_OWNED_OBJECT_PROPERTY(rti, T, name, setter, getter) \
  (rti)->AddProperty(::MakeRTIProperty<T>(name, &T::setter, &T::getter, cRTIProperty::kFlagOwned), false)
// A property only written through a setter.
#define RTI_ADD_SETTER_PROPERTY(rti, T, name, setter) \
  (rti)->AddProperty(::MakeRTISetterProperty<T>(name, &T::setter), false)
// A property only read through a getter.
#define RTI_ADD_GETTER_PROPERTY(rti, T, name, getter) \
  (rti)->AddProperty(::MakeRTIGetterProperty<T>(name, &T::getter), false)
// A method that scripts call on instances of the class.
#define RTI_ADD_FUNCTION(rti, T, name, function) \
  (rti)->AddProperty(::MakeRTIFunctionProperty<T, &T::function>(name), false)
#define RTI_ADD_INTERFACE(rti, T, I) \
  (rti)->AddInterface(new cInterfaceDefinitionBase(&I::s_ClassRTI, &::GetInterfaceStaticImpl<T, I>), false)
