/*
 * Pins the results of the small helper functions for characters, encodings, arithmetic, strings,
 * interfaces and component names, mostly at the edges where a plausible rewrite would answer
 * differently. The stream checks depend on the read position, which each call must put back even
 * when reading throws. The naming tests build components under one owner and rename them step by
 * step, so their later expectations depend on the names set before.
 */
#include <gtest/gtest.h>

#include "core/corelib.h"

namespace quillary {
namespace {

TEST(kwCharacter, SizesSetsAndLeadCharacters) {
  // Both halves of a surrogate pair count, the range being 0xD800 to 0xDFFF. The two values
  // checked below lie just outside it.
  EXPECT_TRUE(kwIsLeadChar(Char(0xDC00)));
  EXPECT_TRUE(kwIsLeadChar(Char(0xD800)));
  EXPECT_FALSE(kwIsLeadChar(Char(0xD7FF)));
  EXPECT_FALSE(kwIsLeadChar(Char(0xE000)));
  TkwAnsiCharSet all;
  // The counter is an int because an unsigned char never reaches 256 and the loop wouldn't end.
  for (int c = 0; c < 256; ++c) all.Include(static_cast<unsigned char>(c));
  EXPECT_FALSE(kwCharInSet(Char(0x0141), all));  // its low byte 0x41 is in the set
  EXPECT_TRUE(kwCharInSet(Char(0x41), all));
  EXPECT_TRUE(kwCharInArray(u'b', {u'a', u'b'}));
  EXPECT_FALSE(kwCharInArray('c', {'a', 'b'}));
  // Turns a byte count into a count of two-byte characters, with the division truncating towards
  // zero: -3 gives -1 and 7 gives 3.
  EXPECT_EQ(kwCharLength(-3), -1);
  EXPECT_EQ(kwCharLength(7), 3);
  EXPECT_EQ(kwByteLength(String(u"abcde")), 10);
  EXPECT_EQ(kwByteLength(u"abc"), 6);
  EXPECT_EQ(kwByteLength(static_cast<const Char*>(nullptr)), 0);
  // Only the low byte of each character is kept, so U+20AC becomes 0xAC. No code page is
  // consulted.
  EXPECT_EQ(kwUnicodeSymbolsToAnsi(u"A\u20AC"), std::string("\x41\xAC"));
  // 0x80 itself still passes as not Unicode; the first value that counts is 0x81.
  EXPECT_FALSE(kwContainsUnicodeChars(u"abc\u0080"));
  EXPECT_TRUE(kwContainsUnicodeChars(u"abc\u0081"));
  EXPECT_TRUE(TkwCharacter::IsLetter(u'\u00E9'));
  EXPECT_FALSE(TkwCharacter::IsLetter(u'_'));
}

// A stream whose reads fail after moving the position.
class TFailingStream : public TMemoryStream {
 public:
  // Moving by 3 before throwing makes a missed restore visible: from position 1 the stream would
  // be left at 4.
  Int64 Read(void* aBuffer, Int64 aCount) override {
    Seek(3, TSeekOrigin::soCurrent);
    throw EReadError(String(u"read failed"));
  }
};

TEST(kwCharacter, ByteOrderMarks) {
  TBytes ffFe{0xFF, 0xFE};
  EXPECT_FALSE(TkwEncodingUtils::ContainsBOM(ffFe, TEncoding::UTF8()));  // shorter than the mark
  EXPECT_TRUE(TkwEncodingUtils::ContainsBOM(ffFe, TEncoding::Unicode()));
  EXPECT_FALSE(TkwEncodingUtils::ContainsBOM(ffFe, TEncoding::Default()));  // no mark at all
  EXPECT_EQ(TkwEncodingUtils::GetBOMLength(TEncoding::UTF8()), 3);
  EXPECT_EQ(TkwEncodingUtils::GetBufferEncoding(ffFe), TEncoding::Unicode());
  EXPECT_EQ(TkwEncodingUtils::GetBufferEncoding(TBytes{'a'}), TEncoding::Default());

  // The stream forms look at the next bytes and leave the position where it was.
  TMemoryStream stream;
  // The mark sits behind an 'x', so it is found only if the look-up starts at the current position
  // 1 and not at the start of the stream.
  const Byte data[] = {'x', 0xEF, 0xBB, 0xBF, 'a'};
  stream.WriteBuffer(data, sizeof data);
  stream.SetPosition(1);
  EXPECT_TRUE(TkwEncodingUtils::ContainsBOM(&stream, TEncoding::UTF8()));
  EXPECT_EQ(stream.Position(), 1);
  EXPECT_EQ(TkwEncodingUtils::GetStreamEncoding(&stream), TEncoding::UTF8());
  EXPECT_EQ(stream.Position(), 1);
  stream.SetPosition(4);  // fewer than ten bytes left
  EXPECT_EQ(TkwEncodingUtils::GetStreamEncoding(&stream), TEncoding::Default());
  EXPECT_EQ(stream.Position(), 4);

  TFailingStream failing;
  failing.WriteBuffer(data, sizeof data);
  failing.SetPosition(1);
  EXPECT_THROW(TkwEncodingUtils::GetStreamEncoding(&failing), EReadError);
  EXPECT_EQ(failing.Position(), 1);
}

TEST(kwMath, FloorCeilingAndShift) {
  struct Row {
    double v;
    Integer floor, ceiling;
  } rows[] = {{-0.5, 0, 0}, {0.5, 0, 0}, {-1.5, -2, -1}, {1.5, 1, 2}, {3.0, 3, 3}, {-3.0, -3, -3}};
  // Floor(-0.5) and Ceiling(0.5) both answer 0, where std::floor gives -1 and std::ceil gives 1.
  // The standard functions are therefore no drop-in replacement, even though the other rows agree
  // with them.
  for (auto& r : rows) {
    EXPECT_EQ(TkwMath::Floor(r.v), r.floor) << r.v;
    EXPECT_EQ(TkwMath::Ceiling(r.v), r.ceiling) << r.v;
  }
  // The result is a 32-bit Integer; a value that doesn't fit raises and isn't wrapped.
  EXPECT_THROW(TkwMath::Floor(1e12), EInvalidOp);
  // The shift copies the sign bit, so -8 becomes -4 and -1 stays -1 even after 63 places. The
  // Int64 case needs more than 32 bits before shifting.
  EXPECT_EQ(TkwMath::Asr(-8, 1), -4);
  EXPECT_EQ(TkwMath::Asr(8, 1), 4);
  EXPECT_EQ(TkwMath::Asr(-1, 63), -1);
  EXPECT_EQ(TkwMath::Asr(Int64(0x123456789), 4), 0x12345678);
  EXPECT_EQ(TkwMath::Min(-2, 3), -2);
  EXPECT_EQ(TkwMath::Max(-2, 3), 3);
}

TEST(kwStrUtils, BackwardSearchReplaceAndLeft) {
  // Positions count from 1, and a start of 0 means searching from the end of the text.
  EXPECT_EQ(TkwStrUtils::PosBack(u"\r", u"ab\r\ncd", 0), 3);
  EXPECT_EQ(TkwStrUtils::PosBack(u"\r", u"abcd", 0), 1);  // a lone character not found answers 1
  EXPECT_EQ(TkwStrUtils::PosBack(u"cd", u"abcdx", 0), 3);
  // The start limits where a match may begin, not where it ends: from 3 the "cd" at 3 and 4 is
  // found, and the later one at 5 is passed over.
  EXPECT_EQ(TkwStrUtils::PosBack(u"cd", u"abcdcd", 3), 3);
  EXPECT_EQ(TkwStrUtils::PosBack(u"zz", u"abcd", 0), 0);
  EXPECT_EQ(TkwStrUtils::PosBack(u"\r", u"ab\r", 99), 3);  // a start past the end begins at the end
  // The two numbers act as the zero-based last character kept before the gap and the first kept
  // after it. 0 and 2 keep "a" and "cde", so only "b" is replaced. Numbers past the end append the
  // new text.
  EXPECT_EQ(TkwStrUtils::ReplaceSubstring(u"X", u"abcde", 0, 2), u"aXcde");
  EXPECT_EQ(TkwStrUtils::ReplaceSubstring(u"X", u"abc", 5, 9), u"abcX");
  EXPECT_EQ(TkwStrUtils::LeftString(u"abc", 5), u"abc");
  EXPECT_EQ(TkwStrUtils::LeftString(u"abc", 2), u"ab");
  EXPECT_EQ(TkwStrUtils::LeftString(u"abc", -1), u"");
}

TEST(kwInterfacedObject, AnswersWithoutCounting) {
  TOwned<TkwInterfacedObject> o(NewObject<TkwInterfacedObject>());
  void* p = nullptr;
  EXPECT_EQ(o->QueryInterface(IInterface::IID, &p), 0);
  EXPECT_EQ(p, static_cast<IInterface*>(o.get()));
  EXPECT_EQ(o->QueryInterface(TGUID{1, 2, 3, {}}, &p), static_cast<HRESULT>(0x80004002u));
  // Both calls answer -1 and keep no count, so releasing an interface doesn't destroy the object;
  // its lifetime stays with the TOwned above.
  EXPECT_EQ(o->_AddRef(), -1);
  EXPECT_EQ(o->_Release(), -1);
}

// The class name is the test data here: dropping the T gives the standard prefix "kwLabel", and
// dropping "kw" as well gives "Label" for users.
class TkwLabel : public TComponent {
  QUILLARY_CLASS(TkwLabel, TComponent)
 public:
  using TComponent::TComponent;
};
class TkwBoldLabel : public TkwLabel {
  QUILLARY_CLASS(TkwBoldLabel, TkwLabel)
 public:
  using TkwLabel::TkwLabel;
};
// Without "Tkw" this name would begin with a digit, which no identifier may do, so the user prefix
// spells it out as "TwoDBarCode".
class Tkw2DBarCode : public TComponent {
  QUILLARY_CLASS(Tkw2DBarCode, TComponent)
 public:
  using TComponent::TComponent;
};

TEST(kwNaming, PrefixesAndUniqueNames) {
  TOwned<TComponent> owner(NewObject<TComponent>(nullptr));
  auto* l1 = NewObject<TkwLabel>(owner.get());
  auto* l3 = NewObject<TkwBoldLabel>(owner.get());
  auto* other = NewObject<Tkw2DBarCode>(owner.get());
  // Created without an owner, so it has to be freed by hand at the end of the test.
  auto* fresh = NewObject<TkwLabel>(nullptr);
  l1->SetName(u"kwLabel1");
  l3->SetName(u"kwLabel3");
  other->SetName(u"kwLabel2");  // another class: its number is free for labels
  EXPECT_EQ(kwGetStdNamingPrefix(fresh), u"kwLabel");
  EXPECT_EQ(kwGetUserNamePrefix(fresh), u"Label");
  EXPECT_EQ(kwGetUserNamePrefix(other), u"TwoDBarCode");
  // 1 and 3 are taken by labels, and kwLabel2 belongs to a component of another class, so 2 is the
  // lowest free number. Without an owner there is nothing to compare with, and the bare prefix
  // comes back.
  EXPECT_EQ(kwGetUniqueName(owner.get(), u"kwLabel", fresh), u"kwLabel2");
  EXPECT_EQ(kwGetUniqueName(nullptr, u"kwLabel", fresh), u"kwLabel");

  // The prefix is matched ignoring ASCII case by one set and exactly by the other.
  l3->SetName(u"label3");
  // -5 marks the variable as untouched. A prefix that doesn't match leaves it alone, but a
  // matching prefix followed by something other than a number sets it to 0, so the value means
  // nothing after a false answer.
  Integer n = -5;
  EXPECT_TRUE(kwUtilsRTL::kwExtractNamingNumber(u"Label", l3, n));
  EXPECT_EQ(n, 3);
  n = -5;
  EXPECT_FALSE(kwExtractNamingNumber(u"Label", l3, n));
  EXPECT_EQ(n, -5);
  EXPECT_FALSE(kwExtractNamingNumber(u"", l3, n));
  EXPECT_FALSE(kwExtractNamingNumber(u"label", l1, n));
  l3->SetName(u"labelX");
  EXPECT_FALSE(kwExtractNamingNumber(u"label", l3, n));
  EXPECT_EQ(n, 0);

  // A number two names share is taken once: kwLabel1, kwLabel01 and kwLabel2 leave 3.
  l3->SetName(u"kwLabel01");
  auto* l2 = NewObject<TkwLabel>(owner.get());
  // This component gives up kwLabel2 before l2 takes it, so two components of one owner don't hold
  // the same name.
  other->SetName(u"Code");
  l2->SetName(u"kwLabel2");
  // The kwUtilsRTL version finds the names despite the different case, and builds the answer with
  // the prefix as it was passed in.
  EXPECT_EQ(kwUtilsRTL::kwGetUniqueName(owner.get(), u"KWLABEL", fresh), u"KWLABEL3");
  fresh->Free();
}

TEST(kwNaming, UniqueNumberAndIdentifiers) {
  // The answer is the lowest positive number not in the list: 1, 2, 4 leave 3, and 2, 3 or an
  // empty list leave 1. Leading spaces are accepted, the order doesn't matter and a repeated
  // number counts once.
  struct Row {
    std::vector<const char16_t*> lines;
    Integer answer;
  } rows[] = {{{u"1", u"2", u"4"}, 3},
              {{u"2", u"3"}, 1},
              {{}, 1},
              {{u"       2", u"       1"}, 3},
              {{u"1", u"1", u"2"}, 3}};
  for (auto& r : rows) {
    TStringList list;
    for (auto* l : r.lines) list.Add(l);
    EXPECT_EQ(kwGetUniqueNamingNumber(&list), r.answer);
  }
  // Characters before the first letter are dropped, so "123" leaves nothing. After that a run of
  // other characters becomes a single underscore, also at the end, while digits and accented
  // letters are kept.
  struct Id {
    const char16_t* text;
    const char16_t* identifier;
  } ids[] = {{u"12 Total Sales!", u"Total_Sales_"},
             {u"123", u""},
             {u"a__b", u"a_b"},
             {u"_x y", u"x_y"},
             {u"", u""},
             {u"\u00C9t\u00E9 2", u"\u00C9t\u00E9_2"}};
  for (auto& i : ids) EXPECT_EQ(kwTextToIdentifier(i.text), i.identifier) << UTF8Encode(i.text);
}

}  // namespace
}  // namespace quillary
