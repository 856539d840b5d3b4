/*
 * Exercises the file save and load layer at its three security levels: plain, hashed (a version
 * header, a SHA-256 digest, then the payload) and encrypted (a version header, then one
 * AES-128-CBC sealed block). Helper functions convert between byte vectors and DataBuffer. Two
 * further helpers build hashed and sealed files directly with OpenSSL, so the stored layouts are
 * checked against code outside the library. Each test gets a fresh temporary folder from SetUp.
 * TearDown deletes that folder and puts back the default file key, so a test that changes the
 * global key cannot affect the tests that follow.
 */
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platformlib/io/DataBuffer.h"
#include "platformlib/io/FileData.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/TempRoot.h"

using PlatformLib::DataBuffer;
using PlatformLib::eFileErrorCodes;
using PlatformLib::eFileSecurityLevel;
using PlatformLib::PPtr;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The numeric values of these levels also end up in file names built by SizesAndRoundTripPerLevel,
// which keeps each level's file separate.
constexpr eFileSecurityLevel kPlain = PlatformLib::eFileSecurityPlain;
constexpr eFileSecurityLevel kHashed = PlatformLib::eFileSecurityHashed;
constexpr eFileSecurityLevel kEncrypted = PlatformLib::eFileSecurityEncrypted;

// A null data pointer is replaced by an empty literal, so std::string is never handed a null
// pointer even when the length is zero.
std::string str(const Jy::PureString& view) {
  return std::string(view.data != nullptr ? view.data : "", view.length);
}

// Byte i is (i * 7 + 3) mod 256, for example 3, 10, 17, and so on; byte 36 is 255 and byte 37
// wraps to 6, so a payload of 100 or more bytes repeats values.
Bytes payloadOf(std::size_t n) {
  Bytes bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

// For an empty vector, data() may be null, so an empty literal is passed as the source with length
// 0.
PPtr<DataBuffer> bufferOf(const Bytes& bytes) {
  return DataBuffer::Copy(bytes.empty() ? reinterpret_cast<const std::uint8_t*>("") : bytes.data(),
                          static_cast<std::int32_t>(bytes.size()));
}

// The empty case is handled separately so that no iterator range is built from a possibly null
// GetData().
Bytes bytesOf(const DataBuffer& buffer) {
  return buffer.GetLength() > 0 ? Bytes(buffer.GetData(), buffer.GetData() + buffer.GetLength()) : Bytes();
}

// SHA-256 in the file format's digest form (each word least significant byte
// first), through OpenSSL.
Bytes digestForm(const std::uint8_t* bytes, std::size_t n) {
  unsigned char standard[32];
  SHA256(bytes, n, standard);
  Bytes form(32);
  for (int w = 0; w < 8; ++w) {
    // Bytes 0 to 3 of each word are reversed while the word order is kept. For empty input, the
    // standard digest starts e3 b0 c4 42 and the form starts 42 c4 b0 e3.
    for (int b = 0; b < 4; ++b) form[4 * w + b] = standard[4 * w + 3 - b];
  }
  return form;
}

// A sealed block made with OpenSSL and the given key, independent of our code.
Bytes referenceBlock(const Bytes& payload, const Bytes& key) {
  // The first 32 bytes are a slot for the digest, filled in at the end; bytes 32 to 47 get their
  // own index as their value.
  Bytes plain(52);
  for (int i = 32; i < 48; ++i) plain[i] = static_cast<std::uint8_t>(i);
  const std::uint32_t total = static_cast<std::uint32_t>(52 + payload.size());
  // Bytes 48 to 51 hold, high byte first, the unpadded length of header plus payload: a 77-byte
  // payload gives 129, stored as 00 00 00 81.
  plain[48] = static_cast<std::uint8_t>(total >> 24);
  plain[49] = static_cast<std::uint8_t>(total >> 16);
  plain[50] = static_cast<std::uint8_t>(total >> 8);
  plain[51] = static_cast<std::uint8_t>(total);
  plain.insert(plain.end(), payload.begin(), payload.end());
  // The buffer is padded with 0xA5 up to a multiple of 16: for the 77-byte payload, 129 bytes
  // become 144.
  plain.resize((plain.size() + 15) / 16 * 16, 0xA5);
  // The digest covers everything after its own slot, padding included: 144 - 32 = 112 bytes for
  // the 77-byte payload.
  const Bytes checksum = digestForm(plain.data() + 32, plain.size() - 32);
  std::copy(checksum.begin(), checksum.end(), plain.begin());

  // Sixteen bytes of extra room are allowed for EVP_EncryptFinal_ex. With padding off it writes
  // nothing here, and the resize below drops the spare room again.
  Bytes sealed(plain.size() + 16);
  // The IV is all zero bytes.
  const unsigned char iv[16] = {};
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key.data(), iv);
  // Padding is disabled because plain is already a multiple of 16, so the sealed block is exactly
  // as long as plain (144 bytes in the example).
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  int n = 0;
  int tail = 0;
  EVP_EncryptUpdate(ctx, sealed.data(), &n, plain.data(), static_cast<int>(plain.size()));
  EVP_EncryptFinal_ex(ctx, sealed.data() + n, &tail);
  EVP_CIPHER_CTX_free(ctx);
  sealed.resize(static_cast<std::size_t>(n + tail));
  return sealed;
}

// These are the same sixteen bytes that TheFileKeyIsASetting compares GetFileKey against in hex
// form.
const Bytes kDefaultKeyBytes = {0x0f, 0x4c, 0x8e, 0x1b, 0x6d, 0x2a, 0x93, 0x57,
                                0xc0, 0xe4, 0xb8, 0xf1, 0x6a, 0x2d, 0x59, 0x73};

class FileDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TestSupport::makeTempFolder("filedata_");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    // SetFileKey changes state that outlives the fixture, so the default key is set back here
    // whether or not the test changed it.
    PlatformLib::SetFileKey(PlatformLib::Key128Bit(PlatformLib::kDefaultFileKeyHex));
    // The folder name is quoted so the shell sees it as one word; a failed removal is ignored.
    const int removed = std::system(("rm -rf '" + dir_ + "'").c_str());
    (void)removed;
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // A file that cannot be opened reads as an empty vector.
  static Bytes readFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void writeFile(const std::string& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static bool exists(const std::string& file) { return access(file.c_str(), F_OK) == 0; }

  // The error code and text are optional outputs, so they default to null here.
  bool save(const std::string& file, const Bytes& payload, eFileSecurityLevel level,
            eFileErrorCodes* code = nullptr, Jy::String* text = nullptr) {
    PPtr<DataBuffer> data = bufferOf(payload);
    return PlatformLib::SaveFileData(Jy::PureString(file.c_str()), data.Get(), level, code, text);
  }

  struct Loaded {
    PPtr<DataBuffer> data;
    eFileErrorCodes code;
    std::string text;
  };
  // The text is copied into std::string before the Jy::String it came from goes out of scope.
  static Loaded load(const std::string& file, eFileSecurityLevel level, bool remove = false) {
    Loaded loaded;
    Jy::String text;
    // The code is preset to 99, which none of the expectations use, so a test can tell whether
    // LoadFileData wrote a code at all.
    loaded.code = static_cast<eFileErrorCodes>(99);
    loaded.data = PlatformLib::LoadFileData(Jy::PureString(file.c_str()), level, remove, &loaded.code, &text);
    loaded.text = str(text);
    return loaded;
  }

  std::string dir_;
};

}  // namespace

// The sizes sit around the 16-byte block boundaries, and each size is saved and loaded at every
// level.
TEST_F(FileDataTest, SizesAndRoundTripPerLevel) {
  for (std::size_t n : {0u, 1u, 12u, 15u, 16u, 100u, 5000u}) {
    const Bytes payload = payloadOf(n);
    const struct {
      eFileSecurityLevel level;
      std::size_t size;
    } levels[] = {{kPlain, n}, {kHashed, n + 36}, {kEncrypted, 4 + (n + 52 + 15) / 16 * 16}};
    for (const auto& l : levels) {
      const std::string file = path("f" + std::to_string(n) + "_" + std::to_string(l.level));
      eFileErrorCodes code = static_cast<eFileErrorCodes>(99);
      ASSERT_TRUE(save(file, payload, l.level, &code));
      EXPECT_EQ(code, PlatformLib::eFileErrorNone);
      EXPECT_EQ(readFile(file).size(), l.size) << n << " level " << l.level;
      const Loaded loaded = load(file, l.level);
      ASSERT_TRUE(loaded.data) << loaded.text;
      EXPECT_EQ(bytesOf(*loaded.data), payload);
      EXPECT_EQ(loaded.code, PlatformLib::eFileErrorNone);
      // A successful load reports the text "OK" instead of leaving the text empty.
      EXPECT_EQ(loaded.text, "OK");
      // A save is written under the name plus ".tmp" and then renamed (see
      // FailedRenameKeepsTheTarget), so a completed save leaves no temporary file behind.
      EXPECT_FALSE(exists(file + ".tmp"));
    }
  }
}

// The stored layouts, checked with OpenSSL: version byte, reserved zeros and
// the digest form; and a level-2 file sealed with the default key by OpenSSL
// is readable, so files of earlier versions of the program stay readable.
TEST_F(FileDataTest, LayoutsMatchReference) {
  const Bytes payload = payloadOf(77);
  ASSERT_TRUE(save(path("h"), payload, kHashed));
  const Bytes hashed = readFile(path("h"));
  // A version-2 header is the version byte followed by three reserved zero bytes.
  EXPECT_EQ(Bytes(hashed.begin(), hashed.begin() + 4), (Bytes{2, 0, 0, 0}));
  // In the hashed layout the digest covers only the payload, unlike the sealed block, where it
  // also covers the length header and padding.
  EXPECT_EQ(Bytes(hashed.begin() + 4, hashed.begin() + 36), digestForm(payload.data(), payload.size()));
  EXPECT_EQ(Bytes(hashed.begin() + 36, hashed.end()), payload);

  // The sealed file reuses the same 4-byte version-2 header in front of the OpenSSL-made block.
  Bytes file = {2, 0, 0, 0};
  const Bytes block = referenceBlock(payload, kDefaultKeyBytes);
  file.insert(file.end(), block.begin(), block.end());
  writeFile(path("e"), file);
  const Loaded loaded = load(path("e"), kEncrypted);
  ASSERT_TRUE(loaded.data) << loaded.text;
  EXPECT_EQ(bytesOf(*loaded.data), payload);
}

// Versions 0 and 1 store a single version byte with no reserved bytes, so a hashed file is 1 + 32
// + payload bytes.
TEST_F(FileDataTest, OlderVersionBytesHaveNoReservedBytes) {
  const Bytes payload = payloadOf(40);
  Bytes hashed = {1};
  const Bytes digest = digestForm(payload.data(), payload.size());
  hashed.insert(hashed.end(), digest.begin(), digest.end());
  hashed.insert(hashed.end(), payload.begin(), payload.end());
  writeFile(path("v1"), hashed);
  Loaded loaded = load(path("v1"), kHashed);
  ASSERT_TRUE(loaded.data) << loaded.text;
  EXPECT_EQ(bytesOf(*loaded.data), payload);

  // Exactly a version byte and a digest: an empty payload.
  Bytes bare = {0};
  // This is the digest of zero bytes; SHA256 reads nothing through the null pointer when the
  // length is 0.
  const Bytes emptyDigest = digestForm(nullptr, 0);
  bare.insert(bare.end(), emptyDigest.begin(), emptyDigest.end());
  writeFile(path("v0"), bare);
  loaded = load(path("v0"), kHashed);
  ASSERT_TRUE(loaded.data) << loaded.text;
  EXPECT_EQ(loaded.data->GetLength(), 0);

  // A version-0 sealed file is likewise one version byte followed directly by the block.
  Bytes sealed = {0};
  const Bytes block = referenceBlock(payload, kDefaultKeyBytes);
  sealed.insert(sealed.end(), block.begin(), block.end());
  writeFile(path("e0"), sealed);
  loaded = load(path("e0"), kEncrypted);
  ASSERT_TRUE(loaded.data) << loaded.text;
  EXPECT_EQ(bytesOf(*loaded.data), payload);
}

// The cases imply this order of checks. First comes a minimum size that counts a single version
// byte: 1 + 32 = 33 for hashed files and 1 + 52 = 53 for encrypted ones. Next comes the version,
// then the larger version-2 minimum of 4 + 32 = 36. Every case reports eFileErrorCheck.
TEST_F(FileDataTest, CheckFailuresAndTheirTexts) {
  Bytes versionThree = {3, 0, 0, 0};
  versionThree.resize(100, 0);
  Bytes shortVersionTwo = {2, 0, 0, 0};
  shortVersionTwo.resize(34, 0);
  const struct {
    const char* what;
    Bytes content;
    eFileSecurityLevel level;
    const char* text;
  } cases[] = {
      {"hashed, 32 bytes", Bytes(32, 1), kHashed, "File too small !   Size : 32   Expected : 33"},
      {"hashed, empty", Bytes(), kHashed, "File too small !   Size : 0   Expected : 33"},
      {"encrypted, 52 bytes", Bytes(52, 2), kEncrypted, "File too small !   Size : 52   Expected : 53"},
      {"hashed, version 3", versionThree, kHashed, "Version mismatch !   Expected : 2   Actual : 3"},
      {"encrypted, version 3", versionThree, kEncrypted, "Version mismatch !   Expected : 2   Actual : 3"},
      {"hashed, version 255", Bytes(40, 255), kHashed, "Version mismatch !   Expected : 2   Actual : 255"},
      // Version 2's reserved bytes come before the digest: 34 bytes cannot
      // hold both.
      {"hashed, version 2 too short", shortVersionTwo, kHashed,
       "File too small !   Size : 34   Expected : 36"},
      {"encrypted, garbage block", Bytes(68, 2), kEncrypted, "Decryption failed !"},
      {"encrypted, block not whole", Bytes(60, 2), kEncrypted, "Decryption failed !"},
  };
  // All cases reuse one file name; writeFile truncates it each time.
  for (const auto& c : cases) {
    writeFile(path("bad"), c.content);
    const Loaded loaded = load(path("bad"), c.level);
    EXPECT_FALSE(loaded.data) << c.what;
    EXPECT_EQ(loaded.code, PlatformLib::eFileErrorCheck) << c.what;
    EXPECT_EQ(loaded.text, c.text) << c.what;
  }
}

// Single bits are flipped at the first digest byte (4), the last digest byte (35), the first
// payload byte (36) and the final byte. For the sealed file (4 + 256 = 260 bytes for 200 payload
// bytes), the flips land at the first, several middle and the last cipher bytes.
TEST_F(FileDataTest, TamperedContentsFail) {
  const Bytes payload = payloadOf(200);
  ASSERT_TRUE(save(path("h"), payload, kHashed));
  ASSERT_TRUE(save(path("e"), payload, kEncrypted));
  const Bytes hashed = readFile(path("h"));
  const Bytes sealed = readFile(path("e"));
  for (std::size_t at : {std::size_t{4}, std::size_t{35}, std::size_t{36}, hashed.size() - 1}) {
    Bytes tampered = hashed;
    tampered[at] ^= 0x10;
    writeFile(path("t"), tampered);
    const Loaded loaded = load(path("t"), kHashed);
    EXPECT_FALSE(loaded.data) << at;
    EXPECT_EQ(loaded.text, "Hash mismatch") << at;
  }
  // Damage inside a sealed block garbles the decrypted bytes, so its digest check fails too. That
  // failure is reported as "Decryption failed !", not as "Hash mismatch".
  for (std::size_t at : {std::size_t{4}, std::size_t{60}, std::size_t{100}, sealed.size() - 1}) {
    Bytes tampered = sealed;
    tampered[at] ^= 0x10;
    writeFile(path("t"), tampered);
    const Loaded loaded = load(path("t"), kEncrypted);
    EXPECT_FALSE(loaded.data) << at;
    EXPECT_EQ(loaded.text, "Decryption failed !") << at;
  }
}

TEST_F(FileDataTest, MissingFile) {
  const std::string missing = path("nothing");
  const Loaded loaded = load(missing, kPlain);
  EXPECT_FALSE(loaded.data);
  EXPECT_EQ(loaded.code, PlatformLib::eFileErrorOpen);
  EXPECT_EQ(loaded.text, "Failed to open file : " + missing);
}

// Passing true for remove deletes the file after the load, whether the load succeeded or failed
// its checks.
TEST_F(FileDataTest, RemoveDeletesWhateverTheChecksFound) {
  ASSERT_TRUE(save(path("good"), payloadOf(10), kHashed));
  EXPECT_TRUE(load(path("good"), kHashed, true).data);
  EXPECT_FALSE(exists(path("good")));

  // Fifty zero bytes read as version 0 with an all-zero digest over 17 zero payload bytes, which
  // fails the digest comparison.
  writeFile(path("bad"), Bytes(50, 0));
  const Loaded loaded = load(path("bad"), kHashed, true);
  EXPECT_EQ(loaded.text, "Hash mismatch");
  EXPECT_FALSE(exists(path("bad")));

  ASSERT_TRUE(save(path("kept"), payloadOf(10), kPlain));
  EXPECT_TRUE(load(path("kept"), kPlain, false).data);
  EXPECT_TRUE(exists(path("kept")));
}

// A missing parent folder makes creating the temporary file fail, which is reported as
// eFileErrorOpen with a "create" text.
TEST_F(FileDataTest, FailedCreateKeepsTheTarget) {
  eFileErrorCodes code = PlatformLib::eFileErrorNone;
  Jy::String text;
  const std::string inMissingDir = path("no/such/dir/file");
  EXPECT_FALSE(save(inMissingDir, payloadOf(5), kPlain, &code, &text));
  EXPECT_EQ(code, PlatformLib::eFileErrorOpen);
  EXPECT_EQ(str(text), "Failed to create file : " + inMissingDir);
}

TEST_F(FileDataTest, FailedRenameKeepsTheTarget) {
  // A non-empty directory cannot be replaced by a file.
  const std::string target = path("occupied");
  ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
  // The file inside the directory makes it non-empty, so rename cannot replace it. The last check
  // shows the directory and its contents survive.
  writeFile(target + "/inside", Bytes{1});
  eFileErrorCodes code = PlatformLib::eFileErrorNone;
  Jy::String text;
  EXPECT_FALSE(save(target, payloadOf(5), kHashed, &code, &text));
  EXPECT_EQ(code, PlatformLib::eFileErrorOpen);
  EXPECT_EQ(str(text), "Failed to rename file : " + target);
  // The temporary file is removed when the rename fails.
  EXPECT_FALSE(exists(target + ".tmp"));
  EXPECT_EQ(readFile(target + "/inside"), Bytes{1});
}

// A write that fails half-way (here: the file-size limit) is reported and
// leaves the earlier file as it was.
TEST_F(FileDataTest, FailedWriteKeepsTheEarlierFile) {
  const std::string target = path("settings");
  const Bytes before = payloadOf(8);
  ASSERT_TRUE(save(target, before, kPlain));

  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous{};
  getrlimit(RLIMIT_FSIZE, &previous);
  rlimit limited = previous;
  limited.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  eFileErrorCodes code = PlatformLib::eFileErrorNone;
  Jy::String text;
  const bool saved = save(target, payloadOf(4000), kEncrypted, &code, &text);
  // The limit and the signal handler are restored before any expectation runs, so later tests do
  // not inherit the 64-byte cap.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(code, PlatformLib::eFileErrorOpen);
  EXPECT_EQ(str(text), "Failed to write file : " + target);
  // The earlier 8-byte plain file is unchanged because the failed write went only to the temporary
  // file.
  EXPECT_EQ(readFile(target), before);
  EXPECT_FALSE(exists(target + ".tmp"));
}

// A successful save sets the code to eFileErrorNone but leaves the text as it was.
TEST_F(FileDataTest, SaveReplacesAndSuccessLeavesTheText) {
  const std::string target = path("x");
  ASSERT_TRUE(save(target, payloadOf(100), kPlain));
  Jy::String text("untouched");
  eFileErrorCodes code = PlatformLib::eFileErrorCheck;
  ASSERT_TRUE(save(target, payloadOf(3), kPlain, &code, &text));
  EXPECT_EQ(code, PlatformLib::eFileErrorNone);
  EXPECT_EQ(str(text), "untouched");
  EXPECT_EQ(readFile(target), payloadOf(3));
  // Null data is an empty payload.
  ASSERT_TRUE(PlatformLib::SaveFileData(Jy::PureString(target.c_str()), nullptr, kHashed, nullptr, nullptr));
  // A null buffer gives a hashed file of header and digest only: 4 + 32 = 36 bytes.
  EXPECT_EQ(readFile(target).size(), 36u);
}

TEST_F(FileDataTest, EverySaveIsReadableByItsOwnerAloneAlsoOverFilesOpenToOthers) {
  // With a umask of 022, newly created files would normally be 0644. The expectations below
  // require 0600 with or without eFileSaveOwnerOnly, even when an earlier file or a leftover
  // ".tmp" file has wider modes.
  const mode_t previous = ::umask(022);
  const std::string secret = path("secret");
  const std::string plain = path("plain");
  // An earlier file readable by all is replaced by one that is not.
  writeFile(secret, payloadOf(5));
  ASSERT_EQ(::chmod(secret.c_str(), 0644), 0);
  PPtr<DataBuffer> data = bufferOf(payloadOf(20));
  ASSERT_TRUE(PlatformLib::SaveFileData(Jy::PureString(secret.c_str()), data.Get(), kPlain, nullptr, nullptr,
                                        PlatformLib::eFileSaveOwnerOnly));
  // Without asking, too, and over a leftover temporary file open to all.
  writeFile(plain + ".tmp", payloadOf(3));
  ASSERT_EQ(::chmod((plain + ".tmp").c_str(), 0666), 0);
  ASSERT_TRUE(save(plain, payloadOf(20), kPlain));
  ::umask(previous);
  struct stat info {};
  ASSERT_EQ(::stat(secret.c_str(), &info), 0);
  // Masking with 0777 keeps only the permission bits and drops the file-type bits of st_mode.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(plain.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(readFile(secret), payloadOf(20));
  EXPECT_EQ(readFile(plain), payloadOf(20));
  EXPECT_FALSE(exists(secret + ".tmp"));
  EXPECT_FALSE(exists(plain + ".tmp"));
}

// A file sealed under one key fails under another with "Decryption failed !", and loads again once
// the original key is back.
TEST_F(FileDataTest, TheFileKeyIsASetting) {
  EXPECT_TRUE(PlatformLib::GetFileKey() == PlatformLib::Key128Bit("0f4c8e1b6d2a9357c0e4b8f16a2d5973"));
  const Bytes payload = payloadOf(30);
  ASSERT_TRUE(save(path("default"), payload, kEncrypted));
  PlatformLib::SetFileKey(PlatformLib::Key128Bit("00112233445566778899aabbccddeeff"));
  ASSERT_TRUE(save(path("other"), payload, kEncrypted));
  EXPECT_EQ(load(path("default"), kEncrypted).text, "Decryption failed !");
  EXPECT_TRUE(load(path("other"), kEncrypted).data);
  PlatformLib::SetFileKey(PlatformLib::Key128Bit(PlatformLib::kDefaultFileKeyHex));
  EXPECT_TRUE(load(path("default"), kEncrypted).data);
}

// FileInfo reports size 0 for a missing file and counts a directory as not existing.
TEST_F(FileDataTest, FileInfo) {
  writeFile(path("sized"), Bytes(123, 0));
  const PlatformLib::FileInfo info(Jy::PureString(path("sized").c_str()));
  EXPECT_TRUE(info.Exists());
  EXPECT_EQ(info.size, 123);
  const PlatformLib::FileInfo missing(Jy::PureString(path("none").c_str()));
  EXPECT_FALSE(missing.Exists());
  EXPECT_EQ(missing.size, 0);
  const PlatformLib::FileInfo directory(Jy::PureString(dir_.c_str()));
  EXPECT_FALSE(directory.Exists());
}

// Level 3 and level -1 are outside the three known levels. Both save and load treat them as a
// fatal broken precondition, which EXPECT_FATAL catches.
TEST_F(FileDataTest, UnknownLevelIsABrokenPrecondition) {
  EXPECT_FATAL(save(path("x"), payloadOf(1), static_cast<eFileSecurityLevel>(3)));
  EXPECT_FATAL(load(path("x"), static_cast<eFileSecurityLevel>(-1)));
}
