// Remote-notification commands: any command text and identifier must be
// read into a command within its documented shape, or refused.
#include <cstddef>
#include <cstdint>

#include "app/startup/PushNotification.h"
#include "fuzz/support/FuzzGuard.h"

namespace {

// Checks what reaches the receiver.
struct Checker final : cPushCommandReceiver {
  void TableReleased(const Jy::String&, std::int32_t a, std::int32_t, const Jy::String&,
                     const Jy::String&) override {
    if (a < 1) __builtin_trap();
  }
  void TexturedInform(const Jy::String&, const Jy::String&, std::int32_t) override {}
  void OpenURL(const Jy::String&, const Jy::String&, const Jy::String&) override {}
  void Inform(const Jy::String&, const Jy::String&) override {}
  void MultiTableReleased(const Jy::String&, const Jy::String& a, const Jy::String* extras,
                          std::int32_t extraCount) override {
    if (extraCount < 0 || extraCount > 4) __builtin_trap();
    std::int32_t total = a.length;
    for (std::int32_t i = 0; i < extraCount; ++i) total += extras[i].length;
    if (total < 0) __builtin_trap();
  }
  void ShowBundle(const Jy::String&, const Jy::String&) override {}
  void StartSkillzGame(const Jy::String&) override {}
  void SetStartWithNotification(bool) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  JyFuzz::guard([&] {
    if (size == 0 || size > 65536) return;
    // First byte: which entries exist; the rest: command text, then after the
    // first NUL byte the identifier.
    const std::uint8_t flags = data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const std::int32_t n = static_cast<std::int32_t>(size - 1);
    std::int32_t split = 0;
    while (split < n && text[split] != 0) ++split;

    sPushPayload payload;
    payload.hasAps = (flags & 1) != 0;
    if (flags & 2) payload.command.set(text, split);
    if ((flags & 4) && split < n) payload.identifier.set(text + split + 1, n - split - 1);

    sPushCommand command;
    const bool ok = parsePushCommand(payload, command);
    if (ok != (command.kind != ePushCommand::None)) __builtin_trap();
    if (command.textCount < 0 || command.textCount > sPushCommand::kMaxTexts) __builtin_trap();
    Checker checker;
    dispatchPushCommand(command, (flags & 8) != 0, checker);
  });
  return 0;
}
