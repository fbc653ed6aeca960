#include "server/test_certificate.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace server_testing {

namespace {

template <auto Free>
struct Freer {
  template <class T>
  void operator()(T* p) const {
    Free(p);
  }
};

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("making the test certificate: ") + what);
}

void Write(const std::string& path, const std::function<int(FILE*)>& write) {
  std::unique_ptr<FILE, Freer<std::fclose>> file(std::fopen(path.c_str(), "w"));
  Check(file != nullptr, "cannot write a file");
  Check(write(file.get()) == 1, "cannot write PEM");
}

}  // namespace

CertificateFiles MakeCertificate(const std::string& folder, const std::string& name) {
  std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY_free>> key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "no key");
  std::unique_ptr<X509, Freer<X509_free>> certificate(X509_new());
  Check(certificate != nullptr, "no certificate");
  X509_set_version(certificate.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
  X509_set_pubkey(certificate.get(), key.get());
  X509_NAME* subject = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_set_issuer_name(certificate.get(), subject);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate.get(), certificate.get(), nullptr, nullptr, 0);
  std::unique_ptr<X509_EXTENSION, Freer<X509_EXTENSION_free>> names(
      X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"));
  Check(names != nullptr && X509_add_ext(certificate.get(), names.get(), -1) == 1, "no names");
  Check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "not signed");

  CertificateFiles files{folder + "/" + name + ".crt", folder + "/" + name + ".key"};
  Write(files.certificate, [&](FILE* file) { return PEM_write_X509(file, certificate.get()); });
  Write(files.key, [&](FILE* file) {
    return PEM_write_PrivateKey(file, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  });
  return files;
}

}  // namespace server_testing
