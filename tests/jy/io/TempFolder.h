/*
 * Test helpers for scratch files. TempFolder makes a unique directory with mkdtemp, writes, reads
 * and creates entries by name through operator/, and removes the whole tree when destroyed.
 * openDescriptorCount counts this process's open descriptors from /proc/self/fd.
 */
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace JyTest {

// A fresh folder under TMPDIR (in a test program its own temporary root),
// removed with its contents afterwards.
class TempFolder {
 public:
  TempFolder() {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp fills in the XXXXXX in place, so on success pattern is the new path. On failure
    // path_ stays empty, the check below records it, and removeTree later does nothing.
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/jyio.XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    EXPECT_FALSE(path_.empty());
  }
  ~TempFolder() { removeTree(path_); }
  // Copies are deleted because each one would remove the same tree.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  void write(const std::string& name, const std::string& contents) const {
    FILE* f = std::fopen((*this / name).c_str(), "wb");
    // ASSERT_NE returns from this void function, so a failed open writes nothing.
    ASSERT_NE(f, nullptr) << name;
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
  }
  std::string read(const std::string& name) const {
    std::string s;
    FILE* f = std::fopen((*this / name).c_str(), "rb");
    // A missing file reads as "<missing>", which is not confused with an empty file.
    if (f == nullptr) return "<missing>";
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) s.append(chunk, n);
    std::fclose(f);
    return s;
  }
  void mkdir(const std::string& name) const { ASSERT_EQ(::mkdir((*this / name).c_str(), 0777), 0) << name; }

 private:
  static void removeTree(const std::string& path) {
    if (path.empty()) return;
    if (DIR* d = ::opendir(path.c_str())) {
      while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string child = path + "/" + name;
        struct stat info;
        // lstat does not follow links, so a link to a directory is unlinked rather than descended
        // into.
        if (::lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
          removeTree(child);
        } else {
          ::unlink(child.c_str());
        }
      }
      ::closedir(d);
    }
    ::rmdir(path.c_str());
  }

  std::string path_;
};

// Descriptors open in this process.
inline int openDescriptorCount() {
  int n = 0;
  // Names starting with '.' are skipped, which drops "." and "..". The descriptor opendir holds is
  // counted while it is open. If /proc is unavailable the result is 0.
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
  }
  return n;
}

}  // namespace JyTest
