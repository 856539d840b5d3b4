/*
 * Checks the debug colour list's parse, print and save. A label parses to a colour, printing a
 * colour gives a label, and saving writes one byte per colour.
 */
#include "rvn/button/DebugColorList.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platformlib/io/DataBuffer.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXEngine.h"

namespace {

// Copies exactly length characters, so the comparison does not depend on a terminator.
std::string Text(const VXStr& s) { return std::string(s.data, static_cast<std::size_t>(s.length)); }

TEST(DebugColors, LabelsParsePrintAndSaveByFirstMatchingEntry) {
  VXEngine engine(10, 10, 1);
  VXDebugColorPVP colors;
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"RED", "\"RED\""}, {"BLACK", "\"NONE\""}, {"WHITE", "\"WHITE\""}, {"black", "None"}};
  for (const auto& [label, printed] : cases) {
    const void* value = colors.Parse(&engine, Jy::PureString(label));
    EXPECT_EQ(Text(colors.ToString(&engine, value)), printed) << label;
  }
  const auto* black = static_cast<const Jy::ColorRgb3f*>(colors.Parse(&engine, Jy::PureString("BLACK")));
  EXPECT_EQ(black->red, 0.0f);
  const auto* purple = static_cast<const Jy::ColorRgb3f*>(colors.Parse(&engine, Jy::PureString("PURPLE")));
  EXPECT_EQ(purple->red, 255.0f);
  EXPECT_EQ(purple->green, 0.0f);
  EXPECT_EQ(purple->blue, 255.0f);

  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(8));
  DataBufferIOHandler out(buffer);
  const Jy::ColorRgb3f blackValue{0, 0, 0};
  const Jy::ColorRgb3f cyan{0, 255, 255};
  colors.SaveValue(out, &blackValue, 44);
  colors.SaveValue(out, &cyan, 44);
  // Two saves leave the position at 2, one byte each: 0 for black and 6 for cyan.
  EXPECT_EQ(out.GetPosition(), 2u);
  EXPECT_EQ(buffer->GetData()[0], 0);
  EXPECT_EQ(buffer->GetData()[1], 6);
  EXPECT_EQ(Text(colors.GetSignature()), "ColorRgb3f");
  const Jy::ColorRgb3f invalid{-1, -1, -1};
  EXPECT_EQ(Text(colors.ToString(&engine, &invalid)), "None");
}

}  // namespace
