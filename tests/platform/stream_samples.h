// Sample persistent objects and components for the component-stream tests: a sub-object with a
// defined property, a set, floats, currency, a date, a colour, an enumeration, a binary property
// and parent/child nesting.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/platform.h"
#include "stream_round_trip.h"

namespace quillary::samples {

QUILLARY_ENUM(TSampleKind, skNone, skList, skChart)
QUILLARY_ENUM(TSampleOption, soBold, soItalic, soUnderline)
using TSampleOptions = Set<TSampleOption, 8>;

// The sub-object that TSampleItem owns and publishes as Border. It mixes two published properties
// with one value, Padding, that reaches the stream through DefineProperties alone.
class TSampleBorder : public TPersistent {
  QUILLARY_CLASS(TSampleBorder, TPersistent)
 public:
  Integer Weight() const { return FWeight; }
  void SetWeight(Integer v) { FWeight = v; }
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { FColor = v; }
  Integer Padding = 0;  // stored as the defined property "mmPadding"

  QUILLARY_PUBLISHED(b) {
    // The declared defaults have to match the initial values of FWeight and FColor. A value
    // omitted as a default is not read back, so the new object must already hold it.
    QUILLARY_PROPERTY(b, Weight).Default(1);
    QUILLARY_PROPERTY(b, Color).As(TColorTypeInfo()).Default(clBlack);
  }

 protected:
  void DefineProperties(TFiler* Filer) override {
    // Stored where it differs from the ancestor's (or from 0 without one).
    auto* ancestor =
        Is<TSampleBorder>(Filer->Ancestor()) ? static_cast<TSampleBorder*>(Filer->Ancestor()) : nullptr;
    // The last argument decides whether the value is written. Without an ancestor, 7 is stored and
    // 0 is not. Against an ancestor with 7, it is the other way round: 7 is left out and 0 has to
    // be stored, or the reader would keep the inherited 7.
    Filer->DefineProperty(u"mmPadding", MakeMethod<&TSampleBorder::ReadPadding>(this),
                          MakeMethod<&TSampleBorder::WritePadding>(this),
                          ancestor ? Padding != ancestor->Padding : Padding != 0);
  }

 private:
  // Must read the same kind of value that WritePadding writes, since the two share one place in
  // the stream.
  void ReadPadding(TReader* Reader) { Padding = Reader->ReadInteger(); }
  void WritePadding(TWriter* Writer) { Writer->WriteInteger(Padding); }
  Integer FWeight = 1;
  TColor FColor = clBlack;
};

// An item of the Columns collection. Source refers to a component elsewhere in the tree and is a
// plain pointer, so the column does not own it.
class TSampleColumn : public TCollectionItem {
  QUILLARY_CLASS(TSampleColumn, TCollectionItem)
 public:
  Integer Width() const { return FWidth; }
  void SetWidth(Integer v) { FWidth = v; }
  const String& Title() const { return FTitle; }
  void SetTitle(const String& v) { FTitle = v; }
  TComponent* Source() const { return FSource; }
  void SetSource(TComponent* v) { FSource = v; }

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, Width).Default(0);
    QUILLARY_PROPERTY(b, Title);
    QUILLARY_PROPERTY(b, Source);
  }

 private:
  Integer FWidth = 0;
  String FTitle;
  TComponent* FSource = nullptr;
};

// Names the items whose Loaded ran, in order.
inline std::vector<String>& LoadedLog() {
  static std::vector<String> log;
  return log;
}

// A component that can be nested in others of its class. Nesting is kept twice, as FParent in the
// child and as an entry in the parent's FItems, and both sides have to change together. These
// links are separate from ownership, which is set by AOwner in the constructor, so an item may be
// owned by the root and sit inside a band.
class TSampleItem : public TComponent {
  QUILLARY_CLASS(TSampleItem, TComponent)
 public:
  // Border and Columns are created with the item, because their properties have no setter: reading
  // fills the objects that are already there. The collection gets the item as its owner and
  // TSampleColumn as the class of what Add creates.
  explicit TSampleItem(TComponent* AOwner)
      : TComponent(AOwner),
        FBorder(NewObject<TSampleBorder>()),
        FColumns(NewObject<TCollection>(&TSampleColumn::StaticClass(), this)) {}

  // Cuts the links in both directions before the base class goes on. Children survive this step
  // with a null parent, so a child destroyed later does not reach into the list of an item that is
  // gone. The item also leaves its own parent's list, which would otherwise keep a dangling
  // pointer.
  void BeforeDestruction() override {
    for (TSampleItem* child : FItems) child->FParent = nullptr;
    FItems.clear();
    if (FParent) std::erase(FParent->FItems, this);
    FParent = nullptr;
    TComponent::BeforeDestruction();
  }

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& v) { FCaption = v; }
  TSampleKind Kind() const { return FKind; }
  void SetKind(TSampleKind v) { FKind = v; }
  TSampleOptions Options() const { return FOptions; }
  void SetOptions(TSampleOptions v) { FOptions = v; }
  Double Ratio() const { return FRatio; }
  void SetRatio(Double v) { FRatio = v; }
  Single Scale() const { return FScale; }
  void SetScale(Single v) { FScale = v; }
  Currency Amount() const { return FAmount; }
  void SetAmount(Currency v) { FAmount = v; }
  TDateTime Created() const { return FCreated; }
  void SetCreated(TDateTime v) { FCreated = v; }
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { FColor = v; }
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset v) { FCharset = v; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  Int64 Big() const { return FBig; }
  void SetBig(Int64 v) { FBig = v; }
  const Variant& Value() const { return FValue; }
  void SetValue(const Variant& v) { FValue = v; }
  TSampleBorder* Border() const { return FBorder.get(); }
  TCollection* Columns() const { return FColumns.get(); }
  TSampleItem* Link() const { return FLink; }
  void SetLink(TSampleItem* v) { FLink = v; }
  TNotifyEvent OnPrint() const { return FOnPrint; }
  void SetOnPrint(TNotifyEvent v) { FOnPrint = v; }
  // Does nothing when called. It gives OnPrint a published method to point at, so that an event
  // can be stored and found again.
  void PrintHandler(TObject* Sender) {}

  TBytes Picture;  // stored as the binary property "Picture"
  const std::vector<TSampleItem*>& Items() const { return FItems; }
  TSampleItem* ParentItem() const { return FParent; }
  // Set by Loaded, so a test can tell whether csReading was still in the component state at that
  // moment.
  bool WasReadingInLoaded = false;

  bool HasParent() const override { return FParent != nullptr; }
  TComponent* GetParentComponent() const override { return FParent; }
  // Leaves the old parent's list before joining the new one, so an item is not listed under two
  // parents. Joining appends, which makes the order of these calls the order of the children;
  // setting the same parent again moves the item to the end. With no new parent the item stays
  // unlisted.
  void SetParentComponent(TComponent* Value) override {
    if (FParent) std::erase(FParent->FItems, this);
    FParent = As<TSampleItem>(Value);
    if (FParent) FParent->FItems.push_back(this);
  }
  // Hands over the direct children in list order and ignores Root. Deeper levels are reached by
  // asking the children in turn: the root of the sample tree gives Band1 and Band2, and Band1
  // gives Label1.
  void GetChildren(TGetChildProc Proc, TComponent* Root) override {
    for (TSampleItem* child : FItems) Proc(child);
  }
  void Loaded() override {
    // The state and the name are recorded before the base call, so what the base does to the state
    // cannot change what is seen here.
    WasReadingInLoaded = ComponentState().Contains(csReading);
    LoadedLog().push_back(Name());
    TComponent::Loaded();
  }

  // Publishes the properties for streaming. Where a default is declared it repeats the field's
  // initial value, written as a number for the set (0, no options) and the boolean (1, true). As
  // gives a property the type information for its own type, such as colour or charset, which the
  // underlying number alone would not reveal. A new property needs the same agreement between
  // default and field.
  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, Caption);
    QUILLARY_PROPERTY(b, Kind).Default(skNone);
    QUILLARY_PROPERTY(b, Options).Default(0);
    QUILLARY_PROPERTY(b, Ratio);
    QUILLARY_PROPERTY(b, Scale);
    QUILLARY_PROPERTY(b, Amount);
    QUILLARY_PROPERTY(b, Created).As(DateTimeTypeInfo());
    QUILLARY_PROPERTY(b, Color).As(TColorTypeInfo()).Default(clWindow);
    QUILLARY_PROPERTY(b, Charset).As(TFontCharsetTypeInfo()).Default(DEFAULT_CHARSET);
    QUILLARY_PROPERTY(b, Visible).Default(1);
    QUILLARY_PROPERTY(b, Big);
    QUILLARY_PROPERTY(b, Value);
    QUILLARY_PROPERTY_READONLY(b, Border);
    QUILLARY_PROPERTY_READONLY(b, Columns);
    QUILLARY_PROPERTY(b, Link);
    QUILLARY_PROPERTY(b, OnPrint);
    QUILLARY_METHOD(b, PrintHandler);
  }

 protected:
  void DefineProperties(TFiler* Filer) override {
    TComponent::DefineProperties(Filer);
    auto* ancestor =
        Is<TSampleItem>(Filer->Ancestor()) ? static_cast<TSampleItem*>(Filer->Ancestor()) : nullptr;
    // Uses the same rule as the border's padding. A picture that was cleared but exists in the
    // ancestor differs from it, so it is stored even though it is empty.
    Filer->DefineBinaryProperty(u"Picture", MakeMethod<&TSampleItem::ReadPicture>(this),
                                MakeMethod<&TSampleItem::WritePicture>(this),
                                ancestor ? Picture != ancestor->Picture : !Picture.empty());
  }

 private:
  void ReadPicture(TStream* Stream) {
    // Takes the length from the stream itself, so the stream must hold this picture alone and
    // stand at its beginning. WritePicture therefore writes no length of its own.
    Picture.resize(static_cast<size_t>(Stream->Size()));
    Stream->ReadBuffer(Picture.data(), static_cast<Int64>(Picture.size()));
  }
  void WritePicture(TStream* Stream) {
    Stream->WriteBuffer(Picture.data(), static_cast<Int64>(Picture.size()));
  }

  String FCaption;
  TSampleKind FKind = skNone;
  TSampleOptions FOptions;
  Double FRatio = 0;
  Single FScale = 0;
  Currency FAmount;
  TDateTime FCreated = 0;
  TColor FColor = clWindow;
  TFontCharset FCharset = DEFAULT_CHARSET;
  bool FVisible = true;
  Int64 FBig = 0;
  Variant FValue;
  TOwned<TSampleBorder> FBorder;
  TOwned<TCollection> FColumns;
  TSampleItem* FLink = nullptr;
  TNotifyEvent FOnPrint;
  TSampleItem* FParent = nullptr;
  std::vector<TSampleItem*> FItems;
};

// One class is enough: the border is created by the item's constructor and the columns by their
// collection, so neither has to be looked up by name.
inline void RegisterSamples() {
  RegisterClass(TSampleItem::StaticClass());
}

inline TBytes BytesOf(TMemoryStream& s) {
  return s.Bytes();
}

using stream_test::FromText;
using stream_test::ReadRoot;
using stream_test::ToText;
using stream_test::WriteRoot;

// A sample tree: Report with Band1 (holding Label1) and Band2; Band2 links to Label1.
inline TSampleItem* MakeSampleTree() {
  // The root has no owner, so the caller has to free it. The other items are created with the root
  // as owner and go with it.
  auto* root = NewObject<TSampleItem>(nullptr);
  root->SetName(u"Report");
  // Combines quotes, a line break, a letter outside ASCII and one outside Latin-1, which exercises
  // the escaping in the text form and the wide strings in the binary form.
  root->SetCaption(u"Sales 'Q1'\r\n\u00C4\u4E2D");
  root->SetKind(skList);
  root->SetOptions(TSampleOptions{soBold, soUnderline});
  root->SetRatio(2.5e-3);
  root->SetScale(0.75f);
  root->SetAmount(Currency::FromRaw(123456));
  root->SetCreated(45000.25);
  root->SetColor(clRed);
  root->SetCharset(RUSSIAN_CHARSET);
  root->SetVisible(false);
  // The conversion has to come before the shift: 1 as a 32-bit int cannot be shifted by 40. The
  // result does not fit in 32 bits, so it needs the wide integer form.
  root->SetBig(Int64(1) << 40);
  root->Border()->SetWeight(3);
  root->Border()->SetColor(clBtnFace);
  root->Border()->Padding = 7;
  root->Picture = {0x00, 0x01, 0xFE, 0xFF};
  // Makes three different columns: one with just a width, one with a negative width and a title,
  // and a last one left at its initial values, which must still come back as an item.
  As<TSampleColumn>(root->Columns()->Add())->SetWidth(40);
  auto* column = As<TSampleColumn>(root->Columns()->Add());
  column->SetWidth(-1);
  column->SetTitle(u"Total");
  root->Columns()->Add();
  root->SetOnPrint(MakeMethod<&TSampleItem::PrintHandler>(root));
  auto* band1 = NewObject<TSampleItem>(root);
  band1->SetName(u"Band1");
  band1->SetParentComponent(root);
  band1->SetColor(0x123456);
  band1->SetValue(Variant(u"text"));
  // Owned by the root but placed inside Band1, so the owner and the parent differ for this item.
  auto* label = NewObject<TSampleItem>(root);
  label->SetName(u"Label1");
  label->SetParentComponent(band1);
  label->SetCaption(u"x");
  auto* band2 = NewObject<TSampleItem>(root);
  band2->SetName(u"Band2");
  band2->SetParentComponent(root);
  band2->SetKind(skChart);
  // The link crosses from one branch to another, so it has to be stored as a reference by name and
  // not as a nested object.
  band2->SetLink(label);
  band2->SetValue(Variant::MakeNull());
  // With this, the tree covers an integer, a text, a null and, on the root, a value that was not
  // set.
  label->SetValue(Variant(7));
  return root;
}

}  // namespace quillary::samples
