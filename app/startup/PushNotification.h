#pragma once

#include <cstdint>

#include "jy/core/String.h"

// Remote notifications carry a command for the notification manager in the
// "p" entry of their "aps" dictionary: a command name and its fields,
// separated by ";". This is the reading of that text; nothing here acts on it.

// What the game reads of a notification's payload. A null text is an entry
// the payload does not have.
struct sPushPayload {
  bool hasAps = false;    // without the "aps" dictionary nothing else counts
  Jy::String alert;       // "alert": the message
  Jy::String command;     // "p": the command text
  Jy::String identifier;  // "i": the notification identifier
};

enum class ePushCommand : std::int32_t {
  None,
  NewTableReleased,    // number a (>= 1), number b, text c, text d
  TexturedInform,      // text a, number b
  OpenURL,             // text a, text b
  Inform,              // text a
  MultiTableReleased,  // text a, then up to four texts
  ShowBundle,          // text a
  StartSkillzGame,     // no fields
};

// A command ready to be handed over. Numbers and texts are numbered in the
// order the command takes them.
struct sPushCommand {
  static constexpr std::int32_t kMaxTexts = 5;
  static constexpr std::int32_t kMaxMultiTableExtras = 4;

  ePushCommand kind = ePushCommand::None;
  Jy::String identifier;
  std::int32_t numbers[2] = {0, 0};
  Jy::String texts[kMaxTexts];
  std::int32_t textCount = 0;
};

// Reads the command of a payload. False (and `out` left with kind None) when
// there is no "aps" or no command text, the command name is unknown, the
// field count is wrong for the command, a number field is not a whole
// decimal number within 32 bits, the table number of a release is below 1,
// or a release names no identifier. Names compare ignoring letter case;
// a multi-table release keeps at most four texts after its first.
bool parsePushCommand(const sPushPayload& payload, sPushCommand& out);

// Whole decimal number with an optional sign and no other characters, within
// the signed 32-bit range; false otherwise.
bool parsePushNumber(const Jy::PureString& text, std::int32_t& out);

// Where read commands go: the notification manager's operations, identifier
// first, then whether the game was started by the notification.
class cPushCommandReceiver {
 public:
  virtual ~cPushCommandReceiver() = default;
  virtual void TableReleased(const Jy::String& id, std::int32_t a, std::int32_t b, const Jy::String& c,
                             const Jy::String& d) = 0;
  virtual void TexturedInform(const Jy::String& id, const Jy::String& a, std::int32_t b) = 0;
  virtual void OpenURL(const Jy::String& id, const Jy::String& a, const Jy::String& b) = 0;
  virtual void Inform(const Jy::String& id, const Jy::String& a) = 0;
  // `extras` holds `extraCount` (0 to 4) texts.
  virtual void MultiTableReleased(const Jy::String& id, const Jy::String& a, const Jy::String* extras,
                                  std::int32_t extraCount) = 0;
  virtual void ShowBundle(const Jy::String& id, const Jy::String& a) = 0;
  virtual void StartSkillzGame(const Jy::String& id) = 0;
  virtual void SetStartWithNotification(bool start) = 0;
};

// Hands a read command to the receiver, then tells it whether the game was
// started by the notification. Nothing for kind None.
void dispatchPushCommand(const sPushCommand& command, bool start, cPushCommandReceiver& receiver);
