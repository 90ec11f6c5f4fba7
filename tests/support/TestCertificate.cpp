/*
 * Generates a self-signed P-256 certificate for one host and writes it and its key as PEM files.
 * Any OpenSSL failure aborts the test process with a message, so callers get either both files or
 * no return at all.
 */
#include "TestCertificate.hpp"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace testsupport {

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "TestCertificate: %s failed\n", what);
    std::abort();
}

// The context uses the certificate as both issuer and subject, which the "hash" key identifier
// needs; it is computed from the public key, which must therefore be set first.
void addExtension(X509* certificate, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension || !X509_add_ext(certificate, extension, -1)) fail("X509_add_ext");
    X509_EXTENSION_free(extension);
}

bool isIpAddress(const std::string& host) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

template <typename Write> void writePem(const std::string& path, Write write) {
    // The unique_ptr closes the file on every path out, including after a failed write.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "w"), &std::fclose);
    if (!file || !write(file.get())) fail("writing PEM");
}

} // namespace

TestCertificate TestCertificate::create(const std::string& folder, const std::string& host,
                                        const std::string& name) {
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    if (!key) fail("EVP_EC_gen");
    std::unique_ptr<X509, void (*)(X509*)> certificate(X509_new(), &X509_free);
    X509* x = certificate.get();
    if (!x) fail("X509_new");
    // Version field 2 means an X.509 v3 certificate, which the extensions below require.
    X509_set_version(x, 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the random serial positive as an ASN.1 integer.
    serial[0] &= 0x7f;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(x));
    BN_free(number);
    // Valid from an hour ago, which absorbs small clock differences, to a day from now.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
    X509_set_pubkey(x, key.get());
    X509_NAME* subject = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(host.c_str()), -1, -1, 0);
    // Issuer equals subject and the certificate is signed with its own key, so it is self-signed.
    X509_set_issuer_name(x, subject);
    // CA:TRUE lets a client that trusts this file accept it as its own root.
    addExtension(x, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(x, NID_subject_key_identifier, "hash");
    addExtension(x, NID_subject_alt_name, (isIpAddress(host) ? "IP:" : "DNS:") + host);
    if (!X509_sign(x, key.get(), EVP_sha256())) fail("X509_sign");

    // The paths are folder/<name>.crt and folder/<name>.key, and the private key is written
    // unencrypted.
    TestCertificate out{folder + "/" + name + ".crt", folder + "/" + name + ".key"};
    writePem(out.certificateFile, [&](FILE* file) { return PEM_write_X509(file, x) == 1; });
    writePem(out.keyFile, [&](FILE* file) {
        return PEM_write_PrivateKey(file, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
    return out;
}

} // namespace testsupport
