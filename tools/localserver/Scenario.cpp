/*
 * Reads a scenario text in the engine's configuration language into a Scenario, key by key, over
 * the values already in it. Parse loads the text into a Jy::Config and looks up each setting by
 * its dotted path. The Read helpers leave their output alone when a key is absent, so defaults
 * survive, and they fail with a message that names the key and its allowed range. The Transactions
 * block is parsed from its own nested configuration, and the prefix is added back to its errors.
 * Load only reads a file whole before handing it to Parse, and keys already read stay written in
 * out when a later one fails.
 */
#include "tools/localserver/Scenario.h"

#include <fstream>
#include <sstream>

#include "jy/core/Config.h"

namespace LocalServer {

namespace {

// A length of zero or less gives the empty string instead of a string built from the data pointer.
std::string Text(const Jy::ConfigValue& value) {
  const Jy::PureString text = value.text();
  return text.length > 0 ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

// An absent key succeeds and leaves out as it was. A present one must be text that parses as a
// signed 64-bit integer from low to high inclusive, and only then is out written: UploadResult =
// 300 against 0 to 255 fails with "UploadResult is not a number from 0 to 255".
bool ReadInt(const Jy::Config& config, const char* key, std::int64_t low, std::int64_t high,
             std::int64_t& out, std::string& error) {
  const Jy::ConfigValue* value = config.findConfigValue(Jy::PureString(key));
  if (value == nullptr) return true;
  if (!value->isText() || !value->text().isS64() || value->text().asS64() < low ||
      value->text().asS64() > high) {
    error = std::string(key) + " is not a number from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  out = value->text().asS64();
  return true;
}

// Seeds the integer with the current flag so an absent key keeps it; only 0 and 1 pass, and
// anything else fails with ReadInt's range message.
bool ReadFlag(const Jy::Config& config, const char* key, bool& out, std::string& error) {
  std::int64_t value = out ? 1 : 0;
  if (!ReadInt(config, key, 0, 1, value, error)) return false;
  out = value != 0;
  return true;
}

// As with ReadInt, an absent key changes nothing; a none value is accepted beside text, and any
// other kind of value fails.
bool ReadText(const Jy::Config& config, const std::string& key, std::string& out, std::string& error) {
  const Jy::ConfigValue* value = config.findConfigValue(Jy::PureString(key.c_str()));
  if (value == nullptr) return true;
  if (!value->isText() && !value->isNone()) {
    error = key + " is not a text";
    return false;
  }
  out = Text(*value);
  return true;
}

// Reads from the block's own configuration, so its keys are looked up without the Transactions
// prefix. Each service letter starts from a fresh ServiceScript, so a letter's block replaces that
// service's whole script rather than adjusting an earlier one.
bool ParseTransactionBlock(const Jy::Config& config, TransactionScript& out, std::string& error) {
  std::string start;
  if (!ReadText(config, "Start", start, error)) return false;
  // An empty or absent Start keeps the current reply; a non-empty one must match one of the four
  // names exactly, case included.
  if (!start.empty()) {
    const struct {
      const char* name;
      StartReply reply;
    } replies[] = {{"Accept", StartReply::Accept},
                   {"NoFlag", StartReply::NoFlag},
                   {"Refuse", StartReply::Refuse},
                   {"Short", StartReply::Short}};
    bool known = false;
    for (const auto& reply : replies) {
      if (start == reply.name) {
        out.start = reply.reply;
        known = true;
      }
    }
    if (!known) {
      error = "Start is not Accept, NoFlag, Refuse or Short";
      return false;
    }
  }
  std::int64_t number = out.uploadResult;
  if (!ReadInt(config, "UploadResult", 0, 255, number, error)) return false;
  out.uploadResult = static_cast<int>(number);
  // Only P, S and D are looked up; a block under any other letter is ignored.
  for (const char letter : {'P', 'S', 'D'}) {
    const std::string base(1, letter);
    const Jy::ConfigValue* service = config.findConfigValue(Jy::PureString(base.c_str()));
    if (service == nullptr) continue;
    if (!service->isStruct()) {
      error = base + " is not a block";
      return false;
    }
    ServiceScript script;
    number = script.result;
    if (!ReadInt(config, (base + ".Result").c_str(), 0, 255, number, error)) return false;
    script.result = static_cast<int>(number);
    // The mere presence of Payload turns echo off, so Payload = "" answers with an empty payload
    // instead of the request's own.
    if (config.findConfigValue(Jy::PureString((base + ".Payload").c_str())) != nullptr) {
      script.echo = false;
      if (!ReadText(config, base + ".Payload", script.payload, error)) return false;
    }
    number = script.moreData;
    if (!ReadInt(config, (base + ".MoreData").c_str(), 0, 1000, number, error)) return false;
    script.moreData = static_cast<std::int32_t>(number);
    number = script.streamPiece;
    if (!ReadInt(config, (base + ".StreamPiece").c_str(), 0, 65000, number, error)) return false;
    script.streamPiece = static_cast<std::int32_t>(number);
    number = script.dropPiece;
    // DropPiece may be -1, the ServiceScript default.
    if (!ReadInt(config, (base + ".DropPiece").c_str(), -1, INT32_MAX, number, error)) return false;
    script.dropPiece = static_cast<std::int32_t>(number);
    if (!ReadFlag(config, (base + ".Silent").c_str(), script.silent, error) ||
        !ReadFlag(config, (base + ".Reset").c_str(), script.reset, error) ||
        !ReadText(config, base + ".Garbage", script.garbage, error)) {
      return false;
    }
    // Push must be a list of exactly two items, a listener id from 0 to 255 and a text: [7 "news"]
    // gives pushListener 7 and pushBody "news".
    if (const Jy::ConfigValue* push = config.findConfigValue(Jy::PureString((base + ".Push").c_str()))) {
      if (!push->isArray() || push->nElements() != 2 || !(*push)[0].isText() || !(*push)[0].text().isS32() ||
          (*push)[0].text().asS32() < 0 || (*push)[0].text().asS32() > 255 || !(*push)[1].isText()) {
        error = base + ".Push is not a listener id from 0 to 255 and a text";
        return false;
      }
      script.pushListener = (*push)[0].text().asS32();
      script.pushBody = Text((*push)[1]);
    }
    // Garbage is checked only after it is read, since ReadText takes any text; the empty string
    // means no garbage.
    if (!script.garbage.empty() && script.garbage != "Short" && script.garbage != "UnknownID" &&
        script.garbage != "WrongNonce") {
      error = base + ".Garbage is not Short, UnknownID or WrongNonce";
      return false;
    }
    out.services[letter] = script;
  }
  return true;
}

// The Transactions block; its keys are read one level down, the errors
// name them in full.
bool ParseTransactions(const Jy::Config& config, TransactionScript& out, std::string& error) {
  const Jy::ConfigValue* block = config.findConfigValue(Jy::PureString("Transactions"));
  if (block == nullptr) return true;
  if (!block->isStruct()) {
    error = "Transactions is not a block";
    return false;
  }
  // A nested error such as "S.Result is not a number from 0 to 255" comes out as
  // "Transactions.S.Result is not a number from 0 to 255".
  if (!ParseTransactionBlock(*block->structure, out, error)) {
    error = "Transactions." + error;
    return false;
  }
  return true;
}

// The Time block: the clock's offset and the timers.
bool ParseTime(const Jy::Config& config, TimeScript& out, std::string& error) {
  // Ten years either way: beyond that the server's dates would not fit.
  constexpr std::int64_t kLimit = 10ll * 366 * 86400;
  // kLimit works out to 316,224,000 seconds on either side of zero.
  if (!ReadInt(config, "Time.Offset", -kLimit, kLimit, out.offsetSeconds, error)) return false;
  // Up to the year 4000: the replies carry 16-bit years.
  if (!ReadInt(config, "Time.Base", -1, 64060588800ll, out.baseSeconds, error)) return false;
  const Jy::ConfigValue* timers = config.findConfigValue(Jy::PureString("Time.Timers"));
  if (timers == nullptr) return true;
  // A present Timers list replaces the whole default list; an odd count fails before anything is
  // cleared.
  if (!timers->isArray() || timers->nElements() % 2 != 0) {
    error = "Time.Timers is not a list of names and seconds";
    return false;
  }
  out.timers.clear();
  for (std::int32_t i = 0; i < timers->nElements(); i += 2) {
    const Jy::ConfigValue& name = (*timers)[i];
    const Jy::ConfigValue& seconds = (*timers)[i + 1];
    // Each name must be 1 to 255 bytes and each seconds value a whole number within ±kLimit. The
    // seconds are stored as double, so ["Daily" 30] gives the pair ("Daily", 30.0).
    if (!name.isText() || name.text().length == 0 || name.text().length > 255 || !seconds.isText() ||
        !seconds.text().isS64() || seconds.text().asS64() < -kLimit || seconds.text().asS64() > kLimit) {
      error = "Time.Timers holds something that is not a name of 1 to 255 bytes and whole seconds";
      return false;
    }
    out.timers.emplace_back(Text(name), static_cast<double>(seconds.text().asS64()));
  }
  return true;
}

}  // namespace

bool Scenario::Parse(const std::string& text, Scenario& out, std::string& error) {
  Jy::Config config;
  Jy::TextFileMessages messages;
  messages.fileName = Jy::PureString("scenario");
  // On a load failure the loader's messages, filed under the name "scenario", become the error.
  if (!config.load(Jy::ConstString(Jy::PureString(text.data(), static_cast<std::int32_t>(text.size()))),
                   messages)) {
    error = std::string(messages.messages.data, static_cast<std::size_t>(messages.messages.length));
    return false;
  }
  // Location must be a list of exactly two texts, which fill location1 and location2 in order.
  if (const Jy::ConfigValue* location = config.findConfigValue(Jy::PureString("SetTitleID.Location"))) {
    if (!location->isArray() || location->nElements() != 2 || !(*location)[0].isText() ||
        !(*location)[1].isText()) {
      error = "SetTitleID.Location is not a list of two texts";
      return false;
    }
    out.location1 = Text((*location)[0]);
    out.location2 = Text((*location)[1]);
  }
  // Seed goes through a 64-bit integer so the whole unsigned 32-bit range fits before the cast
  // back.
  std::int64_t number = out.seed;
  if (!ReadInt(config, "SetTitleID.Seed", 0, UINT32_MAX, number, error)) return false;
  out.seed = static_cast<std::uint32_t>(number);
  if (const Jy::ConfigValue* greeting = config.findConfigValue(Jy::PureString("SetTitleID.Text"))) {
    if (!greeting->isText() && !greeting->isNone()) {
      error = "SetTitleID.Text is not a text";
      return false;
    }
    out.text = Text(*greeting);
  }
  // HeartbeatSeconds is read as a whole number from 1 to 86400, so only whole seconds ever reach
  // the double.
  number = static_cast<std::int64_t>(out.heartbeatSeconds);
  if (!ReadInt(config, "HeartbeatSeconds", 1, 86400, number, error)) return false;
  out.heartbeatSeconds = static_cast<double>(number);

  // Maps each Results key to the 'U' message type whose next requests get the codes: Register 0,
  // Signin 1, SetTitleID 5.
  const struct {
    const char* key;
    int type;
  } kinds[] = {{"Results.Register", 0}, {"Results.Signin", 1}, {"Results.SetTitleID", 5}};
  for (const auto& kind : kinds) {
    const Jy::ConfigValue* list = config.findConfigValue(Jy::PureString(kind.key));
    if (list == nullptr) continue;
    // A present key replaces that type's queue. A lone value counts as a one-item list, so Signin
    // = 66 queues 66, and Signin = [66 0] queues 66 then 0.
    std::deque<int>& codes = out.forced[kind.type];
    codes.clear();
    const std::int32_t n = list->isArray() ? list->nElements() : 1;
    for (std::int32_t i = 0; i < n; ++i) {
      const Jy::ConfigValue& item = list->isArray() ? (*list)[i] : *list;
      if (!item.isText() || !item.text().isS32() || item.text().asS32() < 0 || item.text().asS32() > 255) {
        error = std::string(kind.key) + " holds something that is not a result code from 0 to 255";
        return false;
      }
      codes.push_back(item.text().asS32());
    }
  }

  // A present list replaces the disabled ids; a lone value counts as one id, and each must be at
  // least 1, so 0 never names an account here.
  if (const Jy::ConfigValue* list = config.findConfigValue(Jy::PureString("Accounts.Disabled"))) {
    out.disabledUsers.clear();
    const std::int32_t n = list->isArray() ? list->nElements() : 1;
    for (std::int32_t i = 0; i < n; ++i) {
      const Jy::ConfigValue& item = list->isArray() ? (*list)[i] : *list;
      if (!item.isText() || !item.text().isS64() || item.text().asS64() < 1) {
        error = "Accounts.Disabled holds something that is not a user id from 1 up";
        return false;
      }
      out.disabledUsers.push_back(static_cast<std::uint64_t>(item.text().asS64()));
    }
  }

  // Transactions, Time and Telemetry are read in turn, stopping at the first error.
  if (!ParseTransactions(config, out.transactions, error)) return false;
  if (!ParseTime(config, out.time, error)) return false;
  if (!ReadText(config, "Telemetry.Config", out.telemetry.config, error)) return false;
  if (const Jy::ConfigValue* acks = config.findConfigValue(Jy::PureString("Telemetry.Acks"))) {
    out.telemetry.acks.clear();
    const std::int32_t n = acks->isArray() ? acks->nElements() : 1;
    for (std::int32_t i = 0; i < n; ++i) {
      const Jy::ConfigValue& item = acks->isArray() ? (*acks)[i] : *acks;
      // A value that is not text becomes the empty string and so fails the check below.
      const std::string answer = item.isText() ? Text(item) : std::string();
      if (answer != "Accept" && answer != "Refuse" && answer != "Missing" && answer != "Wrong" &&
          answer != "Silent") {
        error = "Telemetry.Acks holds something that is not Accept, Refuse, Missing, Wrong or Silent";
        return false;
      }
      out.telemetry.acks.push_back(answer);
    }
  }

  Faults& faults = out.faults;
  // Each flag accepts only 0 or 1, and the first failure skips the rest.
  if (!ReadFlag(config, "Faults.Split", faults.split, error) ||
      !ReadFlag(config, "Faults.Merge", faults.merge, error) ||
      !ReadFlag(config, "Faults.BadPadding", faults.badPadding, error) ||
      !ReadFlag(config, "Faults.Silent", faults.silent, error)) {
    return false;
  }
  // DropAfter and StallAfter accept -1, their default, or any count up to INT32_MAX.
  number = faults.dropAfter;
  if (!ReadInt(config, "Faults.DropAfter", -1, INT32_MAX, number, error)) return false;
  faults.dropAfter = static_cast<std::int32_t>(number);
  number = faults.stallAfter;
  if (!ReadInt(config, "Faults.StallAfter", -1, INT32_MAX, number, error)) return false;
  faults.stallAfter = static_cast<std::int32_t>(number);
  return true;
}

// The file is read whole in binary so its bytes reach the parser unchanged. Parse errors get the
// path in front, as in "a.txt: Seed is not a number from 0 to 4294967295".
bool Scenario::Load(const std::string& path, Scenario& out, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read the scenario " + path;
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (!Parse(text.str(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace LocalServer
