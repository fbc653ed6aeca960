/*
 * Builds the server's TLS context from a certificate chain and a key, or throws an error naming
 * the file that cannot be used. MakeServerTls first proves that both files can be read and are not
 * empty, then loads the chain, then the key, then checks the pair. The chain comes first because
 * the key is compared with the certificate already in the context.
 */
#include "server/tls.hpp"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace server {

namespace ssl = boost::asio::ssl;

namespace {

void CheckReadable(const std::string& path, const char* what) {
  std::ifstream file(path, std::ios::binary);
  // Peeking into an empty file sets only the end-of-file state, so the stream still tests true
  // below, while a file that did not open tests false.
  if (!file || file.peek() == std::ifstream::traits_type::eof()) {
    const int why = errno;
    throw std::runtime_error(std::string("cannot read the TLS ") + what + " '" + path +
                             "': " + (file ? "the file is empty" : std::strerror(why)));
  }
}

// OpenSSL's own reason for the last failure, for the operator.
std::string OpenSslReason(unsigned long code) {
  const char* reason = code == 0 ? nullptr : ERR_reason_error_string(code);
  return reason ? reason : "unknown reason";
}

std::string Mismatch(const std::string& certificate, const std::string& key) {
  return "the TLS key '" + key + "' does not belong to the certificate '" + certificate + "'";
}

}  // namespace

std::unique_ptr<ssl::context> MakeServerTls(const std::string& certificate,
                                            const std::string& key) {
  CheckReadable(certificate, "certificate");
  CheckReadable(key, "key");
  auto context = std::make_unique<ssl::context>(ssl::context::tls_server);
  context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                       ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 |
                       ssl::context::single_dh_use);
  SSL_CTX* native = context->native_handle();
  // OpenSSL queues errors per thread and ERR_get_error takes the oldest, so an entry left by
  // earlier work would be reported as the reason for this failure.
  ERR_clear_error();
  if (SSL_CTX_use_certificate_chain_file(native, certificate.c_str()) != 1) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    throw std::runtime_error("the TLS certificate '" + certificate +
                             "' is not a PEM certificate (" + OpenSslReason(code) + ")");
  }
  if (SSL_CTX_use_PrivateKey_file(native, key.c_str(), SSL_FILETYPE_PEM) != 1) {
    // OpenSSL compares a key it read with the certificate at once.
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (ERR_GET_REASON(code) == X509_R_KEY_VALUES_MISMATCH)
      throw std::runtime_error(Mismatch(certificate, key));
    throw std::runtime_error("the TLS key '" + key + "' is not a PEM private key (" +
                             OpenSslReason(code) + ")");
  }
  if (SSL_CTX_check_private_key(native) != 1) throw std::runtime_error(Mismatch(certificate, key));
  return context;
}

}  // namespace server
