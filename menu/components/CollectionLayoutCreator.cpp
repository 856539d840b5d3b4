/*
 * Reads the lists of fixed grid matrices and chooses a matrix for a set of tables, filling the
 * rows of mResult with table indices. Initialize reads the lists from a file in the GUI
 * configuration folder, and SerializeCustom reads them from inline nodes. Create either searches
 * every dynamic matrix or tries the orientation's list in order. Both paths reset the rows with
 * ClearRows and fill them through PlaceAll, which calls AddTable once per run of tables. GetCell
 * and GetRowFill then read the rows that Create left behind.
 */
#include "menu/components/CollectionLayoutCreator.h"

#include <cmath>

#include "gui/ConfigSerializer.h"
#include "gui/GUI.h"
#include "gui/GUIConfigLoader.h"
#include "gui/GUILog.h"
#include "jy/base/Fatal.h"
#include "jy/core/Config.h"
#include "jy/core/Log.h"

RTI_DEFINE_CLASS_KIND(cCollectionLayoutCreator, tCLCClassRTI)

void cCollectionLayoutCreator::InitClass(cClassRTIBase* rti, cCollectionLayoutCreator*) {
  RTI_ADD_PROPERTY(rti, cCollectionLayoutCreator, "UseDynamicMatrix", mUseDynamicMatrix);
  RTI_ADD_PROPERTY(rti, cCollectionLayoutCreator, "KeepGroupsInLine", mKeepGroupsInLine);
  RTI_ADD_PROPERTY(rti, cCollectionLayoutCreator, "MaxSize", mMaxSize);
}

namespace {

const Jy::PureString kLandscape("Landscape");

[[noreturn]] void Refuse(const Jy::String& reason) {
  // The fatal stop takes a C string.
  Jy::String terminated;
  terminated.setTerminated(reason);
  JY_FATAL(terminated.data);
}
const Jy::PureString kPortrait("Portrait");

// A whole decimal count of columns or rows in 1..kMaxDim; anything else
// stops the program naming the source (the layouts are the program's own
// data, and a larger one would not fit the result).
std::int8_t ReadDimension(const Jy::Config& entry, const char* key, const Jy::PureString& source) {
  const Jy::ConfigValue* value = entry.findConfigValue(Jy::PureString(key));
  // A missing key or a value that is not a whole number stops the program, naming the file or
  // "given inline" as the source.
  if (value == nullptr || !value->isS32()) {
    Jy::String reason;
    reason.format("the collection layout %n has an entry without a number \"%n\"", source,
                  Jy::PureString(key));
    Refuse(reason);
  }
  const std::int32_t n = value->text().asS32();
  // For example X = 16 is refused, because a row of mResult holds only kMaxDim (15) cells.
  if (n < 1 || n > cCollectionLayoutCreator::kMaxDim) {
    Jy::String reason;
    reason.format("the collection layout %n has \"%n\" = %n, outside 1 to %n", source, Jy::PureString(key), n,
                  cCollectionLayoutCreator::kMaxDim);
    Refuse(reason);
  }
  // A value in 1..15 fits the int8_t fields of sLayoutInfo.
  return static_cast<std::int8_t>(n);
}

}  // namespace

void cCollectionLayoutCreator::ReadList(const Jy::ConfigValue& value, Jy::DynamicArray<sLayoutInfo>& out,
                                        const Jy::PureString& source) {
  // A value that is not an array leaves `out` as it was.
  if (!value.isArray()) return;
  for (std::int32_t i = 0; i < value.nElements(); ++i) {
    const Jy::ConfigValue& element = value[i];
    // Elements that are not structures are skipped quietly, but a structure with a bad X or Y
    // stops the program.
    if (!element.isStruct() || element.structure == nullptr) continue;
    sLayoutInfo layout;
    layout.X = ReadDimension(*element.structure, "X", source);
    layout.Y = ReadDimension(*element.structure, "Y", source);
    // List order is kept, and Create tries the entries in that order.
    out.add(layout);
  }
}

void cCollectionLayoutCreator::Initialize(const Jy::PureString& path) {
  // The lists and both properties are reset before reading, so a file that cannot be read leaves
  // no fixed layouts and the dynamic matrix off.
  mLandscape.removeAll();
  mPortrait.removeAll();
  mUseDynamicMatrix = false;
  mKeepGroupsInLine = true;
  Jy::String full;
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // The configuration folder is prefixed to `path`; without a parameter holder the path is used as
  // given.
  full.format("%n%n", holder != nullptr ? holder->GetConfigPath() : Jy::String(), path);
  cGUIDefaultConfigLoader fallback;
  cGUIConfigLoader* loader = gGUIConfigLoader != nullptr ? gGUIConfigLoader : &fallback;
  Jy::Config* config = loader->LoadConfig(full, nullptr);
  // With no lists, Create in fixed mode leaves columns and rows at 0, so the grid shows no cells.
  if (config == nullptr) {
    JY_LOG(log_gui, Jy::logError, "the collection layout %n cannot be read: the grid has no fixed layouts",
           full);
    return;
  }
  // Given back also when a bad entry takes the fatal stop, which a test
  // may turn into an exception.
  struct Release {
    cGUIConfigLoader* loader;
    Jy::Config* config;
    ~Release() { loader->ReleaseConfig(*config); }
  } release{loader, config};
  // A missing key leaves that orientation's list empty.
  if (const Jy::ConfigValue* landscape = config->findConfigValue(kLandscape))
    ReadList(*landscape, mLandscape, full);
  if (const Jy::ConfigValue* portrait = config->findConfigValue(kPortrait))
    ReadList(*portrait, mPortrait, full);
}

void cCollectionLayoutCreator::SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer*) {
  const Jy::PureString source("given inline");
  // Only an array under one of the two names replaces its list; any other node is ignored.
  if (node.name == kLandscape && node.value.isArray()) {
    mLandscape.removeAll();
    ReadList(node.value, mLandscape, source);
  } else if (node.name == kPortrait && node.value.isArray()) {
    mPortrait.removeAll();
    ReadList(node.value, mPortrait, source);
  }
}

std::int32_t cCollectionLayoutCreator::GetMaxSize() const {
  // The dynamic mode reports the MaxSize property (64 by default) rather than a matrix size.
  if (mUseDynamicMatrix) return mMaxSize;
  const auto last = [](const Jy::DynamicArray<sLayoutInfo>& list) {
    // This uses the last entry, not the largest. For example, Landscape ending {4,2} gives 8 and
    // Portrait ending {2,3} gives 6, so the result is 8.
    return list.count == 0 ? 0 : list[list.count - 1].X * list[list.count - 1].Y;
  };
  const std::int32_t landscape = last(mLandscape), portrait = last(mPortrait);
  return landscape > portrait ? landscape : portrait;
}

std::int32_t cCollectionLayoutCreator::GetCell(std::int32_t row, std::int32_t column) const {
  // Rows at or past mValidRows may hold stale cells from an earlier matrix, so they read as -1
  // like any cell past a row's fill.
  if (row < 0 || row >= mValidRows || column < 0 || column >= mResult[row].fill) return -1;
  return mResult[row].cells[column];
}

std::int32_t cCollectionLayoutCreator::GetRowFill(std::int32_t row) const {
  return row >= 0 && row < mValidRows ? mResult[row].fill : 0;
}

void cCollectionLayoutCreator::ClearRows(std::int32_t rows) {
  // Only the rows in use (clamped to 0..15) are emptied to -1.
  mValidRows = rows < 0 ? 0 : (rows > kMaxDim ? kMaxDim : rows);
  for (std::int32_t r = 0; r < mValidRows; ++r) {
    mResult[r].fill = 0;
    for (std::int32_t& cell : mResult[r].cells) cell = -1;
  }
}

bool cCollectionLayoutCreator::AddTable(std::int32_t& index, const Jy::DynamicArray<sTableInfo>& tables) {
  if (index < 0 || index >= tables.count) return false;
  std::int32_t end = index + 1;
  const std::uint8_t pack = tables[index].packId;
  // A run of consecutive tables with the same pack id is placed as one unit. For example, pack ids
  // [7,7,7,255] at index 0 give a run of 3.
  if (mKeepGroupsInLine && pack != kNoPack) {
    while (end < tables.count && tables[end].packId == pack) ++end;
  }
  const std::int32_t run = end - index;
  for (std::int32_t r = 0; r < mValidRows; ++r) {
    sRow& row = mResult[r];
    // The whole run must fit in one row, so a run longer than mColumns never fits and the call
    // fails.
    if (row.fill + run > mColumns || row.fill + run > kMaxDim) continue;
    for (std::int32_t i = index; i < end; ++i) row.cells[row.fill++] = i;
    // `index` moves past the run only on success; on failure it stays where it was.
    index = end;
    return true;
  }
  return false;
}

bool cCollectionLayoutCreator::PlaceAll(const Jy::DynamicArray<sTableInfo>& tables) {
  for (std::int32_t index = 0; index < tables.count;)
    if (!AddTable(index, tables)) return false;
  return true;
}

void cCollectionLayoutCreator::Create(const Jy::DynamicArray<sTableInfo>& tables, std::int32_t orientation,
                                      float width, float height, std::int32_t maxCells) {
  mValidRows = mColumns = mRows = mLayoutIndex = 0;
  const std::int32_t n = tables.count;
  // maxCells is capped at kMaxCells (64).
  if (maxCells > kMaxCells) maxCells = kMaxCells;
  if (mUseDynamicMatrix) {
    // The search stays within the cells the grid can show.
    float bestCell = 0.0f, bestPenalty = 1000.0f;
    std::int32_t bestC = kMinDynamic, bestR = kMinDynamic;
    // A height of 0 or less counts as square.
    const float aspect = height > 0.0f ? width / height : 1.0f;
    for (std::int32_t c = kMinDynamic; c <= kMaxDynamic; ++c) {
      for (std::int32_t r = kMinDynamic; r <= kMaxDynamic; ++r) {
        // Each candidate must leave at least one cell free (c·r > n) and stay within maxCells.
        if (c * r <= n || c * r > maxCells) continue;
        mColumns = c;
        mRows = r;
        ClearRows(r);
        // A matrix in which some pack run finds no row is skipped.
        if (!PlaceAll(tables)) continue;
        const float cellW = width / static_cast<float>(c), cellH = height / static_cast<float>(r);
        const float cell = cellW < cellH ? cellW : cellH;
        // The penalty is the shape mismatch times 50 plus the free cells. For example, an 800×600
        // area with 10 tables in 4×3 gives cell 200 and penalty 0·50 + 2 = 2.
        const float penalty = std::fabs(static_cast<float>(c) / static_cast<float>(r) - aspect) * 50.0f +
                              static_cast<float>(c * r - n);
        // A larger cell always wins; cells within 0.01 of each other are ranked by the lower
        // penalty.
        if (cell > bestCell || (std::fabs(cell - bestCell) < 0.01f && penalty < bestPenalty)) {
          bestCell = cell;
          bestPenalty = penalty;
          bestC = c;
          bestR = r;
        }
      }
    }
    // When no candidate qualifies, for example 64 or more tables, the 3×3 default stays and only
    // the tables that fit are placed; PlaceAll's result is not checked.
    mColumns = bestC;
    mRows = bestR;
    ClearRows(bestR);
    PlaceAll(tables);
    return;
  }
  // Orientations 0 and 2 use the Landscape list and any other value uses Portrait.
  const Jy::DynamicArray<sLayoutInfo>& list = orientation == 0 || orientation == 2 ? mLandscape : mPortrait;
  // If no entry both places every table and leaves a cell free, the last entry tried keeps its
  // matrix, index and rows as far as they were filled.
  for (std::int32_t i = 0; i < list.count; ++i) {
    const sLayoutInfo& layout = list[i];
    // More cells than the grid keeps: not tried.
    if (layout.X * layout.Y > maxCells) continue;
    mLayoutIndex = i;
    mColumns = layout.X;
    mRows = layout.Y;
    ClearRows(layout.Y);
    if (!PlaceAll(tables)) continue;
    // A layout with no free cell gives way to a later one.
    if (layout.X * layout.Y != n) return;
  }
}
