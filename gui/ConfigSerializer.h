#pragma once

#include <cstdint>

#include "gui/ClassRTIObjectPtr.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Config.h"
#include "jy/core/String.h"

// Builds graphs of run-time objects from configuration files. Every object it
// builds or fills is registered under its path, the names of the enclosing
// objects and its own joined by ':', so that keys and references can reach it
// by name. A short-lived object on the caller's stack; it never owns the
// objects.
//
// This holds the object stack, the path table and the named constants, which
// the class-side property walk and the property kinds read.
class cConfigSerializer {
 public:
  static constexpr std::int32_t kNameCapacity = 64;
  static constexpr std::int32_t kPathCapacity = 256;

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

  cConfigSerializer() = default;
  cConfigSerializer(const cConfigSerializer&) = delete;
  cConfigSerializer& operator=(const cConfigSerializer&) = delete;

  // Empties the object stack, the path table, the constants and the current
  // path.
  void Reset();

  // Makes the object the innermost one being built and registers it under the
  // current path extended by its name. False, with nothing changed, when the
  // name or the extended path does not fit its buffer: a cut path could name
  // another object.
  bool PushObject(const Jy::PureString& name, cObjectPtr object);
  // Leaves the innermost object; the path shrinks back to its enclosing one.
  void PopObject();
  std::int32_t GetDepth() const { return mObjectStack.count; }

  // The path of the innermost object being built ("" at the top level).
  Jy::PureString GetCurrentPath() const { return mCurrentPath.view(); }
  // The first object registered under exactly that path; empty when none.
  cObjectPtr GetObject(const Jy::PureString& path) const;
  std::int32_t GetObjectCount() const { return mObjects.count; }

  // A named constant: the entry's value is what later uses of its name
  // stand for; a later constant of the same name replaces it. The value must
  // stay loaded while the serializer uses it. Names that do not fit are not
  // kept.
  void CreateConstant(const Jy::ConfigNode& node);
  // The value to use for a scalar: a number stays itself; text that names a
  // constant gives the constant's value; anything else stays itself.
  const Jy::ConfigValue& GetValue(const Jy::ConfigValue& value) const;

 private:
  Jy::DynamicArray<sObjectStackInfo> mObjectStack;
  Jy::DynamicArray<sObjectEntry> mObjects;
  Jy::DynamicArray<sConstEntry> mConstants;
  Jy::EmbeddedString<kPathCapacity> mCurrentPath;
};
