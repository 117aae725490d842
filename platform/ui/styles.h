// The visual style in force, as the designer's themes see it: whether styles are enabled, the
// style's name, its colours for the system colours and for its own colour identifiers, colours of
// named elements, and element painting. Without a window system these are plain settings that a
// host or a test sets; painting an element fills and frames its rectangle and logs the call.
#pragma once

#include <map>
#include <vector>

#include "platform/graphics/graphics.h"

namespace quillary {

// Colour identifiers of a style.
QUILLARY_ENUM(TStyleColor, scBorder, scButtonDisabled, scButtonFocused, scButtonHot, scButtonNormal,
              scButtonPressed, scCategoryButtons, scCategoryButtonsGradientBase, scCategoryButtonsGradientEnd,
              scCategoryPanelGroup, scComboBox, scComboBoxDisabled, scEdit, scEditDisabled, scGrid,
              scGenericBackground, scGenericGradientBase, scGenericGradientEnd, scHintGradientBase,
              scHintGradientEnd, scListBox, scListBoxDisabled, scListView, scPanel, scPanelDisabled,
              scSplitter, scToolBarGradientBase, scToolBarGradientEnd, scTreeView, scWindow)

// What an element colour or text colour is asked for: an element (say "Toolbar.Button.Hot") and a
// property ("Border", "Fill", "Text").
struct TStyleElementColor {
  String Element;
  String Property;
  bool operator<(const TStyleElementColor& o) const {
    return Element != o.Element ? Element < o.Element : Property < o.Property;
  }
};

struct TStyleDrawCall {
  String Element;
  TRect Rect;
};

class TCustomStyleServices {
 public:
  virtual ~TCustomStyleServices() = default;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool aValue) { FEnabled = aValue; }
  const String& Name() const { return FName; }
  void SetName(const String& aValue) { FName = aValue; }

  // The style's colour for a system colour; a colour the style does not set is the system colour
  // itself, converted to RGB. Non-system colours are answered as they are.
  virtual TColor GetSystemColor(TColor aColor) const;
  void SetSystemColor(TColor aSystemColor, TColor aValue) { FSystemColors[aSystemColor] = aValue; }
  virtual TColor GetStyleColor(TStyleColor aColor) const;
  void SetStyleColor(TStyleColor aColor, TColor aValue) { FStyleColors[aColor] = aValue; }
  // True with aColor set when the style defines that colour of the element.
  virtual bool GetElementColor(const String& aElement, const String& aProperty, TColor& aColor) const;
  void SetElementColor(const String& aElement, const String& aProperty, TColor aValue);
  void ClearColors();

  // Fills aRect with the element's "Fill" colour (the window colour without one), frames it with
  // its "Border" colour when it has one, and records the call.
  virtual void DrawElement(TCanvas* aCanvas, const String& aElement, const TRect& aRect);
  const std::vector<TStyleDrawCall>& DrawLog() const { return FDrawLog; }
  void ClearDrawLog() { FDrawLog.clear(); }

 private:
  bool FEnabled = true;
  String FName = u"Windows";
  std::map<TColor, TColor> FSystemColors;
  std::map<TStyleColor, TColor> FStyleColors;
  std::map<TStyleElementColor, TColor> FElementColors;
  std::vector<TStyleDrawCall> FDrawLog;
};

// The process-wide style services; SetStyleServices puts in another (nullptr puts the default
// back). The caller keeps ownership of what it puts in.
TCustomStyleServices& StyleServices();
void SetStyleServices(TCustomStyleServices* aServices);

// The operating system's visual style: whether one is in force and its colour-scheme name
// ("NormalColor", "HomeStead", "Metallic" and the like; empty without a style).
bool VisualStylesEnabled();
void SetVisualStylesEnabled(bool aValue);
String VisualStyleColorScheme();
void SetVisualStyleColorScheme(const String& aValue);

}  // namespace quillary
