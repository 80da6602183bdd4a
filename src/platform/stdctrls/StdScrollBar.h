// TScrollBar: the scroll bar control.
#pragma once

#include <cstdint>

#include "platform/core/EnumInfo.h"
#include "platform/core/Event.h"
#include "platform/stdctrls/ControlStyles.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FormTypes.h"

namespace plat {

// The order follows the Windows SB_ codes, SB_LINEUP 0 through SB_ENDSCROLL 8, so DoScroll casts a
// message's code straight into this enum.
KIV_ENUM(TScrollCode, scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll)

using TScrollEvent = TEvent<void(TObject* Sender, TScrollCode ScrollCode, int32_t& ScrollPos)>;

class TScrollBar : public TWinControl {
  KIV_CLASS(TScrollBar, TWinControl)
public:
  explicit TScrollBar(TComponent* owner);
  ~TScrollBar() override;
  void BeforeDestruction() override;

  TScrollBarKind Kind() const { return fKind; }
  void SetKind(TScrollBarKind value);
  int32_t Min() const { return fMin; }
  // Min, Max and Position all go through SetParams, so each can throw outside loading when the
  // result would be out of range. To move a range of 0..100 to 150..200, set Max before Min.
  void SetMin(int32_t value) { SetParams(fPosition, value, fMax); }
  int32_t Max() const { return fMax; }
  void SetMax(int32_t value) { SetParams(fPosition, fMin, value); }
  int32_t Position() const { return fPosition; }
  void SetPosition(int32_t value) { SetParams(value, fMin, fMax); }
  int32_t SmallChange() const { return fSmallChange; }
  // SmallChange and LargeChange are stored unchecked; they are the steps DoScroll adds for line
  // and page codes.
  void SetSmallChange(int32_t value) { fSmallChange = value; }
  int32_t LargeChange() const { return fLargeChange; }
  void SetLargeChange(int32_t value) { fLargeChange = value; }
  int32_t PageSize() const { return fPageSize; }
  void SetPageSize(int32_t value);
  // Sets position and range at once (EInvalidOperation for Min > Max).
  void SetParams(int32_t position, int32_t min, int32_t max);

  // OnChange fires from Change when SetParams moves Position outside loading; SBM_SETPOS does not
  // fire it.
  TNotifyEvent OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent value) { fOnChange = std::move(value); }
  TScrollEvent OnScroll() const { return fOnScroll; }
  void SetOnScroll(TScrollEvent value) { fOnScroll = std::move(value); }

protected:
  virtual void Change();
  // Fires OnScroll, which may change the position about to be taken.
  virtual void Scroll(TScrollCode scrollCode, int32_t& scrollPos);
  void CreateParams(TCreateParams& params) override;
  void DefaultHandler(TMessage& message) override;
  void PaintWindow(HDC dc) override;
  void CNHScroll(TWMScroll& message);
  void CNVScroll(TWMScroll& message);
  void CMEnabledChanged(TMessage& message);
  void WMEraseBkgnd(TWMEraseBkgnd& message);
  void Loaded() override;
  // Turns a scroll message into a position: OnScroll, then Position.
  void DoScroll(TWMScroll& message);

private:
  // Names the part of the bar under a point; fPressed keeps the part where a press began.
  enum THit : uint8_t { hNone, hLineUp, hLineDown, hPageUp, hPageDown, hThumb };
  bool Vertical() const { return fKind == sbVertical; }
  int32_t Length() const;
  int32_t Thickness() const;
  void ThumbGeometry(int32_t& start, int32_t& size) const;
  THit HitTest(TPoint p) const;
  void SendScroll(uint16_t code, int32_t pos);
  void StartRepeat(uint32_t delay);
  void StopRepeat();
  void RepeatPress();
  int32_t PosFromThumb(int32_t along) const;

  TScrollBarKind fKind = sbHorizontal;
  int32_t fMin = 0;
  int32_t fMax = 100;
  int32_t fPosition = 0;
  int32_t fSmallChange = 1;
  int32_t fLargeChange = 1;
  int32_t fPageSize = 0;
  // hNone means no press is held; any other value means the bar holds mouse capture.
  THit fPressed = hNone;
  bool fHot = false;
  // The distance from the thumb's leading edge to the point where it was grabbed.
  int32_t fDragOffset = 0;
  // The position the dragged thumb shows while fTracking is set. It can differ from fPosition when
  // OnScroll changes that.
  int32_t fTrackPos = 0;
  bool fTracking = false;
  // Whether the repeat timer is set, so that StopRepeat kills only a live timer.
  bool fTimer = false;
  // The last mouse point, used to tell whether the pointer is still over the pressed part.
  TPoint fMouse;
  TNotifyEvent fOnChange;
  TScrollEvent fOnScroll;
};

}  // namespace plat
