// The designer's tool images, addressed by tool name, and the fixed tables from which it builds
// its command sets: for each command its item name, the resource name of its glyph and the string
// id of its hint. Entries of tables with the same prefix belong together by position.
#pragma once

#include <array>

#include "core/kwTypes.h"
#include "platform/classes/stringlist.h"
#include "platform/graphics/graphics_types.h"
#include "platform/ui/controls.h"
#include "platform/ui/imglist.h"

namespace quillary {

class TkwToolImageList : public TImageList {
  QUILLARY_CLASS(TkwToolImageList, TImageList)
 public:
  explicit TkwToolImageList(TComponent* aOwner);
  void BeforeDestruction() override;

  // Position of the tool's image, ignoring letter case; -1 when absent.
  Integer IndexOfTool(const String& aToolName) const;
  // The glyph from the tool's PNG resource, else its bitmap resource, else "KWNOBITMAP", cropped or
  // extended to the list's size and masked with its bottom-left pixel; a tool present already
  // answers its index.
  Integer AddTool(const String& aToolName);
  // From the bitmap resource only (or "KWNOBITMAP"), masked with aMaskColor.
  Integer AddTool(const String& aToolName, TColor aMaskColor);
  // The given bitmap, masked with its own transparent colour.
  Integer AddTool(const String& aToolName, TBitmap* aBitmap);
  // The bitmap resource, with no stand-in glyph: -1 when there is none.
  Integer AddIcon(const String& aIconName);
  // Image and mask from two bitmap resources; a name present already is added again. Raises
  // EResNotFound when either resource is missing.
  Integer AddToolWithMask(const String& aToolName, const String& aMaskName);
  Integer AddToolWithMask(const String& aToolName, TBitmap* aBitmap, TBitmap* aMask);
  // Replaces a present tool's image; a graphic that is not a bitmap changes nothing.
  void ReplaceToolImage(const String& aToolName, TGraphic* aGraphic);
  void ReplaceToolImage(const String& aToolName, TBitmap* aBitmap, TBitmap* aMaskBitmap);
  void ExtractImageWithMask(Integer Index, TBitmap* Image, TBitmap* Mask) const {
    GetImages(Index, Image, Mask);
  }

  const TStringList* ToolNames() const { return FToolNames.get(); }

 protected:
  ~TkwToolImageList() override = default;

 private:
  Integer AddSized(const String& aToolName, TBitmap* aBitmap, TColor aMaskColor);
  TOwned<TStringList> FToolNames;
};

// The process-wide lists, made on first use: 16 by 16 and 32 by 32.
TkwToolImageList* ToolImageList();
TkwToolImageList* ToolLargeImageList();

template <class T, std::size_t N>
using TkwToolTable = std::array<T, N>;

inline const TkwToolTable<TAnchors, 9> cAnchors = {
    TAnchors{akLeft, akTop},    TAnchors{akTop},    TAnchors{akTop, akRight},
    TAnchors{akLeft},           TAnchors{},         TAnchors{akRight},
    TAnchors{akLeft, akBottom}, TAnchors{akBottom}, TAnchors{akRight, akBottom}};
inline constexpr TkwToolTable<const Char*, 9> cAnchorResNames = {
    u"KWANCHORLEFTTOP", u"KWANCHORTOP",        u"KWANCHORRIGHTTOP", u"KWANCHORLEFT",       u"KWANCHORNONE",
    u"KWANCHORRIGHT",   u"KWANCHORLEFTBOTTOM", u"KWANCHORBOTTOM",   u"KWANCHORRIGHTBOTTOM"};

inline constexpr TkwToolTable<TColor, 16> cStdColors = {
    0x000000, 0x808080, 0x000080, 0x008080, 0x008000, 0x808000, 0x800000, 0x800080,
    0xFFFFFF, 0xC0C0C0, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF};

inline constexpr TkwToolTable<TPenStyle, 5> cLineStyle = {psSolid, psDot, psDash, psDashDot, psDashDotDot};
inline constexpr TkwToolTable<const Char*, 5> cLineStyleResNames = {
    u"KWSTYLESOLID", u"KWSTYLEDOT", u"KWSTYLEDASH", u"KWSTYLEDASHDOT", u"KWSTYLEDASHDOTDOT"};

inline constexpr TkwToolTable<Single, 13> cLineThickness = {0.125f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.25f,
                                                            3.0f,   4.5f,  6.0f, 3.0f,  4.5f, 6.0f};
inline constexpr TkwToolTable<TkwLineStyleType, 13> cLineThicknessStyle = {
    lsSingle, lsSingle, lsSingle, lsSingle, lsSingle, lsSingle, lsSingle,
    lsSingle, lsSingle, lsSingle, lsDouble, lsDouble, lsDouble};
inline constexpr TkwToolTable<const Char*, 13> cLineThicknessResNames = {
    u"KWLINE18",      u"KWLINE14",        u"KWLINE12",     u"KWLINE34",  u"KWLINE1",
    u"KWLINE112",     u"KWLINE214",       u"KWLINE3",      u"KWLINE412", u"KWLINE6",
    u"KWDOUBLELINE3", u"KWDOUBLELINE412", u"KWDOUBLELINE6"};

inline constexpr TkwToolTable<const Char*, 10> cAlignNames = {
    u"AlignLeft",   u"AlignMiddle",       u"AlignRight",      u"AlignTop",           u"AlignCenter",
    u"AlignBottom", u"SpaceHorizontally", u"SpaceVertically", u"CenterHorizontally", u"CenterVertically"};
inline constexpr TkwToolTable<const Char*, 10> cAlignResNames = {
    u"KWALIGNLEFTEDGES",         u"KWALIGNVERTICALCENTERS", u"KWALIGNRIGHTEDGES",   u"KWALIGNTOPEDGES",
    u"KWALIGNHORIZONTALCENTERS", u"KWALIGNBOTTOMEDGES",     u"KWSPACEHORIZONTALLY", u"KWSPACEVERTICALLY",
    u"KWCENTERHORIZONTALLY",     u"KWCENTERVERTICALLY"};
inline constexpr TkwToolTable<Integer, 10> cAlignHints = {103, 106, 104, 105, 102, 101, 113, 114, 107, 108};

inline constexpr TkwToolTable<const Char*, 4> cSizeNames = {u"ShrinkWidth", u"GrowWidth", u"ShrinkHeight",
                                                            u"GrowHeight"};
inline constexpr TkwToolTable<const Char*, 4> cSizeResNames = {u"KWSHRINKWIDTH", u"KWGROWWIDTH",
                                                               u"KWSHRINKHEIGHT", u"KWGROWHEIGHT"};
inline constexpr TkwToolTable<Integer, 4> cSizeHints = {112, 110, 111, 109};

inline constexpr TkwToolTable<const Char*, 4> cNudgeItemNames = {u"NudgeUp", u"NudgeDown", u"NudgeLeft",
                                                                 u"NudgeRight"};
inline constexpr TkwToolTable<const Char*, 4> cNudgeResNames = {u"KWNUDGEUP", u"KWNUDGEDOWN", u"KWNUDGELEFT",
                                                                u"KWNUDGERIGHT"};
inline constexpr TkwToolTable<Integer, 4> cNudgeHints = {467, 468, 469, 470};

inline constexpr TkwToolTable<Integer, 16> cFontSizes = {8,  9,  10, 11, 12, 14, 16, 18,
                                                         20, 22, 24, 26, 28, 36, 48, 72};

inline constexpr TkwToolTable<const Char*, 4> cColorItemNames = {u"FontColor", u"LineColor", u"FillColor",
                                                                 u"HighlightColor"};
inline constexpr TkwToolTable<const Char*, 4> cColorResNames = {u"KWFONTCOLOR", u"KWLINECOLOR",
                                                                u"KWFILLCOLOR", u"KWHIGHLIGHTCOLOR"};
inline constexpr TkwToolTable<Integer, 4> cColorItemHints = {480, 483, 482, 481};

inline constexpr TkwToolTable<const Char*, 9> cStandardItemNames = {
    u"New", u"Open", u"Save", u"PageSetup", u"Print", u"PrintPreview", u"Cut", u"Copy", u"Paste"};
inline constexpr TkwToolTable<const Char*, 9> cStandardItemResNames = {
    u"KWNEW",          u"KWOPEN", u"KWSAVE", u"KWPAGESETUP", u"KWPRINT",
    u"KWPRINTPREVIEW", u"KWCUT",  u"KWCOPY", u"KWPASTE"};
inline constexpr TkwToolTable<Integer, 9> cStandardItemHints = {156, 361, 362, 218, 22, 23, 365, 366, 367};

inline constexpr TkwToolTable<const Char*, 4> cTextAlignmentNames = {u"LeftJustify", u"RightJustify",
                                                                     u"Center", u"FullJustify"};
inline constexpr TkwToolTable<const Char*, 4> cTextAlignmentResNames = {u"KWALIGNLEFT", u"KWALIGNRIGHT",
                                                                        u"KWALIGNCENTER", u"KWFULLJUSTIFY"};
inline constexpr TkwToolTable<Integer, 4> cTextAlignmentHints = {173, 176, 229, 1125};

inline constexpr TkwToolTable<const Char*, 3> cVerticalAlignmentNames = {u"AlignTop", u"AlignMiddle",
                                                                         u"AlignBottom"};
inline constexpr TkwToolTable<const Char*, 3> cVerticalAlignmentResNames = {u"KWALIGNTOP", u"KWALIGNMIDDLE",
                                                                            u"KWALIGNBOTTOM"};
inline constexpr TkwToolTable<Integer, 3> cVerticalAlignmentHints = {105, 106, 101};

inline constexpr TkwToolTable<const Char*, 3> cFontStyleNames = {u"Bold", u"Italic", u"Underline"};
inline constexpr TkwToolTable<const Char*, 3> cFontStyleResNames = {u"KWBOLD", u"KWITALIC", u"KWUNDERLINE"};
inline constexpr TkwToolTable<Integer, 3> cFontStyleHints = {160, 171, 179};

inline constexpr TkwToolTable<const Char*, 4> cZOrderNames = {u"BringForward", u"BringToFront",
                                                              u"SendBackward", u"SendToBack"};
inline constexpr TkwToolTable<const Char*, 4> cZOrderResNames = {u"KWBRINGFORWARD", u"KWBRINGTOFRONT",
                                                                 u"KWSENDBACKWARD", u"KWSENDTOBACK"};
inline constexpr TkwToolTable<Integer, 4> cZOrderHints = {1159, 161, 1160, 177};

// Unit start-up clears the default list's reference; shut-down frees both lists.
void InitializeKwToolResources();
void FinalizeKwToolResources();

}  // namespace quillary
