// Matrix property values and the camera-change mode from outside: skeleton
// text, saved state and the disable-mode byte. Any bytes give a matrix of
// exactly 16 elements (or the invalid one) and a listed mode (or the
// invalid one) without undefined behaviour, and a parsed matrix prints a text
// that parses back to it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "rvn/cameras/Cameras.h"
#include "vornix/DataBufferIOHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  static VXMatrixPVP matrices;
  static VXCameraDisableModePVP modes;

  // Text.
  matrices.ResetError();
  const Jy::PureString text(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size));
  const Jy::Matrix_float parsed = *static_cast<const Jy::Matrix_float*>(matrices.Parse(nullptr, text));
  // A refused text gives the invalid matrix.
  if (matrices.HasError() && !std::isnan(parsed.m[0])) std::abort();
  if (!matrices.HasError()) {
    const VXStr printed = matrices.ToString(nullptr, &parsed);
    const Jy::Matrix_float again = *static_cast<const Jy::Matrix_float*>(
        matrices.Parse(nullptr, Jy::PureString(printed.data, printed.length)));
    for (int i = 0; i < 16; ++i) {
      const bool bothNan = std::isnan(parsed.m[i]) && std::isnan(again.m[i]);
      if (!bothNan && std::isfinite(parsed.m[i]) && std::fabs(parsed.m[i]) < 1e6f &&
          std::fabs(again.m[i] - parsed.m[i]) > 1e-3f * (1.0f + std::fabs(parsed.m[i]))) {
        std::abort();
      }
    }
  }

  // Saved state: at most 64 bytes are read, a short buffer reads zeros.
  DataBufferIOHandler in = DataBufferIOHandler::ForReading(data, static_cast<std::uint32_t>(size));
  Jy::Matrix_float loaded;
  matrices.LoadValue(nullptr, in, &loaded, 44);
  if (in.GetPosition() > 64) std::abort();
  if (size < 64 && !in.WasShort()) std::abort();

  // The disable-mode byte.
  if (size > 0) {
    DataBufferIOHandler byte = DataBufferIOHandler::ForReading(data, 1);
    std::int32_t mode = 0;
    modes.LoadValue(nullptr, byte, &mode, 44);
    if (mode != INT32_MIN && (mode < 0 || mode > 2)) std::abort();
    if ((data[0] < 3) != (mode != INT32_MIN)) std::abort();
  }
  return 0;
}
