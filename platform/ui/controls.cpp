/*
 * Implements the control tree, its messages and the painting of panels, splitters and speed
 * buttons. SetParent keeps a control's FParent and its parent's FControls in agreement, and
 * destruction relies on it from both ends. Setters store a changed value first, then send a
 * message where there is one, then invalidate. Perform goes through WndProc to Dispatch, which
 * picks a registered handler or DefaultHandler. Invalidation only sets a flag and a count; the
 * PaintTo methods here clear the flag when they finish.
 */
#include "platform/ui/controls.h"

#include <algorithm>

#include "platform/os/screen.h"
#include "platform/ui/child_list.h"

namespace quillary {

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

void TControl::BeforeDestruction() {
  // Takes the control out of its parent's list, which would otherwise keep a pointer to a freed
  // object.
  SetParent(nullptr);
  inherited::BeforeDestruction();
}

void TControl::SetParent(TWinControl* aValue) {
  if (aValue == FParent) return;
  if (FParent) {
    auto& list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    FParent->Invalidate();
  }
  FParent = aValue;
  if (FParent) {
    // A new child goes to the end, so child order is the order of parenting, and moving a control
    // away and back puts it last.
    FParent->FControls.push_back(this);
    Invalidate();
  }
}

void TControl::SetBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
  if (aLeft == FLeft && aTop == FTop && aWidth == FWidth && aHeight == FHeight) return;
  FLeft = aLeft;
  FTop = aTop;
  // Negative sizes are stored as 0: a width of -5 becomes 0, so BoundsRect never has its right
  // edge left of its left one.
  FWidth = std::max(aWidth, 0);
  FHeight = std::max(aHeight, 0);
  Invalidate();
}

void TControl::SetEnabled(bool aValue) {
  if (aValue == FEnabled) return;
  FEnabled = aValue;
  Perform(CM_ENABLEDCHANGED);
  Invalidate();
}

void TControl::SetVisible(bool aValue) {
  if (aValue == FVisible) return;
  FVisible = aValue;
  Perform(CM_VISIBLECHANGED, aValue ? 1 : 0);
  // The parent is invalidated rather than the control, since the area uncovered or covered belongs
  // to the parent.
  if (FParent) FParent->Invalidate();
}

void TControl::SetCaption(const String& aValue) {
  if (aValue == FCaption) return;
  FCaption = aValue;
  Perform(CM_TEXTCHANGED);
  Invalidate();
}

TColor TControl::Color() const {
  return FParentColor && FParent ? FParent->Color() : FColor;
}

void TControl::SetColor(TColor aValue) {
  // Compared with the colour shown, not with FColor, and before either field changes. Setting the
  // colour inherited from the parent thus ends ParentColor without a repaint.
  const bool same = aValue == Color();
  FColor = aValue;
  FParentColor = false;
  if (!same) Invalidate();
}

void TControl::SetParentColor(bool aValue) {
  if (aValue == FParentColor) return;
  const TColor before = Color();
  FParentColor = aValue;
  if (Color() != before) Invalidate();
}

Integer TControl::CurrentPPI() const {
  // A value of 0 or less counts as not set, and the search then climbs the parents to the screen.
  if (FCurrentPPI > 0) return FCurrentPPI;
  if (FParent) return FParent->CurrentPPI();
  return Screen().PixelsPerInch();
}

void TControl::Invalidate() {
  FInvalidated = true;
  ++FInvalidateCount;
}

NativeInt TControl::Perform(Cardinal Msg, NativeInt WParam, NativeInt LParam) {
  TMessage message{Msg, WParam, LParam, 0};
  WndProc(message);
  return message.Result;
}

void TControl::Dispatch(TMessage& Message) {
  auto it = FHandlers.find(Message.Msg);
  if (it != FHandlers.end() && it->second) {
    // A copy, so a handler may replace or remove itself while it runs.
    TMessageHandler handler = it->second;
    handler(Message);
  } else {
    DefaultHandler(Message);
  }
}

void TControl::SetMessageHandler(Cardinal Msg, TMessageHandler aHandler) {
  if (aHandler)
    FHandlers[Msg] = std::move(aHandler);
  else
    FHandlers.erase(Msg);
}

void TWinControl::BeforeDestruction() {
  // A child may be freed from its own handlers; take them from the end until none is left.
  while (!FControls.empty()) {
    TControl* child = FControls.back();
    // Detaching first shortens FControls, so the loop moves on whatever Free does; the child's own
    // SetParent(nullptr) then finds nothing to do.
    child->SetParent(nullptr);
    child->Free();
  }
  inherited::BeforeDestruction();
}

TControl* TWinControl::Controls(Integer aIndex) const {
  return detail::ChildAt(FControls, aIndex);
}

void TWinControl::DefaultHandler(TMessage& Message) {
  if (Message.Msg != WM_ERASEBKGND) return inherited::DefaultHandler(Message);
  // Answered before the early return, so a double-buffered control or a missing device context
  // also reports the erase as done.
  Message.Result = 1;
  HDC dc = reinterpret_cast<HDC>(Message.WParam);
  if (FDoubleBuffered || !dc) return;
  // The device context belongs to the sender, so its brush is put back after the fill.
  const TDCBrush saved = dc->Brush();
  TDCBrush brush;
  brush.Color = ColorToRGB(Color());
  dc->SetBrush(brush);
  dc->FillRect(TRect{0, 0, Width(), Height()});
  dc->SetBrush(saved);
}

void TWinControl::Broadcast(TMessage& Message) {
  // A handler may remove or free children, so a copy is walked and each child is looked up in the
  // live list before it is touched.
  const std::vector<TControl*> snapshot = FControls;
  for (TControl* child : snapshot) {
    if (std::find(FControls.begin(), FControls.end(), child) == FControls.end()) continue;
    // Goes straight to Dispatch, so a child's WndProc does not see broadcasts. The children share
    // one message, and a Result set by one is visible to the next.
    child->Dispatch(Message);
  }
}

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner), FFont(MakeOwned<TFont>()) {
  FFont->SetOnChange(MakeMethod<&TPanel::FontChanged>(this));
}

void TPanel::SetAlignment(TAlignment aValue) {
  if (aValue == FAlignment) return;
  FAlignment = aValue;
  Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut aValue) {
  if (aValue == FBevelOuter) return;
  FBevelOuter = aValue;
  Invalidate();
}

TRect TPanel::ClientRect() const {
  const Integer border = FBevelOuter == bvNone ? 0 : 1;
  // The far edges never fall below the near ones: a raised panel 1 wide gives max(1 - 1, 1) = 1 on
  // the right, a client width of 0.
  return TRect{border, border, std::max(Width() - border, border), std::max(Height() - border, border)};
}

void TPanel::PaintTo(TCanvas* aCanvas) {
  const TRect all{0, 0, Width(), Height()};
  aCanvas->Brush()->SetColor(Color());
  aCanvas->Brush()->SetStyle(bsSolid);
  aCanvas->FillRect(all);
  if (FBevelOuter == bvLowered || FBevelOuter == bvRaised) {
    const TColor light = FBevelOuter == bvRaised ? clBtnHighlight : clBtnShadow;
    const TColor dark = FBevelOuter == bvRaised ? clBtnShadow : clBtnHighlight;
    aCanvas->Pen()->SetColor(light);
    // One path from the bottom left up and across the top in the first colour, then down the right
    // side and back along the bottom in the second; the later lines start where the pen stopped.
    aCanvas->MoveTo(0, Height() - 1);
    aCanvas->LineTo(0, 0);
    aCanvas->LineTo(Width() - 1, 0);
    aCanvas->Pen()->SetColor(dark);
    aCanvas->LineTo(Width() - 1, Height() - 1);
    aCanvas->LineTo(0, Height() - 1);
  }
  Validate();
}

TSplitter::TSplitter(TComponent* AOwner) : TControl(AOwner) {
  SetAlign(alLeft);
  SetBounds(0, 0, 3, 100);
}

void TSplitter::PaintTo(TCanvas* aCanvas) {
  aCanvas->Brush()->SetColor(Color());
  aCanvas->Brush()->SetStyle(bsSolid);
  aCanvas->FillRect(TRect{0, 0, Width(), Height()});
  Validate();
}

void TSpeedButton::SetDown(bool aValue) {
  if (FGroupIndex == 0) aValue = false;
  if (aValue == FDown) return;
  if (!aValue && !FAllowAllUp) return;
  FDown = aValue;
  if (FDown && Parent()) {
    for (Integer i = 0; i < Parent()->ControlCount(); ++i) {
      auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
      if (other && other != this && other->FGroupIndex == FGroupIndex && other->FDown) {
        // Written directly, because SetDown(false) would be refused in a group without AllowAllUp.
        other->FDown = false;
        other->Invalidate();
      }
    }
  }
  Invalidate();
}

void TSpeedButton::Click() {
  if (!Enabled()) return;
  // A raised button goes down. A pressed one goes up only with AllowAllUp; without it the argument
  // stays true and SetDown changes nothing, yet OnClick still runs.
  if (FGroupIndex != 0) SetDown(!FDown || !FAllowAllUp);
  if (FOnClick) FOnClick(this);
}

void TSpeedButton::PaintTo(TCanvas* aCanvas) {
  const TRect all{0, 0, Width(), Height()};
  aCanvas->Brush()->SetColor(FDown ? clBtnHighlight : Color());
  aCanvas->Brush()->SetStyle(bsSolid);
  aCanvas->FillRect(all);
  if (!FFlat || FDown) {
    aCanvas->Brush()->SetColor(clBtnShadow);
    aCanvas->FrameRect(all);
  }
  Validate();
}

}  // namespace quillary
