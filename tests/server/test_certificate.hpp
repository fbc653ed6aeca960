// A throwaway self-signed certificate for a server on 127.0.0.1 (and
// localhost), made with OpenSSL's own calls into files of a test's folder.
#pragma once

#include <string>

namespace server_testing {

struct CertificateFiles {
  std::string certificate;  // PEM
  std::string key;          // PEM, unencrypted
};

// Writes a new key and its certificate as folder/NAME.crt and folder/NAME.key.
CertificateFiles MakeCertificate(const std::string& folder, const std::string& name);

}  // namespace server_testing
