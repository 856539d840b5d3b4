// Material libraries: entries refer to the model's materials by position,
// hold one reference each, and a record naming no material empties the
// library instead of reading past the table.
#include "jy/render/MaterialLib.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "tests/support/PlainMaterial.h"

namespace {

using Jy::Material;
using Jy::SharedPointer;

// Builds a 32-bit little-endian count followed by one 32-bit position per entry, so record(3, {2,
// 0, 2}) is 16 bytes; count and positions need not agree, which lets tests describe broken
// records.
std::vector<std::uint8_t> record(std::uint32_t count, std::initializer_list<std::int32_t> positions) {
  std::vector<std::uint8_t> bytes;
  const auto put = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  put(count);
  for (std::int32_t p : positions) put(static_cast<std::uint32_t>(p));
  return bytes;
}

bool load(Jy::MaterialLib& library, const std::vector<std::uint8_t>& bytes,
          const Jy::DynamicArray<SharedPointer<Material>>& table) {
  Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return library.load(stream, table);
}

class MaterialLibTest : public ::testing::Test {
 protected:
  // Three named materials at positions 0 to 2 and an empty slot at 3; each filled slot is held
  // once by the table.
  void SetUp() override {
    for (const char* name : {"a", "b", "c"})
      table.add(SharedPointer<Material>(new JyTest::PlainMaterial(name)));
    table.add();  // a slot left empty
  }
  Jy::DynamicArray<SharedPointer<Material>> table;
};

TEST_F(MaterialLibTest, EntriesReferToTheTableByPosition) {
  Jy::MaterialLib library;
  ASSERT_TRUE(load(library, record(3, {2, 0, 2}), table));
  ASSERT_EQ(library.materials.count, 3);
  EXPECT_EQ(library.materials[0].get(), table[2].get());
  EXPECT_EQ(library.materials[1].get(), table[0].get());
  EXPECT_EQ(table[2]->referenceCount, 3);  // the table's and two entries'

  // A shorter record releases what falls off the end.
  ASSERT_TRUE(load(library, record(1, {1}), table));
  ASSERT_EQ(library.materials.count, 1);
  EXPECT_EQ(library.materials[0].get(), table[1].get());
  EXPECT_EQ(table[2]->referenceCount, 1);
  EXPECT_EQ(table[0]->referenceCount, 1);

  // Count 0 empties the library.
  ASSERT_TRUE(load(library, record(0, {}), table));
  EXPECT_EQ(library.materials.count, 0);
  EXPECT_EQ(table[1]->referenceCount, 1);
}

TEST_F(MaterialLibTest, PositionsOutsideTheTableOrCountsBeyondTheDataFail) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // The count 0x40000001 times 4 bytes is 2^32 + 4, which wraps to 4 in 32 bits, the size of the
  // one position present; the load must still fail.
  const Case cases[] = {
      {"position past the table", record(2, {0, 4})},
      {"negative position", record(1, {-1})},
      {"empty slot", record(1, {3})},
      {"count beyond the data", record(3, {0, 1})},
      {"count that overflows", record(0x40000001u, {0})},
  };
  for (const Case& c : cases) {
    Jy::MaterialLib library;
    // A valid load comes first, so a failure must also release the entry already held, bringing
    // table[0] back to one reference.
    ASSERT_TRUE(load(library, record(1, {0}), table));
    EXPECT_FALSE(load(library, c.bytes, table)) << c.what;
    EXPECT_EQ(library.materials.count, 0) << c.what;
    EXPECT_EQ(table[0]->referenceCount, 1) << c.what;
  }
}

// The meta form registers each material in order through the meta's add.
struct RecordingMeta final : Jy::MaterialTable {
  Jy::DynamicArray<SharedPointer<Material>> materials;
  std::vector<Material*> added;
  // Returns the new entry's position, starting at 0.
  std::int32_t add(Material& m) override {
    added.push_back(&m);
    return static_cast<std::int32_t>(added.size()) - 1;
  }
};

TEST_F(MaterialLibTest, AddToRegistersEveryMaterialInOrder) {
  RecordingMeta meta;
  // The meta's table copies the fixture's, so positions 1 and 0 name b and a.
  meta.materials = table;
  Jy::MaterialLib library;
  const std::vector<std::uint8_t> bytes = record(2, {1, 0});
  Jy::MemoryInputStream s(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  // Loaded through the meta's table; addTo then hands each entry to add in library order.
  ASSERT_TRUE(library.load(s, meta));
  library.addTo(meta);
  EXPECT_EQ(meta.added, (std::vector<Material*>{table[1].get(), table[0].get()}));
}

}  // namespace
