// The platform config reader on outside text in its three dialects. The tree
// must be well formed (every link in range, each node reached once from the
// root), and in the standard dialect what the writer makes of the tree must
// read back as the same tree.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzGuard.h"
#include "platformlib/io/ConfigFile.h"
#include "platformlib/io/DataBuffer.h"

namespace {

using PlatformLib::ConfigFile;
using PlatformLib::ConfigNode;
using PlatformLib::ConfigPosition;
using PlatformLib::DataBuffer;
using PlatformLib::PPtr;
using PlatformLib::ReadBuffer;

// Each view is written as "length:bytes", so names or values containing ':', '(' or ')' cannot
// make two different trees read as one text. A negative length writes only the number.
void appendView(std::string& out, const Jy::PureString& view) {
  out += std::to_string(view.length);
  out += ':';
  if (view.length > 0) out.append(view.data, static_cast<std::size_t>(view.length));
}

// The reachable tree in preorder, without recursion (nesting may be deep).
std::string describe(const ConfigPosition& root, const ConfigFile& file) {
  std::string out;
  if (!root.IsValid()) return out;
  // One flag per node index. A second visit to any node fails the check, which catches cycles and
  // shared children.
  std::vector<bool> seen(static_cast<std::size_t>(file.GetNodeCount()), false);
  std::vector<ConfigPosition> stack{root};
  while (!stack.empty()) {
    const ConfigPosition at = stack.back();
    stack.pop_back();
    // An invalid position is the closing mark pushed after a container opens, and popping it
    // writes ')'.
    if (!at.IsValid()) {
      out += ')';
      continue;
    }
    FUZZ_CHECK(!seen[at.index]);
    seen[at.index] = true;
    const ConfigNode* node = at.GetNode();
    // The letters are N for a null value, V for a value, A for an array and S for a struct.
    out += node->IsValue() ? (node->IsNull() ? 'N' : 'V') : (node->IsArray() ? 'A' : 'S');
    appendView(out, node->name);
    if (node->IsValue()) {
      if (!node->IsNull()) appendView(out, node->value);
      continue;
    }
    out += '(';
    // The closing mark is pushed before the children, so it pops only after all of them.
    stack.push_back(ConfigPosition());  // closes the container
    std::vector<ConfigPosition> children;
    for (ConfigPosition child = at.FirstChild(); child.IsValid(); child = child.NextSibling()) {
      FUZZ_CHECK(child.GetNode()->parent == at.index);
      // Capping the sibling chain at the node count turns a cycle in the sibling links into a
      // failed check instead of an endless loop.
      FUZZ_CHECK(children.size() < seen.size());
      children.push_back(child);
    }
    // Pushing the children in reverse makes the first child pop first, which keeps the output in
    // document order.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

// Writes the children of root with the writer; false when a text could not
// be carried.
bool writeTree(const ConfigPosition& root, ConfigFile& writer) {
  bool intact = true;
  struct Frame {
    ConfigPosition next;
    bool isArray;
  };
  // Each frame holds the next sibling to write and whether its container is an array. The root's
  // own frame comes first.
  std::vector<Frame> stack{{root.FirstChild(), false}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (!frame.next.IsValid()) {
      const bool isArray = frame.isArray;
      stack.pop_back();
      // Only nested containers get an End call, because the root's children are written at the top
      // level.
      if (!stack.empty()) isArray ? writer.EndArray() : writer.EndStruct();
      continue;
    }
    const ConfigPosition at = frame.next;
    // The frame is advanced before any push_back, since growing the stack may move it and leave
    // the frame reference dangling.
    frame.next = at.NextSibling();
    const ConfigNode* node = at.GetNode();
    if (node->IsValue()) {
      // The call comes before the '&& intact', so later values are still written after one fails.
      intact = writer.AddValue(node->name, node->value) && intact;
    } else {
      intact = (node->IsArray() ? writer.AddArray(node->name) : writer.AddStruct(node->name)) && intact;
      stack.push_back({at.FirstChild(), node->IsArray()});
    }
  }
  return intact;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  JyFuzz::guard([&] {
    // The first byte picks one of the three dialects, and the remaining bytes are the text.
    const auto format = static_cast<PlatformLib::eConfigFormat>(data[0] % 3);
    ConfigFile file;
    PPtr<DataBuffer> text = DataBuffer::Copy(data + 1, static_cast<std::int32_t>(size - 1));
    if (!file.Parse(ReadBuffer(text.Get()), format)) {
      // A failed parse must leave no valid root behind.
      FUZZ_CHECK(!file.GetRoot().IsValid());
      return;
    }
    // Every stored link must be kNone or a real node index. This is checked before describe
    // follows any link.
    for (std::int32_t i = 0; i < file.GetNodeCount(); ++i) {
      const ConfigNode* node = file.GetNode(static_cast<std::uint16_t>(i));
      for (std::uint16_t link : {node->parent, node->firstChild, node->nextSibling}) {
        FUZZ_CHECK(link == ConfigNode::kNone || link < file.GetNodeCount());
      }
    }
    const std::string tree = describe(file.GetRoot(), file);
    if (format != PlatformLib::eConfigFormatStandard) return;

    ConfigFile writer;
    // When a text could not be carried, the written tree would differ, so the round-trip check is
    // skipped.
    if (!writeTree(file.GetRoot(), writer)) return;
    ConfigFile reread;
    // When the writer produced no buffer, an empty one is parsed instead, so the reparse still
    // runs.
    PPtr<DataBuffer> written(writer.GetOutputBuffer() != nullptr
                                 ? static_cast<DataBuffer*>(writer.GetOutputBuffer())
                                 : new DataBuffer(0));
    FUZZ_CHECK(reread.Parse(ReadBuffer(written.Get())));
    // The reread tree must describe identically to the first, byte for byte.
    FUZZ_CHECK(describe(reread.GetRoot(), reread) == tree);
  });
  return 0;
}
