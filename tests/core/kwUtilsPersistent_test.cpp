// Borders, page borders, gradients and fonts: the change notices, assignment, streaming and the
// drawing routines.
#include <gtest/gtest.h>

#include "core/corelib.h"
#include "stream_round_trip.h"

namespace quillary {
namespace {

using stream_test::FromText;
using stream_test::ReadRoot;
using stream_test::ToText;
using stream_test::WriteRoot;

// A report object that owns a border, a page border, a gradient and a font.
class TBoxed : public TkwCommunicator {
  QUILLARY_CLASS(TBoxed, TkwCommunicator)
 public:
  explicit TBoxed(TComponent* aOwner) : TkwCommunicator(aOwner) {}
  TkwBorder* Border() const { return FBorder.get(); }
  void SetBorder(TkwBorder* aValue) { FBorder->Assign(aValue); }
  TkwPageBorder* PageBorder() const { return FPageBorder.get(); }
  void SetPageBorder(TkwPageBorder* aValue) { FPageBorder->Assign(aValue); }
  TkwGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TkwGradient* aValue) { FGradient->Assign(aValue); }
  TkwFont* Font() const { return FFont.get(); }
  void SetFont(TkwFont* aValue) { FFont->Assign(aValue); }
  void SetLoadingForTest(bool aOn) {
    if (aOn)
      FComponentState.Include(csLoading);
    else
      FComponentState.Exclude(csLoading);
  }
  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, Border);
    QUILLARY_PROPERTY(b, PageBorder);
    QUILLARY_PROPERTY(b, Gradient);
    QUILLARY_PROPERTY(b, Font);
  }

 protected:
  ~TBoxed() override = default;

 private:
  TOwned<TkwBorder> FBorder = MakeOwned<TkwBorder>(this);
  TOwned<TkwPageBorder> FPageBorder = MakeOwned<TkwPageBorder>(this);
  TOwned<TkwGradient> FGradient = MakeOwned<TkwGradient>(this);
  TOwned<TkwFont> FFont = MakeOwned<TkwFont>();
};

// Writes down the hub's before-change notices and the objects' OnChange calls in order.
struct TRecorder : TObject {
  std::vector<std::string> log;
  void Before(TObject* Sender, TObject* aParams) {
    auto* p = static_cast<TkwPropertyChangeEventParams*>(aParams);
    log.push_back(UTF8Encode(p->PropertyName()) + " from " + UTF8Encode(Sender->ClassName()) + " of " +
                  UTF8Encode(p->Component()->ClassName()));
  }
  void Changed(TObject* Sender) {
    auto* border = Is<TkwBorder>(Sender) ? static_cast<TkwBorder*>(Sender) : nullptr;
    log.push_back("change" + (border ? " " + UTF8Encode(border->UpdatePropName()) : std::string()));
  }
};

class PersistentObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterClass(TBoxed::StaticClass());
    owner->SetName(u"Owner");
    box->SetName(u"Box1");
    box->SetDesignEventHub(hub.get());
    hub->ComponentEvents()->mcBeforePropertyChange()->AddNotify(MakeMethod<&TRecorder::Before>(rec.get()));
    for (TkwPersistent* p :
         {static_cast<TkwPersistent*>(box->Border()), static_cast<TkwPersistent*>(box->PageBorder()),
          static_cast<TkwPersistent*>(box->Gradient())})
      p->SetOnChange(MakeMethod<&TRecorder::Changed>(rec.get()));
  }
  void TearDown() override {
    box->SetDesignEventHub(nullptr);
    UnRegisterClass(TBoxed::StaticClass());
  }
  std::vector<std::string> Take() { return std::exchange(rec->log, {}); }

 public:
  void At192(TObject*, Integer& aPPI) { aPPI = 192; }
  void GivePrinter(TObject*, TObject*& aPrinter) { aPrinter = fakePrinter; }
  static bool PrinterPPI(const TObject* aPrinter, TkwResolutionType aAxis, Integer& aPPI) {
    if (!aPrinter || aPrinter != fakePrinter) return false;
    aPPI = aAxis == kwrtHorizontal ? 600 : 300;
    return true;
  }
  static inline TObject* fakePrinter = nullptr;

  TOwned<TRecorder> rec = MakeOwned<TRecorder>();
  TOwned<TkwDesignEventHub> hub{NewObject<TkwDesignEventHub>(nullptr)};
  TOwned<TComponent> owner{NewObject<TComponent>(nullptr)};
  TBoxed* box = NewObject<TBoxed>(owner.get());
};

using Log = std::vector<std::string>;

TEST_F(PersistentObjects, SettersAnnounceBeforeAndAfter) {
  TkwBorder* b = box->Border();
  b->SetVisible(true);  // no sides yet: all four, as a nested change
  EXPECT_EQ(Take(),
            (Log{"Border.Visible from TkwBorder of TBoxed", "Border.BorderPositions from TkwBorder of TBoxed",
                 "change BorderPositions", "change BorderPositions"}));
  EXPECT_TRUE(b->All());
  b->SetColor(b->Color());  // unchanged still announces
  EXPECT_EQ(Take(), (Log{"Border.Color from TkwBorder of TBoxed", "change Color"}));
  b->SetMMPadding(0);  // unchanged padding: nothing at all
  b->SetAll(false);
  b->SetNone(false);
  EXPECT_EQ(Take(), Log{});
  b->SetPadding(3);
  EXPECT_EQ(Take(), (Log{"Border.Padding from TkwBorder of TBoxed", "change Padding"}));
  for (auto [set, name] : std::initializer_list<std::pair<void (*)(TkwBorder*), const char*>>{
           {[](TkwBorder* x) { x->SetStyle(psDot); }, "Style"},
           {[](TkwBorder* x) { x->SetWeight(2); }, "Weight"},
           {[](TkwBorder* x) { x->SetNone(true); }, "BorderPositions"}}) {
    set(b);
    EXPECT_EQ(Take(), (Log{std::string("Border.") + name + " from TkwBorder of TBoxed",
                           std::string("change ") + name}));
  }
  EXPECT_FALSE(b->Visible());  // no sides left

  TkwPageBorder* pb = box->PageBorder();
  pb->SetShadow(true);  // its own notice; the last border property stays the one named
  EXPECT_EQ(Take(), (Log{"PageBorder.Shadow from TkwPageBorder of TBoxed", "change "}));
  TkwGradient* g = box->Gradient();
  g->SetStartColor(clRed);
  g->SetEndColor(clBlue);
  g->SetStyle(gsVertical);
  EXPECT_EQ(Take(), (Log{"Gradient.StartColor from TkwGradient of TBoxed", "change",
                         "Gradient.EndColor from TkwGradient of TBoxed", "change",
                         "Gradient.Style from TkwGradient of TBoxed", "change"}));
  // An owner that is not a communicator hears nothing through a hub, but OnChange still runs.
  TOwned<TkwBorder> loose = MakeOwned<TkwBorder>(owner.get());
  loose->SetOnChange(MakeMethod<&TRecorder::Changed>(rec.get()));
  loose->SetColor(clRed);
  EXPECT_EQ(Take(), Log{"change Color"});
}

TEST_F(PersistentObjects, SidesDecideVisibilityUnlessTheOwnerLoads) {
  TkwBorder* b = box->Border();
  b->SetBorderPositions(TkwBorderPositions{bpLeft, bpTop});
  EXPECT_TRUE(b->Visible());
  b->SetBorderPositions(TkwBorderPositions{});
  EXPECT_FALSE(b->Visible());
  EXPECT_EQ(b->PreviousBorderPositions(), (TkwBorderPositions{bpLeft, bpTop}));
  box->SetLoadingForTest(true);
  b->SetBorderPositions(TkwBorderPositions{bpRight});
  EXPECT_FALSE(b->Visible());  // left as streamed
  box->SetLoadingForTest(false);
  // A page border made visible with no weight gets one screen pixel: 265 mm thousandths.
  TkwPageBorder* pb = box->PageBorder();
  pb->SetVisible(true);
  EXPECT_FLOAT_EQ(pb->Weight(), 0.7488f);
  EXPECT_EQ(pb->MMWeight(), 264);  // 0.0104 inch back to mm thousandths rounds down
  EXPECT_EQ(pb->SPWeight(), 1);
}

TEST_F(PersistentObjects, AssignCopiesValuesButNotTheOwner) {
  TOwned<TkwPageBorder> source = MakeOwned<TkwPageBorder>(nullptr);
  source->SetBorderPositions(TkwBorderPositions{bpTop});
  source->SetColor(clRed);
  source->SetStyle(psDash);
  source->SetWeight(1.5f);
  source->SetMMPadding(700);
  source->SetShadow(true);
  box->PageBorder()->Assign(source.get());
  TkwPageBorder* pb = box->PageBorder();
  EXPECT_EQ(pb->Owner(), box);
  EXPECT_TRUE(pb->EqualTo(source.get()));
  EXPECT_EQ(pb->MMPadding(), 700);
  EXPECT_TRUE(pb->Shadow());
  // The setters in their order (made visible with no weight yet, the page border takes one pixel's
  // weight first); the padding comes without notice.
  const std::string from = " from TkwPageBorder of TBoxed";
  EXPECT_EQ(Take(), (Log{"Border.BorderPositions" + from, "change BorderPositions", "Border.Color" + from,
                         "change Color", "Border.Style" + from, "change Style", "Border.Visible" + from,
                         "change Visible", "Border.Weight" + from, "change Weight", "Border.Weight" + from,
                         "change Weight", "PageBorder.Shadow" + from, "change Weight"}));
}

TEST_F(PersistentObjects, AssignmentBetweenKinds) {
  // A border source gives a plain border its values; padding is not part of equality.
  TOwned<TkwBorder> a = MakeOwned<TkwBorder>(nullptr), b = MakeOwned<TkwBorder>(nullptr);
  a->SetMMPadding(10);
  EXPECT_TRUE(a->EqualTo(b.get()));
  // A persistent object of another kind gives only its owner.
  TOwned<TkwGradient> g = MakeOwned<TkwGradient>(nullptr);
  g->Assign(box->Border());
  EXPECT_EQ(g->Owner(), box);
  EXPECT_EQ(g->StartColor(), clWhite);
  // Gradients copy silently.
  box->Gradient()->Assign(g.get());
  EXPECT_EQ(Take(), Log{});
  // Anything else is the platform's assignment error.
  TOwned<TFont> font = MakeOwned<TFont>();
  EXPECT_THROW(a->Assign(font.get()), EConvertError);
  EXPECT_THROW(g->Assign(font.get()), EConvertError);
}

TEST_F(PersistentObjects, WeightsAndPaddingInUnits) {
  TkwBorder* b = box->Border();
  for (auto [weight, sp] : {std::pair{0.75f, 1}, {0.0f, 1}, {3.0f, 4}, {1.5f, 2}}) {
    b->SetWeight(weight);
    EXPECT_EQ(b->SPWeight(), sp) << weight;
  }
  b->SetMMWeight(25400);  // one inch
  EXPECT_FLOAT_EQ(b->Weight(), 72.0f);
  b->SetOnGetCurrentPPI(MakeMethod<&PersistentObjects::At192>(this));
  b->SetWeight(0.75f);
  EXPECT_EQ(b->SPWeight(), 2);
  b->SetUnits(utMillimeters);
  b->SetPadding(2.5f);
  EXPECT_EQ(b->MMPadding(), 2500);
  EXPECT_FLOAT_EQ(b->Padding(), 2.5f);
  // On a printer of 600 x 300 dpi the padding reads back what was written.
  TkwPrinterPixelsPerInchFunc saved = kwGetPrinterPixelsPerInchHook();
  kwSetPrinterPixelsPerInchHook(&PrinterPPI);
  TOwned<TComponent> printer{NewObject<TComponent>(nullptr)};
  fakePrinter = printer.get();
  b->SetOnGetPrinter(MakeMethod<&PersistentObjects::GivePrinter>(this));
  b->SetUnits(utPrinterPixels);
  b->SetPadding(10);
  EXPECT_EQ(b->MMPadding(), 423);
  EXPECT_FLOAT_EQ(b->Padding(), 10.0f);
  // Rotated text on that printer moves by its own pixels: 3 points are 25 x 12.5 -> 12 (halves to even).
  b->SetAll(true);
  b->SetWeight(3);
  EXPECT_EQ(TkwBorder::AdjustRotatedText(b, 0, 0, 0, printer.get()), (TPoint{25, 12}));
  EXPECT_EQ(TkwBorder::AdjustRotatedText(b, 0, 0, 0, owner.get()),
            (TPoint{8, 8}));  // not a printer: 192 dpi screen
  kwSetPrinterPixelsPerInchHook(saved);
  fakePrinter = nullptr;
}

TEST_F(PersistentObjects, StreamsWithAndWithoutAnAncestor) {
  box->SetDesignEventHub(nullptr);
  TkwBorder* b = box->Border();
  b->SetBorderPositions(TkwBorderPositions{bpLeft, bpBottom});
  b->SetColor(clRed);
  b->SetVisible(false);  // sides kept, hidden
  box->Gradient()->SetStyle(gsHorizontal);
  box->Font()->SetName(u"DejaVu Sans");
  box->Font()->SetSize(10);
  const std::string text = ToText(WriteRoot(box));
  // The padding is written even at 0; a zero weight is not; the font keeps its size, not height.
  EXPECT_NE(text.find("Border.BorderPositions = [bpLeft, bpBottom]"), std::string::npos) << text;
  EXPECT_NE(text.find("Border.Color = clRed"), std::string::npos);
  EXPECT_NE(text.find("Border.mmPadding = 0"), std::string::npos);
  EXPECT_EQ(text.find("Border.Weight"), std::string::npos);
  EXPECT_EQ(text.find("Border.Visible"), std::string::npos);
  EXPECT_NE(text.find("Gradient.Style = gsHorizontal"), std::string::npos);
  EXPECT_NE(text.find("Font.Size = 10"), std::string::npos);
  EXPECT_EQ(text.find("Font.Height"), std::string::npos);

  TOwned<TComponent> holder{NewObject<TComponent>(nullptr)};
  auto* back = static_cast<TBoxed*>(ReadRoot(WriteRoot(box), NewObject<TBoxed>(holder.get())));
  EXPECT_EQ(back->Border()->BorderPositions(), (TkwBorderPositions{bpLeft, bpBottom}));
  EXPECT_FALSE(back->Border()->Visible());  // sides read while loading leave Visible as streamed
  EXPECT_EQ(back->Border()->Color(), clRed);
  EXPECT_EQ(back->Gradient()->Style(), gsHorizontal);
  EXPECT_EQ(back->Font()->Size(), 10);

  // Against an ancestor with the same padding nothing of it is written; a changed one is.
  auto descendent = [&](TBoxed* ancestor) {
    TMemoryStream stream;
    {
      TWriter writer(&stream, 64);
      writer.WriteDescendent(box, ancestor);
    }
    return ToText(stream.Bytes());
  };
  auto* ancestor = NewObject<TBoxed>(holder.get());
  EXPECT_EQ(descendent(ancestor).find("Border.mmPadding"), std::string::npos);
  b->SetMMPadding(1200);
  EXPECT_NE(descendent(ancestor).find("Border.mmPadding = 1200"), std::string::npos);

  // A stored float padding is read and truncated.
  const TBytes stored = FromText("object Box1: TBoxed\n  Border.mmPadding = 12.7\nend\n");
  TOwned<TComponent> other{NewObject<TComponent>(nullptr)};
  auto* floaty = static_cast<TBoxed*>(ReadRoot(stored, NewObject<TBoxed>(other.get())));
  EXPECT_EQ(floaty->Border()->MMPadding(), 12);
}

// Counts the columns and rows of the bitmap that the border's lines blackened.
struct Lines {
  Integer columns = 0, rows = 0;
};
Lines DrawnLines(Single aWeight, Integer aPPI, Integer aPenWidth = 0) {
  TOwned<TBitmap> bmp = MakeOwned<TBitmap>(40, 40);
  bmp->Handle()->SetPixelsPerInch(aPPI, aPPI);
  bmp->Canvas()->Brush()->SetColor(clWhite);
  bmp->Canvas()->FillRect(TRect{0, 0, 40, 40});
  TOwned<TkwBorder> border = MakeOwned<TkwBorder>(nullptr);
  border->SetBorderPositions(TkwBorderPositions{bpLeft, bpTop});
  border->SetWeight(aWeight);
  TkwBorder::DrawBorder(bmp->Canvas(), TRect{5, 5, 35, 35}, border.get(), aPenWidth);
  Lines l;
  for (Integer x = 0; x < 40; ++x) l.columns += bmp->Canvas()->Pixels(x, 20) == clBlack;
  for (Integer y = 0; y < 40; ++y) l.rows += bmp->Canvas()->Pixels(20, y) == clBlack;
  return l;
}

TEST(BorderDrawing, LineCountsByWeight) {
  const struct {
    Single weight;
    Integer ppi, penWidth, lines;
  } cases[] = {
      {0.5f, 96, 0, 1},                     // Round(0.5) = 0 points: still one line
      {1.0f, 96, 0, 1},                     // 1.33 pixels
      {2.0f, 96, 0, 3},                     // 2.67
      {2.5f, 96, 0, 3},                     // 2.5 rounds to 2 points
      {3.0f, 96, 0, 4}, {1.0f, 192, 0, 3},  // the device's resolution counts
      {0.5f, 96, 3, 4},                     // an explicit pen width wins over the weight
  };
  for (const auto& c : cases) {
    Lines l = DrawnLines(c.weight, c.ppi, c.penWidth);
    EXPECT_EQ(l.columns, c.lines) << c.weight << "pt at " << c.ppi;
    EXPECT_EQ(l.rows, c.lines) << c.weight << "pt at " << c.ppi;
  }
}

TEST(BorderDrawing, RotatedTextMovesInsideTheLinesByQuadrant) {
  TOwned<TkwBorder> border = MakeOwned<TkwBorder>(nullptr);
  border->SetAll(true);
  border->SetWeight(3);  // four screen pixels at 96 dpi
  const struct {
    Integer angle, dx, dy;
  } all[] = {{0, 4, 4},    {45, 4, -4},  {90, 4, -4}, {135, -4, -4}, {180, -4, -4},
             {225, -4, 4}, {270, -4, 4}, {300, 4, 4}, {-10, 4, 4}};
  for (const auto& c : all)
    EXPECT_EQ(TkwBorder::AdjustRotatedText(border.get(), c.angle, 100, 100, nullptr),
              (TPoint{100 + c.dx, 100 + c.dy}))
        << c.angle;
  // Only the sides that are set move the point.
  border->SetBorderPositions(TkwBorderPositions{bpLeft});
  EXPECT_EQ(TkwBorder::AdjustRotatedText(border.get(), 90, 10, 10, nullptr), (TPoint{14, 10}));
  EXPECT_EQ(TkwBorder::AdjustRotatedText(border.get(), 180, 10, 10, nullptr), (TPoint{10, 10}));
}

TEST(GradientDrawing, FillsOnlyTheFigureInItsDirection) {
  TOwned<TBitmap> bmp = MakeOwned<TBitmap>(40, 20);
  TCanvas* c = bmp->Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(TRect{0, 0, 40, 20});
  TOwned<TkwGradient> g = MakeOwned<TkwGradient>(nullptr);
  g->SetStartColor(clBlack);
  g->SetEndColor(clRed);
  g->SetStyle(gsHorizontal);
  TkwGradient::FillGradient(c, g.get(), stEllipse, TRect{0, 0, 40, 20}, TPoint{});
  EXPECT_EQ(c->Pixels(0, 0), clWhite);  // outside the ellipse
  EXPECT_EQ(c->Brush()->Style(), bsClear);
  EXPECT_LT(c->Pixels(3, 10) & 0xFF, c->Pixels(36, 10) & 0xFF);  // darker at the start
  EXPECT_EQ(c->Pixels(3, 10), c->Pixels(3, 11));                 // constant down a column
  // The clip is gone afterwards.
  c->Brush()->SetColor(clBlue);
  c->FillRect(TRect{0, 0, 40, 20});
  EXPECT_EQ(c->Pixels(0, 0), clBlue);

  // Vertical for every other style.
  g->SetStyle(gsVertical);
  TkwGradient::FillGradient(c, g.get(), TRect{0, 0, 40, 20});
  EXPECT_EQ(c->Pixels(0, 0), clBlack);
  EXPECT_EQ(c->Pixels(39, 0), clBlack);
  EXPECT_NE(c->Pixels(0, 19), clBlack);
}

TEST(GradientDrawing, ShadowBorderPaintsTrapezoidsOnItsSides) {
  TOwned<TBitmap> bmp = MakeOwned<TBitmap>(40, 40);
  TCanvas* c = bmp->Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(TRect{0, 0, 40, 40});
  TOwned<TkwPageBorder> border = MakeOwned<TkwPageBorder>(nullptr);
  border->SetBorderPositions(TkwBorderPositions{bpLeft});
  border->SetColor(clBlack);
  TkwPageBorder::DrawShadowBorder(c, TRect{0, 0, 40, 40}, border.get(), clWhite, 3);  // 4 pixels wide
  EXPECT_NE(c->Pixels(1, 20), clWhite);                                               // inside the left strip
  EXPECT_EQ(c->Pixels(5, 20), clWhite);                                               // beyond its width
  EXPECT_EQ(c->Pixels(3, 0), clWhite);                                                // the bevelled corner
  EXPECT_EQ(c->Pixels(30, 20), clWhite);                                              // no right side
}

TEST(Fonts, CompareCloneAndRegistration) {
  TOwned<TkwFont> a = MakeOwned<TkwFont>();
  a->SetName(u"DejaVu Sans");
  TOwned<TFont> b(TkwFont::Clone(a.get()));
  EXPECT_EQ(b->ClassType().ClassName(), u"TFont");
  EXPECT_TRUE(a->EqualTo(b.get()));
  b->SetQuality(fqDraft);  // quality is not compared
  EXPECT_TRUE(TkwFont::Compare(a.get(), b.get()));
  b->SetName(u"dejavu sans");
  EXPECT_FALSE(TkwFont::Compare(a.get(), b.get()));
  b->SetName(a->Name());
  b->SetSize(20);
  EXPECT_FALSE(TkwFont::Compare(a.get(), b.get()));
  for (const char16_t* name : {u"TkwFont", u"TkwBorder", u"TkwPageBorder", u"TkwGradient"})
    EXPECT_NE(GetClass(name), nullptr) << UTF8Encode(name);
}

}  // namespace
}  // namespace quillary
