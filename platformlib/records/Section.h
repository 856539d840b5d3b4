#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Mutex.h"
#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/ReferenceCountedObject.h"
#include "platformlib/io/ConfigFile.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/io/Hash.h"
#include "platformlib/records/Property.h"

// Typed records: a record class describes its fields once (SectionDesc), and
// this one generic implementation gives every class its binary record (a
// version byte and the fields in declaration order), its config text, its
// data-source load, its content hash and its reset.

namespace PlatformLib {

class Section;
class SerializerMemoryAllocator;

using SectionFactory = RCOReference<Section> (*)(const Jy::PureString& name, bool reset,
                                                 SerializerMemoryAllocator* allocator);

class SectionDesc {
 public:
  SectionDesc() = default;
  // A copy takes the name, version, factory and property list (the base
  // class's description is copied into its subclasses'), never the owned
  // descriptors.
  SectionDesc(const SectionDesc& other) { *this = other; }
  SectionDesc& operator=(const SectionDesc& other) {
    if (this != &other) {
      built = other.built;
      name = other.name;
      version = other.version;
      factory = other.factory;
      properties = other.properties;
    }
    return *this;
  }

  // Adds a descriptor of kind P for the next field; the description owns it
  // until the program ends.
  template <class P>
  P& AddProperty(const Jy::PureString& propertyName, std::int32_t memberOffset, PropertySetter setter = {},
                 PropertyGetter getter = {}, std::uint16_t firstVersion = 0,
                 std::uint16_t lastVersion = 65535, bool optional = false) {
    auto property = std::make_unique<P>(properties.count, propertyName, memberOffset, setter, getter,
                                        firstVersion, lastVersion, optional);
    P& result = *property;
    properties.add(property.get());
    owned.push_back(std::move(property));
    return result;
  }

  // The class's first-use flag, set (under the records lock, with release
  // order) once the description is complete and registered.
  std::atomic<bool>* built = nullptr;
  Jy::String name;
  std::int32_t version = 1;
  SectionFactory factory = nullptr;
  Jy::DynamicArray<PropertyBase*> properties;

 private:
  std::vector<std::unique_ptr<PropertyBase>> owned;
};

// Optional memory for records a factory makes; no caller passes one yet.
class SerializerMemoryAllocator {
 public:
  virtual ~SerializerMemoryAllocator() = default;
  virtual void* Allocate(std::size_t bytes) = 0;
};

class SectionRegistry;

class Section : public ReferenceCountedObject {
 public:
  Section() : mDesc(&GetDescStatic()) {}
  Section(const Jy::PureString& name, const SectionDesc* desc) : mName(name), mDesc(desc) {}
  Section(const Section&) = default;
  Section& operator=(const Section&) = default;
  ~Section() override = default;

  // Called after a binary read with the version that was read.
  virtual bool Upgrade(std::int32_t version) {
    (void)version;
    return true;
  }
  // Called at the end of construction.
  virtual void Initialize() {}

  static SectionDesc& GetDescStatic();
  static Jy::Mutex& GetLock();
  static SectionRegistry& GetRegistry();
  static void RegisterSection(SectionDesc* desc);
  // Null when no class is registered under the type name.
  static RCOReference<Section> Create(const Jy::PureString& type, const Jy::PureString& name, bool reset,
                                      SerializerMemoryAllocator* allocator = nullptr);

  const Jy::String& GetSectionName() const { return mName; }
  void SetSectionName(const Jy::PureString& name) { mName = name; }
  const SectionDesc* GetDesc() const { return mDesc; }

  std::int32_t FindProperty(const Jy::PureString& name, bool unused = false) const;
  void Reset();
  std::uint32_t GetDataSize() const;
  bool Write(WriteBuffer& buffer) const;
  bool Read(ReadBuffer& buffer);

  static Jy::String FormatName(const Jy::PureString& name, const Jy::PureString& type);
  static void ParseName(const Jy::PureString& text, Jy::String& name, Jy::String& type);

  void SaveToConfig(ConfigFile& file, const Jy::PureString& name) const;
  bool LoadFromConfig(ConfigPosition position);
  bool LoadFromDataSource(DataSource* source);

  void AddToHash(Hash& hash) const;
  void CalcHashInternal(std::uint32_t& hash, std::int32_t& index) const;
  void SetSectionHash();

 protected:
  void SetDesc(const SectionDesc* desc) { mDesc = desc; }

 private:
  Jy::String mName;
  const SectionDesc* mDesc;
};

class SectionRegistry {
 public:
  const SectionDesc* Get(const Jy::PureString& type) const;
  void Add(SectionDesc* desc);
  // The registered descriptions in registration order.
  std::int32_t GetCount() const { return mEntries.count; }
  const SectionDesc* GetAt(std::int32_t index) const { return mEntries[index].desc; }
  void Shutdown_AtExit();

 private:
  struct Entry {
    Jy::String name;
    SectionDesc* desc;
  };
  Jy::DynamicArray<Entry> mEntries;
};

// The builders queued by record classes at start-up, run on the registry's
// first use.
class STypeInitializer {
 public:
  using Builder = SectionDesc& (*)();
  static constexpr std::int32_t kMaxBuilders = 512;

  static STypeInitializer& Get();
  // False when the list is full.
  bool Add(Builder builder);

  bool done = false;
  Builder builders[kMaxBuilders] = {};
  std::int32_t count = 0;
};

// Records loaded from config text, found by their section names.
class Serializer {
 public:
  std::int32_t FindSection(const Jy::PureString& name) const;
  RCOReference<Section> GetSection(const Jy::PureString& name) const;
  template <class S>
  RCOReference<S> GetSection(const Jy::PureString& name) const {
    RCOReference<Section> section = GetSection(name);
    if (section.IsNull() || section->GetDesc() != &S::GetDescStatic()) return RCOReference<S>();
    return RCOReference<S>(static_cast<S*>(section.Get()));
  }
  bool LoadFromConfig(ConfigPosition position);
  bool LoadFromConfigMemory(ReadBuffer& buffer);
  bool LoadFromConfigFile(const Jy::PureString& path);

  std::int32_t GetCount() const { return mSections.count; }
  const RCOReference<Section>& At(std::int32_t index) const { return mSections[index]; }

 private:
  Jy::DynamicArray<RCOReference<Section>> mSections;
  // Config views of loaded texts stay valid while the serializer lives.
  Jy::DynamicArray<std::shared_ptr<ConfigFile>> mFiles;
};

// The base every record class S derives from (through Base, Section or
// another record class): its description built once, its factory and its
// registration. S provides static void Describe(SectionDesc&), which sets the
// registered name and version and adds S's own properties, and a constructor
// (name, reset) that ends with `if (reset) Reset(); Initialize();`.
template <class S, class Base = Section>
class SectionClass : public Base {
 public:
  explicit SectionClass(const Jy::PureString& name = Jy::PureString()) {
    this->SetSectionName(name);
    this->SetDesc(&GetDescStatic());
  }

  static RCOReference<Section> Create(const Jy::PureString& name, bool reset,
                                      SerializerMemoryAllocator* allocator) {
    // Records free themselves with delete on their last release, so they are
    // always made with new; the allocator is accepted for the interface only.
    (void)allocator;
    return RCOReference<Section>(new S(name, reset));
  }
  static SectionDesc& GetDescStatic() {
    static SectionDesc desc;
    static std::atomic<bool> built{false};
    // Acquire pairs with the release in RegisterSection: a thread that sees
    // the flag set also sees the whole description.
    if (!built.load(std::memory_order_acquire)) {
      Jy::MutexLock lock(Section::GetLock());
      // The queued builders run first (this class's may be among them): a
      // nested record's description built from Describe would otherwise run
      // them half-way through this one and build this class twice.
      Section::GetRegistry();
      if (!built.load(std::memory_order_relaxed)) {
        desc = Base::GetDescStatic();
        desc.factory = &Create;
        S::Describe(desc);
        desc.built = &built;
        Section::RegisterSection(&desc);
      }
    }
    return desc;
  }
  static bool Register() { return STypeInitializer::Get().Add(&GetDescStatic); }
};

}  // namespace PlatformLib
