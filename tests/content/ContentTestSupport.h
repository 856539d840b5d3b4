#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "jy/core/String.h"

namespace ContentTest {

// The text's bytes; null and empty texts both give "".
inline std::string str(const Jy::PureString& text) {
  return text.data != nullptr ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

// A fresh folder for one test, removed with everything in it afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pinball_content_XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Writes a file below the folder, making the folders on the way.
  void write(const std::string& relative, const std::string& content) const {
    const std::filesystem::path file = std::filesystem::path(path) / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
  }
  std::string read(const std::string& relative) const {
    std::error_code error;
    const std::filesystem::path file = std::filesystem::path(path) / relative;
    const auto size = std::filesystem::file_size(file, error);
    if (error) return std::string();
    std::string content(static_cast<std::size_t>(size), '\0');
    std::ifstream in(file, std::ios::binary);
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    return content;
  }
  std::string file(const std::string& relative) const { return path + "/" + relative; }

  std::string path;
};

}  // namespace ContentTest
