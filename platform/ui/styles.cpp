/*
 * Answers colour questions from three tables that start empty and are filled by setters, with a
 * fallback where a table has no entry. Element painting looks up its fill and border in the same
 * tables and logs the request. One replaceable pointer decides which services object callers get,
 * and a separate pair of settings stands for the system's visual style.
 */
#include "platform/ui/styles.h"

namespace quillary {
namespace {

TColor RgbOf(TColor aColor) {
  return static_cast<TColor>(ColorToRGB(aColor));
}

struct TVisualStyle {
  bool Enabled = true;
  String ColorScheme = u"NormalColor";
};

// A function-local static is built on first use, so code that runs during static initialisation
// elsewhere can already call it.
TVisualStyle& VisualStyle() {
  static TVisualStyle style;
  return style;
}

TCustomStyleServices* gStyleServices = nullptr;

}  // namespace

TColor TCustomStyleServices::GetSystemColor(TColor aColor) const {
  auto it = FSystemColors.find(aColor);
  return it != FSystemColors.end() ? it->second : RgbOf(aColor);
}

TColor TCustomStyleServices::GetStyleColor(TStyleColor aColor) const {
  auto it = FStyleColors.find(aColor);
  // A style colour has no system colour of its own to fall back on, so an unset one gives the
  // window colour in RGB.
  return it != FStyleColors.end() ? it->second : RgbOf(clWindow);
}

bool TCustomStyleServices::GetElementColor(const String& aElement, const String& aProperty,
                                           TColor& aColor) const {
  auto it = FElementColors.find(TStyleElementColor{aElement, aProperty});
  // aColor stays untouched on failure; DrawElement relies on this to keep its default fill.
  if (it == FElementColors.end()) return false;
  aColor = it->second;
  return true;
}

void TCustomStyleServices::SetElementColor(const String& aElement, const String& aProperty, TColor aValue) {
  FElementColors[TStyleElementColor{aElement, aProperty}] = aValue;
}

void TCustomStyleServices::ClearColors() {
  FSystemColors.clear();
  FStyleColors.clear();
  FElementColors.clear();
}

void TCustomStyleServices::DrawElement(TCanvas* aCanvas, const String& aElement, const TRect& aRect) {
  // Logged before the canvas check, so a call with a null canvas still shows up in DrawLog.
  FDrawLog.push_back(TStyleDrawCall{aElement, aRect});
  if (!aCanvas) return;
  TColor fill = GetSystemColor(clWindow), border = clNone;
  GetElementColor(aElement, u"Fill", fill);
  aCanvas->Brush()->SetStyle(bsSolid);
  aCanvas->Brush()->SetColor(fill);
  aCanvas->FillRect(aRect);
  // The frame comes after the fill, which covers the whole rectangle and would otherwise paint
  // over it.
  if (GetElementColor(aElement, u"Border", border)) {
    aCanvas->Brush()->SetColor(border);
    aCanvas->FrameRect(aRect);
  }
}

TCustomStyleServices& StyleServices() {
  if (gStyleServices) return *gStyleServices;
  static TCustomStyleServices services;
  return services;
}

void SetStyleServices(TCustomStyleServices* aServices) {
  gStyleServices = aServices;
}

bool VisualStylesEnabled() {
  return VisualStyle().Enabled;
}
void SetVisualStylesEnabled(bool aValue) {
  VisualStyle().Enabled = aValue;
}
String VisualStyleColorScheme() {
  // The scheme name is kept while styles are off, so enabling them again brings the same name
  // back.
  return VisualStyle().Enabled ? VisualStyle().ColorScheme : String();
}
void SetVisualStyleColorScheme(const String& aValue) {
  VisualStyle().ColorScheme = aValue;
}

}  // namespace quillary
