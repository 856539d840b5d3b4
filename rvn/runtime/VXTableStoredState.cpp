// The running table's stored state: one record of the whole table (the
// host's state record, the game clock, the players' script states, the on-screen
// buttons, the rule tweaks and the game's statistics) that suspends a table
// and later brings it back to the same moment, and the debug interface's
// save slot. A record is checked whole before anything of it is applied.

#include <cstring>
#include <vector>

#include "content/TableInfo.h"
#include "jy/core/OutputStream.h"
#include "jy/io/InputStream.h"
#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXSavedState.h"
#include "vornix/stock/DelayedCalls.h"

namespace {

// A byte stream in memory that keeps at most its capacity and remembers
// that it dropped something.
class BoundedBytes : public Jy::OutputStream {
 public:
  explicit BoundedBytes(std::uint32_t capacity) : mCapacity(capacity) {}
  // A write that would take the total past the capacity is dropped whole, never in part, and later
  // writes that still fit are appended. For example, with capacity 10 and 8 bytes held, a 3-byte
  // write is dropped and a following 2-byte write brings the total to 10.
  void writeSafe(const void* data, std::int32_t count) override {
    if (count <= 0) return;
    if (bytes.size() + static_cast<std::size_t>(count) > mCapacity) {
      dropped = true;
      return;
    }
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + count);
  }
  std::int32_t writeRaw(const void* data, std::int32_t count) override {
    writeSafe(data, count);
    // Once anything has been dropped, this answers 0 for every later write, including writes whose
    // bytes were appended.
    return dropped ? 0 : count;
  }
  std::int32_t position() override { return static_cast<std::int32_t>(bytes.size()); }
  void close() override {}

  std::vector<std::uint8_t> bytes;
  bool dropped = false;

 private:
  std::size_t mCapacity;
};

// Whether the host takes its state record of that version, reading it
// whole.
bool HostAccepts(PlayTable& host, const std::vector<std::uint8_t>& bytes, std::uint32_t version) {
  // A host that reads fewer bytes than the buffer holds also fails the trial. For example, a
  // 100-byte state of which the host reads 96 is refused.
  Jy::MemoryInputStream in(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return host.tryState(in, static_cast<std::int32_t>(version)) &&
         in.getPosition() == static_cast<std::int64_t>(bytes.size());
}

// One on-screen button's record.
constexpr std::uint8_t kVisibleBit = 0x80;
constexpr std::uint8_t kEnabledBit = 0x40;
constexpr std::uint8_t kPositionBits = 0x3F;
// Records older than version 17 store no button count, and this many buttons is assumed for them.
constexpr std::uint32_t kLegacyButtons = 5;
// 13 bytes are written as zeros after the player count, and readers skip them unread.
constexpr std::uint32_t kReservedBytes = 1 + 3 * 4;

// A text is skipped as a one-byte length n (0 to 255) followed by n bytes. The answer is false as
// soon as either the length byte or the n bytes lie past the buffer's end.
bool SkipText(DataBufferIOHandler& in) {
  if (!in.Fits(1)) return false;
  const std::uint8_t n = in.ReadByte();
  if (!in.Fits(n)) return false;
  in.Skip(n);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- writing

bool VXTable::GetStoredState(DataBufferIOHandler& out, bool withHash) {
  if (mGame == nullptr) {
    mStoredStateError = "the table has no game to store";
    return false;
  }
  // The start position is kept so that exactly the bytes written by this call can be carved out at
  // the end and checked as one record.
  const std::uint32_t start = out.GetPosition();
  // The host's state must be collected before it is copied out, because its length is written
  // ahead of it. A state longer than kMaxPhysicsState marks the buffer as dropped, and the whole
  // store then fails.
  BoundedBytes hostState(kMaxPhysicsState);
  DumpState();
  SetSaveVersion(kDataVersion);
  // The hash comes before the version, which is the order CheckStoredState and LoadHeader read
  // them in.
  if (withHash) GetSaveGameHash(kDataVersion).Write(out);
  out.se_write<std::uint32_t>(kDataVersion);
  out.WriteByte(static_cast<std::uint8_t>(mInfo != nullptr ? mInfo->gfxVersion : 0));
  // With no host, the length written is 0, the only physics length the check accepts for a
  // hostless table.
  if (host != nullptr) host->getState(hostState);
  out.se_write<std::uint32_t>(static_cast<std::uint32_t>(hostState.bytes.size()));
  out.WriteRaw(hostState.bytes.data(), static_cast<std::uint32_t>(hostState.bytes.size()));
  out.WriteFloat(GetGameClock());
  mGame->GetStoredState(out);
  out.WriteByte(static_cast<std::uint8_t>(static_cast<std::int8_t>(mMultiplayerKind)));
  out.WriteByte(static_cast<std::uint8_t>(mNumberOfPlayers));
  for (std::uint32_t i = 0; i < kReservedBytes; ++i) out.WriteByte(0);
  // Each button is one flag byte (visible 0x80, enabled 0x40, position in the low 6 bits) followed
  // by its two textures.
  out.WriteByte(kStoredButtons);
  for (const OSBState& button : mOSBStates) {
    out.WriteByte(static_cast<std::uint8_t>((button.visible ? kVisibleBit : 0) |
                                            (button.enabled ? kEnabledBit : 0) |
                                            (button.position & kPositionBits)));
    out.Write_str(button.texture);
    out.Write_str(button.disabledTexture);
  }
  mTweaks.Save(out);
  mGameStatistics.Save(out);
  out.WriteFloat(mGameStartTime);
  // This is tested only after every write, because WriteMissed reports any write that ran short
  // anywhere above.
  if (out.WriteMissed() || hostState.dropped) {
    mStoredStateError = "the table's state does not fit the buffer";
    return false;
  }
  // What this table writes it must also accept (a player state past the
  // limit would not be).
  DataBufferIOHandler written = out;
  written.SetPosition(start);
  // The record spans exactly start to the current end, so the check's end-of-record test applies
  // to this call's bytes alone, and out keeps its position.
  DataBufferIOHandler record = written.Sub(out.GetPosition() - start);
  return CheckStoredState(record, withHash, true);
}

// ---------------------------------------------------------------- checking

bool VXTable::CheckStoredState(DataBufferIOHandler& in, bool withHash, bool ownRecord) {
  // Every refusal leaves its reason in mStoredStateError, and a record that passes clears it.
  const auto refuse = [this](const char* why) {
    mStoredStateError = why;
    return false;
  };
  const auto cut = [&refuse] { return refuse("the stored state is cut short"); };
  if (mGame == nullptr) return refuse("the table has no game to restore");
  VXHash stored;
  if (withHash) {
    // Every read below is preceded by a Fits test, so a short record is refused as cut short
    // instead of being read past its end.
    if (!in.Fits(VXHash::kBytes)) return cut();
    stored.Read(in);
  }
  if (!in.Fits(4)) return cut();
  const auto version = in.se_read<std::uint32_t>();
  // Records of any older version are read, and only newer ones are refused.
  if (version > static_cast<std::uint32_t>(kDataVersion))
    return refuse("the stored state is of a newer version");
  // The hash is compared only for records of version 36 or later, and it is computed for the
  // stored version, not the current one.
  if (withHash && version >= 36 && VXHash::Compare(GetSaveGameHash(version), stored) != 0)
    return refuse("the stored state was made by another script");
  if (!in.Fits(1)) return cut();
  const std::uint32_t gfx = mInfo != nullptr ? mInfo->gfxVersion : 0;
  if (in.ReadByte() != gfx) return refuse("the stored state is of other table graphics");

  if (!in.Fits(4)) return cut();
  const auto physicsLength = in.se_read<std::uint32_t>();
  // The length is limited before its bytes are tested, using the same limit the writer applies.
  if (physicsLength > kMaxPhysicsState) return refuse("the stored physics state is too long");
  if (!in.Fits(physicsLength)) return cut();
  if (host == nullptr) {
    if (physicsLength != 0) return refuse("the stored state has physics this table lacks");
  } else {
    // Only a state the host accepts passes (the table's own record needs
    // no trial).
    if (ownRecord) {
      in.Skip(physicsLength);
    } else {
      // The state is copied out so the host's trial reads exactly physicsLength bytes and its end
      // can be compared with the copy's size.
      std::vector<std::uint8_t> physics(physicsLength);
      in.ReadRaw(physics.data(), physicsLength);
      if (!HostAccepts(*host, physics, version))
        return refuse("the stored physics state does not fit this table");
    }
  }
  if (!in.Fits(4)) return cut();
  // Any clock value passes.
  in.Skip(4);  // the game clock
  if (!mGame->SkipStoredState(in, version, kMaxPlayerState)) return refuse("the stored players are damaged");

  if (!in.Fits(2 + kReservedBytes)) return cut();
  const auto kind = static_cast<std::int8_t>(in.ReadByte());
  const std::uint8_t players = in.ReadByte();
  // The kind must lie in the split-screen to match range, and at most 4 players are allowed.
  if (kind < kMultiplayerSplitScreen || kind > kMultiplayerMatch || players > 4)
    return refuse("the stored game mode is not one of this system's");
  in.Skip(kReservedBytes);
  std::uint32_t buttons = kLegacyButtons;
  if (version >= 17) {
    if (!in.Fits(1)) return cut();
    buttons = in.ReadByte();
  }
  if (buttons > kStoredButtons) return refuse("the stored state has too many buttons");
  for (std::uint32_t i = 0; i < buttons; ++i) {
    if (!in.Fits(1)) return cut();
    // Only the position bits are checked: they must index VXOSBPosList, while the visible and
    // enabled bits may take any value.
    if ((in.ReadByte() & kPositionBits) >= VXOSBPosList::kCount)
      return refuse("a stored button has no position");
    if (!SkipText(in) || !SkipText(in)) return cut();
  }
  // The tweaks occupy a fixed size that depends only on the version, so they are skipped without
  // being read.
  const std::uint32_t tweaks = RVNTweaks::StoredSize(version);
  if (!in.Fits(tweaks)) return cut();
  in.Skip(tweaks);
  if (!GameStatistics::Skip(in, version)) return refuse("the stored statistics are damaged");
  // The game's start time is stored only from version 18 onward.
  if (version >= 18) {
    if (!in.Fits(4)) return cut();
    in.Skip(4);
  }
  // Trailing bytes are refused, so a record must end exactly where its last field does.
  if (in.GetRemaining() != 0) return refuse("the stored state runs on past its end");
  mStoredStateError = Jy::String();
  return true;
}

// ---------------------------------------------------------------- reading

bool VXTable::SetStoredState(DataBufferIOHandler& in, bool withHash) {
  // The check consumes a copy, so in still points at the record's start. The loaders below then
  // read without tests of their own, relying on the check having passed.
  DataBufferIOHandler probe = in;
  if (!CheckStoredState(probe, withHash, false)) return false;
  // The order matters: LoadHeader resets the table and sets mStoredVersion, which the two loads
  // after it read by.
  LoadHeader(in, withHash);
  LoadPhysicsState(in);
  LoadTableLogicState(in);
  return true;
}

bool VXTable::LoadHeader(DataBufferIOHandler& in, bool withHash) {
  // The reset and the clearing of delayed calls run first so that nothing of the current game
  // survives into the restored one.
  Reset();
  DelayedCallBase::ResetDelayedCalls(this);
  if (withHash) in.Skip(VXHash::kBytes);
  mStoredVersion = in.se_read<std::uint32_t>();
  SetSaveVersion(static_cast<std::int32_t>(mStoredVersion));
  in.ReadByte();  // the graphics version, checked
  return true;
}

bool VXTable::LoadPhysicsState(DataBufferIOHandler& in) {
  const auto length = in.se_read<std::uint32_t>();
  // A hostless table skips the physics bytes, which the check has already limited to 0 for such a
  // table.
  if (host != nullptr && in.Fits(length)) {
    std::vector<std::uint8_t> physics(length);
    in.ReadRaw(physics.data(), length);
    // The record was tried whole: the load takes it, and a restored host
    // counts down before play resumes.
    Jy::MemoryInputStream state(physics.data(), static_cast<std::int32_t>(physics.size()));
    host->loadState(state, static_cast<std::int32_t>(mStoredVersion));
  } else {
    in.Skip(length);
  }
  return true;
}

bool VXTable::LoadTableLogicState(DataBufferIOHandler& in) {
  const std::uint32_t version = mStoredVersion;
  // The reset put the clock at 0.
  AdvanceGameClock(in.ReadFloat() - GetGameClock());
  if (mGame != nullptr) mGame->SetStoredState(in, version);
  mMultiplayerKind = static_cast<std::int8_t>(in.ReadByte());
  mNumberOfPlayers = in.ReadByte();
  in.Skip(kReservedBytes);
  const std::uint32_t buttons = version >= 17 ? in.ReadByte() : kLegacyButtons;
  // Every one of the kStoredButtons slots is set. Slots beyond the stored count are hidden and
  // disabled, with position 0 and empty textures, so a legacy record sets five buttons and clears
  // the rest.
  for (std::uint32_t i = 0; i < kStoredButtons; ++i) {
    if (i >= buttons) {
      SetOSBState(static_cast<std::int32_t>(i), false, false, 0, Jy::PureString(), Jy::PureString());
      continue;
    }
    const std::uint8_t flags = in.ReadByte();
    const Jy::String texture = in.Read_str();
    const Jy::String disabledTexture = in.Read_str();
    SetOSBState(static_cast<std::int32_t>(i), (flags & kVisibleBit) != 0, (flags & kEnabledBit) != 0,
                flags & kPositionBits, texture, disabledTexture);
  }
  mTweaks.Load(in, version);
  mGameStatistics.Load(in, version);
  // Older records leave mGameStartTime as the reset left it.
  if (version >= 18) mGameStartTime = in.ReadFloat();
  // The restored game goes on: it is not started again, but its settings
  // are judged as a first frame would.
  mStarted = true;
  OperatorMenuFactorySettingsWarning();
  if (mDotMatrix != nullptr) mDotMatrix->DisplayInterfaces();
  // The flags that were set are applied when there are any, and otherwise the requested flags are.
  SetArcadeFXs(mArcadeFxFlags != kArcadeFxUnset ? mArcadeFxFlags : mArcadeFxRequest);
  // gameType is the player count when there is more than one player, and otherwise the multiplayer
  // kind.
  gameType = mNumberOfPlayers > 1 ? mNumberOfPlayers : mMultiplayerKind;
  return true;
}
