// Painting of the horizontal record grid: field labels in the title column,
// the record indicator, the data cells of every buffered record in the
// field's alignment (the selected one in highlight colours) and the
// highlight lines of the fixed cells.
#include <algorithm>

#include "grids/Kivhgrid.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Forms.h"

namespace kiv {

using namespace plat;

namespace {

// Text flags of an alignment. Data and labels are shown as they are: an
// ampersand never turns into an underline.
uint32_t AlignmentFlags(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify: return DT_RIGHT | DT_NOPREFIX;
    case taCenter: return DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
    default: return DT_LEFT | DT_NOPREFIX;
  }
}

}  // namespace

// The cell is filled with the brush and the text written into it 2 pixels in
// from the top left and 1 from the bottom right, clipped there.
void TCustomHDBGrid::WriteText(TCanvas& canvas, const TRect& rect, const std::string& text, uint32_t flags) {
  canvas.Brush()->SetStyle(bsSolid);
  canvas.FillRect(rect);
  TRect inner{rect.Left + 2, rect.Top + 2, rect.Right - 1, rect.Bottom - 1};
  if (inner.Right <= inner.Left || inner.Bottom <= inner.Top || text.empty()) return;
  canvas.Brush()->SetStyle(bsClear);
  canvas.DrawText(text, inner, flags);
  canvas.Brush()->SetStyle(bsSolid);
}

void TCustomHDBGrid::DefaultDrawDataCell(const TRect& rect, TField* field, TGridDrawState) {
  std::string text = field != nullptr ? field->DisplayText() : std::string();
  uint32_t flags = AlignmentFlags(field != nullptr ? field->Alignment() : taLeftJustify);
  if (fOptions.Contains(hdgWordWrap)) flags |= DT_WORDBREAK;
  WriteText(*Canvas(), rect, text, flags);
}

void TCustomHDBGrid::DrawDataCell(const TRect& rect, TField* field, TGridDrawState state) {
  if (fOnDrawDataCell) fOnDrawDataCell(this, rect, field, state);
}

bool TCustomHDBGrid::HighlightCell(int32_t, int32_t, const std::string&, TGridDrawState state) {
  bool selected = state.Contains(gdSelected) || state.Contains(gdFocused);
  return selected && (fOptions.Contains(hdgAlwaysShowSelection) || Focused());
}

void TCustomHDBGrid::DrawCell(int32_t col, int32_t row, TRect rect, TGridDrawState state) {
  TCanvas& canvas = *Canvas();
  const bool fixed = state.Contains(gdFixed);
  canvas.Font()->Assign(fixed ? fTitleFont.get() : Font());
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(fixed ? fFixedBackground : Color());
  const int32_t c = col - fTitleOffset;
  const int32_t r = row - fIndicatorOffset;
  TObjectGuard guard(this);
  if (c < 0) {
    TField* field = GetRowField(r);
    if (field != nullptr)
      WriteText(canvas, rect, field->DisplayLabel(), AlignmentFlags(fAlignTitles));
    else
      WriteText(canvas, rect, std::string(), AlignmentFlags(taLeftJustify));
  } else if (!fDataLink->Active()) {
    canvas.FillRect(rect);
  } else if (r < 0) {
    canvas.FillRect(rect);
    if (c == fDataLink->ActiveRecord()) {
      TDataSetState dsState = fDataLink->DataSet()->State();
      int index = dsState == dsEdit ? 1 : dsState == dsInsert ? 2 : 0;
      int32_t x = (rect.Left + rect.Right - fIndicators->Width()) / 2;
      int32_t y = (rect.Top + rect.Bottom - fIndicators->Height()) / 2;
      fIndicators->Draw(&canvas, x, y, index);
      fIndicatorCol = col;
    }
  } else {
    const int32_t saved = fDataLink->ActiveRecord();
    fDataLink->SetActiveRecord(c);
    bool highlight = false;
    try {
      TField* field = GetRowField(r);
      std::string value = field != nullptr ? field->DisplayText() : std::string();
      highlight = HighlightCell(c, r, value, state);
      if (highlight) {
        canvas.Brush()->SetColor(clHighlight);
        canvas.Font()->SetColor(clHighlightText);
      }
      if (fDefaultDrawing) DefaultDrawDataCell(rect, field, state);
      DrawDataCell(rect, field, state);
    } catch (...) {
      if (!guard.Destroyed()) fDataLink->SetActiveRecord(saved);
      throw;
    }
    if (guard.Destroyed()) return;
    fDataLink->SetActiveRecord(saved);
    TCustomForm* form = GetParentForm(this);
    if (fDefaultDrawing && highlight && !Designing() && form != nullptr && form->ActiveControl() == this)
      canvas.DrawFocusRect(rect);
  }
  if (fixed && fOptions.Contains(hdgColLines) && fOptions.Contains(hdgRowLines)) {
    canvas.Pen()->SetStyle(psSolid);
    canvas.Pen()->SetWidth(1);
    canvas.Pen()->SetColor(clBtnHighlight);
    canvas.MoveTo(rect.Left, rect.Bottom - 1);
    canvas.LineTo(rect.Left, rect.Top);
    canvas.LineTo(rect.Right, rect.Top);
  }
}

}  // namespace kiv
