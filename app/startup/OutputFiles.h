#pragma once

#include <string>

// The files a run writes when it ends (the screenshot, the recording) are
// checked before it starts: a mistyped folder should not cost the run.

// Whether a file can be written at `path`: true, or false with why not in
// `why` ("the folder F does not exist", "F is not a folder", "it is a
// folder", or the system's reason, such as "Permission denied").
bool canWriteFile(const std::string& path, std::string& why);

// Why a file that could not be opened for reading was not: "there is no
// such file", "it is a folder", or the system's reason for `error` (an
// errno value).
std::string whyNotReadable(const std::string& path, int error);
