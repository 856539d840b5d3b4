#include "online/GetHostByNameJob.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

cAppleGetHostByNameJob::cAppleGetHostByNameJob(const Jy::PureString& host)
    : Job(Jy::PureString(kJobName), Jy::PureString("Default"), CompletionDelegate()), mHost(host) {
  SetRunInline(false);
}

bool cAppleGetHostByNameJob::ParseNumericHost(const Jy::PureString& host, std::uint32_t& address) {
  if (host.length < 2 || (host.data[1] != 'x' && host.data[1] != 'X')) return false;
  // The host comes from the downloaded catalogue: a text that only looks
  // numeric is looked up as a name rather than stopping the program.
  // An address above 0x7FFFFFFF is a number too: the unsigned kind reads it.
  if (!host.isU32()) return false;
  address = host.asU32();
  return true;
}

std::uint32_t cAppleGetHostByNameJob::Resolve(const Jy::PureString& host) {
  if (host.length <= 0) return 0;
  const std::string name(host.data, static_cast<std::size_t>(host.length));
  // A 0 byte inside would make the resolver look up another name.
  if (name.find('\0') != std::string::npos) return 0;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return 0;
  std::uint32_t address = 0;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
    sockaddr_in ipv4;
    std::memcpy(&ipv4, entry->ai_addr, sizeof ipv4);
    address = ntohl(ipv4.sin_addr.s_addr);
    break;
  }
  ::freeaddrinfo(found);
  return address;
}

void cAppleGetHostByNameJob::OnRun() {
  std::uint32_t address = 0;
  if (!ParseNumericHost(mHost, address)) address = Resolve(mHost);
  mAddress.store(address, std::memory_order_release);
}
