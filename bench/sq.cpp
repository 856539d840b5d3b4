// The script VM beside the same work written in C++: the ratios show what
// interpreting a menu script costs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "sq/squirrel.h"

namespace {

// Compiles the source and runs its top-level code once, so its globals land in the root table. On
// a compile failure it closes the VM and returns nullptr.
HSQUIRRELVM openWith(const char* source) {
  // 1024 is the VM's initial stack size.
  HSQUIRRELVM v = sq_open(1024);
  if (SQ_FAILED(sq_compilebuffer(v, source, static_cast<SQInteger>(std::strlen(source)), "bench", SQFalse))) {
    sq_close(v);
    return nullptr;
  }
  sq_pushroottable(v);
  // One parameter, the root table as `this`, and no return value kept.
  sq_call(v, 1, SQFalse, SQFalse);
  // Pops the compiled closure, leaving the stack empty.
  sq_pop(v, 1);
  return v;
}

// Calls the global function `name` with one integer argument.
SQInteger callGlobal(HSQUIRRELVM v, const char* name, SQInteger arg) {
  // Stack after these pushes: root table, function, root table (as `this`), argument.
  sq_pushroottable(v);
  sq_pushstring(v, name, -1);
  sq_get(v, -2);
  sq_pushroottable(v);
  sq_pushinteger(v, arg);
  SQInteger r = 0;
  // Two parameters: `this` and the argument. With the return value kept, the result is on top.
  if (SQ_SUCCEEDED(sq_call(v, 2, SQTrue, SQFalse))) {
    sq_getinteger(v, -1, &r);
    sq_pop(v, 1);
  }
  // Pops the function and the root table, leaving the stack as it was. If the call fails, the
  // result stays 0.
  sq_pop(v, 2);
  return r;
}

int fibNative(int n) { return n < 2 ? n : fibNative(n - 1) + fibNative(n - 2); }

void BM_FibScript(benchmark::State& state) {
  HSQUIRRELVM v = openWith("function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) }");
  for (auto _ : state) benchmark::DoNotOptimize(callGlobal(v, "fib", 20));
  sq_close(v);
}
BENCHMARK(BM_FibScript);

void BM_FibNative(benchmark::State& state) {
  // The volatile argument stops the compiler from folding fib(20) into a constant.
  volatile int n = 20;
  for (auto _ : state) benchmark::DoNotOptimize(fibNative(n));
}
BENCHMARK(BM_FibNative);

// Filling and reading a table with 256 string keys.
void BM_TableScript(benchmark::State& state) {
  // `keys` is built once when the source runs. Each call to fill builds a new table, writes and
  // reads every key, and returns 0 + 1 + … + 255 = 32,640.
  HSQUIRRELVM v = openWith(
      "keys <- {}; for (local i = 0; i < 256; i++) keys[i] <- \"key\" + i;"
      " function fill(n) { local t = {}; local s = 0;"
      "   for (local i = 0; i < n; i++) { local k = keys[i]; t[k] <- i; s += t[k] } return s }");
  for (auto _ : state) benchmark::DoNotOptimize(callGlobal(v, "fill", 256));
  sq_close(v);
}
BENCHMARK(BM_TableScript);

void BM_TableUnorderedMap(benchmark::State& state) {
  std::vector<std::string> keys;
  for (int i = 0; i < 256; ++i) keys.push_back("key" + std::to_string(i));
  for (auto _ : state) {
    std::unordered_map<std::string, long long> t;
    long long s = 0;
    for (int i = 0; i < 256; ++i) {
      // A write, then a read of the same key, to match the script's `t[k] <- i; s += t[k]`.
      t[keys[static_cast<size_t>(i)]] = i;
      s += t[keys[static_cast<size_t>(i)]];
    }
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_TableUnorderedMap);

// One menu snippet: compiled once, run with a native object as "this",
// reading a property through "_get" and calling a method.
struct Widget {
  // A value of 3 exceeds the snippet's threshold of 2, so each run calls Touch and returns 4.
  SQInteger value = 3;
  SQInteger calls = 0;
};

SQInteger widgetGet(HSQUIRRELVM v) {
  SQUserPointer up = nullptr;
  const SQChar* key = nullptr;
  // The instance is at stack slot 1 and the requested key at slot 2.
  if (SQ_FAILED(sq_getinstanceup(v, 1, &up, nullptr)) || SQ_FAILED(sq_getstring(v, 2, &key))) return SQ_ERROR;
  if (std::strcmp(key, "Value") != 0) return SQ_ERROR;
  sq_pushinteger(v, static_cast<Widget*>(up)->value);
  // Returning 1 tells the VM one value was pushed.
  return 1;
}

SQInteger widgetTouch(HSQUIRRELVM v) {
  SQUserPointer up = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, 1, &up, nullptr))) return SQ_ERROR;
  ++static_cast<Widget*>(up)->calls;
  // Returning 0 means no return value.
  return 0;
}

void BM_SnippetScript(benchmark::State& state) {
  Widget w;
  HSQUIRRELVM v = sq_open(1024);
  sq_newclass(v, SQFalse);
  sq_pushstring(v, "_get", -1);
  sq_newclosure(v, widgetGet, 0);
  sq_setparamscheck(v, SQ_MATCHTYPEMASKSTRING, "t|y|xs");
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "Touch", -1);
  sq_newclosure(v, widgetTouch, 0);
  sq_newslot(v, -3, SQFalse);
  // The instance points at the local Widget. The extra reference keeps it alive after the pop
  // below removes both the instance and the class.
  sq_createinstance(v, -1);
  sq_setinstanceup(v, -1, &w);
  HSQOBJECT self;
  sq_getstackobj(v, -1, &self);
  sq_addref(v, &self);
  sq_pop(v, 2);
  const char* src = "if (Value > 2) Touch(); return Value + 1";
  // The compiled snippet stays on the stack across iterations. Each call consumes the pushed
  // `this` and leaves one result, which is popped at the end of the iteration.
  sq_compilebuffer(v, src, static_cast<SQInteger>(std::strlen(src)), "snippet", SQFalse);
  for (auto _ : state) {
    sq_pushobject(v, self);
    sq_call(v, 1, SQTrue, SQFalse);
    SQInteger r = 0;
    sq_getinteger(v, -1, &r);
    benchmark::DoNotOptimize(r);
    sq_pop(v, 1);
  }
  sq_release(v, &self);
  sq_close(v);
}
BENCHMARK(BM_SnippetScript);

void BM_SnippetNative(benchmark::State& state) {
  Widget w;
  // Reading the Widget through a volatile pointer stops the compiler from folding the branch and
  // the result out of the loop.
  Widget* volatile p = &w;
  for (auto _ : state) {
    Widget* x = p;
    if (x->value > 2) ++x->calls;
    benchmark::DoNotOptimize(x->value + 1);
  }
}
BENCHMARK(BM_SnippetNative);

}  // namespace
