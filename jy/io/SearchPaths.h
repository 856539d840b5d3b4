#pragma once

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "jy/io/FileSystem.h"

namespace Jy {

// Search paths as the resource registries keep them: in insertion order,
// without duplicates, prefixed to a name by plain concatenation.

// Appends the path unless an equal one is already there.
void addSearchPathOnce(DynamicArray<String>& paths, const PureString& path);

// The path a name is opened under: the name itself without search paths;
// otherwise the first of all but the last path under which `files` has the
// name, else the last path plus the name, unchecked.
String resolveInSearchPaths(const DynamicArray<String>& paths, const PureString& name, FileSystem& files);

}  // namespace Jy
