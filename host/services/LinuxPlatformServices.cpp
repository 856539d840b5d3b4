/*
 * Carries out the platform services on Linux: folders under the XDG data and cache homes, secrets
 * and settings kept as owner-only files, system and locale facts from uname, sysinfo and the
 * environment, a vendor identifier, and opening or pinging web addresses. Stored items go through
 * readOwnerFile and writeOwnerFileAtomically, which bound sizes, refuse non-regular files and
 * replace a file only by renaming a fully synced temporary copy. Secrets sit under
 * dataRoot()/keychain/service/account and settings under dataRoot()/defaults/key, with each name
 * checked by isStoreName. readSetting answers from overrides_ before reading any file, and every
 * environment lookup goes through settings_.getEnvironment when one is given.
 */
#include "host/services/LinuxPlatformServices.h"

#include <curl/curl.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

extern char** environ;

namespace Host {

namespace {

constexpr const char* kAppFolder = "pinball";

// An empty folder gives an empty path rather than a bare name, so a missing root never becomes a
// path relative to the working folder.
std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return std::string();
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string errorText(int error) {
  char buffer[256];
  // The GNU form may return a static text instead of filling the buffer.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  return text != nullptr ? std::string(text) : std::string("error ") + std::to_string(error);
}

// write may take only part of the data or be interrupted; the loop resumes after the bytes already
// written and retries on EINTR.
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The folder part of a path ("" for a bare name, "/" for the root).
std::string folderOf(const std::string& path) {
  // For example, "a/b/c" gives "a/b", "/x" gives "/" and "x" gives "".
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void syncFolder(const std::string& folder) {
  // An empty folder means the working folder, where a path given as a bare name was created.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // the rename is durable once the folder is; failure here loses nothing
  ::close(fd);
}

// Returning the full size tells curl that every byte was taken, so the transfer goes on; the body
// itself is dropped.
size_t discardBody(char*, size_t size, size_t count, void*) { return size * count; }

void initializeCurlOnce() {
  // call_once runs curl_global_init a single time, even when pings start on several threads.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// An executable regular file.
bool isExecutable(const std::string& path) {
  struct stat info;
  // stat follows symbolic links, so a link to an executable regular file counts as executable.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string findProgram(const std::string& program, const char* pathList) {
  if (program.empty()) return std::string();
  // A name containing a slash is used as a path as it stands, without searching.
  if (program.find('/') != std::string::npos) return isExecutable(program) ? program : std::string();
  const std::string paths = pathList != nullptr ? pathList : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  // The <= test lets the part after the last colon be read. Empty parts are skipped rather than
  // standing for the working folder, so "/usr/bin::/bin" tries /usr/bin and then /bin.
  while (start <= paths.size()) {
    std::size_t colon = paths.find(':', start);
    if (colon == std::string::npos) colon = paths.size();
    const std::string folder = paths.substr(start, colon - start);
    if (!folder.empty() && isExecutable(joinPath(folder, program))) return joinPath(folder, program);
    start = colon + 1;
  }
  return std::string();
}

bool isWebAddress(const std::string& text) {
  if (text.empty() || text.size() > kMaxUrlLength) return false;
  std::size_t schemeLength = 0;
  auto startsWithIgnoreCase = [&](const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
      char c = text[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    schemeLength = n;
    return true;
  };
  if (!startsWithIgnoreCase("http://") && !startsWithIgnoreCase("https://")) return false;
  if (text.size() == schemeLength || text[schemeLength] == '/') return false;  // no host
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Spaces, control characters and DEL are refused; bytes from 0x80 upward pass.
    if (u <= 0x20 || u == 0x7F) return false;
  }
  return true;
}

bool isStoreName(const std::string& name) {
  // A name is one path part: up to 128 letters, digits, '.', '_' or '-', never starting with '.',
  // so it can never be "." or "..", and it holds no '/'.
  if (name.empty() || name.size() > 128 || name[0] == '.') return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool makeFolders(const std::string& path) {
  if (path.empty()) return false;
  std::string prefix;
  prefix.reserve(path.size());
  std::size_t start = 0;
  // Each prefix ending at a slash is created in turn, owner-only; for "/a/b" the prefixes are "",
  // "/a" and "/a/b", and the empty one is skipped. A prefix that already exists gives EEXIST,
  // which is accepted.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    prefix = path.substr(0, slash);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    start = slash + 1;
  }
  struct stat info;
  // EEXIST is also returned when a plain file is in the way, so this final check requires the
  // whole path to be a folder.
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

StoredText readOwnerFile(const std::string& path, long maxBytes, std::string& out) {
  out.clear();
  // With O_NOFOLLOW, a symbolic link at the last part fails to open, and that is reported as
  // unreadable rather than absent.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  // Only a missing file, or a missing folder on the way to it, counts as absent; every other open
  // error is unreadable.
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? StoredText::absent : StoredText::unreadable;
  struct stat info;
  // The size is checked before the buffer is allocated, so maxBytes bounds the memory used;
  // devices, fifos and folders are refused.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 || info.st_size > maxBytes) {
    ::close(fd);
    return StoredText::unreadable;
  }
  // Items written before the folder was tightened are made owner-only now.
  if ((info.st_mode & 077) != 0) ::fchmod(fd, 0600);
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    // A read returning 0 before the measured size means the file shrank; got then stays short and
    // the check below fails.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // One more byte would mean the file grew under us: not the item we measured.
  char extra;
  ssize_t more;
  do {
    more = ::read(fd, &extra, 1);
  } while (more < 0 && errno == EINTR);
  ::close(fd);
  if (got != text.size() || more != 0) return StoredText::unreadable;
  out = std::move(text);
  return StoredText::found;
}

bool writeOwnerFileAtomically(const std::string& path, const std::string& text) {
  const std::string folder = folderOf(path);
  if (!folder.empty() && !makeFolders(folder)) return false;
  // The temporary copy sits beside the target on the same file system, so the rename replaces the
  // item in one step and readers see either the old text or the new.
  std::string temporary = path + ".XXXXXX";
  // mkostemp replaces the six X's with a unique suffix and creates the file exclusively.
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // The contents reach the disk before the rename makes them the item, and each step runs only if
  // the one before it succeeded.
  bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
  // A failing close can mean the data was not written, so it counts as a failure too.
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) ok = false;
  // On any failure the temporary copy is removed and the old item stays as it was.
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  syncFolder(folder);
  return true;
}

LinuxPlatformServices::LinuxPlatformServices() : LinuxPlatformServices(LinuxPlatformSettings()) {}

LinuxPlatformServices::LinuxPlatformServices(LinuxPlatformSettings settings)
    : settings_(std::move(settings)) {}

LinuxPlatformServices::~LinuxPlatformServices() = default;

const char* LinuxPlatformServices::environment(const char* name) const {
  const char* value =
      settings_.getEnvironment != nullptr ? settings_.getEnvironment(name) : std::getenv(name);
  // An empty value counts as unset for every lookup, including those made through the settings
  // hook.
  return value != nullptr && value[0] != 0 ? value : nullptr;
}

std::string LinuxPlatformServices::home() const {
  if (const char* value = environment("HOME")) return value;
  // No HOME (a service account, a stripped environment): ask the user database.
  char buffer[4096];
  passwd entry;
  passwd* found = nullptr;
  // Only an absolute home folder is accepted; otherwise the empty result leaves the data and cache
  // roots empty, and the stores refuse an empty root.
  if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return std::string();
}

std::string LinuxPlatformServices::dataRoot() const {
  // A root given in the settings wins over the environment. For example, XDG_DATA_HOME=/d gives
  // /d/pinball, and without it HOME=/h gives /h/.local/share/pinball.
  if (!settings_.dataRoot.empty()) return settings_.dataRoot;
  // The XDG base-directory rules ignore relative values.
  if (const char* value = environment("XDG_DATA_HOME"); value != nullptr && value[0] == '/') {
    return joinPath(value, kAppFolder);
  }
  const std::string homeFolder = home();
  return homeFolder.empty() ? std::string() : joinPath(homeFolder, std::string(".local/share/") + kAppFolder);
}

std::string LinuxPlatformServices::cacheRoot() const {
  if (!settings_.cacheRoot.empty()) return settings_.cacheRoot;
  // The same order as dataRoot applies here, with ~/.cache as the last fallback.
  if (const char* value = environment("XDG_CACHE_HOME"); value != nullptr && value[0] == '/') {
    return joinPath(value, kAppFolder);
  }
  const std::string homeFolder = home();
  return homeFolder.empty() ? std::string() : joinPath(homeFolder, std::string(".cache/") + kAppFolder);
}

std::string LinuxPlatformServices::documentsPath() {
  const std::string path = joinPath(dataRoot(), "Documents");
  if (!path.empty()) makeFolders(path);  // a failure shows at the first file written there
  return path;
}

std::string LinuxPlatformServices::libraryPath() {
  const std::string path = joinPath(dataRoot(), "Library");
  if (!path.empty()) makeFolders(path);
  return path;
}

std::string LinuxPlatformServices::cachesPath() {
  const std::string path = cacheRoot();
  if (!path.empty()) makeFolders(path);
  return path;
}

std::string LinuxPlatformServices::deviceModel() {
  utsname names;
  return ::uname(&names) == 0 ? std::string(names.machine) : std::string();
}

std::string LinuxPlatformServices::osName() {
  utsname names;
  return ::uname(&names) == 0 ? std::string(names.sysname) : std::string("Linux");
}

std::string LinuxPlatformServices::osVersion() {
  utsname names;
  return ::uname(&names) == 0 ? std::string(names.release) : std::string();
}

bool LinuxPlatformServices::memoryStatistics(MemoryStatistics& out) {
  struct sysinfo info;
  if (::sysinfo(&info) != 0) return false;
  // A mem_unit of 0 is read as 1, and freeram is clamped to totalram so that the used count cannot
  // wrap below zero.
  const std::uint64_t unit = info.mem_unit != 0 ? info.mem_unit : 1;
  const std::uint64_t total = info.totalram;
  const std::uint64_t freeUnits = info.freeram <= info.totalram ? info.freeram : info.totalram;
  // Counts times unit stay far below 2^64 on any real machine; saturate anyway.
  auto bytes = [unit](std::uint64_t units) { return units > UINT64_MAX / unit ? UINT64_MAX : units * unit; };
  out.usedBytes = bytes(total - freeUnits);
  out.freeBytes = bytes(freeUnits);
  return true;
}

std::vector<std::string> LinuxPlatformServices::preferredLanguages() {
  std::vector<std::string> languages;
  auto addTag = [&](std::string tag) {
    // "de_DE.UTF-8@euro" names the language de_DE; "C" and "POSIX" name none.
    const std::size_t cut = tag.find_first_of(".@");
    if (cut != std::string::npos) tag.resize(cut);
    if (tag.empty() || tag == "C" || tag == "POSIX") return;
    languages.push_back(tag);
  };
  // LANGUAGE lists tags in order of preference, separated by colons, and addTag drops empty parts;
  // the same tag may appear again from the locale variables.
  if (const char* list = environment("LANGUAGE")) {
    std::string all(list);
    std::size_t start = 0;
    while (start <= all.size()) {
      std::size_t colon = all.find(':', start);
      if (colon == std::string::npos) colon = all.size();
      addTag(all.substr(start, colon - start));
      start = colon + 1;
    }
  }
  // The locale that decides the messages' language: the first one set.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = environment(name)) {
      addTag(value);
      break;
    }
  }
  return languages;
}

StoredText LinuxPlatformServices::readSecret(const std::string& service, const std::string& account,
                                             std::string& out) {
  out.clear();
  const std::string root = dataRoot();
  // Both names are checked before joining, so the item stays directly under
  // dataRoot/keychain/service.
  if (root.empty() || !isStoreName(service) || !isStoreName(account)) return StoredText::unreadable;
  return readOwnerFile(joinPath(joinPath(joinPath(root, "keychain"), service), account), kMaxStoredTextBytes,
                       out);
}

bool LinuxPlatformServices::writeSecret(const std::string& service, const std::string& account,
                                        const std::string& text) {
  const std::string root = dataRoot();
  if (root.empty() || !isStoreName(service) || !isStoreName(account)) return false;
  // Oversized text is refused before writing, so every stored item can be read back under the same
  // kMaxStoredTextBytes limit.
  if (text.size() > static_cast<std::size_t>(kMaxStoredTextBytes)) return false;
  return writeOwnerFileAtomically(joinPath(joinPath(joinPath(root, "keychain"), service), account), text);
}

StoredText LinuxPlatformServices::readSetting(const std::string& key, std::string& out) {
  out.clear();
  const auto given = overrides_.find(key);
  // An override answers even for a key that isStoreName would refuse; writeSetting leaves
  // overrides_ unchanged, so a written value stays hidden while an override holds its key.
  if (given != overrides_.end()) {
    out = given->second;
    return StoredText::found;
  }
  const std::string root = dataRoot();
  if (root.empty() || !isStoreName(key)) return StoredText::unreadable;
  return readOwnerFile(joinPath(joinPath(root, "defaults"), key), kMaxStoredTextBytes, out);
}

bool LinuxPlatformServices::writeSetting(const std::string& key, const std::string& text) {
  const std::string root = dataRoot();
  if (root.empty() || !isStoreName(key)) return false;
  if (text.size() > static_cast<std::size_t>(kMaxStoredTextBytes)) return false;
  return writeOwnerFileAtomically(joinPath(joinPath(root, "defaults"), key), text);
}

StoredText LinuxPlatformServices::vendorIdentifier(std::string& out) {
  out.clear();
  const std::string key = settings_.bundleIdentifier + ".vendor-identifier";
  std::string stored;
  // A stored value that is not UUID text is reported as unreadable, not replaced; a new identifier
  // is made only when none is stored.
  switch (readSetting(key, stored)) {
    case StoredText::found:
      if (!PlatformLib::isUuidText(stored)) return StoredText::unreadable;
      out = stored;
      return StoredText::found;
    case StoredText::unreadable:
      return StoredText::unreadable;
    case StoredText::absent:
      break;
  }
  std::string fresh;
  // Only a stored identifier is ever returned, because a failed write gives unreadable rather than
  // an unsaved value.
  if (!createUuid(fresh) || !writeSetting(key, fresh)) return StoredText::unreadable;
  out = fresh;
  return StoredText::found;
}

bool LinuxPlatformServices::createUuid(std::string& out) {
  out.clear();
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    // getrandom may return fewer bytes than asked or be interrupted; the loop keeps what it has
    // and asks for the rest.
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4: random
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  static const char kDigits[] = "0123456789ABCDEF";
  // Each byte becomes two uppercase hex digits, with a dash before bytes 4, 6, 8 and 10, giving
  // the 8-4-4-4-12 form of 36 characters.
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return true;
}

bool LinuxPlatformServices::displayAvailable() const {
  // Either an X11 display or a Wayland display will do.
  return environment("DISPLAY") != nullptr || environment("WAYLAND_DISPLAY") != nullptr;
}

bool LinuxPlatformServices::openUrl(const std::string& url) {
  if (!isWebAddress(url) || !displayAvailable()) return false;
  // Resolved before forking: the child may only make async-signal-safe calls.
  std::string program = findProgram(settings_.urlOpener, environment("PATH"));
  if (program.empty()) return false;
  std::string address = url;
  // argv points into program and address, which stay alive through the fork and exec.
  char* const argv[] = {program.data(), address.data(), nullptr};
  // The descriptor is opened close-on-exec. dup2 gives the opener's standard streams copies
  // without that flag, and close_range then closes the original.
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devNull < 0) return false;

  // Two forks: the middle child exits at once, so the opener is adopted by
  // init and never lingers as our zombie, and we wait only for the middle one.
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(devNull);
    return false;
  }
  if (child == 0) {
    const pid_t opener = ::fork();
    if (opener < 0) _exit(1);
    if (opener == 0) {
      ::setsid();
      ::dup2(devNull, 0);
      ::dup2(devNull, 1);
      ::dup2(devNull, 2);
      ::close_range(3, ~0U, 0);
      ::execve(argv[0], argv, environ);
      // Exit code 127 means the program could not be run.
      _exit(127);
    }
    _exit(0);
  }
  ::close(devNull);
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // The result is true only when the middle child exited with 0, which means the opener was
  // forked; whether the opener then ran is not seen here.
  return waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool LinuxPlatformServices::pingUrl(const std::string& url) {
  if (!isWebAddress(url)) return false;
  initializeCurlOnce();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return false;
  curl_slist* headers = nullptr;
  // Neither a local nor a remote cache may answer in place of the server.
  headers = curl_slist_append(headers, "Cache-Control: no-cache");
  headers = curl_slist_append(headers, "Pragma: no-cache");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // Only http and https may be used for the first request.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect leads only to https, never down to plain http.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  // The timeout covers the whole transfer, redirects included.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, settings_.pingTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // called off the main thread
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discardBody);
  // CURLE_OK means the exchange completed; since CURLOPT_FAILONERROR is not set, an HTTP error
  // status such as 404 also gives CURLE_OK.
  const CURLcode result = curl_easy_perform(curl);
  // The header list is freed only after perform, because curl reads it during the transfer.
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return result == CURLE_OK;
}

bool LinuxPlatformServices::excludeFromBackup(const std::string& path, std::string& error) {
  // The freedesktop.org attribute that backup tools read.
  static const char kValue[] = "false";
  // Five bytes are written, without the trailing NUL; this succeeds only where the file system
  // accepts user attributes.
  if (::setxattr(path.c_str(), "user.xdg.robots.backup", kValue, sizeof kValue - 1, 0) == 0) return true;
  error = errorText(errno);
  return false;
}

}  // namespace Host
