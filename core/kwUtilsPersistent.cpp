/*
 * Holds the behaviour of drawing settings that announce their changes (border, page border,
 * gradient), the code that paints them, and helpers to copy and compare fonts. Property setters
 * follow one sequence: a notice through the owner's design event hub while the old value is still
 * stored, then the store, then OnChange. Border weights are kept in points and paddings in
 * thousandths of a millimetre, and both become pixels at the resolution of the screen, canvas or
 * printer concerned. The shadow of a page border is painted with the clipped fills of the
 * gradient.
 */
#include "core/kwUtilsPersistent.h"

#include <algorithm>

#include "core/kwComm.h"
#include "core/kwDesignEventHub.h"
#include "core/kwUnits.h"
#include "core/kwUtilsStreams.h"
#include "platform/classes/reader.h"
#include "platform/classes/writer.h"
#include "platform/os/screen.h"
#include "platform/text/math.h"

namespace quillary {
namespace {

template <class T>
T* AsOrNil(TObject* aObject) {
  return Is<T>(aObject) ? static_cast<T*>(aObject) : nullptr;
}

template <class T>
const T* AsOrNil(const TObject* aObject) {
  return Is<T>(aObject) ? static_cast<const T*>(aObject) : nullptr;
}

constexpr TkwBorderPositions kAllSides{bpLeft, bpTop, bpRight, bpBottom};

// Pixels of a line aPoints wide at aPPI.
Integer PointsToPixels(Extended aPoints, Integer aPPI) {
  // A point is 1/72 inch: 1 point gives 1 pixel at 96 pixels per inch and 8 at 600. Thin lines can
  // round to 0 (0.25 point at 96), so the drawing code raises the result to at least 1.
  return static_cast<Integer>(Round(Extended(aPPI) * aPoints / 72));
}

// A canvas without a device handle is measured at the screen's resolution.
Integer DeviceXPPI(TCanvas* aCanvas) {
  HDC dc = aCanvas->Handle();
  return dc ? dc->PixelsPerInchX() : Screen().PixelsPerInch();
}

Integer DeviceYPPI(TCanvas* aCanvas) {
  HDC dc = aCanvas->Handle();
  return dc ? dc->PixelsPerInchY() : Screen().PixelsPerInch();
}

}  // namespace

// ---- TkwPersistent

void TkwPersistent::Assign(TPersistent* aSource) {
  // Takes over the owner, and with it the hub that later notices go to, but not the OnChange
  // handler. Borders and gradients handle sources of their own kind themselves, so between those
  // the owner stays as it was.
  if (auto* source = AsOrNil<TkwPersistent>(aSource)) {
    FOwner = source->FOwner;
    return;
  }
  TPersistent::Assign(aSource);
}

// Must be called before the new value is stored, so that listeners can still read the old one. A
// missing link anywhere between owner, hub and event group ends the call silently, and the change
// itself still goes ahead.
void TkwPersistent::BeforePropertyChange(const String& aPropertyName) {
  auto* owner = AsOrNil<TkwCommunicator>(FOwner);
  if (!owner) return;
  auto* hub = AsOrNil<TkwDesignEventHub>(owner->GetDesignEventHub());
  // A hub being destroyed has freed, or is freeing, its event groups.
  if (!hub || hub->ComponentState().Contains(csDestroying)) return;
  TkwDesignComponentEvents* group = hub->ComponentEvents();
  if (!group) return;
  TkwPropertyChangeEventParams* params = group->GetPropertyChangeEventParams(owner, aPropertyName);
  group->mcBeforePropertyChange()->Notify(this, params);
}

void TkwPersistent::DoOnChange() {
  if (FOnChange) FOnChange(this);
}

// ---- TkwBorder

template <class F>
void TkwBorder::Change(const char16_t* aPropName, F aStore) {
  // FUpdatePropName holds the bare property name, such as Color, while the event carries
  // Border.Color. There is no test for an equal value: storing the same value again still sends
  // the notice and OnChange.
  FUpdatePropName = aPropName;
  BeforePropertyChange(String(u"Border.") + aPropName);
  aStore();
  DoOnChange();
}

void TkwBorder::Assign(TPersistent* aSource) {
  auto* source = AsOrNil<TkwBorder>(aSource);
  if (!source) {
    TkwPersistent::Assign(aSource);
    return;
  }
  // Going through the setters makes each of these five steps announce itself. The sides have to
  // come before the visibility, because SetBorderPositions may derive FVisible from them: a hidden
  // source with four sides first makes this border visible, and SetVisible then hides it again.
  SetBorderPositions(source->FBorderPositions);
  SetColor(source->FColor);
  SetStyle(source->FStyle);
  SetVisible(source->FVisible);
  SetWeight(source->FWeight);
  // Stored directly, so the padding is copied without a notice or OnChange of its own.
  FPadding = source->FPadding;
}

// Padding takes no part, so borders that differ in padding alone compare as equal. A null argument
// gives false.
bool TkwBorder::EqualTo(const TkwBorder* aBorder) const {
  return aBorder && FBorderPositions == aBorder->FBorderPositions && FColor == aBorder->FColor &&
         FStyle == aBorder->FStyle && FVisible == aBorder->FVisible && FWeight == aBorder->FWeight;
}

void TkwBorder::SetBorderPositions(TkwBorderPositions aValue) {
  Change(u"BorderPositions", [&] {
    // Outside loading, the visibility follows the sides: none hides the border, one or more shows
    // it. While the owner is loading or reading, FVisible is left alone, so that a visibility
    // already read is not overwritten by the sides.
    const TComponent* owner = Owner();
    if (!owner ||
        !(owner->ComponentState().Contains(csLoading) || owner->ComponentState().Contains(csReading)))
      FVisible = !aValue.Empty();
    FPreviousBorderPositions = FBorderPositions;
    FBorderPositions = aValue;
  });
}

void TkwBorder::SetColor(TColor aValue) {
  Change(u"Color", [&] { FColor = aValue; });
}

void TkwBorder::SetStyle(TPenStyle aValue) {
  Change(u"Style", [&] { FStyle = aValue; });
}

void TkwBorder::SetVisible(bool aValue) {
  Change(u"Visible", [&] {
    FVisible = aValue;
    // A border shown without sides would draw nothing, so it gets all four. This runs a complete
    // change of BorderPositions inside the change of Visible, and OnChange is therefore called
    // twice.
    if (aValue && FBorderPositions.Empty()) SetAll(true);
  });
}

void TkwBorder::SetWeight(Single aValue) {
  Change(u"Weight", [&] { FWeight = aValue; });
}

void TkwBorder::SetMMPadding(Integer aValue) {
  // Unlike the other border setters, this one stays silent when the value is the same.
  if (aValue == FPadding) return;
  Change(u"Padding", [&] { FPadding = aValue; });
}

// Written and read on the same axis, so that a padding reads back as it was written on a printer
// whose two resolutions differ.
Single TkwBorder::Padding() const {
  return FromMMThousandths(FPadding, FUnits, kwrtHorizontal);
}

void TkwBorder::SetPadding(Single aValue) {
  SetMMPadding(ToMMThousandths(aValue, FUnits, kwrtHorizontal));
}

// Points are divided by 72 to get inches: a weight of 1 is about 353 thousandths of a millimetre.
Integer TkwBorder::MMWeight() const {
  return kwToMMThousandths(static_cast<Single>(Extended(FWeight) / 72), utInches, kwrtHorizontal, nullptr);
}

void TkwBorder::SetMMWeight(Integer aValue) {
  SetWeight(static_cast<Single>(Extended(FromMMThousandths(aValue, utInches, kwrtHorizontal)) * 72));
}

// Truncates, but never goes below one pixel: at 96 pixels per inch a weight of 2 is 2.67 and gives
// 2, while 0.25 is 0.33 and gives 1. A weight of 0 gives 1 as well.
Integer TkwBorder::SPWeight() const {
  const Extended pixels = Extended(GetCurrentPPI()) * FWeight / 72;
  return std::max<Integer>(1, static_cast<Integer>(Trunc(pixels)));
}

// Goes from pixels through thousandths of a millimetre and inches to points; one pixel at 96
// pixels per inch becomes a weight of about 0.75.
void TkwBorder::SetSPWeight(Integer aValue) {
  const Integer mm = ToMMThousandths(static_cast<Single>(aValue), utScreenPixels, kwrtVertical);
  SetWeight(static_cast<Single>(Extended(FromMMThousandths(mm, utInches, kwrtVertical)) * 72));
}

bool TkwBorder::All() const {
  return FBorderPositions == kAllSides;
}

// False is ignored here and in SetNone: neither can undo the other, since they act as commands and
// not as stored flags.
void TkwBorder::SetAll(bool aValue) {
  if (aValue) SetBorderPositions(kAllSides);
}

void TkwBorder::SetNone(bool aValue) {
  if (aValue) SetBorderPositions(TkwBorderPositions{});
}

Integer TkwBorder::GetCurrentPPI() const {
  Integer ppi = Screen().PixelsPerInch();
  // The handler receives the screen's resolution as the starting value, which stands if it changes
  // nothing.
  if (FOnGetCurrentPPI) FOnGetCurrentPPI(const_cast<TkwBorder*>(this), ppi);
  return ppi;
}

TObject* TkwBorder::GetPrinter() const {
  TObject* printer = nullptr;
  if (FOnGetPrinter) FOnGetPrinter(const_cast<TkwBorder*>(this), printer);
  return printer;
}

// Screen pixels are converted at the current resolution whatever the axis. The printer is asked
// for just when the unit is printer pixels, as other units do not depend on it.
Single TkwBorder::FromMMThousandths(Integer aValue, TkwUnitType aUnits, TkwResolutionType aResolution) const {
  if (aUnits == utScreenPixels) return kwFromMMThousandths(aValue, aUnits, GetCurrentPPI());
  return kwFromMMThousandths(aValue, aUnits, aResolution, aUnits == utPrinterPixels ? GetPrinter() : nullptr);
}

Integer TkwBorder::ToMMThousandths(Single aValue, TkwUnitType aUnits, TkwResolutionType aResolution) const {
  if (aUnits == utScreenPixels) return kwToMMThousandths(aValue, aUnits, GetCurrentPPI());
  return kwToMMThousandths(aValue, aUnits, aResolution, aUnits == utPrinterPixels ? GetPrinter() : nullptr);
}

void TkwBorder::DefineProperties(TFiler* aFiler) {
  TkwPersistent::DefineProperties(aFiler);
  const auto* ancestor = AsOrNil<TkwBorder>(aFiler->Ancestor());
  // The padding is written when there is no ancestor border or when it differs from the
  // ancestor's, so an inherited value is not repeated in the stream.
  aFiler->DefineProperty(u"mmPadding", MakeMethod<&TkwBorder::ReadMMPadding>(this),
                         MakeMethod<&TkwBorder::WriteMMPadding>(this),
                         !ancestor || ancestor->FPadding != FPadding);
}

void TkwBorder::ReadMMPadding(TReader* aReader) {
  SetMMPadding(kwReadIntegerPropValue(aReader));
}

void TkwBorder::WriteMMPadding(TWriter* aWriter) {
  aWriter->WriteInteger(FPadding);
}

// Thickness is built up from single lines, each drawn one pixel further inside the rectangle.
// FVisible is not looked at, so the caller decides whether the border is drawn at all.
void TkwBorder::DrawBorder(TCanvas* aCanvas, const TRect& aRect, const TkwBorder* aBorder,
                           Integer aPenWidth) {
  if (!aCanvas || !aBorder) return;
  aCanvas->Pen()->SetStyle(aBorder->FStyle);
  aCanvas->Pen()->SetColor(aBorder->FColor);
  // A pen width of 0 means the border's own weight, rounded to whole points. A weight that rounds
  // to 0 still draws one line because of the minimum below.
  const Extended width = aPenWidth != 0 ? Extended(aPenWidth) : Extended(Round(aBorder->FWeight));
  // Vertical sides take their thickness from the horizontal resolution and horizontal sides from
  // the vertical one. A width of 2 at 600 by 300 pixels per inch needs 17 lines on the left and 8
  // at the top.
  const Integer nx = std::max(PointsToPixels(width, DeviceXPPI(aCanvas)), 1);
  const Integer ny = std::max(PointsToPixels(width, DeviceYPPI(aCanvas)), 1);
  const TkwBorderPositions sides = aBorder->FBorderPositions;
  for (Integer i = 0; i < nx; ++i) {
    if (sides.Contains(bpLeft)) {
      aCanvas->MoveTo(aRect.Left + i, aRect.Top);
      aCanvas->LineTo(aRect.Left + i, aRect.Bottom);
    }
    if (sides.Contains(bpRight)) {
      aCanvas->MoveTo(aRect.Right - i, aRect.Top);
      aCanvas->LineTo(aRect.Right - i, aRect.Bottom);
    }
  }
  for (Integer j = 0; j < ny; ++j) {
    if (sides.Contains(bpTop)) {
      aCanvas->MoveTo(aRect.Left, aRect.Top + j);
      aCanvas->LineTo(aRect.Right, aRect.Top + j);
    }
    if (sides.Contains(bpBottom)) {
      aCanvas->MoveTo(aRect.Left, aRect.Bottom - j);
      aCanvas->LineTo(aRect.Right, aRect.Bottom - j);
    }
  }
}

// Moves the text origin inwards past the two sides that meet at the corner belonging to the angle;
// a side that is not drawn causes no shift.
TPoint TkwBorder::AdjustRotatedText(const TkwBorder* aBorder, Integer aAngle, Integer aLeft, Integer aTop,
                                    const TObject* aPrinter) {
  TPoint p{aLeft, aTop};
  if (!aBorder) return p;
  Integer wx, wy, ppiX, ppiY;
  TkwPrinterPixelsPerInchFunc hook = kwGetPrinterPixelsPerInchHook();
  // The printer's resolution is used when the hook answers for both axes, which also ensures that
  // both values are set before they are read. Otherwise both shifts are the screen pixel weight.
  if (aPrinter && hook && hook(aPrinter, kwrtHorizontal, ppiX) && hook(aPrinter, kwrtVertical, ppiY)) {
    wx = PointsToPixels(aBorder->FWeight, ppiX);
    wy = PointsToPixels(aBorder->FWeight, ppiY);
  } else {
    wx = wy = aBorder->SPWeight();
  }
  const TkwBorderPositions sides = aBorder->FBorderPositions;
  // With wx 17, wy 8 and both sides drawn, a 45 degree text at (100, 200) moves to (117, 192).
  // Angles of 0 or less and above 270 take the last branch, with the left and top sides.
  if (aAngle > 0 && aAngle <= 90) {
    if (sides.Contains(bpLeft)) p.X += wx;
    if (sides.Contains(bpBottom)) p.Y -= wy;
  } else if (aAngle > 90 && aAngle <= 180) {
    if (sides.Contains(bpRight)) p.X -= wx;
    if (sides.Contains(bpBottom)) p.Y -= wy;
  } else if (aAngle > 180 && aAngle <= 270) {
    if (sides.Contains(bpRight)) p.X -= wx;
    if (sides.Contains(bpTop)) p.Y += wy;
  } else {
    if (sides.Contains(bpLeft)) p.X += wx;
    if (sides.Contains(bpTop)) p.Y += wy;
  }
  return p;
}

// ---- TkwPageBorder

void TkwPageBorder::Assign(TPersistent* aSource) {
  TkwBorder::Assign(aSource);
  // A source that is a plain border has no shadow setting, so the present one is kept.
  if (auto* source = AsOrNil<TkwPageBorder>(aSource)) SetShadow(source->FShadow);
}

void TkwPageBorder::SetVisible(bool aValue) {
  TkwBorder::SetVisible(aValue);
  // A page border of weight 0 gets one screen pixel when shown. SetSPWeight stores this as points,
  // so it is announced as a change of weight too.
  if (aValue && Weight() == 0) SetSPWeight(1);
}

void TkwPageBorder::SetShadow(bool aValue) {
  BeforePropertyChange(u"PageBorder.Shadow");
  FShadow = aValue;
  DoOnChange();
}

void TkwPageBorder::DrawShadowBorder(TCanvas* aCanvas, const TRect& aRect, const TkwBorder* aBorder,
                                     TColor aBaseColor, Integer aPenWidth) {
  if (!aCanvas || !aBorder) return;
  // The pen width is in points: 6 points at 96 pixels per inch make a strip 8 pixels wide with a
  // gradient rectangle 40 pixels deep, of which the outer fifth is painted.
  const Integer b = std::max(PointsToPixels(aPenWidth, DeviceXPPI(aCanvas)), 1);
  const Integer c = std::max(PointsToPixels(aPenWidth, DeviceYPPI(aCanvas)), 1);
  const Integer L = aRect.Left, T = aRect.Top, R = aRect.Right, B = aRect.Bottom;
  const TColor border = aBorder->Color();
  TOwned<TkwGradient> gradient = MakeOwned<TkwGradient>(nullptr);
  // Each strip's gradient runs five strips deep; only a trapezoid one strip wide is painted.
  const struct {
    TkwBorderPositionType side;
    TRect rect;
    TColor start, end;
    TkwGradientStyle style;
    std::vector<TPoint> polygon;
  } strips[] = {
      {bpLeft,
       {L, T, L + 5 * b, B},
       aBaseColor,
       border,
       gsHorizontal,
       {{L, T}, {L + b, T + c}, {L + b, B - c}, {L, B}}},
      {bpRight,
       {R - 5 * b, T, R, B},
       border,
       aBaseColor,
       gsHorizontal,
       {{R, T}, {R - b, T + c}, {R - b, B - c}, {R, B}}},
      {bpTop,
       {L, T, R, T + 5 * c},
       aBaseColor,
       border,
       gsVertical,
       {{L, T}, {L + b, T + c}, {R - b, T + c}, {R, T}}},
      {bpBottom,
       {L, B - 5 * c, R, B},
       border,
       aBaseColor,
       gsVertical,
       {{L, B}, {L + b, B - c}, {R - b, B - c}, {R, B}}},
  };
  // The slanted ends of the trapezoids meet along the corner diagonals, so neighbouring sides do
  // not paint over each other.
  for (const auto& strip : strips) {
    if (!aBorder->BorderPositions().Contains(strip.side)) continue;
    gradient->SetStartColor(strip.start);
    gradient->SetEndColor(strip.end);
    gradient->SetStyle(strip.style);
    TkwGradient::FillGradient(aCanvas, gradient.get(), strip.polygon, strip.rect);
  }
}

// ---- TkwGradient

template <class F>
void TkwGradient::Change(const char16_t* aPropName, F aStore) {
  // Same sequence as in TkwBorder, without recording the property name.
  BeforePropertyChange(String(u"Gradient.") + aPropName);
  aStore();
  DoOnChange();
}

void TkwGradient::Assign(TPersistent* aSource) {
  // Copies the fields directly, so unlike assigning a border this sends no notices and no
  // OnChange.
  if (auto* source = AsOrNil<TkwGradient>(aSource)) {
    FStartColor = source->FStartColor;
    FEndColor = source->FEndColor;
    FStyle = source->FStyle;
    return;
  }
  TkwPersistent::Assign(aSource);
}

bool TkwGradient::IsEqualTo(const TkwGradient* aGradient) const {
  return aGradient && FStyle == aGradient->FStyle && FStartColor == aGradient->FStartColor &&
         FEndColor == aGradient->FEndColor;
}

void TkwGradient::SetEndColor(TColor aValue) {
  Change(u"EndColor", [&] { FEndColor = aValue; });
}

void TkwGradient::SetStartColor(TColor aValue) {
  Change(u"StartColor", [&] { FStartColor = aValue; });
}

void TkwGradient::SetStyle(TkwGradientStyle aValue) {
  Change(u"Style", [&] { FStyle = aValue; });
}

namespace {

// Shared frame of the fills: aClip restricts the canvas to a shape, the gradient is spread over
// all of aRect, and the clip is then lifted so that later drawing is not cut to that shape.
template <class Clip>
void FillClipped(TCanvas* aCanvas, const TkwGradient* aGradient, const TRect& aRect, Clip aClip) {
  if (!aCanvas || !aGradient) return;
  aCanvas->Brush()->SetStyle(bsClear);
  aClip();
  aCanvas->GradientFill(aRect, aGradient->StartColor(), aGradient->EndColor(),
                        aGradient->Style() == gsHorizontal);
  aCanvas->ResetClip();
}

}  // namespace

// The corner is a placeholder, as a rectangle clip does not use it.
void TkwGradient::FillGradient(TCanvas* aCanvas, const TkwGradient* aGradient, const TRect& aRect) {
  FillGradient(aCanvas, aGradient, stRectangle, aRect, TPoint{});
}

void TkwGradient::FillGradient(TCanvas* aCanvas, const TkwGradient* aGradient, TShapeType aShapeType,
                               const TRect& aRect, TPoint aCorner) {
  FillClipped(aCanvas, aGradient, aRect, [&] {
    switch (aShapeType) {
      case stRoundRect:
      case stRoundSquare:
        aCanvas->ClipToShape(TDCShape::RoundRect, aRect, aCorner);
        break;
      case stEllipse:
      case stCircle:
        aCanvas->ClipToShape(TDCShape::Ellipse, aRect);
        break;
      // Squares and any shape not named above are clipped to the plain rectangle.
      default:
        aCanvas->ClipToShape(TDCShape::Rectangle, aRect);
        break;
    }
  });
}

// The rectangle sets the span of the colours and the polygon what is painted of it, which lets
// DrawShadowBorder show a part of a longer gradient.
void TkwGradient::FillGradient(TCanvas* aCanvas, const TkwGradient* aGradient,
                               const std::vector<TPoint>& aPoints, const TRect& aRect) {
  FillClipped(aCanvas, aGradient, aRect, [&] { aCanvas->ClipToPolygon(aPoints); });
}

// ---- TkwFont

TFont* TkwFont::Clone(const TFont* aFont) {
  // A null source yields a new font with its initial settings, never nullptr. The result is
  // independent of the source.
  TFont* font = NewObject<TFont>();
  if (aFont) font->Assign(const_cast<TFont*>(aFont));
  return font;
}

bool TkwFont::Compare(const TFont* aFont1, const TFont* aFont2) {
  // Two nulls count as equal, a null and a font do not.
  if (!aFont1 || !aFont2) return aFont1 == aFont2;
  return aFont1->Name() == aFont2->Name() && aFont1->Height() == aFont2->Height() &&
         aFont1->Color() == aFont2->Color() && aFont1->Charset() == aFont2->Charset() &&
         aFont1->Style() == aFont2->Style() && aFont1->Pitch() == aFont2->Pitch() &&
         aFont1->Orientation() == aFont2->Orientation();
}

void InitializeKwUtilsPersistent() {
  // Registration lets the streaming system find these classes by name when it reads them back.
  RegisterClasses({&TkwFont::StaticClass(), &TkwBorder::StaticClass(), &TkwPageBorder::StaticClass(),
                   &TkwGradient::StaticClass()});
}

void FinalizeKwUtilsPersistent() {
  for (const MetaClass* c : {&TkwGradient::StaticClass(), &TkwPageBorder::StaticClass(),
                             &TkwBorder::StaticClass(), &TkwFont::StaticClass()})
    UnRegisterClass(*c);
}

}  // namespace quillary
