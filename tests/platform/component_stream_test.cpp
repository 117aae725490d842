/*
 * Checks the binary component stream, its text form and the conversions between them: the bytes
 * the writer stores, the components the reader builds from them, and the errors that malformed
 * input ends in. Many tests start from text, turn it into binary with FromText and load that with
 * ReadRoot, so one input exercises both the parser and the reader. Others write a tree with
 * WriteRoot and compare bytes or the output of ToText. The fixture registers the sample classes
 * and empties the shared log of Loaded calls before each test; a test with a component class of
 * its own must register it before reading.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "platform/platform.h"
#include "stream_samples.h"

namespace quillary {
namespace {

using namespace samples;

class ComponentStream : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSamples();
    // Registered although it is no component: ReadErrors needs the class to be found and then
    // refused as a root, with "Invalid stream format" instead of "Class not found".
    RegisterClass(TCollection::StaticClass());
    // The log outlives a single test, so names left by an earlier one would spoil the checks of
    // order and of emptiness.
    LoadedLog().clear();
  }
};

// Takes ints so that character literals, type codes and values such as 0xFE can stand in one list
// without narrowing errors; each is cut to its low byte.
TBytes Bytes(std::initializer_list<int> aBytes) {
  TBytes b;
  for (int v : aBytes) b.push_back(static_cast<Byte>(v));
  return b;
}

// The inner block ends the writer before the bytes are taken, so nothing can still sit in its
// 16-byte buffer. As the parameter is a plain function pointer, only lambdas without captures can
// be passed.
TBytes WriteWith(void (*aWrite)(TWriter&)) {
  TMemoryStream stream;
  {
    TWriter writer(&stream, 16);
    aWrite(writer);
  }
  return stream.Bytes();
}

// Goes round twice: the loaded tree must write the very bytes it was read from, and the text made
// from those bytes must convert back to them. The checks in between show that values, owners and
// references arrived, which equal bytes alone would not prove.
TEST_F(ComponentStream, SampleTreeRoundTripsThroughBinaryAndText) {
  TOwned<TSampleItem> original(MakeSampleTree());
  const TBytes first = WriteRoot(original.get());

  TOwned<TComponent> loaded(ReadRoot(first));
  auto* root = As<TSampleItem>(loaded.get());
  EXPECT_EQ(root->Name(), u"Report");
  EXPECT_EQ(root->Caption(), original->Caption());
  EXPECT_EQ(root->Kind(), skList);
  EXPECT_EQ(root->Options(), (TSampleOptions{soBold, soUnderline}));
  EXPECT_EQ(root->Ratio(), 2.5e-3);
  EXPECT_EQ(root->Scale(), 0.75f);
  // The raw value counts ten-thousandths, so 123456 is the 12.3456 that the text form shows with
  // its "c" suffix.
  EXPECT_EQ(root->Amount().Value, 123456);
  EXPECT_EQ(root->Created(), 45000.25);
  EXPECT_EQ(root->Color(), clRed);
  EXPECT_EQ(root->Charset(), RUSSIAN_CHARSET);
  EXPECT_FALSE(root->Visible());
  EXPECT_EQ(root->Big(), Int64(1) << 40);
  EXPECT_EQ(root->Border()->Weight(), 3);
  EXPECT_EQ(root->Border()->Color(), clBtnFace);
  EXPECT_EQ(root->Border()->Padding, 7);
  EXPECT_EQ(root->Picture, Bytes({0x00, 0x01, 0xFE, 0xFF}));
  // The stored method name must be bound to the loaded root, not to the object that was written.
  EXPECT_EQ(root->OnPrint(), MakeMethod<&TSampleItem::PrintHandler>(root));
  ASSERT_EQ(root->Columns()->Count(), 3);
  EXPECT_EQ(As<TSampleColumn>(root->Columns()->Items(0))->Width(), 40);
  EXPECT_EQ(As<TSampleColumn>(root->Columns()->Items(1))->Width(), -1);
  EXPECT_EQ(As<TSampleColumn>(root->Columns()->Items(1))->Title(), u"Total");
  EXPECT_EQ(As<TSampleColumn>(root->Columns()->Items(2))->Width(), 0);
  ASSERT_EQ(root->Items().size(), 2u);
  TSampleItem* band1 = root->Items()[0];
  TSampleItem* band2 = root->Items()[1];
  EXPECT_EQ(band1->Name(), u"Band1");
  EXPECT_EQ(band1->Owner(), root);
  EXPECT_EQ(band1->Color(), 0x123456);
  ASSERT_EQ(band1->Items().size(), 1u);
  EXPECT_EQ(band1->Items()[0]->Name(), u"Label1");
  // Label1 sits inside Band1 but is owned by the root, as are both bands; nesting in the stream
  // decides the parent, not the owner.
  EXPECT_EQ(band1->Items()[0]->Owner(), root);
  EXPECT_EQ(band2->Kind(), skChart);
  // Empty and Null are different states: the root's value stays empty, while the Null of Band2 is
  // stored and shows up in the text.
  EXPECT_TRUE(root->Value().IsEmpty());
  EXPECT_EQ(band1->Value().AsString(), u"text");
  EXPECT_TRUE(band2->Value().IsNull());
  EXPECT_EQ(band1->Items()[0]->Value().AsInteger(), 7);
  EXPECT_EQ(band2->Link(), band1->Items()[0]);

  EXPECT_EQ(WriteRoot(root), first);

  const std::string text = ToText(first);
  // Only fragments are searched for, so the order of properties is left open. In the caption a
  // quote is doubled, and units outside printable ASCII are written in decimal: #196 is U+00C4 and
  // #20013 is U+4E2D. The third column has no lines of its own, since its width is the default 0.
  for (const char* line :
       {"object Report: TSampleItem",
        "Color = clRed",
        "Charset = RUSSIAN_CHARSET",
        "Options = [soBold, soUnderline]",
        "Border.Color = clBtnFace",
        "Border.mmPadding = 7",
        "Amount = 12.3456c",
        "Created = 45000.25d",
        "Scale = 0.75s",
        "Visible = False",
        "Link = Label1",
        "Columns = <\r\n    item\r\n      Width = 40\r\n    end\r\n    item\r\n      Width = -1\r\n"
        "      Title = 'Total'\r\n    end\r\n    item\r\n    end>",
        "OnPrint = PrintHandler",
        "Picture = {",
        "0001FEFF}",
        "Caption = 'Sales ''Q1'''#13#10#196#20013",
        "    object Label1: TSampleItem",
        "Value = 'text'",
        "Value = Null",
        "Value = 7"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(FromText(text), first) << text;
}

TEST_F(ComponentStream, LoadedRunsOnceAfterTheWholeStreamInLoadOrder) {
  TOwned<TSampleItem> original(MakeSampleTree());
  TOwned<TComponent> loaded(ReadRoot(WriteRoot(original.get())));
  // A parent comes before its children and a child before its parent's next sibling. Comparing the
  // whole list also proves that no component was told twice.
  EXPECT_EQ(LoadedLog(), (std::vector<String>{u"Report", u"Band1", u"Label1", u"Band2"}));
  auto* root = As<TSampleItem>(loaded.get());
  EXPECT_FALSE(root->WasReadingInLoaded);
  // The product of two sets is their intersection, so an empty result means that neither flag is
  // left.
  for (Integer i = 0; i < root->ComponentCount(); ++i)
    EXPECT_TRUE((root->Components(i)->ComponentState() * TComponentState{csLoading, csReading}).Empty());
  EXPECT_TRUE((root->ComponentState() * TComponentState{csLoading, csReading}).Empty());
}

TEST_F(ComponentStream, ReadsIntoAGivenRoot) {
  TOwned<TSampleItem> original(MakeSampleTree());
  TOwned<TSampleItem> target(NewObject<TSampleItem>(nullptr));
  // A given root is returned itself and remains its caller's, which is why the result is not put
  // into a second owner here.
  EXPECT_EQ(ReadRoot(WriteRoot(original.get()), target.get()), target.get());
  EXPECT_EQ(target->Name(), u"Report");
  EXPECT_EQ(target->ComponentCount(), 3);
}

TEST_F(ComponentStream, DefaultsAreLeftOut) {
  TOwned<TSampleItem> item(NewObject<TSampleItem>(nullptr));
  item->SetName(u"A");
  // Signature, class name, name, no properties, no children.
  TBytes expected = Bytes({'T', 'P', 'F', '0', 11});
  for (char c : std::string("TSampleItem")) expected.push_back(static_cast<Byte>(c));
  // The name "A" with its length 1, then one zero that ends the properties and one that ends the
  // children. The 11 above is the length of the class name.
  for (int b : {1, int('A'), 0, 0}) expected.push_back(static_cast<Byte>(b));
  EXPECT_EQ(WriteRoot(item.get()), expected);
}

TEST_F(ComponentStream, AncestorValuesAreLeftOut) {
  TOwned<TSampleItem> ancestor(MakeSampleTree());
  TOwned<TSampleItem> descendant(MakeSampleTree());
  As<TSampleItem>(descendant->FindComponent(u"Band2"))->SetCaption(u"changed");
  // Only the third column differs from the ancestor's, yet the collection is stored whole, with
  // the first two items repeated. The third item comes out empty, because its width 0 is the
  // default; the ancestor's 5 is not consulted for single items. The Link of Band2 is left out
  // although each tree points to its own Label1.
  As<TSampleColumn>(ancestor->Columns()->Items(2))->SetWidth(5);
  TMemoryStream stream;
  {
    TWriter writer(&stream, 64);
    writer.WriteDescendent(descendant.get(), ancestor.get());
  }
  const std::string text = ToText(stream.Bytes());
  EXPECT_EQ(text,
            "inherited Report: TSampleItem\r\n"
            "  Columns = <\r\n"
            "    item\r\n"
            "      Width = 40\r\n"
            "    end\r\n"
            "    item\r\n"
            "      Width = -1\r\n"
            "      Title = 'Total'\r\n"
            "    end\r\n"
            "    item\r\n"
            "    end>\r\n"
            "  inherited Band1: TSampleItem\r\n"
            "    inherited Label1: TSampleItem\r\n"
            "    end\r\n"
            "  end\r\n"
            "  inherited Band2: TSampleItem\r\n"
            "    Caption = 'changed'\r\n"
            "  end\r\n"
            "end\r\n");
  // Read over a copy of the ancestor: the inherited components take the stored differences.
  TOwned<TSampleItem> target(MakeSampleTree());
  stream.SetPosition(0);
  TReader reader(&stream, 64);
  reader.ReadRootComponent(target.get());
  EXPECT_EQ(As<TSampleItem>(target->FindComponent(u"Band2"))->Caption(), u"changed");
  // Still three: the inherited entries found the components that were already there and created no
  // new ones.
  EXPECT_EQ(target->ComponentCount(), 3);
}

// A component with a published string list, as a memo keeps its lines.
class TSampleMemo : public TComponent {
  QUILLARY_CLASS(TSampleMemo, TComponent)
 public:
  explicit TSampleMemo(TComponent* AOwner) : TComponent(AOwner), FLines(NewObject<TStringList>()) {}
  TStrings* Lines() const { return FLines.get(); }
  // Copies the lines instead of keeping the pointer, so the memo remains the sole owner of its
  // list and the caller keeps aValue.
  void SetLines(TStrings* aValue) { FLines->Assign(aValue); }
  QUILLARY_PUBLISHED(b) { QUILLARY_PROPERTY(b, Lines); }

 private:
  TOwned<TStringList> FLines;
};

TEST_F(ComponentStream, StringListPropertiesStoreTheirLines) {
  RegisterClass(TSampleMemo::StaticClass());
  TOwned<TSampleMemo> memo(NewObject<TSampleMemo>(nullptr));
  memo->SetName(u"Memo1");
  TBytes expected = Bytes({'T', 'P', 'F', '0', 11});
  for (char c : std::string("TSampleMemo")) expected.push_back(static_cast<Byte>(c));
  // The escape is the length byte of the name. It ends at the "M" only because that is no hex
  // digit; a name beginning with A to F would be swallowed by it.
  for (char c : std::string("\x05Memo1")) expected.push_back(static_cast<Byte>(c));
  TBytes empty = expected;
  for (int b : {0, 0}) empty.push_back(static_cast<Byte>(b));
  EXPECT_EQ(WriteRoot(memo.get()), empty);  // no lines, nothing stored

  memo->Lines()->Add(u"a");
  memo->Lines()->Add(u"b");
  // The length of "Lines.Strings", the name under which the list is stored.
  expected.push_back(13);
  for (char c : std::string("Lines.Strings")) expected.push_back(static_cast<Byte>(c));
  // Each line is a string value with its own length byte. vaNull closes the list, and the two
  // zeros close the properties and the children.
  for (int b : {int(vaList), int(vaString), 1, int('a'), int(vaString), 1, int('b'), int(vaNull), 0, 0})
    expected.push_back(static_cast<Byte>(b));
  const TBytes bytes = WriteRoot(memo.get());
  EXPECT_EQ(bytes, expected);

  TOwned<TComponent> loaded(ReadRoot(bytes));
  EXPECT_EQ(As<TSampleMemo>(loaded.get())->Lines()->Text(), u"a\r\nb\r\n");

  const std::string text = ToText(bytes);
  EXPECT_EQ(text, "object Memo1: TSampleMemo\r\n  Lines.Strings = (\r\n    'a'\r\n    'b')\r\nend\r\n");
  EXPECT_EQ(FromText(text), bytes);
  // Line breaks and indentation carry no meaning when text is read: two strings side by side are
  // two lines, not one joined string.
  EXPECT_EQ(FromText("object Memo1: TSampleMemo\n  Lines.Strings = ('a' 'b')\nend\n"), bytes);

  // Lines equal to the ancestor's are left out; an emptied list stores its empty list.
  TOwned<TSampleMemo> ancestor(NewObject<TSampleMemo>(nullptr));
  ancestor->SetName(u"Memo1");
  ancestor->Lines()->Assign(*memo->Lines());
  // Writes the memo against the ancestor afresh at each call, so a change made between two calls
  // shows in the second.
  auto descendent = [&] {
    TMemoryStream stream;
    {
      TWriter writer(&stream, 64);
      writer.WriteDescendent(memo.get(), ancestor.get());
    }
    return ToText(stream.Bytes());
  };
  EXPECT_EQ(descendent(), "inherited Memo1: TSampleMemo\r\nend\r\n");
  memo->Lines()->Clear();
  // Leaving the property out would tell a reader to keep the ancestor's two lines, so an emptied
  // list has to be stored.
  EXPECT_EQ(descendent(), "inherited Memo1: TSampleMemo\r\n  Lines.Strings = ()\r\nend\r\n");
}

TEST_F(ComponentStream, AMalformedLineListLeavesTheLines) {
  RegisterClass(TSampleMemo::StaticClass());
  TOwned<TSampleMemo> memo(NewObject<TSampleMemo>(nullptr));
  memo->Lines()->Add(u"kept");
  // The first list goes wrong only at its second element, after 'a' has been read. As "kept" must
  // survive, new lines may not replace the old ones before the list has been read to its end.
  for (const char* text : {"object M: TSampleMemo\n  Lines.Strings = ('a' 1)\nend\n",
                           "object M: TSampleMemo\n  Lines.Strings = 'a'\nend\n"})
    EXPECT_THROW(ReadRoot(FromText(text), memo.get()), EReadError) << text;
  EXPECT_EQ(memo->Lines()->Text(), u"kept\r\n");
}

// An unsigned 32-bit property and a reference that cannot be set.
class TSampleFlags : public TComponent {
  QUILLARY_CLASS(TSampleFlags, TComponent)
 public:
  using TComponent::TComponent;
  Cardinal Mask() const { return FMask; }
  void SetMask(Cardinal v) { FMask = v; }
  TComponent* Self() const { return const_cast<TSampleFlags*>(this); }
  QUILLARY_PUBLISHED(b) {
    // The default is held as a signed Integer, so the cast turns 0xFFFFFFFF into -1, the same 32
    // bits as the initial mask.
    QUILLARY_PROPERTY(b, Mask).Default(static_cast<Integer>(0xFFFFFFFFu));
    QUILLARY_PROPERTY_READONLY(b, Self);
  }

 private:
  Cardinal FMask = 0xFFFFFFFFu;
};

TEST_F(ComponentStream, UnsignedIntegersAndReadOnlyReferences) {
  RegisterClass(TSampleFlags::StaticClass());
  TOwned<TSampleFlags> flags(NewObject<TSampleFlags>(nullptr));
  flags->SetName(u"F");
  // At its default, nothing is stored; the read-only reference is never stored.
  EXPECT_EQ(ToText(WriteRoot(flags.get())), "object F: TSampleFlags\r\nend\r\n");
  flags->SetMask(0xFFFFFFFEu);
  const TBytes bytes = WriteRoot(flags.get());
  // As a signed number 0xFFFFFFFE is -2, which fits one byte, 0xFE. Reading must turn the -2 back
  // into 4294967294, and the text form below accepts that unsigned spelling too.
  const TBytes mask = Bytes({4, 'M', 'a', 's', 'k', vaInt8, 0xFE});
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), mask.begin(), mask.end()), bytes.end());
  TOwned<TComponent> loaded(ReadRoot(bytes));
  EXPECT_EQ(As<TSampleFlags>(loaded.get())->Mask(), 0xFFFFFFFEu);
  EXPECT_EQ(
      As<TSampleFlags>(ReadRoot(FromText("object F: TSampleFlags\n  Mask = 4294967294\nend\n"), loaded.get()))
          ->Mask(),
      0xFFFFFFFEu);
}

// The cases stand on both sides of each signed range: 127 fits one byte, but 128 needs two and is
// stored low byte first as 80 00. INT32_MAX + 1 is the first positive value that takes eight
// bytes.
TEST_F(ComponentStream, IntegersTakeTheSmallestForm) {
  struct Case {
    Int64 value;
    TBytes bytes;
  } cases[] = {
      {0, Bytes({vaInt8, 0})},
      {-128, Bytes({vaInt8, 0x80})},
      {127, Bytes({vaInt8, 0x7F})},
      {128, Bytes({vaInt16, 0x80, 0})},
      {-32768, Bytes({vaInt16, 0x00, 0x80})},
      {32768, Bytes({vaInt32, 0x00, 0x80, 0, 0})},
      {INT32_MIN, Bytes({vaInt32, 0, 0, 0, 0x80})},
      {Int64(INT32_MAX) + 1, Bytes({vaInt64, 0, 0, 0, 0x80, 0, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    TMemoryStream stream;
    {
      TWriter writer(&stream, 16);
      writer.WriteInteger(c.value);
    }
    EXPECT_EQ(stream.Bytes(), c.bytes) << c.value;
    stream.SetPosition(0);
    TReader reader(&stream, 16);
    EXPECT_EQ(reader.ReadInt64(), c.value);
  }
}

TEST_F(ComponentStream, StringsTakeTheirForms) {
  struct Case {
    String value;
    // The length counts bytes for vaLString and vaUTF8String but 16-bit units for vaWString. The
    // emoji string has 8 + 4 = 12 bytes, and 300 is 0x12C, stored as 2C 01 00 00.
    TBytes head;  // the code and length bytes
  } cases[] = {
      {u"abc", Bytes({vaString, 3})},
      {String(300, u'a'), Bytes({vaLString, 0x2C, 0x01, 0, 0})},
      {u"a\u00C4", Bytes({vaUTF8String, 3, 0, 0, 0})},
      {u"\u00C4", Bytes({vaWString, 1, 0, 0, 0})},
      {u"\u4E2D\u6587", Bytes({vaWString, 2, 0, 0, 0})},
      {String(u"abcdefgh") + Char(0xD800), Bytes({vaWString, 9, 0, 0, 0})},  // a lone surrogate
      {String(u"abcdefgh\U0001F600"), Bytes({vaUTF8String, 12, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    TMemoryStream stream;
    {
      TWriter writer(&stream, 16);
      writer.WriteString(c.value);
    }
    TBytes bytes = stream.Bytes();
    ASSERT_GE(bytes.size(), c.head.size());
    EXPECT_EQ(TBytes(bytes.begin(), bytes.begin() + static_cast<long>(c.head.size())), c.head);
    stream.SetPosition(0);
    TReader reader(&stream, 16);
    EXPECT_EQ(reader.ReadString(), c.value);
    // Reading must use up the value exactly, or the next value in a stream would start at the
    // wrong byte.
    EXPECT_EQ(reader.Position(), stream.Size());
  }
}

TEST_F(ComponentStream, IdentifiersAndSpecialCodes) {
  // These words have codes of their own, recognised in any case, and so take one byte instead of a
  // name.
  EXPECT_EQ(WriteWith([](TWriter& w) { w.WriteIdent(u"True"); }), Bytes({vaTrue}));
  EXPECT_EQ(WriteWith([](TWriter& w) { w.WriteIdent(u"false"); }), Bytes({vaFalse}));
  EXPECT_EQ(WriteWith([](TWriter& w) { w.WriteIdent(u"nil"); }), Bytes({vaNil}));
  EXPECT_EQ(WriteWith([](TWriter& w) { w.WriteIdent(u"clRed"); }),
            Bytes({vaIdent, 5, 'c', 'l', 'R', 'e', 'd'}));
  // Both flags share one byte with 0xF0 as its upper half, and the child's position follows as an
  // ordinary integer value.
  EXPECT_EQ(WriteWith([](TWriter& w) {
              w.WritePrefix(TFilerFlags{ffInherited, ffChildPos}, 2);
            }),
            Bytes({0xF3, vaInt8, 2}));
}

// The form is little-endian: a 64-bit mantissa whose top bit is the explicit leading 1, then the
// sign and an exponent biased by 16383. For -2.5 = -1.25 * 2 the mantissa begins with A0 and the
// exponent is 0x4000, or 0xC000 with the sign. The smallest subnormal, 2^-1074, has the exponent
// 16383 - 1074 = 0x3BCD.
TEST(ExtendedCodec, EncodesTheTenByteForm) {
  struct Case {
    double value;
    TBytes bytes;
  } cases[] = {
      {1.0, Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})},
      {-2.5, Bytes({0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0})},
      {0.0, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {HUGE_VAL, Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F})},
      {4.9406564584124654e-324, Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xCD, 0x3B})},
  };
  for (const Case& c : cases) {
    Byte bytes[10];
    ExtendedToBytes(c.value, bytes);
    EXPECT_EQ(TBytes(bytes, bytes + 10), c.bytes) << c.value;
    EXPECT_EQ(BytesToExtended(c.bytes.data()), c.value);
  }
  // Below the normal range the value is rounded once: (1.5 - 2^-63) * 2^-1074 is the smallest
  // subnormal, not twice it.
  const TBytes justBelowATie = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xBF, 0xCD, 0x3B});
  // Rounding to 53 bits first would give exactly 1.5 units, and that tie would then go to the even
  // 2.
  EXPECT_EQ(BytesToExtended(justBelowATie.data()), 4.9406564584124654e-324);
  const TBytes halfTheSmallest = Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xCC, 0x3B});  // a tie: to even, 0
  EXPECT_EQ(BytesToExtended(halfTheSmallest.data()), 0.0);
  const TBytes belowHalf = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xCB, 0x3B});
  EXPECT_EQ(BytesToExtended(belowHalf.data()), 0.0);
  // A single low bit above half. Dropping it early would leave a tie, which goes to zero.
  const TBytes aboveHalf = Bytes({1, 0, 0, 0, 0, 0, 0, 0x80, 0xCC, 0x3B});
  EXPECT_EQ(BytesToExtended(aboveHalf.data()), 4.9406564584124654e-324);
  for (double v : {3.141592653589793, -1e300, 2.2250738585072014e-308, 1e-310, 12.9}) {
    Byte bytes[10];
    ExtendedToBytes(v, bytes);
    EXPECT_EQ(BytesToExtended(bytes), v);
  }
  Byte nan[10];
  ExtendedToBytes(std::nan(""), nan);
  // A NaN equals nothing, itself included, so EXPECT_EQ cannot be used for it.
  EXPECT_TRUE(std::isnan(BytesToExtended(nan)));
  // Beyond the double range: an infinity, not undefined behaviour.
  const TBytes huge = Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F});
  EXPECT_EQ(BytesToExtended(huge.data()), HUGE_VAL);
}

TEST(ColorIdents, NamesAndValues) {
  String ident;
  Integer value = 0;
  EXPECT_TRUE(ColorToIdent(clBtnFace, ident));
  EXPECT_EQ(ident, u"clBtnFace");
  EXPECT_TRUE(ColorToIdent(clSilver, ident));
  EXPECT_EQ(ident, u"clSilver");
  EXPECT_TRUE(IdentToColor(u"CLRED", value));
  EXPECT_EQ(value, clRed);
  // Two names may share a value: clLtGray is accepted on reading, while the way back gives
  // clSilver. Names are matched in any case.
  EXPECT_TRUE(IdentToColor(u"clLtGray", value));
  EXPECT_EQ(value, clSilver);
  EXPECT_FALSE(ColorToIdent(0x123456, ident));
  EXPECT_EQ(ColorToString(0x123456), u"$00123456");
  EXPECT_EQ(StringToColor(u"clNone"), clNone);
  // Red is the lowest byte of a color, so $FF is pure red.
  EXPECT_EQ(StringToColor(u"$FF"), clRed);
  EXPECT_THROW(StringToColor(u"clNoSuch"), EConvertError);
  EXPECT_TRUE(CharsetToIdent(DEFAULT_CHARSET, ident));
  EXPECT_EQ(ident, u"DEFAULT_CHARSET");
  EXPECT_TRUE(IdentToCharset(u"oem_charset", value));
  EXPECT_EQ(value, OEM_CHARSET);
}

TEST_F(ComponentStream, TextFormValues) {
  const std::string text =
      "object Report: TSampleItem\n"
      "  Caption = 'a' +\n"
      "    'b'#65#$42\n"
      "  Color = $FF\n"
      "  Ratio = -1.5E2\n"
      "  Options = []\n"
      "  Border.Weight = 2\n"
      "end\n";
  // The "+" joins strings across lines, and #65 and #$42 are the units "A" and "B" in decimal and
  // hex, which makes the caption "abAB".
  TOwned<TComponent> loaded(ReadRoot(FromText(text)));
  auto* root = As<TSampleItem>(loaded.get());
  EXPECT_EQ(root->Caption(), u"abAB");
  EXPECT_EQ(root->Color(), clRed);
  EXPECT_EQ(root->Ratio(), -150.0);
  EXPECT_EQ(root->Border()->Weight(), 2);
  // Lists and collections in both directions.
  const std::string values =
      "object X: TThing\r\n"
      "  Lines = (\r\n"
      "    'one'\r\n"
      "    2)\r\n"
      "  Empty = ()\r\n"
      "  Items = <\r\n"
      "    item\r\n"
      "      Width = 10\r\n"
      "    end\r\n"
      "    item [3]\r\n"
      "    end>\r\n"
      "  None = <>\r\n"
      "  Data = {}\r\n"
      "  inline Frame1: TFrame\r\n"
      "  end\r\n"
      "  inherited Moved: TThing [2]\r\n"
      "  end\r\n"
      "end\r\n";
  // Compared character for character, so the sample has to be in exactly the layout ToText
  // produces: CRLF line ends, two spaces per level and the closing bracket on the last element's
  // line.
  EXPECT_EQ(ToText(FromText(values)), values);
  const TBytes binary = FromText(values);
  const TBytes inlinePrefix = Bytes({0xF4, 6, 'T', 'F', 'r', 'a', 'm', 'e'});
  // The prefix byte and the position come before the class name, whose length is 6 here.
  const TBytes movedPrefix = Bytes({0xF3, vaInt8, 2, 6, 'T', 'T', 'h', 'i', 'n', 'g'});
  EXPECT_NE(std::search(binary.begin(), binary.end(), inlinePrefix.begin(), inlinePrefix.end()),
            binary.end());
  EXPECT_NE(std::search(binary.begin(), binary.end(), movedPrefix.begin(), movedPrefix.end()), binary.end());
}

// Every limit the binary form holds comes back from the text form byte for byte.
TEST_F(ComponentStream, NumericLimitsRoundTripThroughTheTextForm) {
  using Lim64 = std::numeric_limits<Int64>;
  using LimF = std::numeric_limits<float>;
  using LimD = std::numeric_limits<double>;
  // The object is written by hand, without a component: signature, class name, object name and one
  // property holding a list. The three list ends close that list, the properties and the children.
  const TBytes binary = WriteWith([](TWriter& w) {
    w.WriteSignature();
    w.WriteStr(u"TX");
    w.WriteStr(u"A");
    w.WriteStr(u"Values");
    w.WriteListBegin();
    for (Int64 v : {Int64(INT8_MIN), Int64(INT8_MAX), Int64(INT16_MIN), Int64(INT16_MAX), Int64(INT32_MIN),
                    Int64(INT32_MAX), Int64(UINT32_MAX), Lim64::min(), Lim64::max()})
      w.WriteInteger(v);
    // Because the comparison is made on bytes, losing the sign of -0.0 counts as a difference;
    // comparing values would not notice it.
    for (float v : {LimF::max(), LimF::lowest(), LimF::min(), -LimF::min(), LimF::denorm_min(),
                    -LimF::denorm_min(), LimF::epsilon(), -0.0f})
      w.WriteSingle(v);
    for (double v : {LimD::max(), LimD::lowest(), LimD::min(), LimD::denorm_min(), -LimD::denorm_min(),
                     LimD::epsilon(), -0.0})
      w.WriteFloat(v);
    // The raw value -1 is -0.0001, whose whole part is 0, so the sign must survive without a
    // nonzero digit before the point.
    for (Int64 raw : {Lim64::min(), Lim64::max(), Lim64::min() + 1, Int64(-1)})
      w.WriteCurrency(Currency::FromRaw(raw));
    for (double v : {LimD::max(), LimD::lowest(), LimD::denorm_min()}) w.WriteDate(v);
    w.WriteListEnd();
    w.WriteListEnd();
    w.WriteListEnd();
  });
  const std::string text = ToText(binary);
  EXPECT_EQ(FromText(text), binary) << text;
  // A Single too small to hold is the zero of its sign.
  const TBytes zeros = WriteWith([](TWriter& w) {
    w.WriteSignature();
    w.WriteStr(u"TX");
    w.WriteStr(u"A");
    w.WriteStr(u"P");
    w.WriteListBegin();
    w.WriteSingle(0.0f);
    w.WriteSingle(-0.0f);
    w.WriteListEnd();
    w.WriteListEnd();
    w.WriteListEnd();
  });
  // Too small becomes zero, but too large is an error: TextFormErrors expects 3.5e38s to be
  // refused.
  EXPECT_EQ(FromText("object A: TX\n  P = (\n    1e-50s\n    -1e-50s)\nend\n"), zeros);
}

TEST_F(ComponentStream, TextFormErrors) {
  for (const char* text :
       {"", "object", "object A: TX\n  P = 'open\nend\n", "object A: TX\n  P = \nend\n",
        "object A: TX\n  P = {0}\nend\n", "object A: TX\n  P = #70000\nend\n", "object A: TX\nend\nextra",
        "object A: TX\n  P = 99999999999999999999\nend\n", "object A: TX\n  P = 1.23456c\nend\n",
        "object A: TX\n  P = 3.5e38s\nend\n", "object A: TX\n  P = 922337203685477.5808c\nend\n",
        "object A: TX\n  P = -922337203685477.5809c\nend\n"})
    EXPECT_THROW(FromText(text), EParserError) << text;
  // The parser has to stop at a depth limit with its own error, before nested calls use up the
  // stack.
  std::string deep = "object A: TX\n  P = ";
  for (int i = 0; i < 10000; ++i) deep += "(";
  EXPECT_THROW(FromText(deep), EParserError);
}

TEST_F(ComponentStream, ReadErrors) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"object A: TNoSuchClass\nend\n", "Class TNoSuchClass not found"},
      {"object A: TSampleItem\n  Bogus = 1\nend\n", "Property Bogus does not exist"},
      {"object A: TSampleItem\n  Border.Bogus = 1\nend\n", "Property Border.Bogus does not exist"},
      {"object A: TSampleItem\n  Caption.X = 1\nend\n", "Property Caption.X does not exist"},
      {"object A: TSampleItem\n  Kind = skNoSuch\nend\n", "Invalid property value"},
      {"object A: TSampleItem\n  Options = [soNoSuch]\nend\n", "Invalid property value"},
      {"object A: TSampleItem\n  Color = clNoSuch\nend\n", "Invalid property value"},
      {"object A: TSampleItem\n  Caption = 12\nend\n", "Invalid property value"},
      {"object A: TSampleItem\n  Caption = <>\nend\n", "Invalid property value"},
      {"object A: TSampleItem\n  OnPrint = NoSuchMethod\nend\n", "Invalid property value"},
      {"object A: TSampleItem\n  Scale = 1e300\nend\n", "Invalid property value"},
      {"object A: TSampleItem\n  Columns = (1)\nend\n", "Invalid property value"},
      {"object A: TSampleItem\n  Border = <>\nend\n", "Invalid property value"},
      {"object A: TSampleItem\n  Columns = <\n  item\n    Bogus = 1\n  end>\nend\n",
       "Property Bogus does not exist"},
      {"object A: TSampleItem\n  Visible = 5\nend\n", "Invalid property value"},
      {"object A: TSampleItem\n  Color = 4294967296\nend\n", "Invalid property value"},
      {"object A: TSampleItem\n  object B: TSampleItem\n  end\n  object b: TSampleItem\n  end\nend\n",
       "already exists"},
      {"inherited A: TSampleItem\n  inherited B: TSampleItem\n  end\nend\n", "Ancestor for 'B' not found"},
      {"object A: TCollection\nend\n", "Invalid stream format"},
  };
  for (const Case& c : cases) {
    // Kept outside the try block: each text must convert without complaint, so that the error
    // under test comes from the reader.
    TBytes bytes = FromText(c.text);
    try {
      TOwned<TComponent> loaded(ReadRoot(bytes));
      // Reached only when the read succeeded. This failure is recorded, not thrown, so the
      // remaining cases still run.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const EFilerError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(ReadRoot(Bytes({'T', 'P', 'F', '1'})), EReadError);
  EXPECT_THROW(ReadRoot(Bytes({'T', 'P'})), EReadError);
  EXPECT_THROW(ReadRoot(FromText("object A: TNoSuchClass\nend\n")), EClassNotFound);
}

TEST_F(ComponentStream, AFailedReadLeavesNothingBehind) {
  // Band2 fails after Band1 and Label1 were created: the given root keeps none of them.
  TOwned<TSampleItem> target(NewObject<TSampleItem>(nullptr));
  TBytes bytes = FromText(
      "object A: TSampleItem\n"
      "  object B1: TSampleItem\n"
      "    object L1: TSampleItem\n"
      "      Caption = 'x'\n"
      "    end\n"
      "  end\n"
      "  object B2: TSampleItem\n"
      "    Bogus = 1\n"
      "  end\n"
      "end\n");
  EXPECT_THROW(ReadRoot(bytes, target.get()), EReadError);
  EXPECT_EQ(target->ComponentCount(), 0);
  // Loaded calls wait for the end of the stream, so after a failure in B2 not even the finished B1
  // and L1 may have had theirs.
  EXPECT_TRUE(LoadedLog().empty());
  EXPECT_TRUE((target->ComponentState() * TComponentState{csLoading, csReading}).Empty());
}

// Raises from Loaded when its Tag is 13.
class TSampleFailingLoad : public TComponent {
  QUILLARY_CLASS(TSampleFailingLoad, TComponent)
 public:
  using TComponent::TComponent;
  void Loaded() override {
    TComponent::Loaded();
    if (Tag() == 13) throw EComponentError(u"cannot load");
  }
};

TEST_F(ComponentStream, AFailingLoadedFreesTheCreatedRoot) {
  RegisterClass(TSampleFailingLoad::StaticClass());
  // Under the leak checker: the root created by the read must not stay behind.
  EXPECT_THROW(ReadRoot(FromText("object A: TSampleFailingLoad\n  Tag = 13\n"
                                 "  object B: TSampleFailingLoad\n  end\nend\n")),
               EComponentError);
  // Read into a given root, the root stays with its caller.
  TOwned<TSampleFailingLoad> target(NewObject<TSampleFailingLoad>(nullptr));
  EXPECT_THROW(ReadRoot(FromText("object A: TSampleFailingLoad\n  Tag = 13\nend\n"), target.get()),
               EComponentError);
  // The flags must go even when Loaded throws, or the caller would be left with a root that counts
  // as still loading.
  EXPECT_TRUE((target->ComponentState() * TComponentState{csLoading, csReading}).Empty());
}

// With a Tag, frees its siblings Before and After when it is loaded, as a module drops what it
// cannot use.
class TSampleDropping : public TComponent {
  QUILLARY_CLASS(TSampleDropping, TComponent)
 public:
  using TComponent::TComponent;
  int LoadedCount = 0;
  void Loaded() override {
    TComponent::Loaded();
    ++LoadedCount;
    // The root has no owner, and Before and After have no Tag, so these only count their call.
    if (Tag() == 0 || !Owner()) return;
    // Looked up by name at the time of use, so a sibling that is already gone is simply not found.
    for (const char16_t* name : {u"Before", u"After"})
      if (TComponent* c = Owner()->FindComponent(name)) c->Free();
  }
};

TEST_F(ComponentStream, ComponentsFreedByAnothersLoadedAreNotReachedAgain) {
  RegisterClass(TSampleDropping::StaticClass());
  // Under the address checker: neither the one loaded before nor the one after is touched again.
  TOwned<TComponent> loaded(
      ReadRoot(FromText("object Root: TSampleDropping\n"
                        "  object Before: TSampleDropping\n  end\n"
                        "  object Dropper: TSampleDropping\n    Tag = 1\n  end\n"
                        "  object After: TSampleDropping\n  end\n"
                        "end\n")));
  ASSERT_EQ(loaded->ComponentCount(), 1);
  auto* dropper = As<TSampleDropping>(loaded->Components(0));
  EXPECT_EQ(dropper->Name(), u"Dropper");
  EXPECT_EQ(dropper->LoadedCount, 1);
  EXPECT_EQ(As<TSampleDropping>(loaded.get())->LoadedCount, 1);
  for (TComponent* c : {loaded.get(), static_cast<TComponent*>(dropper)})
    EXPECT_TRUE((c->ComponentState() * TComponentState{csLoading, csReading}).Empty());
}

TEST_F(ComponentStream, ReferencesResolveAfterTheWholeStream) {
  // Columns are read twice: the first items and the references waiting for them are gone.
  TOwned<TComponent> loaded(ReadRoot(FromText(
      "object A: TSampleItem\n"
      "  Columns = <\n    item\n      Source = Later\n    end>\n"
      "  Columns = <\n    item\n      Source = Owner\n    end\n    item\n      Source = Later\n    end>\n"
      "  Link = Nowhere\n"
      "  object Later: TSampleItem\n  end\n"
      "end\n")));
  auto* root = As<TSampleItem>(loaded.get());
  // The second list replaces the first, giving two items and not three. The first list's reference
  // to Later was still waiting then and must be dropped with its item, or resolving it would write
  // into freed memory.
  ASSERT_EQ(root->Columns()->Count(), 2);
  EXPECT_EQ(As<TSampleColumn>(root->Columns()->Items(0))->Source(), root);
  EXPECT_EQ(As<TSampleColumn>(root->Columns()->Items(1))->Source(), root->FindComponent(u"Later"));
  // A name that matches no component leaves the reference null and is not an error.
  EXPECT_EQ(root->Link(), nullptr);
}

// Counts the reads that reach the stream.
class TCountingStream : public TMemoryStream {
 public:
  Int64 Read(void* aBuffer, Int64 aCount) override {
    ++Reads;
    return TMemoryStream::Read(aBuffer, aCount);
  }
  Integer Reads = 0;
};

TEST_F(ComponentStream, SkippingSmallValuesKeepsTheBuffer) {
  TCountingStream stream;
  TBytes bytes = Bytes({vaList});
  // Each round adds two small values in 5 bytes, so the list has 10002 bytes with its start and
  // end. A buffer of 1024 needs about 10 reads for that; the limit of 20 leaves some room, while
  // one read per value would be 4000.
  for (int i = 0; i < 2000; ++i)
    for (int b : {int(vaInt8), 1, int(vaString), 1, int('x')}) bytes.push_back(static_cast<Byte>(b));
  bytes.push_back(vaNull);
  stream.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  stream.SetPosition(0);
  TReader reader(&stream, 1024);
  reader.SkipValue();
  EXPECT_EQ(reader.Position(), stream.Size());
  EXPECT_LE(stream.Reads, 20);
}

TEST_F(ComponentStream, DeepNestingIsRefused) {
  TMemoryStream stream;
  {
    TWriter writer(&stream, 256);
    writer.WriteSignature();
    // The one list end closes the properties and leaves the children open, so the next class name
    // starts a child of this component and the nesting grows by one level per round.
    for (int i = 0; i < 5000; ++i) {
      writer.WriteStr(u"TSampleItem");
      writer.WriteStr(String());
      writer.WriteListEnd();
    }
  }
  stream.SetPosition(0);
  TReader reader(&stream, 256);
  EXPECT_THROW(reader.ReadRootComponent(nullptr), EReadError);

  TMemoryStream lists;
  {
    TWriter writer(&lists, 256);
    for (int i = 0; i < 5000; ++i) writer.WriteListBegin();
  }
  lists.SetPosition(0);
  TReader skipper(&lists, 256);
  EXPECT_THROW(skipper.SkipValue(), EReadError);

  // The reader and the conversion to text refuse the same stream with the same message.
  stream.SetPosition(0);
  TReader again(&stream, 256);
  std::string readMessage, convertMessage;
  try {
    again.ReadRootComponent(nullptr);
  } catch (const EReadError& e) {
    readMessage = UTF8Encode(e.Message());
  }
  try {
    ToText(stream.Bytes());
  } catch (const EReadError& e) {
    convertMessage = UTF8Encode(e.Message());
  }
  // The message is checked because a stream that ends too early raises EReadError as well; the
  // type alone would not show that the depth was the reason.
  EXPECT_EQ(readMessage, "Nesting too deep");
  EXPECT_EQ(convertMessage, readMessage);
}

TEST_F(ComponentStream, LengthsBeyondTheDataAreRefused) {
  // The lengths promise more than follows, from one missing UTF-16 unit up to 0x7FFFFFFF bytes
  // with a single one present. The vaExtended value has 2 of its 10 bytes.
  for (const TBytes& value :
       {Bytes({vaLString, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}), Bytes({vaWString, 2, 0, 0, 0, 'a', 0}),
        Bytes({vaUTF8String, 0xFF, 0xFF, 0xFF, 0xFF}), Bytes({vaString, 5, 'a'}),
        Bytes({vaBinary, 0, 0, 0, 0x40}), Bytes({0x16}), Bytes({vaExtended, 1, 2})}) {
    TMemoryStream stream;
    stream.WriteBuffer(value.data(), static_cast<Int64>(value.size()));
    stream.SetPosition(0);
    TReader reader(&stream, 16);
    EXPECT_THROW(reader.SkipValue(), EReadError);
    stream.SetPosition(0);
    // A new reader on a rewound stream, since the first one stopped somewhere inside the value.
    TReader reader2(&stream, 16);
    EXPECT_THROW(reader2.ReadString(), EReadError);
  }
}

TEST_F(ComponentStream, ReaderLeavesTheStreamAfterWhatItRead) {
  TMemoryStream stream;
  {
    TWriter writer(&stream, 1024);
    writer.WriteInteger(5);
    writer.WriteString(u"abc");
  }
  stream.SetPosition(0);
  {
    TReader reader(&stream, 1024);
    EXPECT_EQ(reader.ReadInteger(), 5);
  }
  // The reader's buffer can take in all 7 bytes at once, but only the integer's 2 were used. When
  // the reader ends, the stream must stand right behind them, so that other code can read on from
  // there.
  EXPECT_EQ(stream.Position(), 2);
}

// Random truncations and byte flips of a valid stream end in a read error or a loaded tree.
TEST_F(ComponentStream, MangledStreamsFailCleanly) {
  TOwned<TSampleItem> original(MakeSampleTree());
  const TBytes valid = WriteRoot(original.get());
  // The fixed seed gives the same inputs on each run, so a failing round can be repeated.
  std::mt19937 random(20261227);
  int loadedCount = 0, failedCount = 0;
  for (int round = 0; round < 3000; ++round) {
    TBytes bytes = valid;
    if (round % 3 == 0) {
      // The remainder is below the full size, so at least one byte is cut off; an empty stream is
      // possible too.
      bytes.resize(random() % bytes.size());
    } else {
      int flips = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<Byte>(random());
    }
    try {
      TOwned<TComponent> loaded(ReadRoot(bytes));
      ++loadedCount;
    } catch (const EFilerError&) {
      ++failedCount;
    }
    // The text conversion gets the same bytes whether or not they loaded. Its result is ignored,
    // but an exception of another type would fail the test.
    try {
      ToText(bytes);
    } catch (const EFilerError&) {
    }
  }
  // Both outcomes must occur, or the rounds would be testing just one of the two paths.
  EXPECT_GT(failedCount, 0);
  EXPECT_GT(loadedCount, 0);
}

}  // namespace
}  // namespace quillary
