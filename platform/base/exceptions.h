// The platform's exception classes. Every exception carries a message; the format constructor
// fills a format with arguments through Format.
//
//   throw EConvertError(u"'%s' is not a valid integer value", {text});
#pragma once

#include <exception>
#include <string>

#include "platform/base/object.h"
#include "platform/text/format.h"

namespace quillary {

// Being a std::exception as well, it is caught by handlers that know nothing of the platform; a
// handler for Exception must stand before such a one. Thrown objects are copied and destroyed by
// the language, not through Free(), so the copy constructor and destructor, protected in TObject,
// are public here.
class Exception : public TObject, public std::exception {
  // No constructor works without arguments, so the class reference has no factory: CanCreate() is
  // false and MetaClass::Create() raises EAbstractError.
  QUILLARY_CLASS(Exception, TObject)
 public:
  // Takes the text as it is: a percent sign in it is not a format specifier here.
  explicit Exception(String aMessage);
  Exception(std::u16string_view aFormat, TVarRecs aArgs);
  // A copy enters the live set under its own address, through TObject's copy constructor, and
  // leaves it when destroyed.
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;
  ~Exception() override = default;

  const String& Message() const { return FMessage; }
  // Replaces both texts, so a pointer obtained from what() before the call must not be used
  // afterwards.
  void SetMessage(String aMessage);
  // Platform-style help context, carried along for callers that show help.
  Integer HelpContext = 0;

  // The message in UTF-8, for std::exception users (and test output).
  const char* what() const noexcept override { return FWhat.c_str(); }

 private:
  String FMessage;
  // Converted ahead of time because what() is noexcept and returns a bare pointer: converting
  // there could throw, and a temporary string would be gone on return.
  std::string FWhat;
};

// Declares an exception class with its class reference and the base class's constructors.
#define QUILLARY_EXCEPTION(Name, Parent) \
  class Name : public Parent {           \
    QUILLARY_CLASS(Name, Parent)         \
   public:                               \
    using Parent::Parent;                \
  }

// The parent named in each line decides which handlers catch the class, so moving one to another
// parent changes what existing catch clauses receive.
QUILLARY_EXCEPTION(EAbort, Exception);
QUILLARY_EXCEPTION(EAbstractError, Exception);
QUILLARY_EXCEPTION(EAssertionFailed, Exception);
QUILLARY_EXCEPTION(EArgumentException, Exception);
QUILLARY_EXCEPTION(EArgumentOutOfRangeException, EArgumentException);
QUILLARY_EXCEPTION(EConvertError, Exception);
QUILLARY_EXCEPTION(EInvalidCast, Exception);
QUILLARY_EXCEPTION(EInvalidPointer, Exception);
QUILLARY_EXCEPTION(EInvalidOperation, Exception);
QUILLARY_EXCEPTION(ENotSupportedException, Exception);
QUILLARY_EXCEPTION(EOutOfMemory, Exception);
QUILLARY_EXCEPTION(EOSError, Exception);
// Root of the arithmetic errors, integer and floating point alike: a handler for EExternal catches
// both EDivByZero and EZeroDivide, while one for EIntError catches only the first.
QUILLARY_EXCEPTION(EExternal, Exception);
QUILLARY_EXCEPTION(EIntError, EExternal);
QUILLARY_EXCEPTION(EDivByZero, EIntError);
QUILLARY_EXCEPTION(ERangeError, EIntError);
QUILLARY_EXCEPTION(EIntOverflow, EIntError);
QUILLARY_EXCEPTION(EMathError, EExternal);
// Not to be confused with EInvalidOperation, which descends straight from Exception and is not
// caught as an EMathError.
QUILLARY_EXCEPTION(EInvalidOp, EMathError);
QUILLARY_EXCEPTION(EZeroDivide, EMathError);
QUILLARY_EXCEPTION(EOverflow, EMathError);
QUILLARY_EXCEPTION(EUnderflow, EMathError);
QUILLARY_EXCEPTION(EVariantError, Exception);
QUILLARY_EXCEPTION(EVariantTypeCastError, EVariantError);
QUILLARY_EXCEPTION(EVariantOverflowError, EVariantError);
QUILLARY_EXCEPTION(EVariantInvalidOpError, EVariantError);
QUILLARY_EXCEPTION(EListError, Exception);
// A sibling of EListError, not a descendant: code that handles both list kinds has to name both.
QUILLARY_EXCEPTION(EStringListError, Exception);
QUILLARY_EXCEPTION(EStreamError, Exception);
QUILLARY_EXCEPTION(EFileStreamError, EStreamError);
QUILLARY_EXCEPTION(EFCreateError, EFileStreamError);
QUILLARY_EXCEPTION(EFOpenError, EFileStreamError);
QUILLARY_EXCEPTION(EFilerError, EStreamError);
QUILLARY_EXCEPTION(EReadError, EFilerError);
QUILLARY_EXCEPTION(EWriteError, EFilerError);
// Raised by FindClass. Through EFilerError it is also an EStreamError, so a handler for stream
// failures catches an unknown class name too.
QUILLARY_EXCEPTION(EClassNotFound, EFilerError);
QUILLARY_EXCEPTION(EMethodNotFound, EFilerError);
QUILLARY_EXCEPTION(EInvalidImage, EFilerError);
QUILLARY_EXCEPTION(EResNotFound, Exception);
QUILLARY_EXCEPTION(EComponentError, Exception);
QUILLARY_EXCEPTION(EPropertyError, Exception);
// Descends from neither EPropertyError nor EConvertError, so handlers for those do not catch it.
QUILLARY_EXCEPTION(EPropertyConvertError, Exception);
QUILLARY_EXCEPTION(EEncodingError, Exception);
QUILLARY_EXCEPTION(EThread, Exception);
QUILLARY_EXCEPTION(EIntfCastError, Exception);
QUILLARY_EXCEPTION(EParserError, Exception);

// The platform's texts for the errors the base layer raises.
namespace SysConst {
// Texts with a specifier need the format constructor and an argument of the matching kind, a
// number for %d and a string for %s. Index 7 gives: List index out of bounds (7).
inline constexpr const Char* SListIndexError = u"List index out of bounds (%d)";
inline constexpr const Char* SListCapacityError = u"List capacity out of bounds (%d)";
inline constexpr const Char* SListCountError = u"List count out of bounds (%d)";
inline constexpr const Char* SDuplicateString = u"String list does not allow duplicates";
inline constexpr const Char* SSortedListError = u"Operation not allowed on sorted list";
inline constexpr const Char* SInvalidCast = u"Invalid class typecast";
inline constexpr const Char* SAbstractError = u"Abstract Error";
inline constexpr const Char* SClassNotFound = u"Class %s not found";
inline constexpr const Char* SDuplicateClass = u"A class named %s already exists";
inline constexpr const Char* SReadError = u"Stream read error";
inline constexpr const Char* SWriteError = u"Stream write error";
inline constexpr const Char* SNestingTooDeep = u"Nesting too deep";
// Takes two strings in this order: the file name, which lands inside the quotes, then the reason.
inline constexpr const Char* SFCreateErrorEx = u"Cannot create file \"%s\". %s";
inline constexpr const Char* SFOpenErrorEx = u"Cannot open file \"%s\". %s";
inline constexpr const Char* SMemoryStreamError = u"Out of memory while expanding memory stream";
inline constexpr const Char* SNoCreate = u"Cannot create an instance of %s";
inline constexpr const Char* SInvalidInteger = u"'%s' is not a valid integer value";
inline constexpr const Char* SInvalidFloat = u"'%s' is not a valid floating point value";
inline constexpr const Char* SInvalidCurrency = u"'%s' is not a valid currency value";
inline constexpr const Char* SInvalidFormat = u"Format '%s' invalid or incompatible with argument";
inline constexpr const Char* SArgumentMissing = u"No argument for format '%s'";
inline constexpr const Char* SFormatTooLong = u"Format result too long";
// The integer case; SZeroDivide below is the floating point one, as EDivByZero and EZeroDivide are
// among the classes.
inline constexpr const Char* SDivByZero = u"Division by zero";
inline constexpr const Char* SIntOverflow = u"Integer overflow";
inline constexpr const Char* SInvalidOp = u"Invalid floating point operation";
inline constexpr const Char* SZeroDivide = u"Floating point division by zero";
inline constexpr const Char* SOverflow = u"Floating point overflow";
inline constexpr const Char* SRangeError = u"Range check error";
inline constexpr const Char* SIntfCastError = u"Interface not supported";
}  // namespace SysConst

}  // namespace quillary
