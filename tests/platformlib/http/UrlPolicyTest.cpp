#include "platformlib/http/UrlPolicy.h"

#include <string>

#include <gtest/gtest.h>

#include "platformlib/http/HTTP.h"
#include "tests/platformlib/http/HttpTestSupport.h"

namespace {

using PlatformLib::CheckTransferUrl;
using PlatformLib::eUrlVerdict;

TEST(UrlPolicy, HttpsAnywherePlainHttpOnlyToThisMachineNeverUserInformation) {
  const struct {
    const char* url;
    eUrlVerdict verdict;
  } cases[] = {
      {"https://example.org/x", eUrlVerdict::Allowed},
      {"HTTPS://Example.org:8443/x?y=1", eUrlVerdict::Allowed},
      {"http://127.0.0.1:8080/x", eUrlVerdict::Allowed},
      {"http://127.3.4.5/x", eUrlVerdict::Allowed},
      {"http://localhost/x", eUrlVerdict::Allowed},
      {"http://LOCALHOST:1/", eUrlVerdict::Allowed},
      {"http://[::1]:9/x", eUrlVerdict::Allowed},
      {"http://example.org/x", eUrlVerdict::PlainToRemote},
      {"http://127.0.0.1.example.com/x", eUrlVerdict::PlainToRemote},
      {"http://10.0.0.1/", eUrlVerdict::PlainToRemote},
      {"http://[::2]/", eUrlVerdict::PlainToRemote},
      // The host is what follows the '@'.
      {"http://localhost:80@otherhost/", eUrlVerdict::UserInfo},
      {"http://localhost@127.0.0.1/", eUrlVerdict::UserInfo},
      {"https://user:secret@example.org/", eUrlVerdict::UserInfo},
      {"file:///etc/passwd", eUrlVerdict::NotWeb},
      {"ftp://example.org/", eUrlVerdict::NotWeb},
      {"", eUrlVerdict::Malformed},
      {"http://", eUrlVerdict::Malformed},
      {"http://127.0.0.1/a b", eUrlVerdict::Malformed},
      {"http://127.0.0.1/\r\nHost: x", eUrlVerdict::Malformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(CheckTransferUrl(c.url), c.verdict);
  }
}

using RedirectTest = HttpTest::HttpFixture;

TEST_F(RedirectTest, ARedirectToPlainHttpIsNotFollowed) {
  server.SetRoute("/target", {200, "reached", LocalServer::HttpRoute::Mode::Normal, 0, {}});
  server.SetRoute("/moved",
                  {302, "", LocalServer::HttpRoute::Mode::Normal, 0, {"Location: " + server.Url("/target")}});
  const std::string url = server.Url("/moved");
  PlatformLib::PPtr<PlatformLib::IphoneHTTP> http =
      new PlatformLib::IphoneHTTP(Jy::PureString(url.c_str(), static_cast<std::int32_t>(url.size())), nullptr);
  http->Start();
  ASSERT_TRUE(RunUntil([&] { return http->GetState() == PlatformLib::eProcessState::Finished; }));
  // The redirect's address is not one the transfer may use.
  EXPECT_TRUE(http->HasError());
  EXPECT_EQ(http->GetErrorCode(), PlatformLib::HTTPErrorCanceled);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].target, "/moved");
}

}  // namespace
