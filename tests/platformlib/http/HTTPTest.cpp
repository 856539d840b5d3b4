/*
 * Tests `IphoneHTTP`, a single request built from a URL and an optional body buffer. Each test
 * starts the request and steps the process manager until the state is `Finished`. It then reads
 * the response code, the error code and the body buffer. A table of server replies covers success,
 * an empty body, error pages and a broken-off reply. Other tests cover the method chosen by the
 * body, malformed URLs, refused connections, time-outs on the engine clock and cancelling.
 */
#include "platformlib/http/HTTP.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/platformlib/http/HttpTestSupport.h"
#include "tests/support/FatalCatcher.h"

namespace {

using HttpTest::HttpFixture;
using HttpTest::Route;
using PlatformLib::eProcessState;
using PlatformLib::IphoneHTTP;
using PlatformLib::PPtr;

using HTTPRequestTest = HttpFixture;

// A null body makes this a GET, and the request starts before it is returned.
PPtr<IphoneHTTP> MakeRequest(const std::string& url) {
  PPtr<IphoneHTTP> http =
      new IphoneHTTP(Jy::PureString(url.c_str(), static_cast<std::int32_t>(url.size())), nullptr);
  http->Start();
  return http;
}

// "<null>" stands for a request that kept no body buffer, so it is distinguishable from an empty
// body.
std::string BodyText(IphoneHTTP& http) {
  PPtr<PlatformLib::DataBuffer> body = http.GetResponseBody();
  if (body.IsNull()) return "<null>";
  return std::string(reinterpret_cast<const char*>(body->GetData()),
                     static_cast<std::size_t>(body->GetLength()));
}

struct ReplyCase {
  const char* name;
  Route route;
  std::int32_t code;
  bool hasError;
  std::int32_t error;
  const char* body;
};

// A 200 with an empty body is reported as 404 with `HTTPErrorEmpty` and no buffer. Error statuses
// keep their page as the body. A reply cut off after about 100 bytes gives code -1, a transport
// error and no body.
const ReplyCase kReplies[] = {
    {"body", {200, "hello world", Route::Mode::Normal, 0, {}}, 200, false, 0, "hello world"},
    {"empty body", {200, "", Route::Mode::Normal, 0, {}}, 404, true, PlatformLib::HTTPErrorEmpty, "<null>"},
    {"error page",
     {500, "server broke", Route::Mode::Normal, 0, {}},
     500,
     true,
     PlatformLib::HTTPErrorStatus,
     "server broke"},
    {"not found page",
     {404, "nothing here", Route::Mode::Normal, 0, {}},
     404,
     true,
     PlatformLib::HTTPErrorStatus,
     "nothing here"},
    {"broken off reply",
     {200, std::string(5000, 'x'), Route::Mode::Truncate, 100, {}},
     -1,
     true,
     PlatformLib::HTTPErrorTransport,
     "<null>"},
};

TEST_F(HTTPRequestTest, RepliesGiveTheirCodeErrorAndBody) {
  for (const ReplyCase& c : kReplies) {
    SCOPED_TRACE(c.name);
    server.SetRoute("/r", c.route);
    PPtr<IphoneHTTP> http = MakeRequest(server.Url("/r"));
    // Before any step the response code is -1, the same value a transport failure ends with.
    EXPECT_EQ(http->GetResponseCode(), -1);
    ASSERT_TRUE(RunUntil([&] { return http->GetState() == eProcessState::Finished; }));
    EXPECT_EQ(http->GetResponseCode(), c.code);
    EXPECT_EQ(http->HasError(), c.hasError);
    EXPECT_EQ(http->GetErrorCode(), c.error);
    EXPECT_EQ(BodyText(*http), c.body);
    EXPECT_FALSE(http->IsRunning());
  }
}

TEST_F(HTTPRequestTest, RequestIsAPlainGetOfTheUrl) {
  server.SetRoute("/get", {200, "x", Route::Mode::Normal, 0, {}});
  PPtr<IphoneHTTP> http = MakeRequest(server.Url("/get?a=1&b=two"));
  ASSERT_TRUE(RunUntil([&] { return http->GetState() == eProcessState::Finished; }));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/get?a=1&b=two");
}

// The non-empty buffer goes as a JSON POST; the empty buffer, though not null, still gives a GET
// with no body.
TEST_F(HTTPRequestTest, ABodyGoesAsAJsonPostAndAnEmptyOneStaysAGet) {
  server.KeepBodies();
  server.SetRoute("/post", {200, "ok", Route::Mode::Normal, 0, {}});
  const std::string json = "{\n\t\"a\":\"1\"\n}";
  const struct {
    std::string body;
    const char* method;
  } cases[] = {{json, "POST"}, {"", "GET"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    PPtr<PlatformLib::DataBuffer> body =
        PlatformLib::DataBuffer::Copy(c.body.data(), static_cast<std::int32_t>(c.body.size()));
    PPtr<IphoneHTTP> http = new IphoneHTTP(Jy::PureString(server.Url("/post").c_str()), body.Get());
    http->Start();
    ASSERT_TRUE(RunUntil([&] { return http->GetState() == eProcessState::Finished; }));
    EXPECT_EQ(http->GetResponseCode(), 200);
  }
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, json);
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/json");
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_TRUE(requests[1].body.empty());
}

TEST_F(HTTPRequestTest, MalformedUrlCountsAsCanceled) {
  // Text that is not a URL, a non-HTTP scheme, an empty string and an unclosed IPv6 bracket all
  // finish with code 0 and `HTTPErrorCanceled`.
  for (const char* url : {"not a url at all", "ftp://127.0.0.1/x", "", "http://[::1"}) {
    SCOPED_TRACE(url);
    PPtr<IphoneHTTP> http = MakeRequest(url);
    ASSERT_TRUE(RunUntil([&] { return http->GetState() == eProcessState::Finished; }));
    EXPECT_EQ(http->GetResponseCode(), 0);
    EXPECT_EQ(http->GetErrorCode(), PlatformLib::HTTPErrorCanceled);
    EXPECT_TRUE(http->GetResponseBody().IsNull());
  }
}

TEST_F(HTTPRequestTest, RefusedConnectionIsATransportFailure) {
  // A port that nothing listens on: the server's own port after it is gone.
  std::string url;
  {
    HttpTest::LoopbackServer gone;
    url = gone.Url("/x");
  }
  PPtr<IphoneHTTP> http = MakeRequest(url);
  ASSERT_TRUE(RunUntil([&] { return http->GetState() == eProcessState::Finished; }));
  // A refused connection keeps code -1, unlike a malformed URL, which ends at 0.
  EXPECT_EQ(http->GetResponseCode(), -1);
  EXPECT_EQ(http->GetErrorCode(), PlatformLib::HTTPErrorTransport);
  EXPECT_TRUE(http->GetResponseBody().IsNull());
}

TEST_F(HTTPRequestTest, SlowReplyTimesOutOnTheEngineClock) {
  server.SetRoute("/slow", {200, "late", Route::Mode::Hold, 0, {}});
  PPtr<IphoneHTTP> http = MakeRequest(server.Url("/slow"));
  ASSERT_TRUE(RunUntil([&] { return !server.Requests().empty(); }));
  // Just inside the limit the request still waits.
  clock.advanceSeconds(IphoneHTTP::kTimeOutSeconds - 1.0);
  Step();
  EXPECT_EQ(http->GetState(), eProcessState::Work);
  EXPECT_TRUE(http->IsRunning());
  // The clock is then 0.5 seconds past `kTimeOutSeconds` (limit - 1 + 1.5), so the held request
  // must end as a transport failure.
  clock.advanceSeconds(1.5);
  ASSERT_TRUE(RunUntil([&] { return http->GetState() == eProcessState::Finished; }));
  EXPECT_EQ(http->GetResponseCode(), -1);
  EXPECT_EQ(http->GetErrorCode(), PlatformLib::HTTPErrorTransport);
}

TEST_F(HTTPRequestTest, SlowReplyArrivingInTimeSucceeds) {
  server.SetRoute("/slow", {200, "late", Route::Mode::Hold, 0, {}});
  PPtr<IphoneHTTP> http = MakeRequest(server.Url("/slow"));
  ASSERT_TRUE(RunUntil([&] { return !server.Requests().empty(); }));
  // Twenty seconds on the engine clock must stay inside `kTimeOutSeconds` for the late reply to
  // still be accepted.
  clock.advanceSeconds(20.0);
  Step();
  server.Release();
  ASSERT_TRUE(RunUntil([&] { return http->GetState() == eProcessState::Finished; }));
  EXPECT_EQ(http->GetResponseCode(), 200);
  EXPECT_EQ(BodyText(*http), "late");
}

TEST_F(HTTPRequestTest, CancelEndsTheRequestAsCanceled) {
  server.SetRoute("/slow", {200, "late", Route::Mode::Hold, 0, {}});
  PPtr<IphoneHTTP> http = MakeRequest(server.Url("/slow"));
  ASSERT_TRUE(RunUntil([&] { return !server.Requests().empty(); }));
  // The cancel flag is visible at once, before any step; the request then finishes with code 0,
  // like a malformed URL. The held reply is released only afterwards.
  http->Cancel();
  EXPECT_TRUE(http->IsRequestCanceled());
  ASSERT_TRUE(RunUntil([&] { return http->GetState() == eProcessState::Finished; }));
  EXPECT_EQ(http->GetResponseCode(), 0);
  EXPECT_EQ(http->GetErrorCode(), PlatformLib::HTTPErrorCanceled);
  server.Release();
}

// Setting or reading a header field is unsupported, and each call ends in a fatal stop that
// `EXPECT_FATAL` catches.
TEST_F(HTTPRequestTest, HeaderFieldsAreAFatalStop) {
  PPtr<IphoneHTTP> http = new IphoneHTTP("http://127.0.0.1/", nullptr);
  EXPECT_FATAL(http->SetRequestHeaderField("A", "b"));
  EXPECT_FATAL(http->GetResponseHeaderField("A"));
}

}  // namespace
