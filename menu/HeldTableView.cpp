/*
 * Builds the key that cHeldTablePicture compares, by appending the raw bytes of each input to the
 * table's picture in a fixed order through ViewBytes.
 */
#include "menu/HeldTableView.h"

#include <cstring>
#include <type_traits>

#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixPalette.h"
#include "table/Table.h"

namespace {

// Appends each value's object bytes exactly as they lie in memory; the static_assert limits add to
// trivially copyable types.
class ViewBytes {
 public:
  template <typename T>
  void add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    addBytes(&value, sizeof value);
  }
  void addBytes(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
  }
  std::vector<std::uint8_t> out;
};

}  // namespace

std::vector<std::uint8_t> HeldTableView(const Table& table, std::int32_t width, std::int32_t height,
                                        const void* target) {
  ViewBytes view;
  view.out.reserve(DotMatrixDevice::kBufferSize + 512);
  // Pointers are added as addresses, so the table, the target and the palette count by identity
  // and not by content.
  view.add(&table);
  view.add(table.pictureRevision);
  view.add(width);
  view.add(height);
  view.add(target);
  view.add(table.cameraMatrix);
  view.add(table.cameraFov);
  view.add(table.cameraNear);
  view.add(table.cameraFar);
  const sViewportDefinition& port = table.viewport;
  view.add(port.x);
  view.add(port.y);
  view.add(port.width);
  view.add(port.height);
  view.add(port.aspect);
  view.add(port.custom);
  view.add(port.orientation);
  view.add(table.detailLevel);
  view.add(table.pictureInPicture);
  view.add(table.pictureInPictureCamera);
  view.add(table.activeTrophy);
  view.add(table.scores.count);
  const DotMatrixPalette* palette = table.dotMatrixDevice.palette();
  view.add(palette);
  // The colours follow the palette's address, so recolouring a palette at the same address still
  // changes the key.
  if (palette != nullptr) view.add(palette->colours);
  for (std::int32_t i = 0; i < Table::displayCount; ++i) {
    view.add(table.displays[i]);
    view.add(table.displayMaterials[i]);
  }
  // The dots are appended only while a present buffer exists; their kBufferSize bytes are most of
  // the key, which is why the reserve makes room for them.
  if (const std::uint8_t* dots = table.dotMatrixDevice.presentBuffer())
    view.addBytes(dots, DotMatrixDevice::kBufferSize);
  return view.out;
}
