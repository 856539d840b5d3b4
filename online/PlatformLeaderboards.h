#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/TextureObject.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/SharedPointer.h"
#include "online/LeaderboardProcesses.h"
#include "online/OnlineID.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/process/Process.h"

// The processes that talk to the platform's player-account service
// (host/account). They run as soon as they are made. The service's answers
// only store what came and move the state on; the next work step acts on it.

// Reports one queued score.
class cAppleSubmitScoreProcess : public PlatformLib::Process {
 public:
  static constexpr const char* kProcessName = "cAppleSubmitScoreProcess";
  // The super-score board: a score below 1 there is never reported.
  static constexpr std::int32_t kSuperScoreBoard = 978836;
  static constexpr std::int32_t kReportError = -2;
  enum : std::int32_t { kStart = 0, kDone = 1, kReported = 2 };

  cAppleSubmitScoreProcess(std::int32_t board, std::int64_t score,
                           const PlatformLib::PPtr<PlatformLib::DataBuffer>& data, std::int32_t value,
                           std::uint32_t pendingFlags);

  std::int32_t GetScoreboardID() const { return mBoard; }
  std::int64_t GetScore() const { return mScore; }
  std::uint32_t GetPendingFlags() const { return mPendingFlags; }
  // The queued entry's value and data, for the process that settles it.
  std::int32_t GetValue() const { return mValue; }
  const PlatformLib::PPtr<PlatformLib::DataBuffer>& GetData() const { return mData; }

 protected:
  bool OnWork(double dt) override;

 private:
  std::int32_t mState = kStart;
  std::int32_t mBoard;
  std::int64_t mScore;
  PlatformLib::PPtr<PlatformLib::DataBuffer> mData;
  std::int32_t mValue;
  std::uint32_t mPendingFlags;
};

// A top list from the service.
class cAppleGetHighScoresProcess final : public cGetHighScoresProcess {
 public:
  cAppleGetHighScoresProcess(std::int32_t board, std::int32_t argument, std::uint8_t rows);

 protected:
  bool OnWork(double dt) override;
  bool OnStop(double dt) override;
};

// The friends' list from the service (the first 100 places).
class cAppleGetScoreOfFriendsProcess final : public GetScoreOfFriendsProcess {
 public:
  static constexpr std::int32_t kPlaces = 100;

  explicit cAppleGetScoreOfFriendsProcess(std::int32_t board);

  // The friends' ids of the last answer, in the service's order.
  const Jy::DynamicArray<PlatformLib::OnlineID>& GetFriends() const { return mFriends; }

 protected:
  bool OnWork(double dt) override;
  bool OnStop(double dt) override;
  // A cancelled query still waits for the service's answer.
  bool OnCancel(double dt) override;

 private:
  Jy::DynamicArray<PlatformLib::OnlineID> mFriends;
};

class cAppleUnlockAchievement final : public cZaruvidUnlockAchievement {
 public:
  enum : std::int32_t { kStart = 0, kRequested = 2 };
  explicit cAppleUnlockAchievement(std::int32_t achievement);

 protected:
  bool OnWork(double dt) override;

 private:
  std::int32_t mState = kStart;
};

class cAppleCheckAchiProcess final : public cZaruvidCheckAchiProcess {
 public:
  explicit cAppleCheckAchiProcess(std::int32_t achievement);

 protected:
  bool OnWork(double dt) override;
};

// A player's photo into a texture object: asks the service for the player
// and, once it answered with them, fills the texture with the player's
// picture (this platform's stand-in draws one from the player's id). A
// service that does not know the player ends it with kNoPlayer; it lets go
// of the texture when it ends.
class cAppleAvatarTextureProcess final : public PlatformLib::Process {
 public:
  static constexpr const char* kProcessName = "cAppleAvatarTextureProcess";
  enum : std::int32_t { kStart = 0, kWaiting = 1, kAnswered = 4 };
  static constexpr std::int32_t kNoPlayer = -2;
  // The edge of a drawn photo in pixels.
  static constexpr std::int32_t kPhotoEdge = 32;

  cAppleAvatarTextureProcess(const PlatformLib::OnlineID& player,
                             const Jy::SharedPointer<TextureObject>& texture);

  std::int32_t GetStateValue() const { return mState; }
  // The picture this platform shows for a player: a disc on a ground, both
  // coloured from the id.
  static Jy::PlaneTexture* DrawPhoto(std::int64_t player);

 protected:
  bool OnWork(double dt) override;
  void OnFinished() override { mTexture = nullptr; }

 private:
  PlatformLib::OnlineID mPlayer;
  Jy::SharedPointer<TextureObject> mTexture;
  std::int32_t mState = kStart;
  bool mFailed = false;
};

// How a service's identifier of a player names a row: the text after its
// two-character prefix ("G:") read as a signed 64-bit decimal number, -1
// when it is none.
std::int64_t PlatformPlayerNumber(const std::string& playerId);
