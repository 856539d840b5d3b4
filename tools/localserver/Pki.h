#pragma once

#include <string>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

// The certificates of the loopback servers: a CA and the server
// certificates it signs, made with OpenSSL. The game server keeps its CA and
// its localhost certificate in a state folder, made at its first start; the
// tests use one temporary CA per test program.

namespace LocalServer {

class Pki {
 public:
  Pki();
  ~Pki();
  Pki(const Pki&) = delete;
  Pki& operator=(const Pki&) = delete;

  // The process-wide PKI of the tests: a fresh CA whose PEM file lies in a
  // temporary folder under TMPDIR.
  static Pki& Temporary();

  // Reads the CA and the server certificate and key from the folder, or,
  // when the CA is not there yet, makes all of them and writes them (keys
  // owner-only). False with the reason in `error`.
  bool LoadOrCreate(const std::string& folder, std::string& error);

  // A server key and certificate signed by this CA (or self-signed by a
  // stranger when foreign) naming the given DNS names and IP addresses.
  void MakeServerCertificate(const std::vector<std::string>& dnsNames, const std::vector<std::string>& ips,
                             bool foreign, EVP_PKEY*& key, X509*& certificate);

  const std::string& GetCAFile() const { return mCAFile; }
  // The certificate and key LoadOrCreate read or made (owned by this object).
  X509* GetServerCertificate() const { return mServerCert; }
  EVP_PKEY* GetServerKey() const { return mServerKey; }

 private:
  bool CreateIn(const std::string& folder, std::string& error);
  void Clear();

  EVP_PKEY* mCAKey = nullptr;
  X509* mCACert = nullptr;
  EVP_PKEY* mServerKey = nullptr;
  X509* mServerCert = nullptr;
  std::string mCAFile;
};

}  // namespace LocalServer
