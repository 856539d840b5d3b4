#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A PNG the program wrote (--screenshot), as 8-bit RGBA with rows from the
// top, as the file holds them.
struct PictureFile {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  // False, empty, with the reason in `error` when the file is no PNG.
  bool load(const std::string& path, std::string& error);
  // x from the left, y from the top; a fatal test failure outside.
  std::array<std::uint8_t, 4> at(int x, int y) const;
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // FNV-1a over the bytes in GL's order (rows from the bottom), as the
  // program's trace hashes each presented frame.
  std::uint64_t traceHash() const;

  // How many colours (RGB) the box [left, right) x [top, bottom) holds and
  // the share of its commonest one.
  struct Palette {
    std::size_t colours = 0;
    double commonest = 0.0;
  };
  Palette paletteIn(int left, int top, int right, int bottom) const;
  Palette palette() const { return paletteIn(0, 0, width, height); }
};
