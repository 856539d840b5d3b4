/*
 * Drives the catalogue and notification package updates against a local download service to check
 * which server answers install a package, which end in an error, and what the client asks for.
 * DownloadFixture supplies the service, server, library folder and clock, and Wait uses RunUntil
 * to step a process until it finishes. kKinds pairs each package's path, file name, factory and
 * service setter, so the version table runs once per package. Further tests cover the request
 * body, the catalogue holder taking up a newer package, reading cached copies, and serving a whole
 * folder of downloads.
 */
#include "content/PackageUpdateProcess.h"

#include <string>

#include <gtest/gtest.h>

#include "jy/io/FileSystem_General.h"
#include "tests/content/DownloadTestSupport.h"

namespace {

using Fault = LocalServer::DownloadService::Fault;

class PackageUpdateTest : public ContentTest::DownloadFixture {
 protected:
  // Returns RunUntil's result unchanged, so callers ASSERT on it to stop when a process never
  // reaches Finished.
  bool Wait(PlatformLib::Process& process) {
    return RunUntil([&process] { return process.GetState() == PlatformLib::eProcessState::Finished; });
  }
};

// Both packages speak the same protocol at their own path and file.
struct PackageKind {
  const char* name;
  const char* path;
  const char* file;
  // Builds the update process for a held version and returns it through the shared base type, so
  // both kinds run the same checks.
  PlatformLib::PPtr<cPackageUpdateProcess> (*create)(std::int32_t);
  // Sets the bytes and version the service answers with at this package's path, and is called
  // through the fixture's service at 309.
  void (LocalServer::DownloadService::*serve)(const std::string&, std::int32_t);
};

const PackageKind kKinds[] = {
    {"catalogue", LocalServer::DownloadService::kCataloguePath, "VODData.jyp",
     [](std::int32_t held) {
       return PlatformLib::PPtr<cPackageUpdateProcess>(cUpdateVODDataProcess::Create(held).Get());
     },
     &LocalServer::DownloadService::SetCatalogue},
    {"notifications", LocalServer::DownloadService::kNotificationPath, "PushNotifData.jyp",
     [](std::int32_t held) {
       return PlatformLib::PPtr<cPackageUpdateProcess>(cUpdatePushNotifDataProcess::Create(held).Get());
     },
     &LocalServer::DownloadService::SetNotifications},
};

TEST_F(PackageUpdateTest, HeldSevenAgainstWhatTheServerHas) {
  struct Case {
    const char* what;
    std::int32_t serverVersion;
    Fault fault;
    bool error;
    std::int32_t newVersion;
    bool installed;
    bool partialKept;
  };
  // Only the case with a newer version and no fault installs. Every fault except Resend ends in an
  // error with the held version 7, and only the dropped link keeps the partial .tmp file.
  const Case cases[] = {
      {"nothing newer", 7, Fault::None, false, 7, false, false},
      {"seven sent again", 7, Fault::Resend, false, 7, false, false},
      {"eight", 8, Fault::None, false, 8, true, false},
      {"eight with a bad CRC", 8, Fault::BadCrc, true, 7, false, false},
      {"eight cut short", 8, Fault::ShortPayload, true, 7, false, false},
      // Nothing came to the partial file the download made: it goes.
      {"a wrong magic", 8, Fault::BadMagic, true, 7, false, false},
      {"an unknown status", 8, Fault::StatusNotOk, true, 7, false, false},
      {"no header", 8, Fault::HeaderLengthZero, true, 7, false, false},
      {"a dropped link", 8, Fault::DropLink, true, 7, false, true},
      {"eight of a wrong size", 8, Fault::WrongSize, true, 7, false, false},
      {"eight stated as size 0", 8, Fault::SizeZero, true, 7, false, false},
      {"eight with bytes after it", 8, Fault::ExtraBytes, true, 7, false, false},
  };
  for (const PackageKind& kind : kKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ", " + c.what);
      // Both files are removed before each case. A leftover package would satisfy the Exists
      // checks, and a leftover .tmp would make the client resume from its size instead of 0, as
      // the next test shows with 300.
      std::filesystem::remove(library.file(kind.file));
      std::filesystem::remove(library.file(std::string(kind.file) + ".tmp"));
      // The payload size follows the server version: 2055 bytes for 7 and 2056 for 8.
      const std::string bytes = Bytes(2048 + static_cast<std::size_t>(c.serverVersion), 9);
      (service.*kind.serve)(bytes, c.serverVersion);
      service.SetFault(c.fault);
      PlatformLib::PPtr<cPackageUpdateProcess> process = kind.create(7);
      ASSERT_TRUE(Wait(*process));
      EXPECT_EQ(process->HasError(), c.error);
      EXPECT_EQ(process->GetNewVersion(), c.newVersion);
      // The process holds data exactly when the package was installed.
      EXPECT_EQ(!process->GetData().IsNull(), c.installed);
      EXPECT_EQ(Exists(kind.file), c.installed);
      EXPECT_EQ(Exists(std::string(kind.file) + ".tmp"), c.partialKept);
      if (c.installed) {
        EXPECT_EQ(library.read(kind.file), bytes);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(process->GetData()->GetData()),
                              static_cast<std::size_t>(process->GetData()->GetLength())),
                  bytes);
      }
      // Whatever the fault, the request named held version 7 and offset 0, because each case
      // starts without a partial file.
      const LocalServer::DownloadService::sAsked asked = service.Asked(kind.path);
      EXPECT_EQ(asked.version, 7);
      EXPECT_EQ(asked.offset, 0);
    }
  }
}

TEST_F(PackageUpdateTest, TheRequestBodyNamesTheHeldVersionAndTheResumeOffset) {
  // Bodies are kept only when asked for, and this test reads one back.
  server.KeepBodies();
  // A 300-byte partial file makes the request ask to resume at offset 300.
  library.write("PushNotifData.jyp.tmp", std::string(300, 'x'));
  service.SetNotifications(Bytes(100, 1), 3);
  // BadMagic ends the transfer in an error, but the single request has already been recorded by
  // then.
  service.SetFault(Fault::BadMagic);
  PlatformLib::PPtr<cUpdatePushNotifDataProcess> process = cUpdatePushNotifDataProcess::Create(2);
  ASSERT_TRUE(Wait(*process));
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].target, LocalServer::DownloadService::kNotificationPath);
  // The body must be exactly this text: the held version 2, then the resume offset, each on its
  // own line.
  EXPECT_EQ(server.Requests()[0].body, "{\n\"version\": 2,\n\"offset\": 300\n}\n");
}

TEST_F(PackageUpdateTest, TheCatalogueHolderLoadsTheNewerPackageItFetched) {
  // Stands in for the shipped files: the package and its version, the version stored under the
  // "|version.txt" name beside it.
  AppTest::MemoryFileSystem shipped;
  shipped.files["VODData.jyp"] = "package";
  shipped.files["VODData.jyp|version.txt"] = "7";
  // The global file system is swapped for the in-memory one here and put back at the end.
  Jy::FileSystem* previous = Jy::fileSystem;
  Jy::fileSystem = &shipped;
  VODHandler handler;
  // The cached path names nothing, so Init takes version 7 from the shipped files.
  handler.SetCachedPackagePath("nowhere/VODData.jyp");
  handler.Init();
  ASSERT_EQ(handler.GetVersion(), 7);
  service.SetCatalogue(CataloguePackage(8), 8);
  // Ten milliseconds of clock and one Update move the handler to Updating, and the loop then steps
  // it until it is Idle.
  clock.advanceMilliseconds(10);
  handler.Update(0.01f);
  ASSERT_EQ(handler.GetState(), VODHandler::eState::Updating);
  EXPECT_TRUE(RunUntil([&handler] {
    handler.Update(0.01f);
    return handler.GetState() == VODHandler::eState::Idle;
  }));
  EXPECT_EQ(handler.GetVersion(), 8);
  // The fetched package now sits in the library under the catalogue file name.
  EXPECT_EQ(library.read("VODData.jyp"), CataloguePackage(8));
  Jy::fileSystem = previous;
}

TEST_F(PackageUpdateTest, CachedCopiesAreReadWholeOrNotAtAll) {
  EXPECT_TRUE(loadCachedVod().IsNull()) << "missing";
  library.write("VODData.jyp", std::string());
  EXPECT_TRUE(loadCachedVod().IsNull()) << "empty";
  library.write("PushNotifData.jyp", "abc");
  const auto data = loadCachedPushData();
  ASSERT_FALSE(data.IsNull());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->GetData()), 3), "abc");
  // With the library folder setting cleared, the loader finds nothing even though the file written
  // above is still there.
  services.library.clear();
  EXPECT_TRUE(loadCachedPushData().IsNull()) << "no library folder";
}

}  // namespace

namespace {

TEST_F(PackageUpdateTest, TheServerServesTheDownloadsOfAFolder) {
  ContentTest::TempFolder folder;
  const std::string catalogue = Bytes(3000, 4);
  const std::string table = Bytes(5000, 5);
  folder.write("VODData.jyp", catalogue);
  // The version file's text "9\n" is read as version 9, newer than the held 7.
  folder.write("VODData.version", "9\n");
  folder.write("PushNotifData.jyp", Bytes(10, 6));  // no version file: 1
  folder.write("t5.jyp", table);
  folder.write("readme.txt", "not served");
  std::string error;
  // ServeFolder fills error when it fails, and the message prints it.
  ASSERT_TRUE(service.ServeFolder(folder.path, error)) << error;
  PlatformLib::PPtr<cUpdateVODDataProcess> update = cUpdateVODDataProcess::Create(7);
  ASSERT_TRUE(Wait(*update));
  EXPECT_EQ(update->GetNewVersion(), 9);
  EXPECT_EQ(library.read("VODData.jyp"), catalogue);
  PlatformLib::PPtr<cUpdatePushNotifDataProcess> notifications = cUpdatePushNotifDataProcess::Create(1);
  ASSERT_TRUE(Wait(*notifications));
  EXPECT_EQ(notifications->GetNewVersion(), 1) << "nothing newer than version 1";
  PlatformLib::PPtr<JXTableDownloader> download(new JXTableDownloader);
  // Fetches the t5 table package, and Finish runs the downloader until it is done.
  download->download(Jy::PureString("t5"), 5);
  ASSERT_TRUE(Finish(*download));
  EXPECT_EQ(library.read("t5.jyp"), table);
  // A folder that cannot be read makes ServeFolder fail and explain why in error.
  EXPECT_FALSE(service.ServeFolder(folder.path + "/missing", error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
}

}  // namespace
