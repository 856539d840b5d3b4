#pragma once

#include <atomic>
#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "jy/load/Loadable.h"

namespace Jy {

class LoadEvents;

// A set of loadables loaded together, in name order, through the file
// system, and the search paths their names are looked up under. Does not
// own the loadables. One thread at a time; no lock.
class LoadRepository {
 public:
  LoadRepository() = default;
  LoadRepository(const LoadRepository&) = delete;
  LoadRepository& operator=(const LoadRepository&) = delete;

  // Appends the loadable, then calls its addExternal().
  void add(Loadable& loadable);
  void add(const PureString& name, Loadable& loadable);
  // Appends a search path unless an equal one is present.
  void addSearchPath(const PureString& path);
  // Empties the set; the search paths stay.
  void removeAll();

  // Loads every loadable of the set and empties it. With k search paths a
  // name is looked for (exists) under the first k - 1 in turn and otherwise
  // taken under the last one untested. A set the loads add to is loaded in
  // further passes. A stop request of the listener ends the load between
  // loadables (the rest stay unloaded) with true.
  //
  // Not recoverable: a file that cannot be opened, or a load that answers
  // false, stops the program (the program's own data). Recoverable: the file
  // is opened with eopen when the loadable copes with a failing stream, or
  // else read whole (and decompressed) first; a file that cannot be had or a
  // load that answers false destroys the failed loadable and every one
  // loaded before it in this call, empties the set and answers false.
  bool load_(LoadEvents* events, bool recoverable);

  std::int32_t count() const { return loadables_.count; }
  // Loadables added and loaded since the last resetCounts(), for another
  // thread to follow a load by.
  std::int32_t addedCount() const { return added_.load(std::memory_order_relaxed); }
  std::int32_t loadedCount() const { return loaded_.load(std::memory_order_relaxed); }
  void resetCounts() {
    added_.store(0, std::memory_order_relaxed);
    loaded_.store(0, std::memory_order_relaxed);
  }
  Loadable& operator[](std::int32_t index) const { return *loadables_[index]; }
  const DynamicArray<String>& searchPaths() const { return searchPaths_; }

  // The path a name is opened under (see load_).
  String resolve(const PureString& name) const;

 private:
  bool loadOne(Loadable& loadable, LoadEvents* events, bool recoverable);

  DynamicArray<String> searchPaths_;
  DynamicArray<Loadable*> loadables_;
  std::atomic<std::int32_t> added_{0};
  std::atomic<std::int32_t> loaded_{0};
};

}  // namespace Jy
