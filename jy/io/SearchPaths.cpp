/*
 * Keeps search-path prefixes free of duplicates and joins a name to one of them, testing existence
 * under every prefix but the last.
 */
#include "jy/io/SearchPaths.h"

namespace Jy {

void addSearchPathOnce(DynamicArray<String>& paths, const PureString& path) {
  for (const String& existing : paths) {
    if (existing == path) return;
  }
  paths.add(String(path));
}

String resolveInSearchPaths(const DynamicArray<String>& paths, const PureString& name, FileSystem& files) {
  String path;
  if (paths.count == 0) {
    path = name;
    return path;
  }
  // With paths "a/" and "b/", "a/x" is returned if present, else "b/x" unchecked.
  for (std::int32_t i = 0; i + 1 < paths.count; ++i) {
    path = paths[i];
    path += name;
    if (files.exists(path)) return path;
  }
  path = paths[paths.count - 1];
  path += name;
  return path;
}

}  // namespace Jy
