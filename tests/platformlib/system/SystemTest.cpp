/*
 * Tests `System` against `FakePlatformServices`, whose maps, queues and counters each test sets
 * and then reads back. The device ID is a 64-bit value read from a stored UUID. A missing UUID is
 * created and stored once. One that can't be read is left in place and gives 0. One that can't be
 * stored serves only that call. The tests also cover joining file paths under a 1024-character
 * limit, device texts filled in one query, the user name, and lifecycle events sent through the
 * `System` singleton.
 */
#include "platformlib/system/System.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/FakePlatformServices.h"

namespace {

using AppTest::FakePlatformServices;
using PlatformLib::System;

// A null string reads as "<null>" so it can't be confused with an empty one.
std::string text(const Jy::PureString& s) { return s.data ? std::string(s.data, s.length) : "<null>"; }

// The key under which the fake keeps the identity: service and account joined by "/".
const std::string kItem = std::string(System::kDeviceIDService) + "/" + System::kDeviceIDAccount;

TEST(System, DeviceIdIsTheWrappingHexValueOfTheStoredUuid) {
  FakePlatformServices services;
  System system;
  struct Case {
    const char* uuid;
    std::uint64_t id;
  };
  // The first value is 0xFD000000000001. The last sixteen characters are "000-000000000001", and
  // the "-" three places in counts 253 at the 16^12 place, plus the final 1.
  const Case cases[] = {
      {"00000000-0000-0000-0000-000000000001", 71213169107795969u},
      // Only the last sixteen characters count.
      {"FFFFFFFF-FFFF-FFFF-0000-000000000001", 71213169107795969u},
      // "234-56789ABCDEF0": the "-" adds 253 at its place, carrying into the "4".
      {"12345678-9ABC-DEF0-1234-56789ABCDEF0", 0x243D56789ABCDEF0u},
  };
  // One `System` serves all cases: each call reads the stored item again, so changing the secret
  // between calls changes the ID.
  for (const Case& c : cases) {
    services.secrets[kItem] = c.uuid;
    EXPECT_EQ(system.GetDeviceID(), c.id) << c.uuid;
    EXPECT_EQ(system.GetDeviceIDState(), System::DeviceIDStored);
  }
  services.secrets[kItem] = "00000000-0000-0000-0000-000000000001";
  // The string form is the same ID in decimal.
  EXPECT_EQ(text(system.GetDeviceID_str()), "71213169107795969");
}

TEST(System, AFreshDeviceMakesAndStoresItsIdentityOnce) {
  FakePlatformServices services;
  // Two UUIDs are queued, but only the first is used; `createdUuids` staying at 1 proves the
  // second call found the stored one.
  services.uuids = {"0A0B0C0D-0000-4000-8000-00000000002A", "FFFFFFFF-0000-4000-8000-0000000000FF"};
  System system;
  const std::uint64_t first = system.GetDeviceID();
  EXPECT_EQ(system.GetDeviceIDState(), System::DeviceIDCreated);
  EXPECT_EQ(services.secrets[kItem], "0A0B0C0D-0000-4000-8000-00000000002A");
  EXPECT_EQ(system.GetDeviceID(), first);
  EXPECT_EQ(system.GetDeviceIDState(), System::DeviceIDStored);
  EXPECT_EQ(services.createdUuids, 1);
  EXPECT_EQ(services.secretReads, 2);  // read on every call
  EXPECT_TRUE(system.HasDeviceID());
}

TEST(System, AnUnreadableIdentityIsNotReplaced) {
  FakePlatformServices services;
  services.uuids = {"0A0B0C0D-0000-4000-8000-00000000002A"};
  System system;
  // Marked unreadable after construction, so the first read fails while a UUID is still available
  // to create.
  services.unreadableSecrets = {kItem};
  EXPECT_EQ(system.GetDeviceID(), 0u);
  EXPECT_EQ(system.GetDeviceIDState(), System::DeviceIDUnreadable);
  EXPECT_FALSE(system.HasDeviceID());
  EXPECT_EQ(text(system.GetDeviceID_str()), "0");
  // A damaged item (not a UUID) is treated the same way.
  services.unreadableSecrets.clear();
  services.secrets[kItem] = "scrambled";
  EXPECT_EQ(system.GetDeviceID(), 0u);
  EXPECT_EQ(system.GetDeviceIDState(), System::DeviceIDUnreadable);
  // Neither write nor create happened: an item that can't be read is never overwritten.
  EXPECT_EQ(services.secretWrites, 0);
  EXPECT_EQ(services.createdUuids, 0);
  EXPECT_EQ(services.secrets[kItem], "scrambled");
  // Once it can be read again, the old identity is back.
  services.secrets[kItem] = "00000000-0000-0000-0000-000000000001";
  EXPECT_EQ(system.GetDeviceID(), 71213169107795969u);
}

TEST(System, AnIdentityThatCannotBeKeptHoldsForTheRunOnly) {
  FakePlatformServices services;
  services.uuids = {"00000000-0000-0000-0000-000000000001"};
  // Storing fails, so the created ID is returned with the `NotKept` state instead of being lost.
  services.secretWritesFail = true;
  System system;
  EXPECT_EQ(system.GetDeviceID(), 71213169107795969u);
  EXPECT_EQ(system.GetDeviceIDState(), System::DeviceIDNotKept);
  EXPECT_TRUE(system.HasDeviceID());
  // Without a UUID to make there is no identity at all.
  EXPECT_EQ(system.GetDeviceID(), 0u);
  EXPECT_EQ(system.GetDeviceIDState(), System::DeviceIDUnavailable);
}

TEST(System, PathsJoinTheCacheDirectoryOrTheGameDataFolder) {
  FakePlatformServices services;
  System system;
  EXPECT_EQ(text(system.GetExternalCacheFilePath("profile.dat").view()), "/fake/Documents/profile.dat");
  EXPECT_EQ(text(system.GetGameDataFilePath("profile.dat").view()), "./profile.dat");
  // With an empty documents directory, a new `System` returns the bare name with no separator.
  services.documents = "";
  System bare;
  EXPECT_EQ(text(bare.GetExternalCacheFilePath("profile.dat").view()), "profile.dat");
}

TEST(System, APathTooLongForTheResultIsRefusedNotCut) {
  FakePlatformServices services;
  System system;
  // 1008 + 16 = 1024 characters fits exactly; one more, 1025, makes the result empty instead of
  // cut short.
  const std::string fits(1024 - 16, 'n');  // "/fake/Documents/" is 16 characters
  EXPECT_EQ(system.GetExternalCacheFilePath(Jy::PureString(fits.c_str())).length, 1024);
  const std::string tooLong(1024 - 15, 'n');
  EXPECT_EQ(system.GetExternalCacheFilePath(Jy::PureString(tooLong.c_str())).length, 0);
  const std::string gameData(1024 - 2, 'g');  // after "./"
  EXPECT_EQ(system.GetGameDataFilePath(Jy::PureString(gameData.c_str())).length, 1024);
  EXPECT_EQ(system.GetGameDataFilePath(Jy::PureString((gameData + "g").c_str())).length, 0);
}

TEST(System, DeviceTextsAreFilledTogetherOnce) {
  FakePlatformServices services;
  services.metrics = {320.0f, 568.0f, 2.0f, false};
  System system;
  EXPECT_EQ(text(system.GetDeviceName()), "TestPhone1,1");
  // Counted after the first text: the later texts and the screen size must not query the device
  // again.
  const int queries = services.deviceQueries;
  EXPECT_EQ(text(system.GetOSVersion()), "TestOS 9.3");
  EXPECT_EQ(text(system.GetDeviceDetailedInfo()), "TestPhone1,1");
  EXPECT_EQ(text(system.GetGameVersionCode()), "2.5");
  EXPECT_NEAR(system.GetScreenDiagonalSizeInInches().asFloat(), 4.0f, 0.01f);
  EXPECT_EQ(services.deviceQueries, queries);
}

TEST(System, UserNameIsTheLocalPlayerOrDefault) {
  FakePlatformServices services;
  System system;
  // "default" is used until a local player ID is set.
  EXPECT_EQ(text(system.GetUserName()), "default");
  system.SetLocalPlayerID("G:12345");
  EXPECT_EQ(text(system.GetUserName()), "G:12345");
}

class Listener {
 public:
  int background = 0;
  int foreground = 0;
  void OnBackground() { ++background; }
  void OnForeground() { ++foreground; }
};

TEST(System, LifeCycleEventsReachTheirHandlers) {
  FakePlatformServices services;
  System* system = PlatformLib::Singleton<System>::Get();
  // Both calls must return the same instance for the handlers to attach to the events that are
  // fired.
  EXPECT_EQ(system, PlatformLib::Singleton<System>::Get());
  Listener listener;
  // Each `EventHandler` ties a delegate on `listener` to one event, and both live until the end of
  // the test.
  PlatformLib::EventHandler<void()> onBackground(
      system->OnBackground, Jy::Delegate<void()>::create<Listener, &Listener::OnBackground>(listener));
  PlatformLib::EventHandler<void()> onForeground(
      system->OnForeground, Jy::Delegate<void()>::create<Listener, &Listener::OnForeground>(listener));
  system->OnBackground.Trigger();
  system->OnForeground.Trigger();
  system->OnForeground.Trigger();
  EXPECT_EQ(listener.background, 1);
  EXPECT_EQ(listener.foreground, 2);
}

}  // namespace
