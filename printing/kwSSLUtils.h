// Detached PKCS#7 signatures of document bytes, made with the OpenSSL crypto library. The library is
// loaded at run time (OpenSSL 3 or 1.1 first, then 1.0); the signer's certificate, key and chain
// come from a password-protected PKCS#12 file.
#pragma once

#include "platform/base/types.h"
#include "platform/classes/streams.h"

// OpenSSL's opaque objects, named as the library names them.
struct x509_st;
struct evp_pkey_st;
struct stack_st_X509;
struct bio_st;

namespace quillary {

using PX509 = x509_st*;
using PEVP_PKEY = evp_pkey_st*;
using PSTACK_OF_X509 = stack_st_X509*;
using PBIO = bio_st*;
using HMODULE = void*;

inline constexpr Integer PKCS7_DETACHED = 0x40;
inline constexpr Integer PKCS7_BINARY = 0x80;

// Loads the crypto library, from aFolder when it holds the file (aFolder ends with a path
// delimiter), else through the system's library search; nullptr when none loads. The caller of this
// routine owns the handle; kwInitOpenSSL keeps its own until the library unloads.
HMODULE kwLoadOpenSSLLib(const String& aFolder);
// Loads the library and binds its entry points; raises when no library loads or one lacks a
// required entry point.
void kwInitOpenSSL(const String& aFolder);
// The file name of the library in use (before a load, the 1.0 library's).
String kwSSLLibName();

// The DER-encoded detached signature of the whole stream, made with the certificate and key of the
// PKCS#12 file. Needs kwInitOpenSSL.
TBytes kwSignPDFData(const String& aCertificateFile, const String& aPassword, TStream& aStream);

// 1 on success, else the OpenSSL error code. aFileName and aPassword are UTF-8. The objects handed
// out belong to the caller.
Integer kwParsePKCS12File(const AnsiString& aFileName, const AnsiString& aPassword, PX509& aCertificate,
                          PEVP_PKEY& aPrivateKey, PSTACK_OF_X509& aCAChain);
// 1 on success, else the OpenSSL error code; aSignature gets the DER encoding.
Integer kwSignPKCS7Data(PX509 aCertificate, PEVP_PKEY aPrivateKey, PSTACK_OF_X509 aCAChain, TStream& aStream,
                        Integer aFlags, TBytes& aSignature);

// The 1.0 library's algorithm registration.
void OpenSSL_add_all_algorithms();
// OpenSSL's macros of the same names, through BIO_ctrl.
Integer BIO_pending(PBIO aBio);
Integer BIO_read_filename(PBIO aBio, const char* aFileName);

}  // namespace quillary

namespace quillary {
// Unit shut-down: releases the library kwInitOpenSSL loaded.
void FinalizeKwSSLUtils();
}  // namespace quillary
