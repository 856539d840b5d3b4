#pragma once

#include <string>

// The packages the program reads from its own folder, which the build
// writes beside it (the build target pinball_data). Without one the game
// still starts, but reads wrong: every text "NOT_LOCALIZED_YET" without
// txt.jyp, no tables without the catalogue. A person who started it from a
// partial build learns which file is missing and how to build it.

// The lines ("pinball: ... is missing ...", one per missing package) that
// name each package missing from `folder`, the program's folder, with the
// command that writes it; empty when every package is there. When the
// folder's parent is a build tree (it holds CMakeCache.txt) the command
// names that tree.
std::string missingProgramData(const std::string& folder);

// The program's folder as the engine reads its own files from it: the
// folder of argv[0] ("." when argv[0] names none), made absolute.
std::string programFolder(const char* argv0);
