/*
 * Tests the local server's start-up. ReadAll and ModeOf read a file whole and take a path's
 * permission bits. Handshake opens a TLS client on the loopback port that offers exactly one
 * protocol version and trusts only the server's CA file. The first test starts a server twice over
 * the same state folder: the CA must stay byte for byte the same, the key and folder must be
 * owner-only, and only TLS 1.2 may complete. The other tests check that a TLS server needs a state
 * folder, and that loose modes on the folder and log are tightened while the log is appended to.
 */
#include "tools/localserver/Server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tools/localserver/UserChannel.h"

namespace {

std::string ReadAll(const std::string& path) {
  // Opened in binary mode so the bytes come back untranslated and two CA files compare exactly.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

unsigned ModeOf(const std::string& path) {
  struct stat info {};
  // Masks to the permission bits, so 0600 compares without the file-type bits; a failed stat gives
  // 0, which fails every mode check.
  return ::stat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 0777) : 0u;
}

// A TLS handshake with the server at the protocol version, trusting only
// the CA file and asking for "localhost": true when it completes.
bool Handshake(std::uint16_t port, int version, const std::string& caFile) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A refused connection also returns false, so a server that is not listening reads as a failed
  // handshake.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return false;
  }
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  // Equal minimum and maximum make the client offer only this version, so success means the server
  // accepts exactly it.
  SSL_CTX_set_min_proto_version(context, version);
  SSL_CTX_set_max_proto_version(context, version);
  SSL_CTX_load_verify_locations(context, caFile.c_str(), nullptr);
  // Only caFile is loaded as a trust anchor, so the server's chain must lead to the CA the server
  // wrote.
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  SSL* ssl = SSL_new(context);
  SSL_set_tlsext_host_name(ssl, "localhost");
  // Sends SNI and also requires the certificate to name localhost; a certificate for another name
  // fails verification.
  SSL_set1_host(ssl, "localhost");
  SSL_set_fd(ssl, fd);
  // Both the handshake and the recorded verify result must succeed.
  const bool ok = SSL_connect(ssl) == 1 && SSL_get_verify_result(ssl) == X509_V_OK;
  SSL_free(ssl);
  SSL_CTX_free(context);
  ::close(fd);
  return ok;
}

TEST(LocalServer, MakesItsCertificatesOnceAndSpeaksOnlyTLS12) {
  char folder[] = "/tmp/pinball-localserver-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string state = std::string(folder) + "/state";
  std::string ca;
  // Two starts over one state folder; the first start creates the certificates and the second must
  // reuse them.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    LocalServer::ServerOptions options;
    options.stateFolder = state;
    LocalServer::Server server(options);
    server.AddHandler(std::make_unique<LocalServer::UserChannel>(server));
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    // The second start finds the first one's CA and uses it.
    if (start == 0) ca = ReadAll(server.GetCAFile());
    EXPECT_EQ(ReadAll(server.GetCAFile()), ca);
    EXPECT_EQ(ModeOf(state + "/server-key.pem"), 0600u);
    EXPECT_EQ(ModeOf(state), 0700u);
    EXPECT_TRUE(Handshake(server.GetPort(), TLS1_2_VERSION, server.GetCAFile()));
    // TLS 1.3 and TLS 1.1 are both expected to fail, pinning the server to 1.2 on both sides.
    EXPECT_FALSE(Handshake(server.GetPort(), TLS1_3_VERSION, server.GetCAFile()));
    EXPECT_FALSE(Handshake(server.GetPort(), TLS1_1_VERSION, server.GetCAFile()));
  }
  // Removes the whole temporary folder, including the state the server wrote.
  EXPECT_EQ(std::system((std::string("rm -rf '") + folder + "'").c_str()), 0);
}

TEST(LocalServer, ATLSServerNeedsAStateFolderAndAPlainOneDoesNot) {
  LocalServer::ServerOptions tls;
  // Default options are left untouched, and Start is expected to fail with a "state folder"
  // message.
  LocalServer::Server refused(tls);
  std::string error;
  EXPECT_FALSE(refused.Start(error));
  EXPECT_NE(error.find("state folder"), std::string::npos) << error;
  LocalServer::ServerOptions plain;
  plain.tls = false;
  LocalServer::Server server(plain);
  ASSERT_TRUE(server.Start(error)) << error;
  EXPECT_TRUE(server.GetCAFile().empty());
  // A started plain server has no CA file but does report a nonzero port.
  EXPECT_NE(server.GetPort(), 0);
}

TEST(LocalServer, ItsStateFolderAndLogAreOwnerOnlyAlsoWhenTheyWereNot) {
  char folder[] = "/tmp/pinball-localserver-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string state = std::string(folder) + "/state";
  const std::string log = std::string(folder) + "/server.log";
  // Left open to everyone by an earlier run or by hand.
  ASSERT_EQ(::mkdir(state.c_str(), 0755), 0);
  // The explicit chmod is needed because mkdir's mode is reduced by the umask.
  ASSERT_EQ(::chmod(state.c_str(), 0755), 0);
  { std::ofstream(log) << "earlier line\n"; }
  ASSERT_EQ(::chmod(log.c_str(), 0644), 0);
  {
    LocalServer::ServerOptions options;
    options.stateFolder = state;
    LocalServer::Server server(options);
    // The log is attached before Start, so the server's "listening on port" line goes into this
    // file.
    ASSERT_TRUE(server.GetLog().WriteTo(log));
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
  }
  EXPECT_EQ(ModeOf(state), 0700u);
  EXPECT_EQ(ModeOf(log), 0600u);
  // The earlier line sits directly before the new text, so the log was appended to, not truncated.
  EXPECT_NE(ReadAll(log).find("earlier line\nlistening on port"), std::string::npos);
  // A new log file is made owner-only.
  const std::string fresh = std::string(folder) + "/fresh.log";
  {
    // A ServerLog on its own, with no server, creating a file that did not exist.
    LocalServer::ServerLog second;
    ASSERT_TRUE(second.WriteTo(fresh));
  }
  EXPECT_EQ(ModeOf(fresh), 0600u);
  EXPECT_EQ(std::system((std::string("rm -rf '") + folder + "'").c_str()), 0);
}

}  // namespace
