/*
 * Checks that VXStr and VXUcs2 handles print through the Jy "%n" directive into both narrow and
 * UCS-2 targets, copying exactly their length in bytes or units with no width applied.
 */
#include "vornix/VXStr.h"

#include <string>

#include <gtest/gtest.h>

#include "jy/core/Format.h"
#include "vornix/VXUcs2.h"

namespace {

TEST(VXStr, PrintsItsBytesWithoutAWidth) {
  const char bytes[] = "score: 12 and more";
  const VXStr handle(bytes, 9);
  const VXStr none;
  Jy::String s;
  s.format("[%n][%n]", handle, none);
  EXPECT_EQ(s, "[score: 12][]");

  Jy::Ucs2 u;
  u.format("<%n>", handle);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(u.data), static_cast<std::size_t>(u.length)),
            u"<score: 12>");
}

TEST(VXUcs2, PrintsItsUnits) {
  const std::u16string text = u"T\u00fcr 7";
  const VXUcs2 handle(reinterpret_cast<const std::uint16_t*>(text.data()), 5);
  Jy::String s;
  s.format("%n!", handle);
  // The narrow target is expected to show the non-ASCII unit as '*', while the UCS-2 target below
  // keeps it.
  EXPECT_EQ(s, "T*r 7!");

  Jy::EmbeddedUcs2<16> u;
  u.format("%n!", handle);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(u.data), static_cast<std::size_t>(u.length)),
            u"T\u00fcr 7!");
}

}  // namespace
