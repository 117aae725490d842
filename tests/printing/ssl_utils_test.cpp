/*
 * Checks signing with a PKCS#12 certificate and the loading of the libcrypto behind it.
 * SigningTest makes its certificates once with the openssl command, and detached signatures go
 * back to that command, so the code under test does not judge its own output. The SSLLibrary tests
 * need no certificates: they look at which library file is taken and how a failure is reported.
 * The loaded library is shared by the whole process, so a test that unloads it or has it refused
 * initialises it again before it ends.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>

#include <fstream>
#include <memory>

#include "core/corelib.h"
#include "temp_folder.h"

namespace quillary {
namespace {

using testing::TempFolder;

int Shell(const std::string& aCommand) {
  return std::system((aCommand + " >/dev/null 2>&1").c_str());
}

// The stream is a temporary, closed at the end of the statement, so the data is written out before
// a command starts to read it.
void WriteFile(const std::string& aName, const TBytes& aData) {
  std::ofstream(aName, std::ios::binary).write(reinterpret_cast<const char*>(aData.data()), aData.size());
}

TBytes AsBytes(std::string_view aText) {
  return TBytes(aText.begin(), aText.end());
}

// A signing certificate issued by a test authority, in a modern and a legacy PKCS#12 file, made
// fresh for the test run; nothing of it outlives the tests.
class SigningTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Folder = new TempFolder;
    const TempFolder& f = *Folder;
    std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes";
    // The order follows from what the commands read: the authority first, then the request, the
    // signer's certificate and the containers. The && chain stops at the first failure. umlaut.p12
    // gets its password as UTF-8 bytes.
    bool made =
        Shell("openssl req -x509" + ec + " -keyout " + f / "ca.key" + " -out " + f / "ca.pem" +
              " -subj /CN=TestAuthority -days 2") == 0 &&
        Shell("openssl req" + ec + " -keyout " + f / "signer.key" + " -out " + f / "signer.csr" +
              " -subj /CN=TestSigner") == 0 &&
        Shell("openssl x509 -req -in " + f / "signer.csr" + " -CA " + f / "ca.pem" + " -CAkey " +
              f / "ca.key" + " -CAcreateserial -days 2 -out " + f / "signer.pem") == 0 &&
        Shell("openssl pkcs12 -export -in " + f / "signer.pem" + " -inkey " + f / "signer.key" +
              " -certfile " + f / "ca.pem" + " -out " + f / "modern.p12" + " -passout pass:s3cret") == 0 &&
        Shell("openssl pkcs12 -export -legacy -in " + f / "signer.pem" + " -inkey " + f / "signer.key" +
              " -certfile " + f / "ca.pem" + " -out " + f / "legacy.p12" + " -passout pass:s3cret") == 0 &&
        Shell("openssl pkcs12 -export -in " + f / "signer.pem" + " -inkey " + f / "signer.key" + " -out " +
              f / "umlaut.p12" + " -passout 'pass:p\xc3\xa4ss \xe2\x82\xac'") == 0;
    ASSERT_TRUE(made) << "the openssl command could not make the test certificates";
    std::filesystem::copy_file(f / "modern.p12", f / "zertifikat-\xc3\xa4.p12");
    kwInitOpenSSL(u"");
  }
  static void TearDownTestSuite() {
    delete Folder;
    Folder = nullptr;
  }

  // True when openssl accepts aSignature as the detached signature of aData.
  static bool Verifies(const TBytes& aSignature, const TBytes& aData) {
    const TempFolder& f = *Folder;
    WriteFile(f / "sig.der", aSignature);
    WriteFile(f / "data.bin", aData);
    // -noverify skips the check of the signer's certificate, whose authority exists for this run
    // alone, yet the signature over the content is still checked; -binary keeps line ends from
    // being converted.
    return Shell("openssl cms -verify -binary -inform DER -in " + f / "sig.der" + " -content " +
                 f / "data.bin" + " -noverify -out /dev/null") == 0;
  }

  static String File(const std::string& aName) { return Str(*Folder / aName); }

  static inline TempFolder* Folder = nullptr;
};

TEST_F(SigningTest, DetachedSignatureVerifiesAgainstTheWholeStream) {
  // Bare line feeds must reach the signature as they are: the data is signed as binary.
  const TBytes data = AsBytes("%PDF-1.7\n1 0 obj\n<< /Type /Catalog >>\nendobj\n\r\n\x00\xff tail");
  for (const char* file : {"modern.p12", "legacy.p12", "zertifikat-\xc3\xa4.p12"}) {
    SCOPED_TRACE(file);
    TMemoryStream stream;
    stream.WriteBuffer(data.data(), Int64(data.size()));
    stream.SetPosition(7);  // the position does not matter
    TBytes signature = kwSignPDFData(File(file), u"s3cret", stream);
    ASSERT_FALSE(signature.empty());
    EXPECT_EQ(signature[0], 0x30);  // a DER sequence
    EXPECT_TRUE(Verifies(signature, data));
    TBytes changed = data;
    // Byte 10 is the space after the 1 in "1 0 obj": 0x20 becomes 0x21. One flipped bit must be
    // enough to make verification fail.
    changed[10] ^= 1;
    EXPECT_FALSE(Verifies(signature, changed));
  }
}

TEST_F(SigningTest, PasswordGoesToOpenSSLAsUTF8) {
  TMemoryStream stream;
  stream.WriteBuffer("x\n", 2);
  // The escapes are the code points U+00E4 and U+20AC, while the container was made with the bytes
  // C3 A4 and E2 82 AC; the two match once the password is converted to UTF-8.
  EXPECT_TRUE(Verifies(kwSignPDFData(File("umlaut.p12"), u"p\u00e4ss \u20ac", stream), AsBytes("x\n")));
  EXPECT_THROW(kwSignPDFData(File("umlaut.p12"), u"p\u00c4ss \u20ac", stream), Exception);
}

TEST_F(SigningTest, EmptyStreamIsSigned) {
  TMemoryStream stream;
  TBytes signature = kwSignPDFData(File("modern.p12"), u"s3cret", stream);
  // The signature is checked against a file of zero bytes: a stream without data is valid input,
  // not an error.
  EXPECT_TRUE(Verifies(signature, {}));
}

TEST_F(SigningTest, CertificateFileFailuresRaiseTheCertificateMessage) {
  std::ofstream(*Folder / "garbage.p12") << "not a certificate";
  const std::string prefix = "Error: Could not process .pfx/.p12 certificate file: error:";
  // The error reported is that of the step that failed first: reading, decoding or opening.
  struct Case {
    const char* File;
    const Char* Password;
    // Part of the OpenSSL error text that names the routines that failed: a wrong password gives
    // PKCS12, a file that does not exist BIO, and text that is no DER data asn1.
    const char* Routines;
  } cases[] = {{"modern.p12", u"wrong", "PKCS12 routines"},
               {"legacy.p12", u"", "PKCS12 routines"},
               {"missing.p12", u"s3cret", "BIO routines"},
               {"garbage.p12", u"s3cret", "asn1 encoding routines"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    TMemoryStream stream;
    try {
      kwSignPDFData(File(c.File), c.Password, stream);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      // Class objects are compared by address, so a descendant of Exception would fail here
      // although the handler catches it.
      EXPECT_EQ(&e.ClassType(), &Exception::StaticClass());
      EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.Routines), std::string::npos) << e.what();
    }
  }
}

TEST_F(SigningTest, ParseHandsOutCertificateKeyAndChain) {
  PX509 certificate = nullptr;
  PEVP_PKEY key = nullptr;
  PSTACK_OF_X509 chain = nullptr;
  ASSERT_EQ(kwParsePKCS12File(*Folder / "legacy.p12", "s3cret", certificate, key, chain), 1);
  EXPECT_NE(certificate, nullptr);
  EXPECT_NE(key, nullptr);
  ASSERT_NE(chain, nullptr);

  TMemoryStream stream;
  stream.WriteBuffer("abc", 3);
  TBytes signature;
  // The two flags are separate bits, so adding them equals combining them with |. The stream is
  // passed as the write left it, at position 3, and the signature must still cover the whole of
  // "abc".
  EXPECT_EQ(kwSignPKCS7Data(certificate, key, chain, stream, PKCS7_DETACHED + PKCS7_BINARY, signature), 1);
  EXPECT_TRUE(Verifies(signature, AsBytes("abc")));

  // The stand-alone routines leave the objects to the caller; free them through the library.
  void* crypto = ::dlopen("libcrypto.so.3", RTLD_NOW);
  ASSERT_NE(crypto, nullptr);
  auto x509Free = reinterpret_cast<void (*)(PX509)>(::dlsym(crypto, "X509_free"));
  reinterpret_cast<void (*)(PEVP_PKEY)>(::dlsym(crypto, "EVP_PKEY_free"))(key);
  x509Free(certificate);
  reinterpret_cast<void (*)(void*, void (*)(PX509))>(::dlsym(crypto, "OPENSSL_sk_pop_free"))(chain, x509Free);
  ::dlclose(crypto);

  // certificate and key still hold the addresses freed above, so the null checks show that a
  // failed parse overwrites them.
  EXPECT_NE(kwParsePKCS12File(*Folder / "legacy.p12", "bad", certificate, key, chain), 1);
  EXPECT_EQ(certificate, nullptr);
  EXPECT_EQ(key, nullptr);
}

TEST(SSLLibrary, LoaderPrefersTheNewerGenerationAndTheFolder) {
  TempFolder folder;
  String prefix = Str(folder.Path().string() + "/");
  // A folder that holds only the 1.0 library: generation 1 still comes first, from the system.
  std::ofstream(folder / "libcrypto.so.1.0.0") << "not a library";
  HMODULE module = kwLoadOpenSSLLib(prefix);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(kwSSLLibName(), u"libcrypto.so.3");
  ::dlclose(module);

  // The folder's own copy is taken when it holds the file: a broken one does not load.
  std::ofstream(folder / "libcrypto.so.3") << "not a library";
  // A broken copy in the folder does not fall back to the system's copy of the same name. The
  // recorded name is then libcrypto.so.10, so the name alone does not tell that a library was
  // loaded.
  EXPECT_EQ(kwLoadOpenSSLLib(prefix), nullptr);
  EXPECT_EQ(kwSSLLibName(), u"libcrypto.so.10");
  // The folder is joined without a delimiter of its own.
  module = kwLoadOpenSSLLib(Str(folder.Path().string()));
  // Without the final slash the name tried is the folder's name run together with libcrypto.so.3,
  // which does not exist; the broken file is passed by and the system's library loads.
  ASSERT_NE(module, nullptr);
  ::dlclose(module);
  EXPECT_EQ(kwSSLLibName(), u"libcrypto.so.3");
}

TEST(SSLLibrary, SigningNeedsTheLibrary) {
  // Signing must now fail for want of the library. any.p12 does not exist either, so the message
  // shows that the library is checked before the file is read.
  FinalizeKwSSLUtils();
  TMemoryStream stream;
  try {
    kwSignPDFData(u"any.p12", u"any", stream);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().starts_with(u"OpenSSL library not loaded.  Download from ")) << e.what();
  }
  // Restores the shared library for whatever test runs next in this process.
  kwInitOpenSSL(u"");
  EXPECT_EQ(kwSSLLibName(), u"libcrypto.so.3");
}

TEST(SSLLibrary, LibraryWithoutTheEntryPointsIsRefused) {
  // Any loadable library that is not libcrypto and does not load it: the C maths library (the
  // platform layer's own loads libcrypto through its HTTP client).
  Dl_info info{};
  double (*cosine)(double) = &::cos;
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(cosine), &info), 0);
  TempFolder folder;
  std::filesystem::create_symlink(info.dli_fname, folder / "libcrypto.so.3");
  try {
    kwInitOpenSSL(Str(folder.Path().string() + "/"));
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"OpenSSL entry point ERR_get_error not found in libcrypto.so.3");
  }
  TMemoryStream stream;
  EXPECT_THROW(kwSignPDFData(u"any.p12", u"any", stream), Exception);
  kwInitOpenSSL(u"");
}

TEST(SSLLibrary, BIOMacrosGoThroughTheControlEntry) {
  kwInitOpenSSL(u"");
  void* crypto = ::dlopen("libcrypto.so.3", RTLD_NOW);
  ASSERT_NE(crypto, nullptr);
  auto bioNew = reinterpret_cast<PBIO (*)(const void*)>(::dlsym(crypto, "BIO_new"));
  auto bioMem = reinterpret_cast<const void* (*)()>(::dlsym(crypto, "BIO_s_mem"));
  auto bioFile = reinterpret_cast<const void* (*)()>(::dlsym(crypto, "BIO_s_file"));
  auto bioWrite = reinterpret_cast<int (*)(PBIO, const void*, int)>(::dlsym(crypto, "BIO_write"));
  auto bioFree = reinterpret_cast<int (*)(PBIO)>(::dlsym(crypto, "BIO_free"));
  PBIO memory = bioNew(bioMem());
  bioWrite(memory, "12345", 5);
  // OpenSSL defines BIO_pending and BIO_read_filename as macros over BIO_ctrl, so they have no
  // symbol of their own to look up. Five bytes written and none read leave 5 pending.
  EXPECT_EQ(BIO_pending(memory), 5);
  bioFree(memory);

  TempFolder folder;
  std::ofstream(folder / "x.txt") << "x";
  PBIO file = bioNew(bioFile());
  EXPECT_EQ(BIO_read_filename(file, (folder / "x.txt").c_str()), 1);
  EXPECT_LE(BIO_read_filename(file, (folder / "none.txt").c_str()), 0);
  bioFree(file);
  ::dlclose(crypto);
}

}  // namespace
}  // namespace quillary
