/*
 * Reads a notification's command text in two steps. splitFields cuts it at ';', keeping the first
 * six fields and counting all of them. parsePushCommand then matches the first field against
 * kCommands, checks the count of fields after it against the spec's range, and fills an
 * sPushCommand for that kind. dispatchPushCommand calls the receiver method for the kind, then
 * SetStartWithNotification.
 */
#include "app/startup/PushNotification.h"

#include <cstdint>

namespace {

// A command name, its kind and the field counts after the name it accepts
// (maxFields -1: any number).
struct CommandSpec {
  const char* name;
  ePushCommand kind;
  std::int32_t minFields;
  std::int32_t maxFields;
};

// Example: "InformCommand;hello" has one field after the name and matches Inform's range of 1 to
// 1.
constexpr CommandSpec kCommands[] = {
    {"NewTableReleasedCommand", ePushCommand::NewTableReleased, 4, 4},
    {"TexturedInformCommand", ePushCommand::TexturedInform, 2, 2},
    {"OpenURLCommand", ePushCommand::OpenURL, 2, 2},
    {"InformCommand", ePushCommand::Inform, 1, 1},
    {"MultiTableReleasedCommand", ePushCommand::MultiTableReleased, 1, -1},
    {"ShowBundleCommand", ePushCommand::ShowBundle, 1, -1},
    {"StartSkillzGameCommand", ePushCommand::StartSkillzGame, 0, -1},
};

// Fields beyond the first six are never read by any command; counting them
// is enough.
constexpr std::int32_t kKeptFields = 6;

// `count` may exceed kKeptFields; only the first six fields are stored.
struct Fields {
  Jy::PureString field[kKeptFields];
  std::int32_t count = 0;
};

// The loop runs through i == length so that the last field is closed too. Example: "A;;B" gives
// "A", "" and "B" with count 3, an empty text gives one empty field, and a trailing ';' adds an
// empty field.
void splitFields(const Jy::PureString& text, Fields& out) {
  out.count = 0;
  std::int32_t start = 0;
  for (std::int32_t i = 0; i <= text.length; ++i) {
    if (i < text.length && text.data[i] != ';') continue;
    if (out.count < kKeptFields) out.field[out.count] = Jy::PureString(text.data + start, i - start);
    ++out.count;
    start = i + 1;
  }
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Spaces and tabs are trimmed at both ends, then one optional sign is taken, and at least one
// digit must follow. Examples: "  12 " gives 12, while "+", "" and "- 5" fail.
bool parsePushNumber(const Jy::PureString& text, std::int32_t& out) {
  std::int32_t i = 0;
  std::int32_t end = text.length;
  while (i < end && isBlank(text.data[i])) ++i;
  while (end > i && isBlank(text.data[end - 1])) --end;
  bool negative = false;
  if (i < end && (text.data[i] == '-' || text.data[i] == '+')) {
    negative = text.data[i] == '-';
    ++i;
  }
  if (i == end) return false;
  std::int64_t value = 0;
  for (; i < end; ++i) {
    const char c = text.data[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // Stopping above INT32_MAX + 1 keeps the int64 from overflowing while still letting
    // "-2147483648" through; "2147483648" passes here but fails the range check below.
    if (value > std::int64_t{INT32_MAX} + 1) return false;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return false;
  out = static_cast<std::int32_t>(value);
  return true;
}

bool parsePushCommand(const sPushPayload& payload, sPushCommand& out) {
  out = sPushCommand{};
  if (!payload.hasAps || payload.command.isNull()) return false;

  Fields fields;
  splitFields(payload.command, fields);
  if (fields.count < 1) return false;

  const CommandSpec* spec = nullptr;
  for (const CommandSpec& candidate : kCommands) {
    const Jy::PureString& name = fields.field[0];
    // An empty name never matches; the first entry that matches, ignoring case, wins.
    if (name.length > 0 && name.compareIgnoreCase(candidate.name) == 0) {
      spec = &candidate;
      break;
    }
  }
  if (spec == nullptr) return false;

  // `after` counts every field past the name, including ones not kept. Example: a
  // ShowBundleCommand with seven fields after it gives 7, which its max of -1 allows.
  const std::int32_t after = fields.count - 1;
  if (after < spec->minFields || (spec->maxFields >= 0 && after > spec->maxFields)) return false;

  sPushCommand command;
  command.identifier = payload.identifier;
  // `f` starts after the name, so with six kept fields only f[0] to f[4] hold text.
  const Jy::PureString* f = fields.field + 1;
  switch (spec->kind) {
    case ePushCommand::NewTableReleased:
      // A release also needs an identifier, and its first number must be at least 1.
      if (payload.identifier.isNull()) return false;
      if (!parsePushNumber(f[0], command.numbers[0]) || command.numbers[0] < 1) return false;
      if (!parsePushNumber(f[1], command.numbers[1])) return false;
      command.texts[0] = f[2];
      command.texts[1] = f[3];
      command.textCount = 2;
      break;
    case ePushCommand::TexturedInform:
      command.texts[0] = f[0];
      command.textCount = 1;
      if (!parsePushNumber(f[1], command.numbers[0])) return false;
      break;
    case ePushCommand::OpenURL:
      command.texts[0] = f[0];
      command.texts[1] = f[1];
      command.textCount = 2;
      break;
    case ePushCommand::Inform:
    case ePushCommand::ShowBundle:
      command.texts[0] = f[0];
      command.textCount = 1;
      break;
    case ePushCommand::MultiTableReleased: {
      std::int32_t n = after;
      // Clamped to 1 + 4 = 5, the size of texts. Example: seven fields after the name keep the
      // first five and drop the rest.
      if (n > 1 + sPushCommand::kMaxMultiTableExtras) n = 1 + sPushCommand::kMaxMultiTableExtras;
      for (std::int32_t i = 0; i < n; ++i) command.texts[i] = f[i];
      command.textCount = n;
      break;
    }
    // StartSkillzGame takes any number of fields and reads none of them.
    case ePushCommand::StartSkillzGame:
    case ePushCommand::None:
      break;
  }
  // `out` is written only on success; every earlier false leaves the value reset at the top, with
  // kind None.
  command.kind = spec->kind;
  out = command;
  return true;
}

void dispatchPushCommand(const sPushCommand& command, bool start, cPushCommandReceiver& receiver) {
  const Jy::String& id = command.identifier;
  switch (command.kind) {
    case ePushCommand::None:
      // Returns before SetStartWithNotification, so a None command tells the receiver nothing at
      // all.
      return;
    case ePushCommand::NewTableReleased:
      receiver.TableReleased(id, command.numbers[0], command.numbers[1], command.texts[0], command.texts[1]);
      break;
    case ePushCommand::TexturedInform:
      receiver.TexturedInform(id, command.texts[0], command.numbers[0]);
      break;
    case ePushCommand::OpenURL:
      receiver.OpenURL(id, command.texts[0], command.texts[1]);
      break;
    case ePushCommand::Inform:
      receiver.Inform(id, command.texts[0]);
      break;
    case ePushCommand::MultiTableReleased:
      // The extras start after the first text, and their count is textCount - 1, which is 0 to 4.
      receiver.MultiTableReleased(id, command.texts[0], command.texts + 1, command.textCount - 1);
      break;
    case ePushCommand::ShowBundle:
      receiver.ShowBundle(id, command.texts[0]);
      break;
    case ePushCommand::StartSkillzGame:
      receiver.StartSkillzGame(id);
      break;
  }
  receiver.SetStartWithNotification(start);
}
