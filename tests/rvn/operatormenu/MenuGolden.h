#pragma once

// Golden dumps of the display for the operator menu's pages, in the 5 x 7
// font: the rows between bars; ";" lines are comments.

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace MenuTest {

inline std::vector<std::uint8_t> FileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The 5 x 7 font where the menu's fixture tables read their fonts.
template <class Files>
void UseFont5x7(Files& files) {
  files.put("t/dotmatrix/font5x7.dmf", FileBytes(DMD_CONTENT_DIR "/font5x7.dmf"));
}

inline std::vector<std::string> GoldenRows(const std::string& file) {
  std::ifstream golden(std::string(OPERATORMENU_TEST_SOURCE_DIR "/golden/") + file);
  std::vector<std::string> rows;
  std::string line;
  while (std::getline(golden, line)) {
    if (line.size() >= 2 && line.front() == '|') rows.push_back(line.substr(1, line.size() - 2));
  }
  return rows;
}

// On a difference the rows are printed in the golden form.
inline void ExpectGolden(const std::vector<std::string>& rows, const std::string& file) {
  const std::vector<std::string> golden = GoldenRows(file);
  EXPECT_EQ(rows, golden) << file;
  if (rows != golden) {
    std::cout << "; " << file << "\n";
    for (const std::string& row : rows) std::cout << "|" << row << "|\n";
  }
}

}  // namespace MenuTest
