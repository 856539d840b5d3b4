#pragma once

#include <string>

// Every test program runs in a temporary root of its own, made before any
// other start-up code and removed with everything in it when the program
// ends: TMPDIR and TEST_TMPDIR (so ::testing::TempDir() and
// std::filesystem::temp_directory_path() point there), HOME and the XDG
// data, cache, config and state folders all lie inside it. Two test runs at
// once, or a test and the player's own game, never share a file.
namespace TestSupport {

// The root's path, without a trailing separator.
const std::string& tempRoot();

// A fresh folder inside the root ("<root>/<prefix>XXXXXX"); empty when it
// cannot be made.
std::string makeTempFolder(const std::string& prefix);

}  // namespace TestSupport
