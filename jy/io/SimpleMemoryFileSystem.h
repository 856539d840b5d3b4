#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "jy/io/FileSystem.h"
#include "jy/io/InputStream.h"

namespace Jy {

// A file system over memory blocks the caller registers by name, through
// which the package layer opens an archive held in memory (a package just
// downloaded into a buffer): register the buffer as "X.jyp", then list or open
// "X.jyp|" and "X.jyp|entry". Names are matched byte for byte; nothing is
// prepared or normalised. The blocks stay the caller's and must outlive
// every stream opened on them. No lock: one thread uses it.
class SimpleMemoryFileSystem : public FileSystem {
 public:
  struct Node {
    String name;
    // Borrowed.
    const std::uint8_t* data = nullptr;
    std::int32_t size = 0;
  };

  // A stream slot; free while not handed out.
  class InputNode : public MemoryInputStream {
   public:
    bool used = false;
  };

  DynamicArray<Node> nodes;
  InputNode* slots = nullptr;
  std::int32_t slotCount = 0;

  SimpleMemoryFileSystem() = default;
  ~SimpleMemoryFileSystem() override;

  // Registers a block under a name (no copy). The first node of a name is
  // the one found.
  void addFile(const PureString& name, const void* data, std::int32_t size);

  // Rebuilds the slots, all free; cached packages held in the old ones are
  // closed first.
  void setNMaxOpenedFiles(std::int32_t count) override;
  // Only names with "|": the entries below the directory after it, at every
  // depth, with their paths from there (depth is not used).
  std::int32_t getFileList(PureString name, DynamicArray<String>& list, std::int32_t depth) override;
  void getInformation(PureString name, FileSystemEntryInformation& information) override;
  bool exists(PureString name) override;
  std::int32_t eexists(PureString name) override;
  InputStream* open(PureString name) override;
  InputStream* eopen(PureString name) override;
  void close(InputStream& stream) override;
  // Closes the cached packages held in its slots, forgets the nodes and
  // drops the slots.
  void destroy() override;
  // Closes every cached package, those of other file systems included.
  void closeCached() override;

  // The first node of that name, or null.
  const Node* findNode(const PureString& name) const;

 private:
  InputStream* openNode(const PureString& name);
  void destroySlots();
};

}  // namespace Jy
