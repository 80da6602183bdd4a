// Painting of TDBGrid: column titles, the indicator column (an arrow at the
// current record, an I-beam while it is edited, a star while it is
// inserted, a dot on chosen records), and the data cells, each painted
// from its own record of the link's window. The current cell (row with
// dgRowSelect) shows in the highlight colours while the grid has the focus
// or dgAlwaysShowSelection is on; chosen records always do.
#include <algorithm>

#include "platform/db/Fields.h"
#include "platform/dbctrls/DBGridsPrivate.h"
#include "platform/ui/WindowManager.h"

namespace plat {

namespace {

// Puts the link's active record back however painting a row ends.
class TActiveRecordScope {
public:
  // Copying is deleted so the old record is put back exactly once, when the scope ends.
  TActiveRecordScope(TDataLink& link, int32_t row) : fLink(link), fOld(link.ActiveRecord()) {
    link.SetActiveRecord(row);
  }
  ~TActiveRecordScope() { fLink.SetActiveRecord(fOld); }
  TActiveRecordScope(const TActiveRecordScope&) = delete;
  TActiveRecordScope& operator=(const TActiveRecordScope&) = delete;

private:
  TDataLink& fLink;
  int32_t fOld;
};

// The left edge of `text` aligned in `rect` with a margin of 2 pixels.
int32_t AlignedLeft(TCanvas& canvas, const TRect& rect, const std::string& text, TAlignment alignment) {
  switch (alignment) {
    // For a rect from 10 to 110 and a text width of 40: right alignment gives 110−40−3 = 67,
    // center gives 10+(100−40)/2 = 40, and left gives 12.
    case taRightJustify: return rect.Right - canvas.TextWidth(text) - 3;
    case taCenter: return rect.Left + (rect.Width() - canvas.TextWidth(text)) / 2;
    default: return rect.Left + 2;
  }
}

}  // namespace

void TCustomDBGrid::DrawCell(int32_t col, int32_t row, TRect rect, TGridDrawState state) {
  TCanvas& canvas = *Canvas();
  // With one title row, grid row 1 is data row 0.
  int32_t dataRow = row - TitleOffset();
  if (dataRow < 0) {
    // The title row above the indicator column stays blank.
    if (col >= IndicatorOffset()) DrawTitle(rect, ColumnAt(col));
    return;
  }
  if (col < IndicatorOffset()) {
    DrawIndicator(rect, dataRow);
    return;
  }
  TColumn* column = ColumnAt(col);
  // Rows past the link's record window are painted by TCustomGrid.
  if (!fDataLink->Active() || column == nullptr || dataRow >= fDataLink->RecordCount()) {
    TCustomGrid::DrawCell(col, row, rect, state);
    return;
  }
  TObjectGuard guard(this);
  // Fields now read the record of this row. The previous active record comes back on every return
  // path.
  TActiveRecordScope record(*fDataLink, dataRow);
  bool current = row == Row() && (col == Col() || fOptions.Contains(dgRowSelect));
  // Focus is judged by the window handle, not by Focused().
  bool focused = HandleAllocated() && GetFocus() == Handle();
  bool highlight = (current && (focused || fOptions.Contains(dgAlwaysShowSelection))) ||
                   (fOptions.Contains(dgMultiSelect) && fSelectedRows->CurrentRowSelected());
  // The cell under a visible editor is not highlighted.
  if (InplaceEditor() != nullptr && InplaceEditor()->Visible() && row == Row() && col == Col()) highlight = false;
  state -= gdSelected;
  // gdSelected is reset to the grid's own judgement before the cell is drawn.
  if (highlight) state += gdSelected;
  canvas.Font()->Assign(Font());
  if (highlight) {
    canvas.Brush()->SetColor(clHighlight);
    canvas.Font()->SetColor(clHighlightText);
  } else {
    canvas.Brush()->SetColor(column->Color());
  }
  if (DefaultDrawing()) DefaultDrawColumnCell(rect, col - IndicatorOffset(), column, state);
  // The event runs after the default drawing, so it can paint over it. It can also destroy the
  // grid, which the guard then catches.
  DrawColumnCell(rect, col - IndicatorOffset(), column, state);
  if (guard.Destroyed()) return;
  if (row == Row() && col == Col()) {
    TRect button = EditButtonRect();
    if (!button.Empty()) {
      // A raised button with three dots.
      canvas.Brush()->SetStyle(bsSolid);
      canvas.Brush()->SetColor(clBtnFace);
      canvas.FillRect(button);
      TRect edge = button;
      canvas.DrawEdge(edge, EDGE_RAISED, BF_RECT);
      canvas.Brush()->SetColor(clBtnText);
      int32_t cx = (button.Left + button.Right) / 2, cy = (button.Top + button.Bottom) / 2;
      // Three 2×2 dots at cx−4, cx and cx+4 on the button's centre line.
      for (int32_t dx : {-4, 0, 4}) canvas.FillRect({cx + dx - 1, cy, cx + dx + 1, cy + 2});
    }
  }
}

TRect TCustomDBGrid::EditButtonRect() const {
  TColumn* column = ColumnAt(Col());
  if (column == nullptr || column->ButtonStyle() != cbsEllipsis || !fDataLink->Active() ||
      !fOptions.Contains(dgEditing) || fOptions.Contains(dgRowSelect))
    return {};
  TRect cell = CellRect(Col(), Row());
  // A cell no wider than kEditButtonWidth gets no button at all.
  if (cell.Width() <= kEditButtonWidth) return {};
  // A strip kEditButtonWidth wide at the right edge of the current cell, the full height of the
  // cell.
  return {cell.Right - kEditButtonWidth, cell.Top, cell.Right, cell.Bottom};
}

void TCustomDBGrid::DefaultDrawColumnCell(const TRect& rect, int32_t dataCol, TColumn* column, TGridDrawState state) {
  (void)dataCol;
  (void)state;
  TCanvas& canvas = *Canvas();
  TField* field = column ? column->Field() : nullptr;
  std::string text = field ? field->DisplayText() : std::string();
  canvas.Brush()->SetStyle(bsSolid);
  // The fill uses the brush colour DrawCell set. The brush is then cleared so the text leaves the
  // fill showing, and made solid again afterwards.
  canvas.FillRect(rect);
  canvas.Brush()->SetStyle(bsClear);
  canvas.TextRect(rect, AlignedLeft(canvas, rect, text, column ? column->Alignment() : taLeftJustify), rect.Top + 2,
                  text);
  canvas.Brush()->SetStyle(bsSolid);
}

void TCustomDBGrid::DrawColumnCell(const TRect& rect, int32_t dataCol, TColumn* column, TGridDrawState state) {
  if (fOnDrawColumnCell) fOnDrawColumnCell(this, rect, dataCol, column, state);
}

void TCustomDBGrid::DrawTitle(const TRect& rect, TColumn* column) {
  TCanvas& canvas = *Canvas();
  // A null column paints nothing, not even the title's background.
  if (column == nullptr) return;
  TColumnTitle* title = column->Title();
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(title->Color());
  canvas.FillRect(rect);
  canvas.Font()->Assign(title->Font());
  std::string caption = title->Caption();
  canvas.Brush()->SetStyle(bsClear);
  canvas.TextRect(rect, AlignedLeft(canvas, rect, caption, title->Alignment()), rect.Top + 2, caption);
  canvas.Brush()->SetStyle(bsSolid);
}

void TCustomDBGrid::DrawIndicator(const TRect& rect, int32_t dataRow) {
  if (!fDataLink->Active() || dataRow >= fDataLink->RecordCount()) return;
  TCanvas& canvas = *Canvas();
  TDataSet* ds = LinkedDataSet();
  bool chosen = false;
  if (fOptions.Contains(dgMultiSelect) && fSelectedRows->Count() > 0) {
    // The scope ends before the current record is compared below, so ActiveRecord() is the real
    // one again by then.
    TActiveRecordScope record(*fDataLink, dataRow);
    chosen = fSelectedRows->CurrentRowSelected();
  }
  const int32_t cx = rect.Left + rect.Width() / 2, cy = rect.Top + rect.Height() / 2;
  canvas.Pen()->SetStyle(psSolid);
  canvas.Pen()->SetColor(clBlack);
  canvas.Pen()->SetWidth(1);
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(clBlack);
  if (dataRow == fDataLink->ActiveRecord()) {
    switch (ds->State()) {
      case dsEdit:
        // An I-beam: the record is being changed.
        canvas.FillRect({cx, cy - 4, cx + 1, cy + 5});
        canvas.FillRect({cx - 2, cy - 4, cx + 3, cy - 3});
        canvas.FillRect({cx - 2, cy + 4, cx + 3, cy + 5});
        break;
      case dsInsert:
        // A star: the record is new.
        canvas.FillRect({cx - 3, cy, cx + 4, cy + 1});
        canvas.FillRect({cx, cy - 3, cx + 1, cy + 4});
        for (int32_t d = 1; d <= 2; ++d) {
          canvas.FillRect({cx - d, cy - d, cx - d + 1, cy - d + 1});
          canvas.FillRect({cx + d, cy - d, cx + d + 1, cy - d + 1});
          canvas.FillRect({cx - d, cy + d, cx - d + 1, cy + d + 1});
          canvas.FillRect({cx + d, cy + d, cx + d + 1, cy + d + 1});
        }
        break;
      default:
        // An arrow pointing at the current record.
        canvas.Polygon({{cx - 2, cy - 4}, {cx + 2, cy}, {cx - 2, cy + 4}});
        break;
    }
    // A current record that is also chosen gets a small mark at the left edge next to its symbol.
    if (chosen) canvas.FillRect({rect.Left + 1, cy - 1, rect.Left + 3, cy + 1});
  } else if (chosen) {
    // A chosen record that is not current shows only a dot.
    canvas.Ellipse(cx - 2, cy - 2, cx + 3, cy + 3);
  }
}

}  // namespace plat
