#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sq/squirrel.h"

namespace SqTest {

struct CompileReport {
  std::string message;
  std::string source;
  SQInteger line = 0;
  SQInteger column = 0;
};

// A fresh VM per test, with its print, error and compile-error output kept.
class VmFixture : public ::testing::Test {
 public:
  VmFixture() {
    v = sq_open(1024);
    sq_setforeignptr(v, this);
    sq_setprintfunc(v, &VmFixture::onPrint, &VmFixture::onError);
    sq_setcompilererrorhandler(v, &VmFixture::onCompileError);
  }
  ~VmFixture() override {
    if (v) sq_close(v);
  }

  // Native callbacks find their test through the VM.
  static VmFixture* of(HSQUIRRELVM vm) { return static_cast<VmFixture*>(sq_getforeignptr(vm)); }

  __attribute__((format(printf, 2, 3))) static void onPrint(HSQUIRRELVM vm, const SQChar* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    of(vm)->printed += format(fmt, args);
    va_end(args);
  }
  __attribute__((format(printf, 2, 3))) static void onError(HSQUIRRELVM vm, const SQChar* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    of(vm)->errors += format(fmt, args);
    va_end(args);
  }
  static void onCompileError(HSQUIRRELVM vm, const SQChar* desc, const SQChar* source, SQInteger line,
                             SQInteger column) {
    of(vm)->compileErrors.push_back(CompileReport{desc, source, line, column});
  }
  __attribute__((format(printf, 1, 0))) static std::string format(const char* fmt, va_list args) {
    char buf[4096];
    std::vsnprintf(buf, sizeof buf, fmt, args);
    return buf;
  }

  // Compiles and runs `source` with the root table as "this". Answers the
  // result as text, "error: <message>" for a run-time error and
  // "compile error: <message>" when it does not compile. The stack is checked
  // to be back where it was.
  std::string eval(const std::string& source) {
    const SQInteger top = sq_gettop(v);
    std::string out;
    if (SQ_FAILED(
            sq_compilebuffer(v, source.data(), static_cast<SQInteger>(source.size()), "test", SQTrue))) {
      out = "compile error: " + lastError();
    } else {
      sq_pushroottable(v);
      if (SQ_FAILED(sq_call(v, 1, SQTrue, SQTrue))) {
        out = "error: " + lastError();
      } else {
        out = text(-1);
        sq_pop(v, 1);
      }
      sq_pop(v, 1);
    }
    EXPECT_EQ(sq_gettop(v), top) << source;
    return out;
  }

  // Runs and answers the type name and text of the result: "integer 3".
  std::string typed(const std::string& source) {
    return eval("local r = (function() {" + source + "})(); return typeof r + \" \" + r");
  }

  std::string lastError() {
    sq_getlasterror(v);
    std::string s = sq_gettype(v, -1) == OT_NULL ? "(null)" : text(-1);
    sq_pop(v, 1);
    return s;
  }

  std::string text(SQInteger idx) {
    if (SQ_FAILED(sq_tostring(v, idx))) return "?";
    const SQChar* s = nullptr;
    sq_getstring(v, -1, &s);
    std::string out(s, static_cast<size_t>(sq_getsize(v, -1)));
    sq_pop(v, 1);
    return out;
  }

  // Compiles `source` and leaves the closure on the stack.
  void compile(const std::string& source) {
    ASSERT_TRUE(SQ_SUCCEEDED(
        sq_compilebuffer(v, source.data(), static_cast<SQInteger>(source.size()), "test", SQTrue)))
        << lastError();
  }

  HSQUIRRELVM v = nullptr;
  std::string printed;
  std::string errors;
  std::vector<CompileReport> compileErrors;
};

}  // namespace SqTest
