#pragma once

#include "jy/core/String.h"

// The address of the personal-data web page, built from the catalogue's
// "ManageDataURL": its first four "%n" receive the language code, the token,
// "production" and "old", each percent-encoded; any further "%n" and every
// other character stay as they are. The consent parameters ("&name=value"
// pairs) follow, names and values percent-encoded. False (and out empty) when
// the pattern is empty or the address would exceed kMaxAddressLength.
namespace ManageDataAddress {

inline constexpr std::int32_t kMaxAddressLength = 4096;

bool Build(const Jy::PureString& pattern, const Jy::PureString& language, const Jy::PureString& token,
           const Jy::PureString& consentParameters, Jy::String& out);

// Every byte outside A-Z, a-z, 0-9 and "-._~" as %XX (upper-case hex).
void AppendEncoded(const Jy::PureString& text, Jy::String& out);

}  // namespace ManageDataAddress
