#pragma once

#include "sq/squirrel.h"

// The process-wide script VM in which the menus' script snippets run.
//
//     gSQVM.Init();                 // engine start-up
//     HSQUIRRELVM vm = gSQVM.GetVM();
//
// Main thread only.
class cSQVM {
 public:
  static constexpr SQInteger initialStackSize = 1024;
  static constexpr int messageBufferSize = 2048;

  cSQVM() = default;
  ~cSQVM();
  cSQVM(const cSQVM&) = delete;
  cSQVM& operator=(const cSQVM&) = delete;

  // Opens the VM, installs the print and error handlers and keeps the root
  // table (it stays on the stack). A VM already open stays as it is.
  void Init();
  // Releases the root table and closes the VM.
  void Shutdown();

  bool IsOpen() const { return mVM != nullptr; }
  HSQUIRRELVM GetVM() const { return mVM; }
  const HSQOBJECT& GetRootTable() const { return mRootTable; }

  // The last message each handler received (truncated to the buffer).
  static const char* GetLastPrint();
  static const char* GetLastError();

  static void PrintFunc(HSQUIRRELVM vm, const SQChar* format, ...) __attribute__((format(printf, 2, 3)));
  static void ErrorFunc(HSQUIRRELVM vm, const SQChar* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  HSQUIRRELVM mVM = nullptr;
  HSQOBJECT mRootTable{};
};

extern cSQVM gSQVM;
