#pragma once

#include "jy/core/IString.h"
#include "jy/core/String.h"

namespace Jy {

class InputStream;
class LoadEvents;

// A resource that comes from a file (or, unnamed, makes itself): collected
// in a LoadRepository and loaded with the others of its set.
class Loadable {
 public:
  Loadable() = default;
  Loadable(const Loadable&) = delete;
  Loadable& operator=(const Loadable&) = delete;
  virtual ~Loadable() = default;

  // True when the loadable copes with a file stream that fails part-way
  // (its reads answer short and it returns false): the recoverable mode of
  // LoadRepository::load_ then hands it the file's own stream; every other
  // loadable gets the whole file, read and checked first, from memory.
  virtual bool loadableCanHandleLoadError() const { return false; }
  // Loads an unnamed loadable (through loadableLoadUnnamed, so that a
  // loadable overriding the load from a file hides nothing).
  bool loadableLoad(LoadEvents* events) { return loadableLoadUnnamed(events); }
  // The default is a broken precondition.
  virtual bool loadableLoadUnnamed(LoadEvents* events);
  // Loads from the opened file. The default is a broken precondition.
  virtual bool loadableLoad(const PureString& path, InputStream& stream, LoadEvents* events);
  // Frees what a load produced.
  virtual void loadableDestroy() = 0;
  virtual std::int32_t loadSize(std::int32_t size) { return size; }
  // Called when the loadable is added to a repository.
  virtual void addExternal() {}

  // Interns the new name before the old one is released, so setting the
  // name a loadable has keeps its entry alive; null text makes it unnamed.
  void setName(const PureString& name);
  const IString& name() const { return name_; }

 private:
  IString name_;
};

}  // namespace Jy
