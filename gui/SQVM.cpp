#include "gui/SQVM.h"

#include <cstdarg>
#include <cstdio>

cSQVM gSQVM;

namespace {

// The last message of each kind; nothing shows or logs it.
char gPrintBuffer[cSQVM::messageBufferSize];
char gErrorBuffer[cSQVM::messageBufferSize];

}  // namespace

cSQVM::~cSQVM() { Shutdown(); }

void cSQVM::Init() {
  if (mVM != nullptr) return;
  mVM = sq_open(initialStackSize);
  sq_setprintfunc(mVM, &cSQVM::PrintFunc, &cSQVM::ErrorFunc);
  sq_pushroottable(mVM);
  sq_resetobject(&mRootTable);
  sq_getstackobj(mVM, -1, &mRootTable);
  sq_addref(mVM, &mRootTable);
}

void cSQVM::Shutdown() {
  if (mVM == nullptr) return;
  sq_release(mVM, &mRootTable);
  sq_resetobject(&mRootTable);
  sq_close(mVM);
  mVM = nullptr;
}

const char* cSQVM::GetLastPrint() { return gPrintBuffer; }

const char* cSQVM::GetLastError() { return gErrorBuffer; }

void cSQVM::PrintFunc(HSQUIRRELVM vm, const SQChar* format, ...) {
  (void)vm;
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(gPrintBuffer, sizeof gPrintBuffer, format, arguments);
  va_end(arguments);
}

void cSQVM::ErrorFunc(HSQUIRRELVM vm, const SQChar* format, ...) {
  (void)vm;
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(gErrorBuffer, sizeof gErrorBuffer, format, arguments);
  va_end(arguments);
}
