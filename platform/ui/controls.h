// Controls without a window system: plain objects with bounds, a parent that frees its children,
// an Enabled state with its change message, invalidation counted instead of painted, and
// messages delivered synchronously by number. Painting goes to a canvas the caller gives.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/base/exceptions.h"
#include "platform/base/set.h"
#include "platform/base/strings.h"
#include "platform/classes/component.h"
#include "platform/graphics/graphics.h"

namespace quillary {

struct TMessage {
  Cardinal Msg = 0;
  NativeInt WParam = 0;
  NativeInt LParam = 0;
  NativeInt Result = 0;
};

inline constexpr Cardinal WM_USER = 1024;
inline constexpr Cardinal CM_BASE = 0xB000;
inline constexpr Cardinal CM_ENABLEDCHANGED = CM_BASE + 3;
inline constexpr Cardinal CM_VISIBLECHANGED = CM_BASE + 9;
inline constexpr Cardinal CM_TEXTCHANGED = CM_BASE + 18;
// Erase the background: WParam is the device context (an HDC) to paint on; answered 1 when done.
inline constexpr Cardinal WM_ERASEBKGND = 0x0014;

QUILLARY_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
QUILLARY_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom)
using TAnchors = Set<TAnchorKind, 8>;

class TWinControl;

class TControl : public TComponent {
  QUILLARY_CLASS(TControl, TComponent)
 public:
  using TMessageHandler = std::function<void(TMessage& Message)>;

  explicit TControl(TComponent* AOwner);
  void BeforeDestruction() override;

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* aValue);

  Integer Left() const { return FLeft; }
  void SetLeft(Integer aValue) { SetBounds(aValue, FTop, FWidth, FHeight); }
  Integer Top() const { return FTop; }
  void SetTop(Integer aValue) { SetBounds(FLeft, aValue, FWidth, FHeight); }
  Integer Width() const { return FWidth; }
  void SetWidth(Integer aValue) { SetBounds(FLeft, FTop, aValue, FHeight); }
  Integer Height() const { return FHeight; }
  void SetHeight(Integer aValue) { SetBounds(FLeft, FTop, FWidth, aValue); }
  virtual void SetBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight);
  TRect BoundsRect() const { return TRect{FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
  // The client area is the bounds less the border the control keeps for itself.
  virtual TRect ClientRect() const { return TRect{0, 0, FWidth, FHeight}; }
  Integer ClientWidth() const { return ClientRect().Width(); }
  Integer ClientHeight() const { return ClientRect().Height(); }

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign aValue) { FAlign = aValue; }

  bool Enabled() const { return FEnabled; }
  // Sends CM_ENABLEDCHANGED when the value changes; setting the value it has sends nothing.
  void SetEnabled(bool aValue);
  bool Visible() const { return FVisible; }
  void SetVisible(bool aValue);
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& aValue);
  // With ParentColor the control shows its parent's colour; setting a colour of its own ends that.
  TColor Color() const;
  void SetColor(TColor aValue);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool aValue);
  const String& Hint() const { return FHint; }
  void SetHint(const String& aValue) { FHint = aValue; }

  // The pixels per inch the control is shown at: its own when set, else its parent's, else the
  // screen's.
  Integer CurrentPPI() const;
  void SetCurrentPPI(Integer aValue) { FCurrentPPI = aValue; }

  // Marks the control for repainting; nothing is painted until the host asks.
  virtual void Invalidate();
  bool Invalidated() const { return FInvalidated; }
  Integer InvalidateCount() const { return FInvalidateCount; }
  void Validate() { FInvalidated = false; }

  // Delivers a message at once and answers its Result.
  NativeInt Perform(Cardinal Msg, NativeInt WParam = 0, NativeInt LParam = 0);
  // Calls the handler registered for Message.Msg, else DefaultHandler.
  virtual void Dispatch(TMessage& Message);
  // A class answers its own messages here and passes on the others to its base's.
  virtual void DefaultHandler(TMessage& Message) {}
  // Registers the handler of a message number (replacing an earlier one).
  void SetMessageHandler(Cardinal Msg, TMessageHandler aHandler);

  // Paints the control onto aCanvas, its top-left corner at the canvas origin.
  virtual void PaintTo(TCanvas* aCanvas) {}

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, Left).Default(0);
    QUILLARY_PROPERTY(b, Top).Default(0);
    QUILLARY_PROPERTY(b, Width).Default(0);
    QUILLARY_PROPERTY(b, Height).Default(0);
    QUILLARY_PROPERTY(b, Enabled).Default(true);
    QUILLARY_PROPERTY(b, Visible).Default(true);
    QUILLARY_PROPERTY(b, Caption);
    QUILLARY_PROPERTY(b, Hint);
  }

 protected:
  ~TControl() override = default;
  virtual void WndProc(TMessage& Message) { Dispatch(Message); }

 private:
  TWinControl* FParent = nullptr;
  Integer FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
  bool FEnabled = true;
  bool FVisible = true;
  String FCaption, FHint;
  TColor FColor = clBtnFace;
  bool FParentColor = false;
  Integer FCurrentPPI = 0;
  bool FInvalidated = false;
  Integer FInvalidateCount = 0;
  std::map<Cardinal, TMessageHandler> FHandlers;
};

class TWinControl : public TControl {
  QUILLARY_CLASS(TWinControl, TControl)
 public:
  explicit TWinControl(TComponent* AOwner) : TControl(AOwner) {}
  void BeforeDestruction() override;

  Integer ControlCount() const { return static_cast<Integer>(FControls.size()); }
  // Raises EListError for an index out of range.
  TControl* Controls(Integer aIndex) const;
  // Sends the message to every child, in order, and to nothing else.
  void Broadcast(TMessage& Message);

  // A double-buffered control paints into a buffer that covers its whole area, so it answers
  // the erase message without painting.
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool aValue) { FDoubleBuffered = aValue; }

  // Erases with Color, unless double-buffered.
  void DefaultHandler(TMessage& Message) override;

 protected:
  ~TWinControl() override = default;

 private:
  friend class TControl;
  std::vector<TControl*> FControls;
  bool FDoubleBuffered = false;
};

QUILLARY_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)

class TPanel : public TWinControl {
  QUILLARY_CLASS(TPanel, TWinControl)
 public:
  explicit TPanel(TComponent* AOwner);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut aValue);
  TRect ClientRect() const override;
  // Where a caption stands across the panel, and the font it is shown in, for panels that show it.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment aValue);
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* aValue) { FFont->Assign(aValue); }
  // Fills the panel with Color and frames a raised or lowered bevel.
  void PaintTo(TCanvas* aCanvas) override;

 protected:
  ~TPanel() override = default;

 private:
  void FontChanged(TObject* Sender) { Invalidate(); }

  TBevelCut FBevelOuter = bvRaised;
  TAlignment FAlignment = taCenter;
  TOwned<TFont> FFont;
};

class TSplitter : public TControl {
  QUILLARY_CLASS(TSplitter, TControl)
 public:
  explicit TSplitter(TComponent* AOwner);
  Integer MinSize() const { return FMinSize; }
  void SetMinSize(Integer aValue) { FMinSize = aValue; }
  void PaintTo(TCanvas* aCanvas) override;

 protected:
  ~TSplitter() override = default;

 private:
  Integer FMinSize = 30;
};

class TSpeedButton : public TControl {
  QUILLARY_CLASS(TSpeedButton, TControl)
 public:
  explicit TSpeedButton(TComponent* AOwner) : TControl(AOwner) {}
  bool Down() const { return FDown; }
  // A button of a group (GroupIndex not 0) going down lets the others of its group up; a group
  // without AllowAllUp keeps one button down.
  void SetDown(bool aValue);
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer aValue) { FGroupIndex = aValue; }
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool aValue) { FAllowAllUp = aValue; }
  bool Flat() const { return FFlat; }
  void SetFlat(bool aValue) { FFlat = aValue; }
  TNotifyEvent OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent aValue) { FOnClick = aValue; }
  // What a mouse click does: a disabled button does nothing.
  void Click();
  void PaintTo(TCanvas* aCanvas) override;

 protected:
  ~TSpeedButton() override = default;

 private:
  bool FDown = false;
  Integer FGroupIndex = 0;
  bool FAllowAllUp = false;
  bool FFlat = false;
  TNotifyEvent FOnClick;
};

}  // namespace quillary
