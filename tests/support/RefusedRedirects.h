#pragma once

#include <string>
#include <vector>

namespace JyTest {

// Redirects the transfers refuse, each with what is said of it: where it led
// by scheme, host and port at most. The secrets in the addresses (a
// password, a token) must never be said.
struct RefusedRedirect {
  std::string location;
  std::string said;
};

inline const std::string kRedirectNotValid = "redirect refused: the address it names is not valid";

inline std::vector<RefusedRedirect> RefusedRedirects() {
  return {
      {"http://player:S3cretPass@192.0.2.2:8080/x?token=SECRETTOKEN123#frag",
       "redirect to http://192.0.2.2:8080 refused: only https is followed"},
      {"ftp://player:S3cretPass@example.org/x?token=SECRETTOKEN123",
       "redirect to ftp://example.org refused: only https is followed"},
      // Control bytes: the address cannot be parsed, nor shown.
      {"https://exa\x01mple.org/x?token=SECRETTOKEN123", kRedirectNotValid},
      {"http://127.0.0.1:1/\x1b[2Jx?token=SECRETTOKEN123", kRedirectNotValid},
  };
}

}  // namespace JyTest
