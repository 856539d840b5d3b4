/*
 * Checks, with std::filesystem and POSIX access(), whether a path can be written and why a path
 * could not be read, returning reasons a person can act on. Errors from fs::status are ignored, so
 * a path whose status cannot be read counts as absent.
 */
#include "app/startup/OutputFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// A file that exists needs write permission itself. A new file needs its folder to exist and be a
// folder that allows both writing and entering, since making a file in it needs both.
bool canWriteFile(const std::string& path, std::string& why) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::exists(status)) {
    if (fs::is_directory(status)) {
      why = "it is a folder";
      return false;
    }
    if (::access(path.c_str(), W_OK) != 0) {
      why = std::strerror(errno);
      return false;
    }
    return true;
  }
  fs::path folder = fs::path(path).parent_path();
  // A bare name such as "shot.png" has an empty parent, so the current folder is checked.
  if (folder.empty()) folder = ".";
  const fs::file_status folderStatus = fs::status(folder, error);
  if (!fs::exists(folderStatus)) {
    why = "the folder " + folder.string() + " does not exist";
    return false;
  }
  if (!fs::is_directory(folderStatus)) {
    why = folder.string() + " is not a folder";
    return false;
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    why = "the folder " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// The errno reason is used only when the path exists and is not a folder; for those two cases the
// status gives a plainer answer.
std::string whyNotReadable(const std::string& path, int error) {
  std::error_code ignored;
  const fs::file_status status = fs::status(path, ignored);
  if (!fs::exists(status)) return "there is no such file";
  if (fs::is_directory(status)) return "it is a folder";
  return std::strerror(error);
}
