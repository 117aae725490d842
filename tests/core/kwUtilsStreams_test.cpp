/*
 * Checks the persistent reader and writer, the reader helpers and the by-name property calls
 * against exact bytes and values. Expected streams are put together from Bytes and Name joined
 * with operator+, and Load puts such bytes into a stream and rewinds it for reading. The
 * kwHReaderUtils fixture instead converts an object tree from text, and AtRootProperties brings a
 * fresh reader to the place where the helpers start. Those helpers search ahead in a reader that
 * others go on using, so the tests compare its position before and after, also when reading fails.
 */
#include "core/kwUtilsStreams.h"

#include <gtest/gtest.h>

#include "core/corelib.h"
#include "platform/stream_samples.h"

namespace quillary {
namespace {

using namespace samples;

QUILLARY_ENUM(TSampleGradientStyle, gsNone, gsVertical, gsHorizontal)

// Shaped like the report's gradient: three properties with declared defaults.
class TSampleGradient : public TPersistent {
  QUILLARY_CLASS(TSampleGradient, TPersistent)
 public:
  TColor StartColor() const { return FStartColor; }
  void SetStartColor(TColor v) { FStartColor = v; }
  TColor EndColor() const { return FEndColor; }
  void SetEndColor(TColor v) { FEndColor = v; }
  TSampleGradientStyle Style() const { return FStyle; }
  void SetStyle(TSampleGradientStyle v) { FStyle = v; }

  // The defaults declared here repeat the initial values of the fields below. The two must agree:
  // a property equal to its default is left out of the stream, so the reading side gets it only
  // from its own initial value.
  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, StartColor).As(TColorTypeInfo()).Default(clWhite);
    QUILLARY_PROPERTY(b, EndColor).As(TColorTypeInfo()).Default(clBlack);
    QUILLARY_PROPERTY(b, Style).Default(gsNone);
  }

 private:
  TColor FStartColor = clWhite;
  TColor FEndColor = clBlack;
  TSampleGradientStyle FStyle = gsNone;
};

TBytes Bytes(std::initializer_list<int> aBytes) {
  TBytes b;
  for (int v : aBytes) b.push_back(static_cast<Byte>(v));
  return b;
}

// Builds a name as the stream holds it, one length byte and then the characters: "Kind" becomes 4,
// 'K', 'i', 'n', 'd'. The length is cast to a Byte, so a name may have at most 255 characters.
TBytes Name(const char* aName) {
  TBytes b{static_cast<Byte>(std::strlen(aName))};
  for (const char* p = aName; *p; ++p) b.push_back(static_cast<Byte>(*p));
  return b;
}

TBytes operator+(TBytes a, const TBytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Replaces the contents and rewinds. Writing leaves the position behind the last byte, so without
// the final step a reader would start at the end and find nothing.
void Load(TMemoryStream& aStream, const TBytes& aBytes) {
  aStream.Clear();
  aStream.WriteBuffer(aBytes.data(), static_cast<Int64>(aBytes.size()));
  aStream.SetPosition(0);
}

TEST(kwPersistentStreams, DefaultObjectIsTheBareFrame) {
  TOwned<TSampleGradient> gradient(NewObject<TSampleGradient>());
  TMemoryStream stream;
  TkwPersistentWriter::WriteInstance(&stream, gradient.get());
  // All three properties still hold their defaults, so nothing stands between the two opening
  // bytes and the two closing zeros.
  EXPECT_EQ(stream.Bytes(), Bytes({14, 1, 0, 0}));
}

TEST(kwPersistentStreams, NonDefaultValuesStandInsideTheFrameAndReadBack) {
  TOwned<TSampleGradient> gradient(NewObject<TSampleGradient>());
  gradient->SetStartColor(clRed);
  gradient->SetStyle(gsHorizontal);
  TMemoryStream stream;
  TkwPersistentWriter::WriteInstance(&stream, gradient.get());
  // Only the two changed properties appear, in the order of their declaration. EndColor is still
  // clBlack and is left out. Colour and style are both stored as identifiers, not as numbers.
  EXPECT_EQ(stream.Bytes(), Bytes({14, 1}) + Name("StartColor") + Bytes({vaIdent}) + Name("clRed") +
                                Name("Style") + Bytes({vaIdent}) + Name("gsHorizontal") + Bytes({0, 0}));

  stream.SetPosition(0);
  TOwned<TSampleGradient> copy(NewObject<TSampleGradient>());
  TkwPersistentReader::ReadInstance(&stream, copy.get());
  EXPECT_EQ(copy->StartColor(), clRed);
  // EndColor was not in the stream, so this is the initial value of the new object.
  EXPECT_EQ(copy->EndColor(), clBlack);
  EXPECT_EQ(copy->Style(), gsHorizontal);
  // The reader has to consume both closing zeros as well, or whatever follows the frame in a
  // larger stream would be read from the wrong place.
  EXPECT_EQ(stream.Position(), stream.Size());
}

TEST(kwPersistentStreams, OnlyACollectionFrameIsRead) {
  TOwned<TSampleGradient> gradient(NewObject<TSampleGradient>());
  TMemoryStream stream;
  // In turn: a list where the frame should open, an empty stream, a frame one closing byte short,
  // a frame whose second byte is 0 instead of 1, and a well-formed frame naming a property the
  // class does not have.
  for (const TBytes& bytes : {Bytes({vaList, 0, 0}), Bytes({}), Bytes({14, 1, 0}), Bytes({14, 0, 0}),
                              Bytes({14, 1}) + Name("Bogus") + Bytes({vaInt8, 1, 0, 0})}) {
    Load(stream, bytes);
    EXPECT_THROW(TkwPersistentReader::ReadInstance(&stream, gradient.get()), EReadError);
  }
  // The other way round: a list read where a collection stands.
  Load(stream, Bytes({14, 1, 0, 0}));
  TReader reader(&stream, 1024);
  EXPECT_THROW(reader.ReadListBegin(), EReadError);
}

TEST(kwReadIntegerPropValue, TruncatesStoredFloats) {
  struct Case {
    void (*write)(TWriter&);
    Integer expected;
  } cases[] = {
      {[](TWriter& w) { w.WriteFloat(12.9); }, 12},
      {[](TWriter& w) { w.WriteFloat(-12.9); }, -12},
      {[](TWriter& w) { w.WriteInteger(7); }, 7},
      {[](TWriter& w) { w.WriteInteger(-70000); }, -70000},
  };
  for (const Case& c : cases) {
    TMemoryStream stream;
    {
      // The writer collects its output in a buffer, so it lives in an inner scope and is gone
      // before the stream is rewound and read.
      TWriter writer(&stream, 64);
      c.write(writer);
    }
    stream.SetPosition(0);
    TReader reader(&stream, 64);
    EXPECT_EQ(kwReadIntegerPropValue(&reader), c.expected);
  }
  TMemoryStream stream;
  {
    TWriter writer(&stream, 64);
    // 1e12 is far above the largest 32-bit Integer, about 2.1e9, so it is refused rather than
    // wrapped. The text "7" is refused too, although it spells a number.
    writer.WriteFloat(1e12);
    writer.WriteString(u"7");
  }
  stream.SetPosition(0);
  TReader reader(&stream, 64);
  EXPECT_THROW(kwReadIntegerPropValue(&reader), EReadError);
  EXPECT_THROW(kwReadIntegerPropValue(&reader), EReadError);
}

class kwHReaderUtils : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSamples();
    // Kind comes in each form the helpers must tell apart: a plain identifier in Root, A and
    // Inner, a qualified one in B and a string in C. Inner sits one level deeper, to show that
    // grandchildren are not taken for children.
    Load(FStream, FromText("object Root: TSampleItem\n"
                           "  Caption = 'root'\n"
                           "  Kind = skList\n"
                           "  Color = clRed\n"
                           "  object A: TSampleItem\n"
                           "    Caption = 'a'\n"
                           "    Kind = skChart\n"
                           "    object Inner: TSampleItem\n"
                           "      Kind = skList\n"
                           "    end\n"
                           "  end\n"
                           "  object B: TSampleItem\n"
                           "    Kind = TSampleKind.skList\n"
                           "  end\n"
                           "  object C: TSampleItem\n"
                           "    Kind = 'text'\n"
                           "  end\n"
                           "end\n"));
  }
  // A reader standing at the root's first property.
  void AtRootProperties(TReader& aReader) {
    aReader.ReadSignature();
    TFilerFlags flags;
    Integer pos = 0;
    aReader.ReadPrefix(flags, pos);
    // The two strings passed over are the class name and then the object's name.
    aReader.ReadStr();
    aReader.ReadStr();
  }
  TMemoryStream FStream;
};

TEST_F(kwHReaderUtils, ExtractIdentPropValueKeepsThePosition) {
  TReader reader(&FStream, 1024);
  AtRootProperties(reader);
  const Int64 start = reader.Position();
  EXPECT_EQ(TkwHReaderUtils::ExtractIdentPropValue(&reader, u"Kind"), u"skList");
  EXPECT_EQ(reader.Position(), start);
  // Each call searches from the position it was given and then returns there, so properties can be
  // asked for in any order.
  EXPECT_EQ(TkwHReaderUtils::ExtractIdentPropValue(&reader, u"Color"), u"clRed");
  EXPECT_EQ(TkwHReaderUtils::ExtractIdentPropValue(&reader, u"Caption"), u"");  // a string
  EXPECT_EQ(TkwHReaderUtils::ExtractIdentPropValue(&reader, u"kind"), u"");     // names are exact
  EXPECT_EQ(TkwHReaderUtils::ExtractIdentPropValue(&reader, u"Missing"), u"");
  EXPECT_EQ(reader.Position(), start);
  // Reading on yields the first property name, so the reader itself is back at the start, not only
  // the number it reports.
  EXPECT_EQ(reader.ReadStr(), u"Caption");
}

TEST_F(kwHReaderUtils, ExtractChildIdentValuesListsTheChildren) {
  TReader reader(&FStream, 1024);
  AtRootProperties(reader);
  const Int64 start = reader.Position();
  TStringList values;
  TkwHReaderUtils::ExtractChildIdentValues(&reader, u"Kind", &values);
  // A answers with its own Kind, not that of Inner. B loses the "TSampleKind." prefix, and C is
  // left out because its value is a string.
  EXPECT_EQ(values.Text(), u"A=skChart\r\nB=skList\r\n");
  EXPECT_EQ(reader.Position(), start);
}

TEST_F(kwHReaderUtils, PositionIsRestoredWhenReadingFails) {
  // A copy, since Load empties FStream below while these bytes are still needed.
  TBytes bytes = FStream.Bytes();
  const TBytes kind = Name("Kind");
  // Cut the stream inside child B, and separately break a value code after the root's Kind.
  auto b = std::search(bytes.begin(), bytes.end(), kind.begin(), kind.end());
  TBytes cut(bytes.begin(), bytes.end() - 40);
  Load(FStream, cut);
  // With only 16 bytes of buffer the reader must refill it on the way, so going back means more
  // than moving within the buffer.
  TReader reader(&FStream, 16);
  AtRootProperties(reader);
  const Int64 start = reader.Position();
  TStringList values;
  EXPECT_THROW(TkwHReaderUtils::ExtractChildIdentValues(&reader, u"Kind", &values), EReadError);
  EXPECT_EQ(reader.Position(), start);

  TBytes broken = bytes;
  // The first "Kind" found is the root's, and the byte after the name is the code of its value.
  // Looking for Color has to step over that value, so the search fails there.
  broken[static_cast<size_t>(b - bytes.begin()) + kind.size()] = 0x7F;
  Load(FStream, broken);
  TReader reader2(&FStream, 16);
  AtRootProperties(reader2);
  const Int64 start2 = reader2.Position();
  EXPECT_THROW(TkwHReaderUtils::ExtractIdentPropValue(&reader2, u"Color"), EReadError);
  EXPECT_EQ(reader2.Position(), start2);
}

TEST_F(kwHReaderUtils, SkipChildObjectsPassesAWholeObject) {
  TReader reader(&FStream, 1024);
  AtRootProperties(reader);
  // Passes the root's remaining properties, so that the reader stands at child A.
  TkwHReaderUtils::SkipToNextObject(&reader);
  TkwHReaderUtils::SkipChildObjects(&reader);  // A with Inner
  TFilerFlags flags;
  Integer pos = 0;
  reader.ReadPrefix(flags, pos);
  EXPECT_EQ(reader.ReadStr(), u"TSampleItem");
  EXPECT_EQ(reader.ReadStr(), u"B");
  EXPECT_TRUE(TkwHReaderUtils::FindPropName(&reader, u"Kind"));
  EXPECT_EQ(reader.ReadIdent(), u"TSampleKind.skList");
  // The search only runs forward. Kind has just been consumed, so this one goes to the end of B's
  // properties and stops at the end mark.
  EXPECT_FALSE(TkwHReaderUtils::FindPropName(&reader, u"Kind"));
  EXPECT_TRUE(reader.EndOfList());
}

TEST(kwPropValues, ByName) {
  RegisterSamples();
  TOwned<TSampleItem> item(NewObject<TSampleItem>(nullptr));
  EXPECT_TRUE(kwCheckPropInfo(item.get(), u"Kind"));
  EXPECT_FALSE(kwCheckPropInfo(item.get(), u"Nothing"));
  EXPECT_FALSE(kwCheckPropInfo(nullptr, u"Kind"));
  kwSetOrdPropValue(item.get(), u"Kind", skChart);
  kwSetStringPropValue(item.get(), u"Caption", u"hello");
  // An unknown property or a null object is passed over silently by the setters; the getters below
  // answer 0 or an empty text.
  kwSetOrdPropValue(item.get(), u"Nothing", 5);
  kwSetStringPropValue(nullptr, u"Caption", u"x");
  EXPECT_EQ(item->Kind(), skChart);
  EXPECT_EQ(kwGetOrdPropValue(item.get(), u"Kind"), skChart);
  EXPECT_EQ(kwGetStringPropValue(item.get(), u"Caption"), u"hello");
  EXPECT_EQ(kwGetOrdPropValue(nullptr, u"Kind"), 0);
  EXPECT_EQ(kwGetOrdPropValue(item.get(), u"Nothing"), 0);
  EXPECT_EQ(kwGetStringPropValue(item.get(), u"Nothing"), u"");

  TMethod handler = kwFindMethod(item.get(), u"PrintHandler");
  EXPECT_EQ(handler.Data, item.get());
  EXPECT_EQ(handler, MakeMethod<&TSampleItem::PrintHandler>(item.get()).AsTMethod());
  kwSetMethodPropValue(item.get(), u"OnPrint", handler);
  EXPECT_EQ(item->OnPrint().AsTMethod(), handler);
  // A failed lookup gives a method with null Code rather than an exception, so callers must test
  // Code before using it.
  EXPECT_EQ(kwFindMethod(item.get(), u"NoSuchMethod").Code, nullptr);
  EXPECT_EQ(kwFindMethod(nullptr, u"PrintHandler").Code, nullptr);
}

TEST(kwStringsToStream, WritesTheTextAsUtf16) {
  TStringList lines;
  lines.Add(u"a");
  lines.Add(u"b");
  TMemoryStream stream;
  stream.WriteBuffer("old contents", 12);
  kwStringsToStream(&lines, &stream);
  // Two lines with their CR LF make six code units, 12 bytes, low byte first and with no byte
  // order mark. The old contents were 12 bytes too, so only the bytes, not the size, show that
  // they were replaced.
  EXPECT_EQ(stream.Bytes(), Bytes({'a', 0, 13, 0, 10, 0, 'b', 0, 13, 0, 10, 0}));
  // The position is left at the end; a caller that wants to read the text must rewind first.
  EXPECT_EQ(stream.Position(), 12);
  kwStringsToStream(nullptr, &stream);
  kwStringsToStream(&lines, nullptr);
  EXPECT_EQ(stream.Size(), 12);
}

}  // namespace
}  // namespace quillary
