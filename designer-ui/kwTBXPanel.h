// Plain controls that look like the designer's bars: a panel painted like a toolbar (or like a
// toolbar button), the pack's alignment panel in the toolbar colour, a splitter painted like a
// toolbar background and a flat button showing an "X". Each paints through the current theme
// and repaints when the theme changes.
#pragma once

#include "platform/graphics/bitmap.h"
#include "platform/ui/controls.h"
#include "platform/ui/tb_bars.h"
#include "platform/ui/tbx_themes.h"

namespace quillary {

class TkwTBXPanel : public TPanel {
  QUILLARY_CLASS(TkwTBXPanel, TPanel)
 public:
  // Themed, with the theme's background, not a button; double-buffered.
  explicit TkwTBXPanel(TComponent* AOwner);
  // Frees the shared background bitmap (the next themed paint makes it again) and stops
  // listening to theme changes.
  void BeforeDestruction() override;

  // False paints only a one-pixel border through the theme and leaves the inside as it was.
  bool ThemeBackground() const { return FThemeBack; }
  void SetThemeBack(bool Value);
  bool Themed() const { return FThemed; }
  void SetThemed(bool Value);
  // Painted as a selected toolbar button instead of a toolbar.
  bool ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(bool Value);

  // Paints the panel background into R of DC, through a buffer of R's size; nothing while the
  // panel is being destroyed.
  void EraseTBXBackground(HDC DC, const TRect& R);
  // The panel's colour (unless ParentColor), the platform panel, then, when themed, the theme's
  // background and the caption in the theme's button-text colour.
  void PaintTo(TCanvas* aCanvas) override;

  void DefaultHandler(TMessage& Message) override;

  // The off-screen bitmap all panels paint through; nil until a themed paint makes it.
  static TBitmap* BackgroundBitmap();

  QUILLARY_PUBLISHED(b) {
    b.Property(u"ThemeBackground", &TkwTBXPanel::ThemeBackground, &TkwTBXPanel::SetThemeBack).Default(true);
    QUILLARY_PROPERTY(b, Themed).Default(true);
    QUILLARY_PROPERTY(b, ButtonStyle).Default(false);
  }

 protected:
  ~TkwTBXPanel() override = default;

 private:
  void CMEnabledChanged(TMessage& Message);
  void TBMThemeChange(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void PaintTBXBackground(TCanvas* aCanvas, TRect R);

  bool FThemed = false;
  bool FButtonStyle = false;
  bool FThemeBack = false;
};

class TkwAlignmentPanel : public TkwTBXAlignmentPanel {
  QUILLARY_CLASS(TkwAlignmentPanel, TkwTBXAlignmentPanel)
 public:
  explicit TkwAlignmentPanel(TComponent* aOwner);
  // Takes the theme's colour, once the whole panel is made.
  void AfterConstruction() override;
  void BeforeDestruction() override;

  // The toolbar view colour of the current theme; the panel's own colour without a theme.
  virtual TColor GetThemeColor();
  bool Themed() const { return FThemed; }
  // True also takes the theme's colour at once.
  void SetThemed(bool Value);

  void DefaultHandler(TMessage& Message) override;

 protected:
  ~TkwAlignmentPanel() override = default;

 private:
  void TBMThemeChange(TMessage& Message);

  bool FThemed = false;
};

class TkwTBXSplitter : public TSplitter {
  QUILLARY_CLASS(TkwTBXSplitter, TSplitter)
 public:
  explicit TkwTBXSplitter(TComponent* AOwner);
  void BeforeDestruction() override;

  bool Themed() const { return FThemed; }
  void SetThemed(bool Value);

  // The platform splitter, then, when themed, the theme's toolbar background over it.
  void PaintTo(TCanvas* aCanvas) override;
  void DefaultHandler(TMessage& Message) override;

 protected:
  ~TkwTBXSplitter() override = default;

 private:
  void TBMThemeChange(TMessage& Message);

  bool FThemed = false;
};

class TkwTBXCloseButton : public TSpeedButton {
  QUILLARY_CLASS(TkwTBXCloseButton, TSpeedButton)
 public:
  // A flat button.
  explicit TkwTBXCloseButton(TComponent* AOwner);
  // The platform button, then an "X" in the theme's button-text colour, as high as the button
  // less 6 pixels, centred across it 2 pixels from the top.
  void PaintTo(TCanvas* aCanvas) override;

 protected:
  ~TkwTBXCloseButton() override = default;
};

}  // namespace quillary
