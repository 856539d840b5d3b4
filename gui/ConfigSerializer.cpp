/*
 * Builds run-time-typed objects from configuration trees. Create loads or takes a config, and Walk
 * sorts its top-level nodes into constants, templates, includes and objects. Build then creates or
 * fills each object, pushes its name onto mCurrentPath so the object is registered under a
 * colon-joined path, and applies template keys before the node's own. References met while
 * serializing are recorded against the current path and are only resolved once every object of the
 * build is registered. Every build begins with Reset. Data errors are fatal stops unless
 * mOutsideData is set; then they are logged and reported to the player.
 */
#include "gui/ConfigSerializer.h"

#include <cstring>

#include "gui/ClassRTI.h"
#include "gui/GUILog.h"
#include "gui/RTIProperty.h"
#include "jy/base/Fatal.h"
#include "jy/io/FileSystem_General.h"
#include "shell/DataWarnings.h"

namespace {

// The reason handed to the fatal stop outlives the call: a handler that
// throws (tests) or prints reads it afterwards.
[[noreturn]] void fatalWithText(const Jy::PureString& text) {
  // thread_local keeps each thread's reason apart. The text is cut to 1024 characters plus a
  // terminator, so a 2000-character reason keeps its first 1024.
  thread_local char reason[1025];
  const std::int32_t n = text.length < 1024 ? text.length : 1024;
  if (n > 0) std::memcpy(reason, text.data, static_cast<std::size_t>(n));
  reason[n] = 0;
  JY_FATAL(reason);
}

// An empty prefix always matches, and memcmp is then skipped, so a null data pointer is never
// compared.
bool startsWith(const Jy::PureString& text, const Jy::PureString& prefix) {
  return text.length >= prefix.length &&
         (prefix.length == 0 ||
          std::memcmp(text.data, prefix.data, static_cast<std::size_t>(prefix.length)) == 0);
}

// Only a structure value can hold keys; text, numbers and a struct without a structure all give
// null.
const Jy::ConfigValue* findValue(const Jy::ConfigValue& value, const char* key) {
  if (!value.isStruct() || value.structure == nullptr) return nullptr;
  const Jy::ConfigNode* node = value.structure->findNode(Jy::PureString(key));
  return node != nullptr ? &node->value : nullptr;
}

}  // namespace

// Used when there is no serializer to count and report the error; the result is "key: message".
void RTIFatalDataError(const Jy::PureString& key, const char* message) {
  Jy::EmbeddedString<1024> text;
  text.format("%n: %n", key, Jy::PureString(message));
  fatalWithText(text.view());
}

void RTIDataError(cConfigSerializer* serializer, const Jy::PureString& key, const char* message) {
  // fatalWithText never returns, so DataError is reached only with a serializer.
  if (serializer == nullptr) RTIFatalDataError(key, message);
  serializer->DataError(key, message);
}

bool cConfigSerializer::IsPlainName(const Jy::PureString& name) {
  // A plain name is nonempty and does not start with a slash or backslash. It holds no '|',
  // backslash, NUL or "..". So "menus/main.cfg" passes, while "../main.cfg", "/main.cfg" and
  // "a..b" fail.
  if (name.length <= 0 || name.data[0] == '/' || name.data[0] == '\\') return false;
  for (std::int32_t i = 0; i < name.length; ++i) {
    const char c = name.data[i];
    if (c == '|' || c == '\\' || c == 0) return false;
    if (c == '.' && i + 1 < name.length && name.data[i + 1] == '.') return false;
  }
  return true;
}

// The shared loader wins when it is set; otherwise the serializer's own loader is used.
cConfigSerializer::cConfigSerializer()
    : mFileSystem(Jy::fileSystem), mLoader(gGUIConfigLoader != nullptr ? gGUIConfigLoader : &mOwnLoader) {}

cConfigSerializer::~cConfigSerializer() { ReleaseFiles(); }

void cConfigSerializer::SetFileSystem(Jy::FileSystem* fileSystem) { mFileSystem = fileSystem; }

// ---------------------------------------------------------------- builds

bool cConfigSerializer::Create(const Jy::PureString& path) {
  Reset();
  // A default directory already set by the caller is kept. Only a directory set here is cleared
  // when the build ends.
  const bool ownDirectory = mDefaultDirectory.length == 0 && !mDefaultDirectoryTooLong;
  if (ownDirectory) SetupDefaultPath(path);
  mRootFile = path;
  // Handed back however the build ends (a fatal-stop handler may unwind).
  struct Finish {
    cConfigSerializer& serializer;
    Jy::Config* config;
    bool ownDirectory;
    // Runs on return and also while unwinding from a fatal-stop handler that throws. It returns
    // the included files and the root config to the loader.
    ~Finish() {
      if (ownDirectory) serializer.ClearDefaultPath();
      serializer.ReleaseFiles();
      if (config != nullptr) serializer.mLoader->ReleaseConfig(*config);
      serializer.mRootFile = Jy::PureString();
    }
  } finish{*this, mLoader->LoadConfig(path, mFileSystem), ownDirectory};
  // With an empty key and a path that Reset emptied, the report reads "file: the file cannot be
  // loaded".
  if (finish.config == nullptr) {
    DataError(Jy::PureString(), "the file cannot be loaded");
    return false;
  }
  // Every object is created first, so references to objects further down the file or in includes
  // find their targets when resolved.
  CreateFrom(*finish.config);
  ResolveReferences();
  return true;
}

void cConfigSerializer::Create(Jy::Config& config) { Create(config, Jy::PureString()); }

// The caller keeps the config. The file name only labels errors and lets includes detect that they
// reach back to it.
void cConfigSerializer::Create(Jy::Config& config, const Jy::PureString& file) {
  Reset();
  mRootFile = file;
  CreateFrom(config);
  ResolveReferences();
  ReleaseFiles();
  mRootFile = Jy::PureString();
}

// Fills the given object from the config's first object entry instead of creating new root
// objects.
void cConfigSerializer::SerializeRoot(Jy::Config& config, cObjectPtr object) {
  Reset();
  SerializeFrom(config, object);
  ResolveReferences();
  ReleaseFiles();
}

// The default directory and mOutsideData outlive Reset. Zeroing mCreated restarts the per-build
// object limit.
void cConfigSerializer::Reset() {
  ReleaseFiles();
  mObjectStack.removeAll();
  mObjects.removeAll();
  mConstants.removeAll();
  mTemplates.removeAll();
  mReferences.removeAll();
  mRootObjects.removeAll();
  mIncludeChain.removeAll();
  mActiveTemplates.removeAll();
  mCurrentPath.length = 0;
  mDataErrors = 0;
  mCreated = 0;
}

void cConfigSerializer::ReleaseFiles() {
  // Constant and template entries point into these configs.
  for (Jy::Config* file : mIncludedFiles) mLoader->ReleaseConfig(*file);
  mIncludedFiles.removeAll();
}

void cConfigSerializer::SetupDefaultPath(const Jy::PureString& path) {
  // Keeps the path up to and including its last '|', '/' or '\\'. "ui/menus/main.cfg" gives
  // "ui/menus/", and "main.cfg" gives an empty directory.
  std::int32_t end = path.length;
  while (end > 0 && path.data[end - 1] != '|' && path.data[end - 1] != '/' && path.data[end - 1] != '\\')
    --end;
  // A directory too long to store is remembered by the flag, and IncludeFile then refuses every
  // include.
  mDefaultDirectoryTooLong = end > kIncludePathCapacity;
  mDefaultDirectory.set(mDefaultDirectoryTooLong ? Jy::PureString() : Jy::PureString(path.data, end));
}

void cConfigSerializer::ClearDefaultPath() {
  mDefaultDirectory.length = 0;
  mDefaultDirectoryTooLong = false;
}

void cConfigSerializer::CreateFrom(const Jy::Config& config) { Walk(config, cObjectPtr()); }

void cConfigSerializer::SerializeFrom(const Jy::Config& config, cObjectPtr object) { Walk(config, object); }

// Text nodes become constants, and structs become templates, includes or objects. Other values are
// skipped. Constants and templates are visible only to the nodes after them.
void cConfigSerializer::Walk(const Jy::Config& config, cObjectPtr fill) {
  for (const Jy::ConfigNode& node : config.nodes) {
    const Jy::ConfigValue& value = node.value;
    if (value.isText()) {
      CreateConstant(node);
    } else if (value.isStruct() && value.structure != nullptr) {
      if (node.name == "Templates") {
        CreateTemplatesFrom(*value.structure);
      } else if (node.name == "Includes") {
        IncludeFilesFrom(*value.structure);
      } else if (fill.mObject == nullptr) {
        // New top-level objects must be usable as mRootClass.
        const cObjectPtr object = CreateObject(node, mRootClass);
        if (object.mObject != nullptr) mRootObjects.add(object);
      } else {
        // Only the first object entry fills the given object.
        if (CreateObject(node, fill).mObject != nullptr) mRootObjects.add(fill);
        return;
      }
    }
  }
}

// Only structure entries become templates. Non-struct entries are skipped silently.
void cConfigSerializer::CreateTemplatesFrom(const Jy::Config& templates) {
  for (const Jy::ConfigNode& node : templates.nodes) {
    if (!node.value.isStruct() || node.value.structure == nullptr) continue;
    if (node.name.length > kNameCapacity) {
      DataError(node.name, "a template name is longer than 64 characters");
      continue;
    }
    // Duplicate names are all kept, but FindTemplate returns the first, so a later duplicate is
    // never used.
    sTemplateEntry& entry = mTemplates.add();
    entry.name.set(node.name);
    entry.value = &node.value;
  }
}

void cConfigSerializer::IncludeFilesFrom(const Jy::Config& includes) {
  // Entry names are ignored; each text value is one file. Other values are skipped.
  for (const Jy::ConfigNode& node : includes.nodes) {
    if (node.value.isText()) IncludeFile(node.value.text());
  }
}

void cConfigSerializer::IncludeFile(const Jy::PureString& text) {
  Jy::EmbeddedString<kPathCapacity> message;
  const Jy::PureString directory = mDefaultDirectory.view();
  // Outside data may only include plain names, which rules out absolute paths, '|' and "..".
  if (mOutsideData && !IsPlainName(text)) {
    message.format("include \"%n\" refused: only plain file names", Jy::fstring(text, -1));
    DataError("Includes", Jy::StringZeroTerminator<kPathCapacity + 1>(message.view()).result);
    return;
  }
  // A name is used as written when no directory is set or it already starts with that directory.
  // With directory "ui/", "menu.cfg" becomes "ui/menu.cfg" and "ui/menu.cfg" stays as is.
  const bool asWritten = (directory.length == 0 && !mDefaultDirectoryTooLong) || startsWith(text, directory);
  // The sum is taken in 64 bits so two large lengths cannot overflow before the limit check.
  const std::int64_t length =
      static_cast<std::int64_t>(text.length) + (asWritten ? 0 : static_cast<std::int64_t>(directory.length));
  if (mDefaultDirectoryTooLong || length > kIncludePathCapacity) {
    message.format("include \"%n\" refused: its path is longer than %n characters", Jy::fstring(text, -1),
                   kIncludePathCapacity);
    DataError("Includes", Jy::StringZeroTerminator<kPathCapacity + 1>(message.view()).result);
    return;
  }
  Jy::EmbeddedString<kIncludePathCapacity> path;
  if (asWritten) {
    path.set(text);
  } else {
    path.format("%n%n", directory, text);
  }
  // Only the root file and the files being included right now count. The same file included twice
  // side by side is loaded twice, but a file that reaches itself is refused.
  bool onChain = path.view() == mRootFile;
  for (const auto& file : mIncludeChain) onChain = onChain || file.view() == path.view();
  if (onChain || mIncludeChain.count >= kMaxIncludeDepth) {
    if (onChain) {
      message.format("include \"%n\" refused: the file includes itself", path.view());
    } else {
      message.format("include \"%n\" refused: includes nest deeper than %n files", path.view(),
                     kMaxIncludeDepth);
    }
    DataError("Includes", Jy::StringZeroTerminator<kPathCapacity + 1>(message.view()).result);
    return;
  }
  Jy::Config* file = mLoader->LoadConfig(path.view(), mFileSystem);
  if (file == nullptr) {
    message.format("include \"%n\" cannot be loaded", path.view());
    DataError("Includes", Jy::StringZeroTerminator<kPathCapacity + 1>(message.view()).result);
    return;
  }
  // The config stays loaded until ReleaseFiles. The chain entry lasts only while its contents are
  // walked.
  mIncludedFiles.add(file);
  mIncludeChain.add(path);
  // Objects in an included file are always created as new root objects, even during SerializeRoot,
  // because this goes through CreateFrom with an empty handle.
  CreateFrom(*file);
  mIncludeChain.removeAt(mIncludeChain.count - 1);
}

// ---------------------------------------------------------------- objects

cObjectPtr cConfigSerializer::CreateObject(const Jy::ConfigNode& node, const cClassRTIBase* required) {
  return Build(node.name, &node, node.value, cObjectPtr(), required);
}

cObjectPtr cConfigSerializer::CreateObject(const Jy::PureString& name, const Jy::ConfigValue& value,
                                           const cClassRTIBase* required) {
  return Build(name, nullptr, value, cObjectPtr(), required);
}

// Filling needs both the object and its class. Without them the empty handle comes back with no
// error reported.
cObjectPtr cConfigSerializer::CreateObject(const Jy::ConfigNode& node, cObjectPtr object) {
  if (object.mObject == nullptr || object.mClass == nullptr) return cObjectPtr();
  return Build(node.name, &node, node.value, object, nullptr);
}

cObjectPtr cConfigSerializer::CreateObject(const Jy::PureString& name, const Jy::ConfigValue& value,
                                           cObjectPtr object) {
  if (object.mObject == nullptr || object.mClass == nullptr) return cObjectPtr();
  return Build(name, nullptr, value, object, nullptr);
}

cObjectPtr cConfigSerializer::Build(const Jy::PureString& name, const Jy::ConfigNode* node,
                                    const Jy::ConfigValue& value, cObjectPtr existing,
                                    const cClassRTIBase* required) {
  // When missing is set, TemplateOf has already reported the error.
  bool missing = false;
  const Jy::ConfigValue* templateValue = TemplateOf(name, value, missing);
  if (missing) return cObjectPtr();
  cObjectPtr object = existing;
  // An existing object only has its name pushed. PushCreateObject reports its own failures, and
  // nothing is pushed when it fails, so there is nothing to pop.
  if (object.mObject != nullptr) {
    if (!PushObject(name, object)) {
      DataError(name, "the object's name or path does not fit");
      return cObjectPtr();
    }
  } else {
    object = PushCreateObject(name, value, templateValue, required);
    if (object.mObject == nullptr) return cObjectPtr();
  }
  // The template's keys first; the object's own then also reach the children
  // the template made ("Child:Key").
  if (templateValue != nullptr) {
    // The stack lets TemplateOf refuse a template reached again while it is being applied,
    // directly or through a child object.
    mActiveTemplates.add(templateValue);
    object.SerializeFrom(*templateValue, false, this);
    mActiveTemplates.removeAt(mActiveTemplates.count - 1);
  }
  // Sub-paths are allowed only on top of a template, whose children already exist.
  const bool subPaths = templateValue != nullptr;
  if (node != nullptr) {
    object.SerializeFrom(*node, subPaths, this);
  } else {
    object.SerializeFrom(value, subPaths, this);
  }
  PopObject();
  return object;
}

// Linear search; the first matching name wins.
const Jy::ConfigValue* cConfigSerializer::FindTemplate(const Jy::PureString& name) const {
  for (const sTemplateEntry& entry : mTemplates) {
    if (entry.name == name) return entry.value;
  }
  return nullptr;
}

const Jy::ConfigValue* cConfigSerializer::TemplateOf(const Jy::PureString& name, const Jy::ConfigValue& value,
                                                     bool& missing) {
  missing = false;
  // No "Template" key, or a non-text one, means no template and is no error. The name is not
  // looked up among constants, unlike "Type".
  const Jy::ConfigValue* named = findValue(value, "Template");
  if (named == nullptr || !named->isText()) return nullptr;
  const Jy::ConfigValue* found = FindTemplate(named->text());
  bool nested = false;
  for (const Jy::ConfigValue* active : mActiveTemplates) nested = nested || active == found;
  if (found == nullptr || nested) {
    Jy::EmbeddedString<kPathCapacity> message;
    message.format(found == nullptr ? "no template \"%n\"" : "template \"%n\" is used inside itself",
                   Jy::fstring(named->text(), -1));
    DataError(name, Jy::StringZeroTerminator<kPathCapacity + 1>(message.view()).result);
    missing = true;
    return nullptr;
  }
  return found;
}

// A text "Class" wins over "Type". "Type" goes through GetValue, so with a constant Kind =
// "cButton", Type = Kind names cButton. An unregistered name gives null, with named still set.
cClassRTIBase* cConfigSerializer::ClassOf(const Jy::ConfigValue& value, Jy::PureString& named) const {
  named = Jy::PureString();
  if (const Jy::ConfigValue* literal = findValue(value, "Class"); literal != nullptr && literal->isText()) {
    named = literal->text();
  } else if (const Jy::ConfigValue* typed = findValue(value, "Type"); typed != nullptr) {
    const Jy::ConfigValue& resolved = GetValue(*typed);
    if (resolved.isText()) named = resolved.text();
  }
  if (named.length == 0) return nullptr;
  return cClassRTIRegistry::GetInstance()->GetClass(named);
}

cObjectPtr cConfigSerializer::PushCreateObject(const Jy::PureString& name, const Jy::ConfigValue& value,
                                               const Jy::ConfigValue* templateValue,
                                               const cClassRTIBase* required) {
  Jy::PureString named;
  cClassRTIBase* cls = templateValue != nullptr ? ClassOf(*templateValue, named) : nullptr;
  // A template that names no class leaves the choice to the object.
  if (named.length == 0) cls = ClassOf(value, named);

  // The first failing check sets the message, in this order: no name, unknown class, abstract
  // class, wrong kind, name or path too long, object limit. The size checks match PushObject's, so
  // its result is not checked below.
  Jy::EmbeddedString<kPathCapacity> message;
  if (named.length == 0) {
    message.set("no \"Class\" or \"Type\"");
  } else if (cls == nullptr) {
    message.format("no class \"%n\"", Jy::fstring(named, -1));
  } else if (cls->IsAbstract()) {
    message.format("class \"%n\" cannot be created", cls->GetName());
  } else if (!cls->IsUsableAs(required)) {
    message.format("class \"%n\" is no %n", cls->GetName(), required->GetName());
  } else if (name.length > kNameCapacity ||
             mCurrentPath.length + (mCurrentPath.length > 0 ? 1 : 0) + name.length > kPathCapacity) {
    message.set("the object's name or path does not fit");
  } else if (mCreated >= (mOutsideData ? kMaxOutsideObjects : kMaxObjects)) {
    message.format("more than %n objects in one file", mOutsideData ? kMaxOutsideObjects : kMaxObjects);
  }
  if (message.length > 0) {
    DataError(name, Jy::StringZeroTerminator<kPathCapacity + 1>(message.view()).result);
    return cObjectPtr();
  }
  const cObjectPtr created = cls->CreateObject();
  // Counted before the null check, so a class that makes no object still uses up the limit.
  ++mCreated;
  if (created.mObject == nullptr) {
    DataError(name, "the class made no object");
    return cObjectPtr();
  }
  PushObject(name, created);
  return created;
}

// ---------------------------------------------------------------- paths

bool cConfigSerializer::PushObject(const Jy::PureString& name, cObjectPtr object) {
  if (name.length < 0 || name.length > kNameCapacity) return false;
  const std::int32_t separator = mCurrentPath.length > 0 ? 1 : 0;
  if (mCurrentPath.length + separator + name.length > kPathCapacity) return false;

  sObjectStackInfo& entry = mObjectStack.add();
  entry.object = object;
  entry.name.set(name);

  if (separator != 0) mCurrentPath.data[mCurrentPath.length++] = ':';
  if (name.length > 0) {
    std::memcpy(mCurrentPath.data + mCurrentPath.length, name.data, static_cast<std::size_t>(name.length));
    mCurrentPath.length += name.length;
  }

  sObjectEntry& registered = mObjects.add();
  registered.path.set(mCurrentPath.view());
  registered.object = object;
  return true;
}

void cConfigSerializer::PopObject() {
  if (mObjectStack.count == 0) return;
  const sObjectStackInfo& top = mObjectStack[mObjectStack.count - 1];
  // "Menu:Ok" (7) minus "Ok" (2) gives 5, and dropping the ':' gives "Menu". For the outermost
  // "Menu", 4 - 4 = 0 and nothing more is dropped.
  std::int32_t length = mCurrentPath.length - top.name.length;
  // The ':' before the name, unless the name was the outermost.
  if (length > 0) --length;
  mCurrentPath.length = length < 0 ? 0 : length;
  mObjectStack.removeAt(mObjectStack.count - 1);
}

// Paths are full from the top level, such as "Menu:Ok". The first registered match wins.
cObjectPtr cConfigSerializer::GetObject(const Jy::PureString& path) const {
  for (const sObjectEntry& entry : mObjects) {
    if (entry.path == path) return entry.object;
  }
  return cObjectPtr();
}

Jy::PureString cConfigSerializer::GetCurrentFile() const {
  // Errors name the innermost file being included, else the root file, else an empty but non-null
  // string.
  if (mIncludeChain.count > 0) return mIncludeChain[mIncludeChain.count - 1].view();
  return mRootFile.isNull() ? Jy::PureString("", 0) : mRootFile;
}

// ---------------------------------------------------------------- constants

void cConfigSerializer::CreateConstant(const Jy::ConfigNode& node) {
  // A name too long to store is only a warning, and the constant is dropped.
  if (node.name.length > kNameCapacity) {
    JY_LOG(log_gui_config, Jy::logWarning, "%n: constant %n is longer than %n characters and is not kept",
           GetCurrentFile(), node.name, kNameCapacity);
    return;
  }
  for (sConstEntry& constant : mConstants) {
    // Redefining a name repoints it, so nodes after the redefinition see the new value.
    if (constant.name == node.name) {
      constant.value = &node.value;
      return;
    }
  }
  sConstEntry& constant = mConstants.add();
  constant.name.set(node.name);
  constant.value = &node.value;
}

// Only text is looked up, and only one level deep: a constant whose value names another constant
// is not followed.
const Jy::ConfigValue& cConfigSerializer::GetValue(const Jy::ConfigValue& value) const {
  if (value.isS32() || value.isS64() || value.isFloat()) return value;
  if (!value.isText()) return value;
  const Jy::PureString text = value.text();
  for (const sConstEntry& constant : mConstants) {
    if (constant.name == text) return *constant.value;
  }
  return value;
}

// ---------------------------------------------------------------- references

bool cConfigSerializer::ParseReference(const Jy::PureString& reference,
                                       Jy::EmbeddedString<kPathCapacity>& out) const {
  // References without leading ':' are absolute paths. Each leading ':' drops one segment from the
  // current path. From "Menu:Ok", ":Cancel" gives "Menu:Cancel" and "::Cancel" fails. From
  // "Menu:Ok:Label", "::Cancel" gives "Menu:Cancel".
  std::int32_t climbs = 0;
  while (climbs < reference.length && reference.data[climbs] == ':') ++climbs;
  const Jy::PureString rest(reference.data + climbs, reference.length - climbs);
  if (climbs == 0) {
    if (reference.length > kPathCapacity) return false;
    out.set(reference);
    return true;
  }
  // Each ':' leaves one enclosing object; there must be one to leave.
  std::int32_t length = mCurrentPath.length;
  for (std::int32_t i = 0; i < climbs; ++i) {
    do {
      --length;
    } while (length >= 0 && mCurrentPath.data[length] != ':');
    if (length < 0) return false;
  }
  // Checked in 64 bits so the sum cannot overflow before the capacity test.
  if (static_cast<std::int64_t>(length) + 1 + rest.length > kPathCapacity) return false;
  std::memcpy(out.data, mCurrentPath.data, static_cast<std::size_t>(length));
  out.data[length] = ':';
  if (rest.length > 0) std::memcpy(out.data + length + 1, rest.data, static_cast<std::size_t>(rest.length));
  out.length = length + 1 + rest.length;
  return true;
}

void cConfigSerializer::AddReference(cObjectPtr owner, cReferencedRTIProperty* property,
                                     const Jy::PureString& path) {
  // The owner path is stored so a later class mismatch can be reported where the reference stands.
  // An unparsable reference stays in the list as unresolvable. It is only warned about, and the
  // property later receives an empty handle.
  if (property == nullptr) return;
  sReferenceEntry& entry = mReferences.add();
  entry.owner = owner;
  entry.property = property;
  entry.ownerPath.set(mCurrentPath.view());
  entry.resolvable = ParseReference(path, entry.path);
  if (!entry.resolvable) {
    entry.path.length = 0;
    JY_LOG(log_gui_config, Jy::logWarning,
           "%n: %n: %n: reference \"%n\" names nothing (it climbs above the top level or is too long)",
           GetCurrentFile(), mCurrentPath.view(), property->GetName(), path);
  }
}

void cConfigSerializer::ResolveReferences() {
  // A path that names no object resolves to the empty handle with no error. Only an object of the
  // wrong class is a data error.
  for (sReferenceEntry& entry : mReferences) {
    cObjectPtr target = entry.resolvable ? GetObject(entry.path.view()) : cObjectPtr();
    const cClassRTIBase* required = entry.property->GetReferenceClass();
    if (target.mObject != nullptr && (target.mClass == nullptr || !target.mClass->IsUsableAs(required))) {
      // Reported where the reference stands.
      mCurrentPath.set(entry.ownerPath.view());
      Jy::EmbeddedString<kPathCapacity * 2> message;
      message.format("\"%n\" is a %n, not a %n", entry.path.view(),
                     target.mClass != nullptr ? target.mClass->GetName() : Jy::PureString("?"),
                     required != nullptr ? required->GetName() : Jy::PureString("?"));
      DataError(entry.property->GetName(),
                Jy::StringZeroTerminator<kPathCapacity * 2 + 1>(message.view()).result);
      // The path goes back to empty, as it stands after a build once every object is popped.
      mCurrentPath.length = 0;
      target = cObjectPtr();
    }
    entry.property->ResolveReference(entry.owner, target);
  }
}

// ---------------------------------------------------------------- errors

void cConfigSerializer::DataError(const Jy::PureString& key, const char* message) {
  // Formats "file: path:key: message", and just "file: message" when both path and key are empty.
  // With only one of them, no ':' joins them. A file with no name shows as "(configuration)".
  ++mDataErrors;
  Jy::EmbeddedString<1024> text;
  const Jy::PureString file = GetCurrentFile();
  const Jy::PureString path = mCurrentPath.view();
  const Jy::PureString shownFile = file.length > 0 ? file : Jy::PureString("(configuration)");
  const Jy::PureString separator =
      path.length > 0 && key.length > 0 ? Jy::PureString(":") : Jy::PureString("");
  if (path.length == 0 && key.length == 0) {
    text.format("%n: %n", shownFile, Jy::PureString(message));
  } else {
    text.format("%n: %n%n%n: %n", shownFile, path, separator, key, Jy::PureString(message));
  }
  // Outside configuration stops here, so logging and the player warning happen only for outside
  // data.
  if (!mOutsideData) fatalWithText(text.view());
  JY_LOG(log_gui_config, Jy::logError, "%n", text.view());
  // A downloaded file's fault is the player's to see, once a run however
  // often the file is read again.
  warnFileFault(shownFile, text.view());
}
