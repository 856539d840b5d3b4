/*
 * Builds the personal-data page address and percent-encodes text for it. Build copies the pattern
 * into a std::string, puts the first four encoded arguments in place of "%n" markers, then appends
 * the consent pairs, checking the length after every step. AppendEncoded adds encoded text to an
 * existing string through the same helper.
 */
#include "online/ManageDataAddress.h"

#include <string>

namespace ManageDataAddress {
namespace {

void appendEncoded(const char* data, std::int32_t length, std::string& out) {
  static const char kHex[] = "0123456789ABCDEF";
  for (std::int32_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    // This is the unreserved set of RFC 3986; every other byte, including those above 0x7F,
    // becomes three characters.
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // Example: a space (0x20) gives kHex[2] and kHex[0], so "%20".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

void appendEncoded(const Jy::PureString& text, std::string& out) {
  if (text.data != nullptr && text.length > 0) appendEncoded(text.data, text.length, out);
}

}  // namespace

void AppendEncoded(const Jy::PureString& text, Jy::String& out) {
  // The existing content is copied first, so the encoded text is appended rather than replacing
  // it.
  std::string encoded(out.data != nullptr ? out.data : "",
                      static_cast<std::size_t>(out.length > 0 ? out.length : 0));
  appendEncoded(text, encoded);
  out = Jy::PureString(encoded.data(), static_cast<std::int32_t>(encoded.size()));
}

bool Build(const Jy::PureString& pattern, const Jy::PureString& language, const Jy::PureString& token,
           const Jy::PureString& consentParameters, Jy::String& out) {
  out = Jy::String();
  if (pattern.data == nullptr || pattern.length <= 0) return false;
  const Jy::PureString arguments[] = {language, token, Jy::PureString("production"), Jy::PureString("old")};
  std::string address;
  std::int32_t used = 0;
  for (std::int32_t i = 0; i < pattern.length; ++i) {
    // A "%n" needs both characters inside the pattern; a lone "%" at the end is copied as it is.
    if (used < 4 && pattern.data[i] == '%' && i + 1 < pattern.length && pattern.data[i + 1] == 'n') {
      appendEncoded(arguments[used++], address);
      ++i;
    } else {
      address += pattern.data[i];
    }
    // The check runs after each character, so a pattern that overruns returns false with out left
    // empty.
    if (address.size() > static_cast<std::size_t>(kMaxAddressLength)) return false;
  }
  // "&name=value" pairs; a piece without "=" is a name alone.
  if (consentParameters.data != nullptr) {
    std::int32_t start = 0;
    while (start < consentParameters.length) {
      std::int32_t end = start;
      while (end < consentParameters.length && consentParameters.data[end] != '&') ++end;
      // Empty pieces, as from "&&" or a leading "&", add nothing.
      if (end > start) {
        std::int32_t equals = start;
        while (equals < end && consentParameters.data[equals] != '=') ++equals;
        address += '&';
        appendEncoded(consentParameters.data + start, equals - start, address);
        if (equals < end) {
          address += '=';
          appendEncoded(consentParameters.data + equals + 1, end - equals - 1, address);
        }
      }
      if (address.size() > static_cast<std::size_t>(kMaxAddressLength)) return false;
      // This steps past the '&'; after the last piece start exceeds the length and the loop ends.
      start = end + 1;
    }
  }
  out = Jy::PureString(address.data(), static_cast<std::int32_t>(address.size()));
  return true;
}

}  // namespace ManageDataAddress
