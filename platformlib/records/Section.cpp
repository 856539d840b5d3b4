/*
 * Gives every record class one generic implementation driven by its SectionDesc property list:
 * binary size, write and read with a leading version byte, config save and load, data-source load,
 * reset and content hash. Descriptions are built lazily: the builders queued in STypeInitializer
 * run once, under the shared records lock, on the registry's first use, and each finished
 * description registers itself so Create can find its class by type name. Serializer keeps the
 * records read from config text, matching each node's "name:type" label to an existing record or a
 * newly created one.
 */
#include "platformlib/records/Section.h"

#include "jy/core/Format.h"

namespace PlatformLib {

namespace {

// Matches a field name of exactly four letters equal to "HASH" in any case, so "hash" and "Hash"
// also count.
bool IsHashName(const Jy::PureString& name) {
  return name.length == 4 && name.compareIgnoreCase("HASH") == 0;
}

}  // namespace

SectionDesc& Section::GetDescStatic() {
  static SectionDesc desc;
  return desc;
}

Jy::Mutex& Section::GetLock() {
  static Jy::Mutex lock;
  return lock;
}

SectionRegistry& Section::GetRegistry() {
  Jy::MutexLock lock(GetLock());
  STypeInitializer& initializer = STypeInitializer::Get();
  // The flag is set before the builders run, so a builder that reaches GetRegistry again (through
  // GetDescStatic) does not start the list over.
  if (!initializer.done) {
    initializer.done = true;
    for (std::int32_t i = 0; i < initializer.count; ++i) initializer.builders[i]();
  }
  static SectionRegistry registry;
  return registry;
}

void Section::RegisterSection(SectionDesc* desc) {
  Jy::MutexLock lock(GetLock());
  SectionRegistry& registry = GetRegistry();
  registry.Add(desc);
  // Release pairs with the acquire load in SectionClass::GetDescStatic, publishing the complete
  // description before the flag reads as set.
  if (desc->built != nullptr) desc->built->store(true, std::memory_order_release);
}

RCOReference<Section> Section::Create(const Jy::PureString& type, const Jy::PureString& name, bool reset,
                                      SerializerMemoryAllocator* allocator) {
  const SectionDesc* desc = GetRegistry().Get(type);
  // An unknown type and a type registered without a factory both give a null reference.
  if (desc == nullptr || desc->factory == nullptr) return RCOReference<Section>();
  return desc->factory(name, reset, allocator);
}

std::int32_t Section::FindProperty(const Jy::PureString& name, bool unused) const {
  (void)unused;
  for (std::int32_t i = 0; i < mDesc->properties.count; ++i) {
    if (mDesc->properties[i]->GetName() == name) return i;
  }
  return -1;
}

void Section::Reset() {
  for (PropertyBase* property : mDesc->properties) property->ResetToDefault(this);
}

std::uint32_t Section::GetDataSize() const {
  const std::int32_t version = mDesc->version;
  // One byte for the version when the class is versioned; a negative version writes no version
  // byte at all.
  std::uint64_t size = version >= 0 ? 1 : 0;
  for (const PropertyBase* property : mDesc->properties) {
    if (property->IsSerializable(version)) size += property->GetSize(property->ValueIn(this));
  }
  // A record never approaches 4 GiB; saturate rather than wrap.
  return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
}

bool Section::Write(WriteBuffer& buffer) const {
  const std::int64_t room =
      static_cast<std::int64_t>(buffer.GetMaxLength()) - static_cast<std::int64_t>(buffer.GetWritePosition());
  // The whole record must fit before anything is written, so a failed write leaves the buffer
  // position unchanged.
  if (room < static_cast<std::int64_t>(GetDataSize())) return false;
  const std::int32_t version = mDesc->version;
  if (version >= 0) buffer.WriteUInt8(static_cast<std::uint8_t>(version & 0xFF));
  for (const PropertyBase* property : mDesc->properties) {
    if (property->IsSerializable(version)) property->Write(buffer, property->ValueIn(this));
  }
  return true;
}

bool Section::Read(ReadBuffer& buffer) {
  if (buffer.GetPosition() >= buffer.GetLength()) return false;
  std::int32_t version = mDesc->version;
  if (version >= 0) {
    // From here on the stored version decides which fields are present, so fields added in later
    // versions are skipped for older records; a stored version newer than the class's own is
    // refused.
    version = buffer.ReadUInt8();
    if (mDesc->version < version) return false;
  }
  for (PropertyBase* property : mDesc->properties) {
    if (!property->IsSerializable(version)) continue;
    if (!property->Read(buffer, property->ValueIn(this))) {
      // A missing optional field ends the read early and keeps the fields read so far; any other
      // failed field fails the whole read.
      if (property->IsOptional()) break;
      return false;
    }
  }
  return Upgrade(version);
}

Jy::String Section::FormatName(const Jy::PureString& name, const Jy::PureString& type) {
  char text[257];
  Jy::StaticString out(text, 256);
  // For example, name "player" and type "Stats" give "player:Stats".
  out.format("%n:%n", name, type);
  return Jy::String(out.view());
}

void Section::ParseName(const Jy::PureString& text, Jy::String& name, Jy::String& type) {
  // Splits at the first colon: "a:b:c" gives name "a" and type "b:c"; text without a colon gives
  // the whole text as the name and an empty type.
  for (std::int32_t i = 0; i < text.length; ++i) {
    if (text[i] == ':') {
      name = Jy::PureString(text.data, i);
      type = Jy::PureString(text.data + i + 1, text.length - i - 1);
      return;
    }
  }
  name = text;
  type = Jy::PureString("", 0);
}

void Section::SaveToConfig(ConfigFile& file, const Jy::PureString& name) const {
  // With an empty name the fields are written straight into the current struct, without a labelled
  // wrapper.
  if (name.length > 0) file.AddStruct(FormatName(name, mDesc->name));
  for (const PropertyBase* property : mDesc->properties) {
    if (property->IsSerializable(mDesc->version)) {
      property->SaveToConfig(file, property->GetName(), property->ValueIn(this));
    }
  }
  if (name.length > 0) file.EndStruct();
}

bool Section::LoadFromConfig(ConfigPosition position) {
  if (!position.IsValid()) return true;
  // Only a non-root node carries a label; its name part becomes the record's name and its type
  // part must equal the registered name.
  if (position.index != position.file->GetRoot().index) {
    Jy::String name;
    Jy::String type;
    ParseName(position.GetName(), name, type);
    mName = name;
    if (type != mDesc->name) return false;
  }
  for (ConfigPosition child = position.FirstChild(); child.IsValid(); child = child.NextSibling()) {
    std::int32_t index = FindProperty(child.GetName());
    if (index < 0) {
      // An object field is saved as "<field>:<registered name>", the form its
      // own load checks; it is matched by the part before the colon.
      Jy::String fieldName;
      Jy::String type;
      ParseName(child.GetName(), fieldName, type);
      if (type.length > 0) index = FindProperty(fieldName);
    }
    if (index < 0) continue;
    PropertyBase* property = mDesc->properties[index];
    // A failed field stops the load, leaving the fields before it already changed.
    if (!property->LoadFromConfig(child, property->ValueIn(this))) return false;
  }
  return true;
}

bool Section::LoadFromDataSource(DataSource* source) {
  // An empty source leaves the record as it is.
  if (source->GetCount() == 0) return true;
  for (PropertyBase* property : mDesc->properties) {
    if (!property->LoadFromDataSource(source, property->GetName(), property->ValueIn(this))) return false;
  }
  return true;
}

void Section::AddToHash(Hash& hash) const {
  for (const PropertyBase* property : mDesc->properties) property->AddToHash(hash, property->ValueIn(this));
}

void Section::CalcHashInternal(std::uint32_t& hash, std::int32_t& index) const {
  index = -1;
  Hash accumulator;
  for (std::int32_t i = 0; i < mDesc->properties.count; ++i) {
    const PropertyBase* property = mDesc->properties[i];
    // A UInt32 field named HASH is left out of its own hash and its index reported; with several
    // such fields the last one's index is kept.
    if (IsHashName(property->GetName()) && property->GetSignature() == "UInt32") {
      index = i;
      continue;
    }
    property->AddToHash(accumulator, property->ValueIn(this));
  }
  hash = accumulator.GetAsU32();
}

void Section::SetSectionHash() {
  std::uint32_t hash = 0;
  std::int32_t index = -1;
  CalcHashInternal(hash, index);
  if (index < 0 || index >= mDesc->properties.count) return;
  const PropertyBase* property = mDesc->properties[index];
  // Without a setter the value is stored directly at the field's place in the record.
  if (property->GetSetter().IsEmpty()) {
    *static_cast<std::uint32_t*>(property->ValueIn(this)) = hash;
  } else {
    property->GetSetter()._Call(this, &hash);
  }
}

// Registry ------------------------------------------------------------------------

const SectionDesc* SectionRegistry::Get(const Jy::PureString& type) const {
  for (const Entry& entry : mEntries) {
    // When a name is registered twice, the first registration is the one found.
    if (entry.name == type) return entry.desc;
  }
  return nullptr;
}

void SectionRegistry::Add(SectionDesc* desc) { mEntries.add(Entry{desc->name, desc}); }

void SectionRegistry::Shutdown_AtExit() { mEntries.destroy(); }

STypeInitializer& STypeInitializer::Get() {
  static STypeInitializer initializer;
  return initializer;
}

bool STypeInitializer::Add(Builder builder) {
  // Builders past the 512th are refused rather than dropped silently.
  if (count >= kMaxBuilders) return false;
  builders[count++] = builder;
  return true;
}

// Serializer ----------------------------------------------------------------------

std::int32_t Serializer::FindSection(const Jy::PureString& name) const {
  for (std::int32_t i = 0; i < mSections.count; ++i) {
    if (mSections[i]->GetSectionName() == name) return i;
  }
  return -1;
}

RCOReference<Section> Serializer::GetSection(const Jy::PureString& name) const {
  const std::int32_t index = FindSection(name);
  return index < 0 ? RCOReference<Section>() : mSections[index];
}

bool Serializer::LoadFromConfig(ConfigPosition position) {
  if (!position.IsValid()) return true;
  for (ConfigPosition child = position.FirstChild(); child.IsValid(); child = child.NextSibling()) {
    Jy::String name;
    Jy::String type;
    Section::ParseName(child.GetName(), name, type);
    RCOReference<Section> section = GetSection(name);
    // An unknown name makes a new reset record of the labelled type; a type no class is registered
    // under skips the node.
    if (section.IsNull()) {
      section = Section::Create(type, name, true);
      if (section.IsNull()) continue;
      mSections.add(section);
    }
    // An existing record of another type keeps its contents; the node is ignored and the result of
    // each record's load is not reported.
    if (section->GetDesc()->name != type) continue;
    section->LoadFromConfig(child);
  }
  return true;
}

bool Serializer::LoadFromConfigMemory(ReadBuffer& buffer) {
  auto file = std::make_shared<ConfigFile>();
  file->Parse(buffer, eConfigFormatStandard);
  // The parsed file is kept so the config views handed to the records stay valid.
  mFiles.add(file);
  return LoadFromConfig(file->GetRoot());
}

bool Serializer::LoadFromConfigFile(const Jy::PureString& path) {
  auto file = std::make_shared<ConfigFile>();
  if (!file->LoadFromFile(path, eConfigFormatStandard)) return false;
  mFiles.add(file);
  return LoadFromConfig(file->GetRoot());
}

}  // namespace PlatformLib
