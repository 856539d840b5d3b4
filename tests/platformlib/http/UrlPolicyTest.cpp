#include "platformlib/http/UrlPolicy.h"

#include <string>

#include <gtest/gtest.h>

#include "platformlib/http/HTTP.h"
#include "tests/platformlib/http/HttpTestSupport.h"
#include "tests/support/RefusedRedirects.h"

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

// What logs and warnings may say of an address: never its user
// information, query or fragment, nor a host they cannot show; its path
// only where the page asked for is named.
TEST(UrlPolicy, AnAddressIsDescribedBySchemeHostAndPortOnly) {
  const struct {
    const char* url;
    const char* origin;
    const char* page;
  } cases[] = {
      {"http://player:S3cretPass@192.0.2.2:8080/x?token=SECRETTOKEN123#frag", "http://192.0.2.2:8080",
       "http://192.0.2.2:8080/x"},
      {"HTTPS://Example.org/a/b?c=d", "https://Example.org", "https://Example.org/a/b"},
      {"ftp://u:p@[::1]:21/x", "ftp://[::1]:21", "ftp://[::1]:21/x"},
      {"https://example.org#frag", "https://example.org", "https://example.org/"},
      {"https://exa\x01mple.org/x", "", ""},
      {"https://example.org/\x1b[2J", "", ""},
      {"https://example.org\xc3\xa9/", "", ""},
      {"not an address", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(PlatformLib::DescribeUrlOrigin(c.url), c.origin);
    EXPECT_EQ(PlatformLib::DescribeUrlPage(c.url), c.page);
  }
}

using RedirectTest = HttpTest::HttpFixture;

// A refused redirect says where it led by scheme, host and port only; one
// whose address cannot be parsed says so, and both count as refused.
TEST_F(RedirectTest, ARefusedRedirectNamesNoMoreThanItsOrigin) {
  for (const JyTest::RefusedRedirect& c : JyTest::RefusedRedirects()) {
    SCOPED_TRACE(c.said);
    server.SetRoute("/moved",
                    {302, "", LocalServer::HttpRoute::Mode::Normal, 0, {"Location: " + c.location}});
    const std::string url = server.Url("/moved");
    PlatformLib::PPtr<PlatformLib::IphoneHTTP> http = new PlatformLib::IphoneHTTP(
        Jy::PureString(url.c_str(), static_cast<std::int32_t>(url.size())), nullptr);
    http->Start();
    ASSERT_TRUE(RunUntil([&] { return http->GetState() == PlatformLib::eProcessState::Finished; }));
    EXPECT_TRUE(http->WasRefused());
    EXPECT_EQ(http->GetFailureText(), c.said);
  }
}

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
