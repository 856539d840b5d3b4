#include "jy/core/IString.h"

#include <cstring>
#include <new>

#include "jy/base/Fatal.h"
#include "jy/core/System.h"

namespace Jy {

namespace {

// Never destroyed: handles held by other globals are released after every
// destructor of this library has run, and must still find a working lock.
union RepositoryStorage {
  IStringRepository value;
  constexpr RepositoryStorage() : value() {}
  ~RepositoryStorage() {}
};

#ifdef PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP
// Constant-initialised, so static initialisers anywhere may intern names.
constinit
#endif
    RepositoryStorage repositoryStorage;

}  // namespace

IStringRepository& istringRepository = repositoryStorage.value;

namespace {

[[maybe_unused]] const bool registeredAtExit =
    (addAtExit(&wrapper_shutdown<IStringRepository>, &istringRepository, 10000), true);

using Entry = IStringRepository::Entry;

constexpr std::uint32_t kBucketMask = IStringRepository::kBucketCount - 1;

void freeEntry(Entry* entry) {
  entry->~Entry();
  ::operator delete(static_cast<void*>(entry));
}

}  // namespace

unsigned int djbHash(const void* data, int n) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::uint32_t h = 5381;
  for (int i = 0; i < n; ++i) h = h * 31 + bytes[i];
  return h;
}

IStringRepository::~IStringRepository() {
  MutexLock lock(mutex);
  retired_ = true;
  // Entries still referenced stay for the OS to reclaim; freeing their chains
  // here would leave later releases walking freed buckets.
  if (entryCount == 0) {
    delete[] buckets;
    buckets = nullptr;
    bucketCount = 0;
  }
}

const char* IStringRepository::add(const char* text, std::int32_t length) {
  if (length < 0) length = 0;
  const std::uint32_t h = djbHash(text, length);
  MutexLock lock(mutex);
  // Made under the lock: two threads interning their first names at once must
  // not both create (and one lose) the bucket array.
  if (bucketCount == 0) {
    delete[] buckets;
    buckets = new Entry*[kBucketCount]();
    bucketCount = kBucketCount;
  }
  Entry*& head = buckets[h & kBucketMask];
  for (Entry* e = head; e != nullptr; e = e->next) {
    if (e->length == length && e->hash == h &&
        (length == 0 || std::memcmp(e->chars(), text, static_cast<std::size_t>(length)) == 0)) {
      ++e->count;
      return e->chars();
    }
  }
  void* block = ::operator new(sizeof(Entry) + static_cast<std::size_t>(length));
  Entry* entry = new (block) Entry{head, 1, length, h};
  if (length > 0) std::memcpy(const_cast<char*>(entry->chars()), text, static_cast<std::size_t>(length));
  head = entry;
  ++entryCount;
  return entry->chars();
}

void IStringRepository::retain(const char* chars) {
  MutexLock lock(mutex);
  if (retired_) return;
  ++Entry::of(chars)->count;
}

void IStringRepository::drop(const char* chars) {
  MutexLock lock(mutex);
  if (retired_) return;
  Entry* entry = Entry::of(chars);
  if (--entry->count == 0) remove(chars);
}

void IStringRepository::remove(const char* chars) {
  Entry* entry = Entry::of(chars);
  if (bucketCount == 0) JY_FATAL("interned text outside the repository");
  for (Entry** link = &buckets[entry->hash & kBucketMask]; *link != nullptr; link = &(*link)->next) {
    if (*link == entry) {
      *link = entry->next;
      --entryCount;
      freeEntry(entry);
      return;
    }
  }
  JY_FATAL("interned text outside the repository");
}

void IStringRepository::shutdown() {
  MutexLock lock(mutex);
  retired_ = true;
  for (std::int32_t b = 0; b < bucketCount; ++b) {
    for (Entry* e = buckets[b]; e != nullptr;) {
      Entry* next = e->next;
      freeEntry(e);
      e = next;
    }
  }
  delete[] buckets;
  buckets = nullptr;
  bucketCount = 0;
  entryCount = 0;
}

std::int32_t IStringRepository::referenceCount(const char* chars) {
  MutexLock lock(mutex);
  return Entry::of(chars)->count;
}

std::int32_t IStringRepository::chainPosition(const char* chars) {
  MutexLock lock(mutex);
  const Entry* entry = Entry::of(chars);
  std::int32_t position = 0;
  for (const Entry* e = buckets[entry->hash & kBucketMask]; e != nullptr; e = e->next, ++position) {
    if (e == entry) return position;
  }
  return -1;
}

// ---------------------------------------------------------------- IString

IString::IString(const IString& other) : chars(other.chars) {
  if (chars != nullptr) istringRepository.retain(chars);
}

IString::~IString() { release(); }

void IString::release() {
  if (chars != nullptr) istringRepository.drop(chars);
}

IString& IString::set(const char* text, std::int32_t length) {
  // The new entry is held before the old one is let go, so setting a handle to
  // its own text never frees it on the way.
  const char* held = text != nullptr ? istringRepository.add(text, length) : nullptr;
  release();
  chars = held;
  return *this;
}

IString& IString::operator=(const IString& other) {
  if (other.chars != nullptr) istringRepository.retain(other.chars);
  release();
  chars = other.chars;
  return *this;
}

IString& IString::operator=(IString&& other) noexcept {
  if (this != &other) {
    release();
    chars = other.chars;
    other.chars = nullptr;
  }
  return *this;
}

bool IString::operator==(const PureString& text) const {
  if (chars == nullptr) return text.data == nullptr;
  if (text.data == nullptr) return false;
  const std::int32_t n = length();
  return n == text.length && (n == 0 || std::memcmp(chars, text.data, static_cast<std::size_t>(n)) == 0);
}

}  // namespace Jy
