// TRecordingCanvas and the text form of canvas call records.
#include "platform/gfx/RecordingCanvas.h"

#include <sstream>

namespace plat {

KIV_IMPLEMENT_CLASS(TRecordingCanvas)

TRecordingCanvas::TRecordingCanvas() { SetRecorder(this); }
// Both constructors register the canvas as its own recorder, so every call lands in fCalls.
TRecordingCanvas::TRecordingCanvas(TSurface* surface) : TCanvas(surface) { SetRecorder(this); }

std::vector<TCanvasCall> TRecordingCanvas::CallsOf(TCanvasOp op) const {
  std::vector<TCanvasCall> out;
  for (const auto& c : fCalls)
    if (c.Op == op) out.push_back(c);
  return out;
}

std::string TRecordingCanvas::Log() const {
  std::string out;
  for (const auto& c : fCalls) out += c.ToString() + "\n";
  return out;
}

const char* TCanvasCall::OpName() const {
  // Names are cached per op on first use, so the returned pointer stays valid; the array covers
  // the ops up to coRestoreDC.
  static std::string names[coRestoreDC + 1];
  std::string& n = names[Op];
  // substr(2) drops the two-letter prefix of the enum name; for example, coFillRect becomes
  // FillRect.
  if (n.empty()) n = EnumInfoOf(static_cast<TCanvasOp*>(nullptr)).Name(Op).substr(2);
  return n.c_str();
}

std::string TCanvasCall::ToString() const {
  std::ostringstream s;
  s << OpName() << "(";
  bool first = true;
  // Puts a comma before every item except the first, across the rectangle, arguments, points and
  // text.
  auto sep = [&] {
    if (!first) s << ",";
    first = false;
  };
  // The rectangle is printed when it is not empty, and always for the ops that take one, so an
  // empty rectangle of those ops still appears.
  if (!Rect.Empty() || Op == coFillRect || Op == coFrameRect || Op == coDrawText || Op == coDrawEdge) {
    sep();
    s << Rect.Left << "," << Rect.Top << "," << Rect.Right << "," << Rect.Bottom;
  }
  for (int32_t a : Args) {
    sep();
    s << a;
  }
  for (const TPoint& p : Points) {
    sep();
    s << "(" << p.X << "," << p.Y << ")";
  }
  if (!Text.empty()) {
    sep();
    s << "\"" << Text << "\"";
  }
  s << ")";
  // Flags appear only when either one is non-zero. The tool state follows every call, so two logs
  // can be compared line by line.
  if (Flags || Flags2) s << " flags=" << Flags << "/" << Flags2;
  s << " pen=" << ColorToString(Pen.Color) << "/" << Pen.Width << "/"
    << EnumInfoOf(static_cast<TPenStyle*>(nullptr)).Name(Pen.Style) << "/"
    << EnumInfoOf(static_cast<TPenMode*>(nullptr)).Name(Pen.Mode);
  s << " brush=" << ColorToString(Brush.Color) << "/" << EnumInfoOf(static_cast<TBrushStyle*>(nullptr)).Name(Brush.Style)
    << (Brush.Pattern ? "/pattern" : "");
  s << " font=" << Font.Name << "/" << Font.Height << "/" << ColorToString(Font.Color) << "/"
    << SetToString(EnumInfoOf(static_cast<TFontStyle*>(nullptr)), Font.Style.Mask());
  if (Font.Escapement) s << "/esc" << Font.Escapement;
  return s.str();
}

}  // namespace plat
