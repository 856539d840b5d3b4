#pragma once

#include <cstdint>

#include "gui/ClassRTIObjectPtr.h"
#include "gui/GUIConfigLoader.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Config.h"
#include "jy/core/String.h"

namespace Jy {
class FileSystem;
}

class cClassRTIBase;
class cReferencedRTIProperty;

// Builds graphs of run-time objects from files of the configuration language.
// A file names the class of every object, sets its properties by name, nests
// objects in objects, shares defaults through templates and named constants,
// pulls in other files and lets any object refer to any other by path:
//
//   Gap = 8                                   # a named constant
//   Includes = { a = "buttons.cfg" }          # handled here, as if it stood here
//   Templates = { Big = { Class = cGUILayoutParam  Weight = 2 } }
//   Menu = {
//     Class = cGUILayoutLinear
//     Padding = Gap
//     Objects = [ { Class = cMyButton } ":Other" "Buttons:Back" ]
//     Params = { Template = Big }
//   }
//
// Every object it builds or fills is registered under its path, the names of
// the enclosing objects and its own joined by ':' (an element of an object
// array is named by the property's key, ':' and its index). References
// resolve once the whole file and its includes are built: an absolute path is
// taken as it is; one with k leading ':' is relative to the referencing
// object (one ':' names its sibling, two its parent's sibling).
//
// A short-lived object on the caller's stack: it never owns the objects it
// builds; the caller takes the root objects. Usable on any one thread at a
// time (the loader thread builds menus while the main thread runs).
//
// Data errors (an object without "Class" or "Type", a class no one
// registered, a template or include that cannot be found, a number that is not
// one) stop the program, naming the file and the object path: the GUI's
// files are the program's own data. A caller reading outside data (a
// download) calls SetOutsideData: each error is then logged to "gui.config"
// and said on standard error (once a run), its object or value skipped, and
// includes must be plain names.
class cConfigSerializer {
 public:
  static constexpr std::int32_t kNameCapacity = 64;
  static constexpr std::int32_t kPathCapacity = 256;
  static constexpr std::int32_t kIncludePathCapacity = 128;
  // Files included inside files included inside ...: at most this many deep.
  static constexpr std::int32_t kMaxIncludeDepth = 16;
  // Objects one build may create: templates that nest templates multiply
  // what a small file makes, and outside data must not make that unbounded.
  static constexpr std::int32_t kMaxObjects = 65536;
  static constexpr std::int32_t kMaxOutsideObjects = 4096;

  struct sObjectStackInfo {
    cObjectPtr object;
    Jy::EmbeddedString<kNameCapacity> name;
  };
  struct sObjectEntry {
    Jy::EmbeddedString<kPathCapacity> path;
    cObjectPtr object;
  };
  struct sConstEntry {
    Jy::EmbeddedString<kNameCapacity> name;
    const Jy::ConfigValue* value = nullptr;
  };
  struct sTemplateEntry {
    Jy::EmbeddedString<kNameCapacity> name;
    const Jy::ConfigValue* value = nullptr;
  };
  struct sReferenceEntry {
    cObjectPtr owner;
    cReferencedRTIProperty* property = nullptr;
    // Absolute; empty when the reference could not be made absolute.
    Jy::EmbeddedString<kPathCapacity> path;
    // The referencing object's path, for messages.
    Jy::EmbeddedString<kPathCapacity> ownerPath;
    bool resolvable = false;
  };

  cConfigSerializer();
  ~cConfigSerializer();
  cConfigSerializer(const cConfigSerializer&) = delete;
  cConfigSerializer& operator=(const cConfigSerializer&) = delete;

  // Builds every object of the file (read through the loader and the file
  // system); includes without a directory are looked up in the file's
  // directory unless one was set. False when the file could not be loaded
  // (outside data only: for the program's own files it is a data error).
  bool Create(const Jy::PureString& path);
  // The same for a configuration the caller loaded; includes are taken as
  // written unless a directory was set. `file` names it in messages.
  void Create(Jy::Config& config);
  void Create(Jy::Config& config, const Jy::PureString& file);
  // Fills an existing object from the first object entry of the
  // configuration (its class is never read from the entry); the objects of
  // any includes before it are created. Later entries are not read.
  void SerializeRoot(Jy::Config& config, cObjectPtr object);

  // The objects made from top-level entries (of included files too), in
  // creation order. Valid until the next build.
  const Jy::DynamicArray<cObjectPtr>& GetRootObjects() const { return mRootObjects; }
  // The first object registered under exactly that path; empty when none.
  cObjectPtr GetObject(const Jy::PureString& path) const;
  std::int32_t GetObjectCount() const { return mObjects.count; }
  // The registered objects in creation order (an object filled or created
  // twice under two paths appears twice).
  cObjectPtr GetObjectAt(std::int32_t index) const {
    return index >= 0 && index < mObjects.count ? mObjects[index].object : cObjectPtr();
  }

  // The value to use for a scalar: a number stays itself; text that names a
  // constant defined so far gives the constant's value; anything else stays
  // itself.
  const Jy::ConfigValue& GetValue(const Jy::ConfigValue& value) const;

  // For properties and classes that build nested objects. A new object named
  // by the node's key (or the given name) from the configuration structure,
  // registered and filled; with `required`, its class must be usable as that
  // class (a data error otherwise, found before anything is created). The
  // empty handle when it was not made (outside data only).
  cObjectPtr CreateObject(const Jy::ConfigNode& node, const cClassRTIBase* required = nullptr);
  cObjectPtr CreateObject(const Jy::PureString& name, const Jy::ConfigValue& value,
                          const cClassRTIBase* required = nullptr);
  // Fills an existing object instead (registered under the name); "Class"
  // and "Type" are not read. Returns the object.
  cObjectPtr CreateObject(const Jy::ConfigNode& node, cObjectPtr object);
  cObjectPtr CreateObject(const Jy::PureString& name, const Jy::ConfigValue& value, cObjectPtr object);
  // Records that the owner's property refers to the object at `path`
  // (relative to the object being built), for resolution after the build.
  void AddReference(cObjectPtr owner, cReferencedRTIProperty* property, const Jy::PureString& path);

  // The path of the innermost object being built ("" at the top level).
  Jy::PureString GetCurrentPath() const { return mCurrentPath.view(); }
  // The file being read ("" for a configuration given by the caller).
  Jy::PureString GetCurrentFile() const;

  // Reports a data error at the object being built, naming the key when one
  // is given: a fatal stop, or for outside data a logged error after which
  // the caller skips what it was reading.
  void DataError(const Jy::PureString& key, const char* message);
  std::int32_t GetDataErrorCount() const { return mDataErrors; }
  void SetOutsideData(bool outside) { mOutsideData = outside; }
  // Every top-level object (of the file and of its includes) must be of
  // this class: a download then cannot make any other registered class,
  // whose constructor may reach services a loader never needs. Null for any.
  void SetRootClass(const cClassRTIBase* required) { mRootClass = required; }
  bool IsOutsideData() const { return mOutsideData; }

  void SetFileSystem(Jy::FileSystem* fileSystem);
  Jy::FileSystem* GetFileSystem() const { return mFileSystem; }
  cGUIConfigLoader& GetLoader() const { return *mLoader; }
  // Reads files through `loader` from now on; null for the serializer's own
  // default loader.
  void SetLoader(cGUIConfigLoader* loader) { mLoader = loader != nullptr ? loader : &mOwnLoader; }
  // The directory of `path` (everything up to its last '|', '/' or '\')
  // becomes the one bare include names are looked up in; empty for a path
  // without one. It stays until cleared.
  void SetupDefaultPath(const Jy::PureString& path);
  void ClearDefaultPath();
  Jy::PureString GetDefaultDirectory() const { return mDefaultDirectory.view(); }

  // The steps of a build, also used directly by tests and fuzzers.
  // Releases included files and empties every table but the settings.
  void Reset();
  // Makes the object the innermost one being built and registers it under the
  // current path extended by its name. False, with nothing changed, when the
  // name or the extended path does not fit its buffer: a cut path could name
  // another object.
  bool PushObject(const Jy::PureString& name, cObjectPtr object);
  // Leaves the innermost object; the path shrinks back to its enclosing one.
  void PopObject();
  std::int32_t GetDepth() const { return mObjectStack.count; }
  // A named constant: the entry's value is what later uses of its name
  // stand for; a later constant of the same name replaces it. The value must
  // stay loaded while the serializer uses it. Names that do not fit are not
  // kept.
  void CreateConstant(const Jy::ConfigNode& node);
  // Makes a reference path absolute against the current path; false when it
  // climbs above the top level or the result does not fit.
  bool ParseReference(const Jy::PureString& reference, Jy::EmbeddedString<kPathCapacity>& out) const;
  // Hands the included files back to the loader.
  void ReleaseFiles();

  // A file name that stays where it is looked up: not empty, no absolute
  // path, no package separator, no backslash, no parent folder.
  static bool IsPlainName(const Jy::PureString& name);

 private:
  void CreateFrom(const Jy::Config& config);
  void SerializeFrom(const Jy::Config& config, cObjectPtr object);
  // The walk over a file's top-level entries: constants, templates and
  // includes, then objects: created, or with `fill` the first one fills it.
  void Walk(const Jy::Config& config, cObjectPtr fill);
  void CreateTemplatesFrom(const Jy::Config& templates);
  void IncludeFilesFrom(const Jy::Config& includes);
  void IncludeFile(const Jy::PureString& text);
  const Jy::ConfigValue* FindTemplate(const Jy::PureString& name) const;
  // The template a structure names, null when it names none; a name no
  // template has is a data error (`missing` set).
  const Jy::ConfigValue* TemplateOf(const Jy::PureString& name, const Jy::ConfigValue& value, bool& missing);
  // The class a structure names ("Class" literally, else "Type" after
  // constants); null when it names none.
  cClassRTIBase* ClassOf(const Jy::ConfigValue& value, Jy::PureString& named) const;
  // Creates and pushes a new object of the class its configuration names;
  // empty after a data error.
  cObjectPtr PushCreateObject(const Jy::PureString& name, const Jy::ConfigValue& value,
                              const Jy::ConfigValue* templateValue, const cClassRTIBase* required);
  cObjectPtr Build(const Jy::PureString& name, const Jy::ConfigNode* node, const Jy::ConfigValue& value,
                   cObjectPtr existing, const cClassRTIBase* required);
  void ResolveReferences();

  Jy::DynamicArray<sObjectStackInfo> mObjectStack;
  Jy::DynamicArray<sObjectEntry> mObjects;
  Jy::DynamicArray<sConstEntry> mConstants;
  Jy::DynamicArray<sTemplateEntry> mTemplates;
  Jy::DynamicArray<sReferenceEntry> mReferences;
  Jy::EmbeddedString<kPathCapacity> mCurrentPath;
  Jy::FileSystem* mFileSystem = nullptr;
  // Up to the include path's capacity: a longer one could compose no include.
  Jy::EmbeddedString<kIncludePathCapacity> mDefaultDirectory;
  bool mDefaultDirectoryTooLong = false;
  Jy::DynamicArray<cObjectPtr> mRootObjects;
  Jy::DynamicArray<Jy::Config*> mIncludedFiles;
  cGUIDefaultConfigLoader mOwnLoader;
  cGUIConfigLoader* mLoader = nullptr;

  // The file being read and the includes it sits in, outermost first.
  Jy::PureString mRootFile;
  Jy::DynamicArray<Jy::EmbeddedString<kIncludePathCapacity>> mIncludeChain;
  bool mOutsideData = false;
  const cClassRTIBase* mRootClass = nullptr;
  std::int32_t mDataErrors = 0;
  std::int32_t mCreated = 0;
  // The templates being applied, innermost last: one may not nest itself.
  Jy::DynamicArray<const Jy::ConfigValue*> mActiveTemplates;
};

// The fatal stop of a data error met without a serializer ("<key>: <message>").
[[noreturn]] void RTIFatalDataError(const Jy::PureString& key, const char* message);
