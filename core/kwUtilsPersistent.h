// kwUtils, persistent property objects: the grouped sub-properties that report components carry
// and store in their streams (a border, a page border with a shadow, a colour gradient, the
// font), with the drawing routines that paint borders and gradients.
//
// Every setter tells the designer before the change (a before-property-change notice through the
// owner's design event hub, so that it can record an undo step) and the owner after it (OnChange).
#pragma once

#include <vector>

#include "core/kwTypes.h"
#include "platform/base/method.h"
#include "platform/classes/component.h"
#include "platform/classes/persistent.h"
#include "platform/classes/published.h"
#include "platform/graphics/graphics.h"

namespace quillary {

class TCanvas;
class TFiler;
class TReader;
class TWriter;

class TkwPersistent : public TPersistent {
  QUILLARY_CLASS(TkwPersistent, TPersistent)
 public:
  explicit TkwPersistent(TComponent* aOwner = nullptr) : FOwner(aOwner) {}

  // A persistent source gives its owner; any other goes to the platform's assignment.
  void Assign(TPersistent* aSource) override;

  TComponent* Owner() const { return FOwner; }
  TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent aValue) { FOnChange = aValue; }

  // The before-change notice "aPropertyName" to the design event hub of an owning communicator,
  // with this object as sender; nothing for another owner.
  virtual void BeforePropertyChange(const String& aPropertyName);
  virtual void DoOnChange();

 protected:
  ~TkwPersistent() override = default;
  TPersistent* GetOwner() const override { return FOwner; }

 private:
  TNotifyEvent FOnChange;
  TComponent* FOwner;
};

using TkwBorderGetCurrentPPIEvent = Method<void(TObject* Sender, Integer& aCurrentPPI)>;
using TkwBorderGetPrinterEvent = Method<void(TObject* Sender, TObject*& aPrinter)>;

class TkwBorder : public TkwPersistent {
  QUILLARY_CLASS(TkwBorder, TkwPersistent)
 public:
  // No sides, colour 0, solid pen, not visible, weight 0, padding 0, units screen pixels.
  explicit TkwBorder(TComponent* aOwner = nullptr) : TkwPersistent(aOwner) {}

  // From a border: sides, colour, style, visibility and weight through their setters, then the
  // padding without notices; the owner stays.
  void Assign(TPersistent* aSource) override;
  // Sides, colour, pen style, visibility and weight; the padding is not compared.
  bool EqualTo(const TkwBorder* aBorder) const;

  TkwBorderPositions BorderPositions() const { return FBorderPositions; }
  // Makes the border visible exactly when a side is set, unless the owner is loading or reading.
  void SetBorderPositions(TkwBorderPositions aValue);
  TkwBorderPositions PreviousBorderPositions() const { return FPreviousBorderPositions; }
  TColor Color() const { return FColor; }
  void SetColor(TColor aValue);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle aValue);
  bool Visible() const { return FVisible; }
  // Made visible without a side, the border gets all four.
  virtual void SetVisible(bool aValue);
  // Points (1/72 inch).
  Single Weight() const { return FWeight; }
  void SetWeight(Single aValue);
  // In Units; stored as "mmPadding".
  Single Padding() const;
  void SetPadding(Single aValue);
  Integer MMPadding() const { return FPadding; }
  // Does nothing, not even the notices, for the current padding.
  void SetMMPadding(Integer aValue);
  Integer MMWeight() const;
  void SetMMWeight(Integer aValue);
  // Screen pixels, at least 1.
  Integer SPWeight() const;
  void SetSPWeight(Integer aValue);
  bool All() const;
  // True sets all four sides; False does nothing.
  void SetAll(bool aValue);
  bool None() const { return FBorderPositions.Empty(); }
  // True clears all sides; False does nothing.
  void SetNone(bool aValue);
  TkwUnitType Units() const { return FUnits; }
  void SetUnits(TkwUnitType aValue) { FUnits = aValue; }
  // The property the last setter changed.
  const String& UpdatePropName() const { return FUpdatePropName; }
  TkwBorderGetPrinterEvent OnGetPrinter() const { return FOnGetPrinter; }
  void SetOnGetPrinter(TkwBorderGetPrinterEvent aValue) { FOnGetPrinter = aValue; }
  TkwBorderGetCurrentPPIEvent OnGetCurrentPPI() const { return FOnGetCurrentPPI; }
  void SetOnGetCurrentPPI(TkwBorderGetCurrentPPIEvent aValue) { FOnGetCurrentPPI = aValue; }

  // The screen's pixels per inch, as OnGetCurrentPPI leaves it.
  Integer GetCurrentPPI() const;
  // Nil unless OnGetPrinter supplies one.
  TObject* GetPrinter() const;
  // Screen pixels at the current ppi, printer pixels of GetPrinter, other units without a printer.
  Single FromMMThousandths(Integer aValue, TkwUnitType aUnits, TkwResolutionType aResolution) const;
  Integer ToMMThousandths(Single aValue, TkwUnitType aUnits, TkwResolutionType aResolution) const;

  // Lines of the canvas pen (the border's style and colour), as many per side as the width in
  // points (aPenWidth, or the rounded weight when it is 0) covers at the device's resolution.
  static void DrawBorder(TCanvas* aCanvas, const TRect& aRect, const TkwBorder* aBorder,
                         Integer aPenWidth = 0);
  // The start point of text at aAngle degrees moved inside the border's lines; the line widths
  // are a printer's pixels when aPrinter is one, else screen pixels.
  static TPoint AdjustRotatedText(const TkwBorder* aBorder, Integer aAngle, Integer aLeft, Integer aTop,
                                  const TObject* aPrinter);

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, BorderPositions).Default(0);
    QUILLARY_PROPERTY(b, Color).As(TColorTypeInfo()).Default(0);
    QUILLARY_PROPERTY(b, Padding).Stored(false);
    QUILLARY_PROPERTY(b, Style).Default(psSolid);
    QUILLARY_PROPERTY(b, Visible).Default(0);
    QUILLARY_PROPERTY(b, Weight);
  }

 protected:
  ~TkwBorder() override = default;
  void DefineProperties(TFiler* aFiler) override;
  // The change protocol: the name, the notice "Border.<name>", the change, OnChange.
  template <class F>
  void Change(const char16_t* aPropName, F aStore);

 private:
  void ReadMMPadding(TReader* aReader);
  void WriteMMPadding(TWriter* aWriter);

  TkwBorderPositions FBorderPositions;
  TkwBorderPositions FPreviousBorderPositions;
  TColor FColor = 0;
  TkwBorderGetCurrentPPIEvent FOnGetCurrentPPI;
  TkwBorderGetPrinterEvent FOnGetPrinter;
  Integer FPadding = 0;
  TPenStyle FStyle = psSolid;
  TkwUnitType FUnits = utScreenPixels;
  String FUpdatePropName;
  bool FVisible = false;
  Single FWeight = 0;
};

class TkwPageBorder : public TkwBorder {
  QUILLARY_CLASS(TkwPageBorder, TkwBorder)
 public:
  explicit TkwPageBorder(TComponent* aOwner = nullptr) : TkwBorder(aOwner) {}

  // As a border; a page-border source also gives its shadow.
  void Assign(TPersistent* aSource) override;
  // Made visible with no weight, the border gets one screen pixel's.
  void SetVisible(bool aValue) override;
  bool Shadow() const { return FShadow; }
  virtual void SetShadow(bool aValue);

  // A bevelled frame of four gradient strips from aBaseColor to the border's colour, on the
  // border's sides.
  static void DrawShadowBorder(TCanvas* aCanvas, const TRect& aRect, const TkwBorder* aBorder,
                               TColor aBaseColor, Integer aPenWidth);

  QUILLARY_PUBLISHED(b) { QUILLARY_PROPERTY(b, Shadow).Default(0); }

 protected:
  ~TkwPageBorder() override = default;

 private:
  bool FShadow = false;
};

class TkwGradient : public TkwPersistent {
  QUILLARY_CLASS(TkwGradient, TkwPersistent)
 public:
  // White to white, no style.
  explicit TkwGradient(TComponent* aOwner = nullptr) : TkwPersistent(aOwner) {}

  // Takes a gradient's colours and style without notices; any other source goes to the
  // persistent assignment.
  void Assign(TPersistent* aSource) override;
  bool IsEqualTo(const TkwGradient* aGradient) const;

  TColor EndColor() const { return FEndColor; }
  void SetEndColor(TColor aValue);
  TColor StartColor() const { return FStartColor; }
  void SetStartColor(TColor aValue);
  TkwGradientStyle Style() const { return FStyle; }
  void SetStyle(TkwGradientStyle aValue);

  // Fills the figure with the two-colour gradient, left to right for gsHorizontal and top to
  // bottom otherwise; the canvas's brush becomes clear and the clipping is removed afterwards.
  static void FillGradient(TCanvas* aCanvas, const TkwGradient* aGradient, const TRect& aRect);
  static void FillGradient(TCanvas* aCanvas, const TkwGradient* aGradient, TShapeType aShapeType,
                           const TRect& aRect, TPoint aCorner);
  static void FillGradient(TCanvas* aCanvas, const TkwGradient* aGradient, const std::vector<TPoint>& aPoints,
                           const TRect& aRect);

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, EndColor).As(TColorTypeInfo()).Default(clWhite);
    QUILLARY_PROPERTY(b, StartColor).As(TColorTypeInfo()).Default(clWhite);
    QUILLARY_PROPERTY(b, Style).Default(gsNone);
  }

 protected:
  ~TkwGradient() override = default;

 private:
  template <class F>
  void Change(const char16_t* aPropName, F aStore);

  TColor FEndColor = clWhite;
  TColor FStartColor = clWhite;
  TkwGradientStyle FStyle = gsNone;
};

// A font that streams its point size, not its pixel height.
class TkwFont : public TFont {
  QUILLARY_CLASS(TkwFont, TFont)
 public:
  TkwFont() = default;

  // A new platform font with aFont's properties; the caller frees it.
  static TFont* Clone(const TFont* aFont);
  // Name (case-sensitive), height, colour, character set, style, pitch and orientation.
  static bool Compare(const TFont* aFont1, const TFont* aFont2);
  bool EqualTo(const TFont* aFont) const { return Compare(this, aFont); }

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, Height).Stored(false);
    QUILLARY_PROPERTY(b, Size).Stored(true);
  }

 protected:
  ~TkwFont() override = default;
};

// Unit start-up and shut-down: the four classes for component streams.
void InitializeKwUtilsPersistent();
void FinalizeKwUtilsPersistent();

}  // namespace quillary
