#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"

namespace Jy {
class Config;
class ConfigNode;
class ConfigValue;
class Texture;
}  // namespace Jy
class cConfigSerializer;
class cCollectionLayoutCreator;

// The layout reader's class object: keys that name no property (the lists)
// go to the reader itself.
using tCLCClassRTI = tForwardingClassRTI<cCollectionLayoutCreator>;

// Chooses the matrix (columns x rows) of a table collection grid and places
// the tables in its rows. A fixed layout is the first of the orientation's
// list ("Landscape", "Portrait": arrays of { X = columns  Y = rows }) that
// takes every table and leaves a cell free; a dynamic one is the 3..14 x
// 3..14 matrix with the largest cell for the area (ties: the one closest in
// shape with the fewest free cells). With "KeepGroupsInLine" the tables of
// one pack stay together in one row.
//
//   CLC = { Class = cCollectionLayoutCreator  KeepGroupsInLine = 1
//           Landscape = [ { X = 3  Y = 2 } { X = 4  Y = 2 } ]  Portrait = [ { X = 2  Y = 3 } ] }
//
// The result holds at most kMaxDim x kMaxDim cells; a list entry outside
// 1..kMaxDim is a fatal configuration error naming its source. Main thread
// only.
class cCollectionLayoutCreator {
  RTI_DECLARE_ROOT_CLASS_KIND(cCollectionLayoutCreator, tCLCClassRTI)

 public:
  static constexpr std::int32_t kMaxDim = 15;
  static constexpr std::int32_t kMinDynamic = 3;
  static constexpr std::int32_t kMaxDynamic = 14;
  // The most cells a grid keeps matrices for.
  static constexpr std::int32_t kMaxCells = 64;
  static constexpr std::uint8_t kNoPack = 255;

  struct sTableInfo {
    std::int32_t contextId = -1;
    std::uint8_t packId = kNoPack;
    Jy::Texture* icon = nullptr;
  };
  struct sLayoutInfo {
    std::int8_t X = 0;
    std::int8_t Y = 0;
  };
  struct sRow {
    std::int32_t cells[kMaxDim] = {};
    std::int32_t fill = 0;
  };

  cCollectionLayoutCreator() = default;
  virtual ~cCollectionLayoutCreator() = default;
  cCollectionLayoutCreator(const cCollectionLayoutCreator&) = delete;
  cCollectionLayoutCreator& operator=(const cCollectionLayoutCreator&) = delete;

  // Reads the GUI configuration folder's file `path` ("%n%n").
  void Initialize(const Jy::PureString& path);
  // "Landscape" or "Portrait" given inline.
  void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer);
  std::int32_t GetMaxSize() const;
  // Chooses the matrix for the tables in an area of width x height, with
  // at most maxCells cells.
  void Create(const Jy::DynamicArray<sTableInfo>& tables, std::int32_t orientation, float width, float height,
              std::int32_t maxCells = kMaxCells);
  // Places the table at `index` (and, keeping packs in line, the rest of
  // its pack) in the first row with room for all of it; moves `index` past
  // them. False when no row has room.
  bool AddTable(std::int32_t& index, const Jy::DynamicArray<sTableInfo>& tables);

  std::int32_t GetColumns() const { return mColumns; }
  std::int32_t GetRows() const { return mRows; }
  std::int32_t GetValidRows() const { return mValidRows; }
  std::int32_t GetLayoutIndex() const { return mLayoutIndex; }
  // The table index in a cell; -1 for an empty cell or outside the result.
  std::int32_t GetCell(std::int32_t row, std::int32_t column) const;
  std::int32_t GetRowFill(std::int32_t row) const;
  const Jy::DynamicArray<sLayoutInfo>& GetLandscape() const { return mLandscape; }
  const Jy::DynamicArray<sLayoutInfo>& GetPortrait() const { return mPortrait; }

  // Properties, in registration order.
  bool mUseDynamicMatrix = false;
  bool mKeepGroupsInLine = true;
  std::int16_t mMaxSize = 64;

 private:
  // Reads an array of { X Y } structures; `source` names where it came from.
  static void ReadList(const Jy::ConfigValue& value, Jy::DynamicArray<sLayoutInfo>& out,
                       const Jy::PureString& source);
  void ClearRows(std::int32_t rows);
  // Places every table; false at the first that has no room.
  bool PlaceAll(const Jy::DynamicArray<sTableInfo>& tables);

  Jy::DynamicArray<sLayoutInfo> mLandscape;
  Jy::DynamicArray<sLayoutInfo> mPortrait;
  sRow mResult[kMaxDim];
  std::int32_t mValidRows = 0;
  std::int32_t mColumns = 0;
  std::int32_t mRows = 0;
  std::int32_t mLayoutIndex = 0;
};
