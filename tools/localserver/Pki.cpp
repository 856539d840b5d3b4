/*
 * Makes an OpenSSL certificate authority with P-256 keys and the server certificates it signs, and
 * reads and writes them as PEM files. Temporary builds a single process-wide instance on first use
 * in a fresh folder and never frees it. LoadOrCreate either reads a state folder or, when its
 * ca.pem is absent, creates and writes a new set through CreateIn. Pki owns and frees its four
 * OpenSSL objects in Clear. MakeServerCertificate gives ownership of the key and certificate it
 * makes to the caller.
 */
#include "tools/localserver/Pki.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace LocalServer {

namespace {

// Builds an extension from OpenSSL config text such as "critical,CA:TRUE"; the issuer/subject
// context lets "hash" key identifiers be computed. Text that OpenSSL rejects aborts the process.
void AddExtension(X509* issuer, X509* subject, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, subject, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (extension == nullptr) std::abort();
  X509_add_ext(subject, extension, -1);
  X509_EXTENSION_free(extension);
}

X509* NewCertificate(EVP_PKEY* key, const char* commonName, long serial, long days) {
  X509* certificate = X509_new();
  // Version field 2 means X.509 v3, which extensions require.
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
  // Valid from an hour ago, so a clock slightly behind still accepts the certificate; 7 days ends
  // 604800 s after now.
  X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate), days * 86400);
  X509_set_pubkey(certificate, key);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1,
                             -1, 0);
  return certificate;
}

// Self-signed CA: the issuer name is its own subject and it is signed with its own key using
// SHA-256.
void MakeCA(EVP_PKEY*& key, X509*& certificate, const char* name, long serial, long days) {
  key = EVP_EC_gen("P-256");
  certificate = NewCertificate(key, name, serial, days);
  X509_set_issuer_name(certificate, X509_get_subject_name(certificate));
  AddExtension(certificate, certificate, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(certificate, certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
  AddExtension(certificate, certificate, NID_subject_key_identifier, "hash");
  X509_sign(certificate, key, EVP_sha256());
}

// A state folder's certificates last long enough for a developer's machine;
// the tests' ones a week.
constexpr long kStateDays = 3650;
constexpr long kTestDays = 7;

FILE* OpenForWriting(const std::string& path, bool secret) {
  // The 0600 or 0644 mode applies only when the file is created; an existing file keeps its mode
  // and is truncated.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, secret ? 0600 : 0644);
  if (fd == -1) return nullptr;
  FILE* file = ::fdopen(fd, "w");
  // The descriptor is closed here because no FILE took ownership of it.
  if (file == nullptr) ::close(fd);
  return file;
}

bool WriteCertificate(const std::string& path, X509* certificate) {
  FILE* file = OpenForWriting(path, false);
  if (file == nullptr) return false;
  const bool ok = PEM_write_X509(file, certificate) == 1;
  // fclose is checked too, since buffered data may fail to reach the file only at the flush.
  return std::fclose(file) == 0 && ok;
}

bool WriteKey(const std::string& path, EVP_PKEY* key) {
  FILE* file = OpenForWriting(path, true);
  if (file == nullptr) return false;
  const bool ok = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  return std::fclose(file) == 0 && ok;
}

X509* ReadCertificate(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return nullptr;
  // Reads the first PEM certificate in the file; null when there is none or it is damaged.
  X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  return certificate;
}

EVP_PKEY* ReadKey(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return nullptr;
  EVP_PKEY* key = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  return key;
}

}  // namespace

Pki::Pki() = default;

Pki::~Pki() { Clear(); }

// Frees and nulls each pointer, so a second call, or the destructor after a Clear, frees nothing
// twice.
void Pki::Clear() {
  if (mServerCert != nullptr) X509_free(mServerCert);
  if (mServerKey != nullptr) EVP_PKEY_free(mServerKey);
  if (mCACert != nullptr) X509_free(mCACert);
  if (mCAKey != nullptr) EVP_PKEY_free(mCAKey);
  mServerCert = nullptr;
  mServerKey = nullptr;
  mCACert = nullptr;
  mCAKey = nullptr;
}

Pki& Pki::Temporary() {
  // The static initialisation runs once, and the object is never deleted, so the folder and its
  // files outlive the program.
  static Pki* pki = [] {
    auto* made = new Pki;
    MakeCA(made->mCAKey, made->mCACert, "Pinball Test CA", 1, kTestDays);
    // Under TMPDIR: a test program's own temporary root.
    const char* base = std::getenv("TMPDIR");
    // TMPDIR is used only when it is an absolute path; otherwise the folder goes under /tmp.
    std::string folder =
        std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/pinball-net-XXXXXX";
    // mkdtemp replaces the Xs with a unique name and creates the folder owner-only.
    if (mkdtemp(folder.data()) == nullptr) std::abort();
    made->mCAFile = folder + "/ca.pem";
    if (!WriteCertificate(made->mCAFile, made->mCACert)) std::abort();
    // The temporary server certificate is kept in mServerKey/mServerCert and is signed by the
    // temporary CA.
    made->MakeServerCertificate({"localhost"}, {"127.0.0.1", "::1"}, false, made->mServerKey,
                                made->mServerCert);
    return made;
  }();
  return *pki;
}

bool Pki::LoadOrCreate(const std::string& folder, std::string& error) {
  // Cleared first, so a failure leaves no half-loaded objects behind.
  Clear();
  // An existing folder is accepted; its kind, owner and mode are checked below.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot make the state folder " + folder;
    return false;
  }
  // The folder holds the CA key and the accounts: owner-only, also when an
  // older run or the user made it open to others.
  struct stat info {};
  // lstat does not follow links, so a symbolic link in place of the folder is refused.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = "the state folder " + folder + " is not a folder";
    return false;
  }
  if (info.st_uid != ::geteuid()) {
    error = "the state folder " + folder + " belongs to another user";
    return false;
  }
  // chmod runs only when some group or other bits are set.
  if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    error = "cannot make the state folder " + folder + " owner-only";
    return false;
  }
  mCAFile = folder + "/ca.pem";
  const std::string serverFile = folder + "/server.pem";
  const std::string serverKeyFile = folder + "/server-key.pem";
  // Only ca.pem decides: without it all three files are made again, overwriting any server files
  // already present.
  if (::access(mCAFile.c_str(), F_OK) != 0) return CreateIn(folder, error);
  mCACert = ReadCertificate(mCAFile);
  mServerCert = ReadCertificate(serverFile);
  mServerKey = ReadKey(serverKeyFile);
  // Any one unreadable file fails the whole load, and nothing is kept.
  if (mCACert == nullptr || mServerCert == nullptr || mServerKey == nullptr) {
    error = "the certificates in " + folder + " cannot be read; remove the folder to make new ones";
    Clear();
    return false;
  }
  return true;
}

bool Pki::CreateIn(const std::string& folder, std::string& error) {
  // The CA gets serial 1 and the server serial 2, both valid for ten years.
  MakeCA(mCAKey, mCACert, "Pinball Local Server CA", 1, kStateDays);
  mServerKey = EVP_EC_gen("P-256");
  mServerCert = NewCertificate(mServerKey, "localhost", 2, kStateDays);
  X509_set_issuer_name(mServerCert, X509_get_subject_name(mCACert));
  AddExtension(mCACert, mServerCert, NID_basic_constraints, "CA:FALSE");
  AddExtension(mCACert, mServerCert, NID_ext_key_usage, "serverAuth");
  AddExtension(mCACert, mServerCert, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1");
  X509_sign(mServerCert, mCAKey, EVP_sha256());
  // The CA's key is not kept: nothing else is ever signed with it.
  if (!WriteKey(folder + "/server-key.pem", mServerKey) ||
      !WriteCertificate(folder + "/server.pem", mServerCert) || !WriteCertificate(mCAFile, mCACert)) {
    error = "cannot write the certificates into " + folder;
    ::unlink(mCAFile.c_str());
    return false;
  }
  return true;
}

void Pki::MakeServerCertificate(const std::vector<std::string>& dnsNames, const std::vector<std::string>& ips,
                                bool foreign, EVP_PKEY*& key, X509*& certificate) {
  // Serials shared by every call start above 100; a foreign certificate uses two, one for its
  // stranger CA.
  static long serial = 100;
  EVP_PKEY* issuerKey = mCAKey;
  X509* issuer = mCACert;
  EVP_PKEY* strangerKey = nullptr;
  X509* stranger = nullptr;
  // A Pki filled by reading files has no CA key, so it too falls back to a stranger CA.
  if (foreign || issuerKey == nullptr) {
    MakeCA(strangerKey, stranger, "Stranger CA", ++serial, kTestDays);
    issuerKey = strangerKey;
    issuer = stranger;
  }
  key = EVP_EC_gen("P-256");
  // The common name is the first DNS name, or "server" when there is none.
  certificate =
      NewCertificate(key, dnsNames.empty() ? "server" : dnsNames.front().c_str(), ++serial, kTestDays);
  X509_set_issuer_name(certificate, X509_get_subject_name(issuer));
  std::string names;
  auto add = [&names](const char* kind, const std::string& value) {
    if (!names.empty()) names.push_back(',');
    names.append(kind);
    names.append(value);
  };
  for (const std::string& dns : dnsNames) add("DNS:", dns);
  for (const std::string& ip : ips) add("IP:", ip);
  AddExtension(issuer, certificate, NID_basic_constraints, "CA:FALSE");
  AddExtension(issuer, certificate, NID_ext_key_usage, "serverAuth");
  // With no names and no addresses the certificate has no subjectAltName at all.
  if (!names.empty()) AddExtension(issuer, certificate, NID_subject_alt_name, names);
  X509_sign(certificate, issuerKey, EVP_sha256());
  // The stranger CA is freed, so nothing that can verify the foreign certificate is left.
  if (stranger != nullptr) X509_free(stranger);
  if (strangerKey != nullptr) EVP_PKEY_free(strangerKey);
}

}  // namespace LocalServer
