/*
 * Binds OpenSSL's crypto library at run time and signs document bytes with it. kwInitOpenSSL must
 * run first: it loads the library, fills the shared table of entry points and readies the ciphers.
 * kwSignPDFData then opens the PKCS#12 file through kwParsePKCS12File, passes the certificate, key
 * and chain to kwSignPKCS7Data, and frees them whatever the outcome. The state's mutex guards
 * loading and releasing, while the signing calls use the table without taking it, so the library
 * must stay bound until they return.
 */
#include "printing/kwSSLUtils.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"

namespace quillary {
namespace {

using PPKCS12 = void*;
using PPKCS7 = void*;
using PBIO_METHOD = const void*;
using TFreeFunc = void (*)(void*);

// Commands and flags for BIO_ctrl, spelt out because OpenSSL's headers are not included; they must
// equal the library's own values.
constexpr long BIO_CTRL_PENDING = 10;
constexpr long BIO_C_SET_FILENAME = 108;
constexpr long BIO_CLOSE = 0x01;
constexpr long BIO_FP_READ = 0x02;

// The file names of each API generation, tried in this order.
const char* const kGeneration1Names[] = {"libcrypto.so.3", "libcrypto.so.1.1"};
const char* const kGeneration0Names[] = {"libcrypto.so.1.0.2", "libcrypto.so.1.0.0", "libcrypto.so.10"};

// Pointers into the loaded library, null until kwInitOpenSSL fills them. Slots that belong to the
// other generation, and the optional ones at the end, can stay null, so test those before a call.
struct TEntries {
  void (*OpenSSL_add_all_ciphers)();
  void (*OpenSSL_add_all_digests)();
  unsigned long (*ERR_get_error)();
  unsigned long (*ERR_peek_error)();
  unsigned long (*ERR_peek_last_error)();
  char* (*ERR_error_string)(unsigned long, char*);
  PBIO (*BIO_new)(PBIO_METHOD);
  PBIO (*BIO_new_file)(const char*, const char*);
  int (*BIO_free)(PBIO);
  void (*BIO_free_all)(PBIO);
  PBIO_METHOD (*BIO_s_file)();
  PBIO_METHOD (*BIO_s_mem)();
  int (*BIO_read)(PBIO, void*, int);
  int (*BIO_write)(PBIO, const void*, int);
  long (*BIO_ctrl)(PBIO, int, long, void*);
  int (*BIO_puts)(PBIO, const char*);
  int (*PEM_write_bio_X509)(PBIO, PX509);
  PPKCS12 (*d2i_PKCS12_bio)(PBIO, PPKCS12*);
  int (*i2d_PKCS7_bio)(PBIO, PPKCS7);
  PPKCS7 (*PKCS7_sign)(PX509, PEVP_PKEY, PSTACK_OF_X509, PBIO, int);
  void (*PKCS7_free)(PPKCS7);
  void (*PKCS12_free)(PPKCS12);
  int (*PKCS12_parse)(PPKCS12, const char*, PEVP_PKEY*, PX509*, PSTACK_OF_X509*);
  void (*EVP_PKEY_free)(PEVP_PKEY);
  void (*X509_free)(PX509);
  // Generation 1.
  void (*OPENSSL_sk_free)(void*);
  void (*OPENSSL_sk_pop_free)(void*, TFreeFunc);
  // Generation 0.
  void (*ERR_load_crypto_strings)();
  void (*ERR_free_strings)();
  void (*sk_free)(void*);
  void (*sk_pop_free)(void*, TFreeFunc);
  // Where present.
  void (*ERR_clear_error)();
  void (*ERR_error_string_n)(unsigned long, char*, std::size_t);
  void* (*OSSL_PROVIDER_try_load)(void*, const char*, int);
  int (*OSSL_PROVIDER_unload)(void*);
};

// One instance serves all calls. Lock is not recursive: a function that holds it must not call
// another that takes it.
struct TState {
  std::mutex Lock;
  HMODULE Module = nullptr;  // the library kwInitOpenSSL bound
  Integer Generation = 0;    // of the latest load attempt
  // Kept apart from Generation because kwLoadOpenSSLLib can be called on its own, which changes
  // Generation while the bound table stays as it was.
  Integer BoundGeneration = 0;
  String LibName = Str(kGeneration0Names[0]);
  TEntries E{};
  void* LegacyProvider = nullptr;
};

TState& State() {
  static TState* state = new TState;  // outlives every caller, including unit shut-down
  return *state;
}

String NotLoadedMessage() {
  return u"OpenSSL library not loaded.  Download from https://openssl-library.org/source/ or install the "
         u"libssl package of your distribution";
}

bool FileExists(const std::string& aName) {
  struct stat info;
  // stat follows symbolic links, so a versioned link to a regular file counts as present.
  return ::stat(aName.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The caller holds Lock. Clearing the pointer makes a second call do nothing, so Release and the
// exit handler can both run, in either order.
void UnloadProvider(TState& s) {
  if (s.LegacyProvider && s.E.OSSL_PROVIDER_unload) s.E.OSSL_PROVIDER_unload(s.LegacyProvider);
  s.LegacyProvider = nullptr;
}

// OpenSSL cleans up in an exit handler, before libraries unload; the provider has to go before that.
void UnloadProviderAtExit() {
  TState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  UnloadProvider(s);
}

// The caller holds Lock. The provider is unloaded through a pointer into the library, so that
// comes before dlclose; the table is cleared afterwards so that no pointer into the closed library
// remains.
void Release(TState& s) {
  UnloadProvider(s);
  if (s.Module) ::dlclose(s.Module);
  s.Module = nullptr;
  s.E = TEntries{};
}

// Gives a reference to the shared table, not a copy: a release during a call would null the
// entries in use.
const TEntries& Bound() {
  TState& s = State();
  if (!s.Module) throw Exception(NotLoadedMessage());
  return s.E;
}

// Run before a sequence of OpenSSL calls, so that LastError does not report an error left in the
// queue by earlier work.
void ClearErrors(const TEntries& e) {
  if (e.ERR_clear_error) e.ERR_clear_error();
}

// Peeks at the newest error without removing it. The result can be 0 or negative, so callers must
// test for "not 1" rather than for a sign.
Integer LastError(const TEntries& e) {
  unsigned long code = e.ERR_peek_last_error();
  // 1 would read as success.
  return code == 1 ? 0 : Integer(Cardinal(code));
}

String ErrorText(const TEntries& e, Integer aCode) {
  char text[256] = {};
  // The detour through Cardinal undoes the sign LastError may have given the code: 0x80000002
  // travels as -2147483646 and becomes 0x80000002 again, without extra high bits.
  unsigned long code = Cardinal(aCode);
  if (e.ERR_error_string_n)
    e.ERR_error_string_n(code, text, sizeof text);
  else
    e.ERR_error_string(code, text);
  text[sizeof text - 1] = '\0';
  return Str(text);
}

// Overwrites a copy of a secret before its memory is released.
struct TSecretGuard {
  AnsiString& Secret;
  ~TSecretGuard() {
    // Writing through a volatile pointer keeps the compiler from dropping stores to memory that is
    // about to be freed.
    volatile char* p = Secret.data();
    for (std::size_t i = 0; i < Secret.size(); ++i) p[i] = 0;
  }
};

}  // namespace

HMODULE kwLoadOpenSSLLib(const String& aFolder) {
  TState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  std::string folder = UTF8Encode(aFolder);
  struct TGeneration {
    Integer Number;
    const char* const* Names;
    std::size_t Count;
  };
  const TGeneration generations[] = {{1, kGeneration1Names, std::size(kGeneration1Names)},
                                     {0, kGeneration0Names, std::size(kGeneration0Names)}};
  for (const TGeneration& generation : generations) {
    // Generation and LibName are set before each attempt, so on success they describe the library
    // that loaded.
    s.Generation = generation.Number;
    for (std::size_t i = 0; i < generation.Count; ++i) {
      s.LibName = Str(generation.Names[i]);
      std::string path = folder + generation.Names[i];
      // Without the file in the folder, the bare name makes dlopen use the system search. A file
      // that is there but does not load is not retried that way; the loop moves on to the next
      // name.
      if (folder.empty() || !FileExists(path)) path = generation.Names[i];
      // RTLD_NOW makes unresolved symbols fail here rather than at a later call, and RTLD_LOCAL
      // keeps the library's symbols from being used to resolve those of libraries loaded later.
      if (HMODULE module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    }
  }
  return nullptr;
}

void kwInitOpenSSL(const String& aFolder) {
  // Called before the lock is taken, because it takes the same mutex. If nothing loads, the
  // exception leaves an earlier binding in place.
  HMODULE module = kwLoadOpenSSLLib(aFolder);
  if (!module) throw Exception(NotLoadedMessage());
  TState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  // The new handle is already open, so when both are the same library, closing the old one just
  // lowers its reference count.
  Release(s);
  s.Module = module;
  s.BoundGeneration = s.Generation;
  TEntries& e = s.E;
  const char* missing = nullptr;
  // Stores the address in the slot, null if absent, and remembers the first required name that was
  // not found; the check comes after all the lookups.
  auto bind = [&](auto& aSlot, const char* aName, bool aRequired) {
    void* entry = ::dlsym(module, aName);
    aSlot = reinterpret_cast<std::remove_reference_t<decltype(aSlot)>>(entry);
    if (!entry && aRequired && !missing) missing = aName;
  };
  // OpenSSL 1.1 and later make these two macros; 1.0 exports them.
  bind(e.OpenSSL_add_all_ciphers, "OpenSSL_add_all_ciphers", s.BoundGeneration == 0);
  bind(e.OpenSSL_add_all_digests, "OpenSSL_add_all_digests", s.BoundGeneration == 0);
  bind(e.ERR_get_error, "ERR_get_error", true);
  bind(e.ERR_peek_error, "ERR_peek_error", true);
  bind(e.ERR_peek_last_error, "ERR_peek_last_error", true);
  bind(e.ERR_error_string, "ERR_error_string", true);
  bind(e.BIO_new, "BIO_new", true);
  bind(e.BIO_new_file, "BIO_new_file", true);
  bind(e.BIO_free, "BIO_free", true);
  bind(e.BIO_free_all, "BIO_free_all", true);
  bind(e.BIO_s_file, "BIO_s_file", true);
  bind(e.BIO_s_mem, "BIO_s_mem", true);
  bind(e.BIO_read, "BIO_read", true);
  bind(e.BIO_write, "BIO_write", true);
  bind(e.BIO_ctrl, "BIO_ctrl", true);
  bind(e.BIO_puts, "BIO_puts", true);
  bind(e.PEM_write_bio_X509, "PEM_write_bio_X509", true);
  bind(e.d2i_PKCS12_bio, "d2i_PKCS12_bio", true);
  bind(e.i2d_PKCS7_bio, "i2d_PKCS7_bio", true);
  bind(e.PKCS7_sign, "PKCS7_sign", true);
  bind(e.PKCS7_free, "PKCS7_free", true);
  bind(e.PKCS12_free, "PKCS12_free", true);
  bind(e.PKCS12_parse, "PKCS12_parse", true);
  bind(e.EVP_PKEY_free, "EVP_PKEY_free", true);
  bind(e.X509_free, "X509_free", true);
  // The stack functions were renamed between the generations, and the error string routines are
  // needed only for 1.0.
  if (s.BoundGeneration == 1) {
    bind(e.OPENSSL_sk_free, "OPENSSL_sk_free", true);
    bind(e.OPENSSL_sk_pop_free, "OPENSSL_sk_pop_free", true);
  } else {
    bind(e.ERR_load_crypto_strings, "ERR_load_crypto_strings", true);
    bind(e.ERR_free_strings, "ERR_free_strings", true);
    bind(e.sk_free, "sk_free", true);
    bind(e.sk_pop_free, "sk_pop_free", true);
  }
  bind(e.ERR_clear_error, "ERR_clear_error", false);
  bind(e.ERR_error_string_n, "ERR_error_string_n", false);
  bind(e.OSSL_PROVIDER_try_load, "OSSL_PROVIDER_try_load", false);
  bind(e.OSSL_PROVIDER_unload, "OSSL_PROVIDER_unload", false);
  if (missing) {
    String message = u"OpenSSL entry point " + Str(missing) + u" not found in " + s.LibName;
    // The handle is closed and the table emptied, so a later signing call reports an unloaded
    // library instead of calling a null entry.
    Release(s);
    throw Exception(message);
  }
  // Version 1.0 finds ciphers and digests by name only after they are registered; later versions
  // register them by themselves.
  if (s.BoundGeneration == 0) {
    void (*registration)() = nullptr;
    bind(registration, "OPENSSL_add_all_algorithms_noconf", false);
    if (!registration) bind(registration, "OpenSSL_add_all_algorithms", false);
    if (!registration) {
      String message = u"OpenSSL_add_all_algorithms procedure not defined in " + s.LibName;
      Release(s);
      throw Exception(message);
    }
    registration();
  }
  // OpenSSL 3 keeps the older PKCS#12 ciphers (RC2-40 among them) in its legacy provider; the
  // default provider stays in use beside it.
  if (e.OSSL_PROVIDER_try_load) {
    // A null result is accepted: loading still succeeds, but files that need the older ciphers may
    // fail to parse.
    s.LegacyProvider = e.OSSL_PROVIDER_try_load(nullptr, "legacy", 1);
    // Registered after OpenSSL's own exit handler, so it runs first.
    static bool registered = false;
    // Registered at most once per process, even if the library is loaded again, since the handler
    // looks up the current state when it runs.
    if (s.LegacyProvider && !registered) registered = std::atexit(UnloadProviderAtExit) == 0;
  }
}

String kwSSLLibName() {
  TState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  return s.LibName;
}

// The error path calls kwSSLLibName, which takes Lock, so this must not be called with Lock held;
// kwInitOpenSSL, which holds it, does its own lookup.
void OpenSSL_add_all_algorithms() {
  TState& s = State();
  if (!s.Module) throw Exception(NotLoadedMessage());
  void* entry = ::dlsym(s.Module, "OPENSSL_add_all_algorithms_noconf");
  if (!entry) entry = ::dlsym(s.Module, "OpenSSL_add_all_algorithms");
  if (!entry) throw Exception(u"OpenSSL_add_all_algorithms procedure not defined in " + kwSSLLibName());
  reinterpret_cast<void (*)()>(entry)();
}

Integer BIO_pending(PBIO aBio) {
  return Integer(Bound().BIO_ctrl(aBio, BIO_CTRL_PENDING, 0, nullptr));
}

Integer BIO_read_filename(PBIO aBio, const char* aFileName) {
  // BIO_CLOSE hands the open file to the BIO, so freeing the BIO also closes it.
  return Integer(
      Bound().BIO_ctrl(aBio, BIO_C_SET_FILENAME, BIO_CLOSE + BIO_FP_READ, const_cast<char*>(aFileName)));
}

Integer kwParsePKCS12File(const AnsiString& aFileName, const AnsiString& aPassword, PX509& aCertificate,
                          PEVP_PKEY& aPrivateKey, PSTACK_OF_X509& aCAChain) {
  const TEntries& e = Bound();
  // Cleared first, so the caller can release whatever is non-null after any failure.
  aCertificate = nullptr;
  aPrivateKey = nullptr;
  aCAChain = nullptr;
  ClearErrors(e);
  PBIO bio = e.BIO_new(e.BIO_s_file());
  if (!bio) return LastError(e);
  PPKCS12 p12 = nullptr;
  Integer result = 1;
  // Each step runs only if the one before succeeded, and the first failure sets the result; a
  // wrong password shows up in PKCS12_parse. The clean-up below serves all outcomes.
  if (BIO_read_filename(bio, aFileName.c_str()) <= 0) {
    result = LastError(e);
  } else if (!(p12 = e.d2i_PKCS12_bio(bio, nullptr))) {
    result = LastError(e);
  } else if (e.PKCS12_parse(p12, aPassword.c_str(), &aPrivateKey, &aCertificate, &aCAChain) != 1) {
    result = LastError(e);
  }
  if (p12) e.PKCS12_free(p12);
  e.BIO_free(bio);
  return result;
}

Integer kwSignPKCS7Data(PX509 aCertificate, PEVP_PKEY aPrivateKey, PSTACK_OF_X509 aCAChain, TStream& aStream,
                        Integer aFlags, TBytes& aSignature) {
  const TEntries& e = Bound();
  // The whole stream is signed, whatever its position on entry, and is held in memory meanwhile.
  aStream.SetPosition(0);
  TBytes data(std::size_t(aStream.Size()));
  if (!data.empty()) aStream.ReadBuffer(data.data(), Int64(data.size()));

  ClearErrors(e);
  PBIO input = e.BIO_new(e.BIO_s_mem());
  if (!input) return LastError(e);
  PBIO output = nullptr;
  PPKCS7 p7 = nullptr;
  Integer result = 1;
  for (std::size_t at = 0; at < data.size() && result == 1;) {
    // BIO_write takes an int length, so large data goes in pieces of at most 1,073,741,823 bytes:
    // 1,200,000,000 bytes need a second piece of 126,258,177. A short write just advances by what
    // was taken.
    int chunk = int(std::min<std::size_t>(data.size() - at, INT_MAX / 2));
    int written = e.BIO_write(input, data.data() + at, chunk);
    if (written <= 0)
      result = LastError(e);
    else
      at += std::size_t(written);
  }
  if (result == 1 && !(p7 = e.PKCS7_sign(aCertificate, aPrivateKey, aCAChain, input, aFlags))) {
    result = LastError(e);
  } else if (result == 1) {
    output = e.BIO_new(e.BIO_s_mem());
    if (!output || e.i2d_PKCS7_bio(output, p7) != 1) {
      result = LastError(e);
    } else {
      // The encoded length is known only after the encoding is written, so the buffer is sized
      // from what the BIO holds. aSignature is replaced only after a full read.
      Integer pending = BIO_pending(output);
      TBytes signature(std::size_t(pending > 0 ? pending : 0));
      if (!signature.empty() && e.BIO_read(output, signature.data(), pending) != pending)
        result = LastError(e);
      else
        aSignature = std::move(signature);
    }
  }
  if (p7) e.PKCS7_free(p7);
  if (output) e.BIO_free(output);
  e.BIO_free(input);
  return result;
}

TBytes kwSignPDFData(const String& aCertificateFile, const String& aPassword, TStream& aStream) {
  const TEntries& e = Bound();
  bool generation0 = State().BoundGeneration == 0;
  if (generation0) {
    OpenSSL_add_all_algorithms();
    e.ERR_load_crypto_strings();
  }
  PX509 certificate = nullptr;
  PEVP_PKEY key = nullptr;
  PSTACK_OF_X509 chain = nullptr;
  // Holds references, so it sees the pointers that parsing fills in later and frees them on return
  // and on exceptions alike.
  struct TRelease {
    const TEntries& E;
    bool Generation0;
    PX509& Certificate;
    PEVP_PKEY& Key;
    PSTACK_OF_X509& Chain;
    ~TRelease() {
      if (Certificate) E.X509_free(Certificate);
      if (Key) E.EVP_PKEY_free(Key);
      // The pop_free calls apply this to each certificate in the chain and then free the stack
      // itself.
      auto freeCertificate = reinterpret_cast<TFreeFunc>(E.X509_free);
      if (Generation0) {
        if (Chain) E.sk_pop_free(Chain, freeCertificate);
        E.ERR_free_strings();
      } else if (Chain) {
        E.OPENSSL_sk_pop_free(Chain, freeCertificate);
      }
    }
  } release{e, generation0, certificate, key, chain};

  AnsiString fileName = UTF8Encode(aCertificateFile);
  AnsiString password = UTF8Encode(aPassword);
  // Declared after password, so it is destroyed first and wipes the bytes while they still exist.
  TSecretGuard wipe{password};
  Integer answer = kwParsePKCS12File(fileName, password, certificate, key, chain);
  if (answer != 1)
    throw Exception(u"Error: Could not process .pfx/.p12 certificate file: " + ErrorText(e, answer));
  TBytes signature;
  // Detached leaves the document out of the signature, and binary signs the bytes as they are,
  // without line-end translation. If signing fails, the message text is built before release frees
  // the 1.0 error strings.
  answer = kwSignPKCS7Data(certificate, key, chain, aStream, PKCS7_DETACHED + PKCS7_BINARY, signature);
  if (answer != 1) throw Exception(u"Error: p7b certificate signing failed: " + ErrorText(e, answer));
  return signature;
}

void FinalizeKwSSLUtils() {
  TState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  Release(s);
}

}  // namespace quillary
