#pragma once

// Compiles script text into the prototype of its main function, whose one
// parameter is "this".

#include <string>
#include <string_view>

#include "sq/SqObject.h"

namespace Sq {

struct CompileError {
  std::string message;
  SQInteger line = 0;    // 1-based
  SQInteger column = 0;  // 1-based, in bytes
};

// Bounds on what one text may ask of the compiler.
inline constexpr int kMaxCompileNesting = 200;         // nested blocks, expressions, functions
inline constexpr int32_t kMaxFunctionSlots = 1 << 14;  // locals and temporaries of one function
inline constexpr size_t kMaxFunctionCode = size_t{1} << 22;

// The prototype (OT_FUNCPROTO) or null with the error filled in.
SQObjectPtr compile(std::string_view source, std::string_view sourceName, CompileError& error);

}  // namespace Sq
