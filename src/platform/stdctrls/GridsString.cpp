// TStringGrid: the text and object of each cell, kept sparsely (a cell is
// stored once it holds something), edited through the in-place editor,
// moved with its column or row, dropped when ColCount or RowCount shrinks
// past it; and TStringGridStrings, a column or row seen as a string list.
#include <algorithm>

#include "platform/stdctrls/Grids.h"

namespace plat {

// One column or row of a string grid seen as a string list. Its count is
// the grid's RowCount (ColCount); items cannot be inserted or deleted.
class TStringGridStrings : public TStrings {
  KIV_CLASS(TStringGridStrings, TStrings)
public:
  // A list only records the grid, the direction and the index; every read and write goes to the
  // grid's cells, so it always shows the current contents and stores nothing itself.
  TStringGridStrings(TStringGrid* grid, bool isCol, int32_t index) : fGrid(grid), fIsCol(isCol), fIndex(index) {}
  int Count() const override;
  int Add(const std::string& s) override;
  void Insert(int index, const std::string& s) override;
  void Delete(int index) override;
  void Clear() override;

protected:
  // For a column list the item index is the row (fIndex is the column); for a row list it is the
  // column.
  std::string Get(int index) const override;
  void Put(int index, const std::string& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* object) override;

private:
  TStringGrid* fGrid;
  bool fIsCol;
  int32_t fIndex;
};

KIV_IMPLEMENT_CLASS(TStringGridStrings)

KIV_BEGIN_CLASS(TStringGrid)
KIV_END_CLASS

namespace {

// Every bad column, row or list index in this file ends here as an EInvalidGridOperation.
[[noreturn]] void IndexError() { throw EInvalidGridOperation("Grid index out of range"); }

// Re-keys a map whose keys are indexes after the entry at `from` moved to `to`.
template <class M>
void MoveKey(M& map, int32_t from, int32_t to) {
  // Keys of a map cannot be changed in place, and shifting one key could land on a key not yet
  // visited, so the entries are rebuilt into a fresh map and swapped in.
  M moved;
  for (auto& [key, value] : map) {
    int32_t k = key;
    // With from 1 and to 3, key 1 becomes 3 and keys 2 and 3 become 1 and 2; with from 3 and to 1,
    // key 3 becomes 1 and keys 1 and 2 become 2 and 3; keys outside the span keep their place.
    if (k == from)
      k = to;
    else if (from < to && k > from && k <= to)
      --k;
    else if (from > to && k >= to && k < from)
      ++k;
    moved.emplace(k, std::move(value));
  }
  map.swap(moved);
}

}  // namespace

// -- TStringGridStrings --------------------------------------------------------------------

int TStringGridStrings::Count() const { return fIsCol ? fGrid->RowCount() : fGrid->ColCount(); }

std::string TStringGridStrings::Get(int index) const {
  return fIsCol ? fGrid->Cells(fIndex, index) : fGrid->Cells(index, fIndex);
}

void TStringGridStrings::Put(int index, const std::string& s) {
  if (fIsCol)
    fGrid->SetCells(fIndex, index, s);
  else
    fGrid->SetCells(index, fIndex, s);
}

TObject* TStringGridStrings::GetObject(int index) const {
  return fIsCol ? fGrid->Objects(fIndex, index) : fGrid->Objects(index, fIndex);
}

void TStringGridStrings::PutObject(int index, TObject* object) {
  if (fIsCol)
    fGrid->SetObjects(fIndex, index, object);
  else
    fGrid->SetObjects(index, fIndex, object);
}

// Fills the first empty cell of the list; a full list takes nothing more.
int TStringGridStrings::Add(const std::string& s) {
  // Returns the index of the first cell with empty text and no object, or -1 when every cell holds
  // something, since the list's length is fixed by the grid.
  for (int i = 0; i < Count(); ++i) {
    if (Get(i).empty() && GetObject(i) == nullptr) {
      Put(i, s);
      return i;
    }
  }
  return -1;
}

void TStringGridStrings::Insert(int, const std::string&) {
  throw EInvalidGridOperation("Cannot insert or delete rows from grid");
}

void TStringGridStrings::Delete(int) { throw EInvalidGridOperation("Cannot insert or delete rows from grid"); }

// Empties each cell of the column or row; StoreCell then drops the stored entries, so the grid
// keeps no record of them.
void TStringGridStrings::Clear() {
  for (int i = 0; i < Count(); ++i) {
    Put(i, std::string());
    PutObject(i, nullptr);
  }
}

// -- TStringGrid ---------------------------------------------------------------------------

TStringGrid::TStringGrid(TComponent* owner) : TDrawGrid(owner) {}

TStringGrid::~TStringGrid() = default;

// Checked against the current ColCount and RowCount, before anything is read or created.
void TStringGrid::CheckCell(int32_t col, int32_t row) const {
  if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) IndexError();
}

const TStringGrid::TCell* TStringGrid::FindCell(int32_t col, int32_t row) const {
  auto r = fCells.find(row);
  if (r == fCells.end()) return nullptr;
  auto c = r->second.find(col);
  return c == r->second.end() ? nullptr : &c->second;
}

// A null text or object pointer leaves that part of the cell as it was. fCells[row] and
// rowCells[col] may create entries, so a cell left with empty text and no object is erased again,
// and its row too when that row becomes empty; only cells holding something stay stored.
void TStringGrid::StoreCell(int32_t col, int32_t row, const std::string* text, TObject* const* object) {
  CheckCell(col, row);
  auto& rowCells = fCells[row];
  TCell& cell = rowCells[col];
  if (text != nullptr) cell.Text = *text;
  if (object != nullptr) cell.Object = *object;
  if (cell.Text.empty() && cell.Object == nullptr) {
    rowCells.erase(col);
    if (rowCells.empty()) fCells.erase(row);
  }
}

std::string TStringGrid::Cells(int32_t col, int32_t row) const {
  CheckCell(col, row);
  const TCell* cell = FindCell(col, row);
  return cell == nullptr ? std::string() : cell->Text;
}

void TStringGrid::SetCells(int32_t col, int32_t row, const std::string& value) {
  StoreCell(col, row, &value, nullptr);
  // The editor is refreshed only when it is visible over this very cell and shows different text.
  InvalidateCell(col, row);
  // The editor over this cell shows the new text.
  if (InplaceEditor() != nullptr && InplaceEditor()->Visible() && col == Col() && row == Row() &&
      InplaceEditor()->Text() != value)
    InvalidateEditor();
}

TObject* TStringGrid::Objects(int32_t col, int32_t row) const {
  CheckCell(col, row);
  const TCell* cell = FindCell(col, row);
  return cell == nullptr ? nullptr : cell->Object;
}

void TStringGrid::SetObjects(int32_t col, int32_t row, TObject* value) { StoreCell(col, row, nullptr, &value); }

// Each list is created on first request and kept per index, so repeated calls return the same
// object until SizeChanged drops that index.
TStrings* TStringGrid::Cols(int32_t index) {
  if (index < 0 || index >= ColCount()) IndexError();
  auto& list = fColLists[index];
  if (!list) list = std::make_unique<TStringGridStrings>(this, true, index);
  return list.get();
}

TStrings* TStringGrid::Rows(int32_t index) {
  if (index < 0 || index >= RowCount()) IndexError();
  auto& list = fRowLists[index];
  if (!list) list = std::make_unique<TStringGridStrings>(this, false, index);
  return list.get();
}

void TStringGrid::SetCols(int32_t index, TStrings* value) {
  TStrings* col = Cols(index);
  col->Clear();
  if (value == nullptr) return;
  // Clear runs first, so with RowCount 5 and a 3-item value cells 0 to 2 take the items and 3 and
  // 4 stay empty; with an 8-item value the last three items are ignored.
  for (int i = 0; i < std::min(value->Count(), col->Count()); ++i) {
    col->SetStrings(i, value->Strings(i));
    col->SetObjects(i, value->Objects(i));
  }
}

void TStringGrid::SetRows(int32_t index, TStrings* value) {
  TStrings* row = Rows(index);
  row->Clear();
  if (value == nullptr) return;
  for (int i = 0; i < std::min(value->Count(), row->Count()); ++i) {
    row->SetStrings(i, value->Strings(i));
    row->SetObjects(i, value->Objects(i));
  }
}

// Counts only cells that hold text or an object, since empty cells are never kept.
size_t TStringGrid::StoredCellCount() const {
  size_t n = 0;
  for (const auto& [row, cells] : fCells) n += cells.size();
  return n;
}

void TStringGrid::DrawCell(int32_t col, int32_t row, TRect rect, TGridDrawState state) {
  if (DefaultDrawing()) {
    const TCell* cell = FindCell(col, row);
    if (cell != nullptr && !cell->Text.empty()) {
      // The clear brush keeps the fill done before this call visible behind the text, which starts
      // 2 pixels inside the cell.
      Canvas()->Brush()->SetStyle(bsClear);
      Canvas()->TextRect(rect, rect.Left + 2, rect.Top + 2, cell->Text);
      Canvas()->Brush()->SetStyle(bsSolid);
    }
  }
  // Called after the default text, so whatever it draws lands on top of that text.
  TDrawGrid::DrawCell(col, row, rect, state);
}

// When OnGetEditText is set, its handler receives the stored text in value before value is
// returned to the editor.
std::string TStringGrid::GetEditText(int32_t col, int32_t row) {
  std::string value = Cells(col, row);
  if (OnGetEditText()) OnGetEditText()(this, col, row, value);
  return value;
}

// Writes through StoreCell rather than SetCells, so no editor refresh is asked for while the
// editor itself supplies the text.
void TStringGrid::SetEditText(int32_t col, int32_t row, const std::string& value) {
  StoreCell(col, row, &value, nullptr);
  InvalidateCell(col, row);
  TDrawGrid::SetEditText(col, row, value);
}

// Columns are the inner keys, so each row's map is re-keyed; RowMoved re-keys the outer map
// instead.
void TStringGrid::ColumnMoved(int32_t fromIndex, int32_t toIndex) {
  for (auto& [row, cells] : fCells) MoveKey(cells, fromIndex, toIndex);
  TDrawGrid::ColumnMoved(fromIndex, toIndex);
}

void TStringGrid::RowMoved(int32_t fromIndex, int32_t toIndex) {
  MoveKey(fCells, fromIndex, toIndex);
  TDrawGrid::RowMoved(fromIndex, toIndex);
}

void TStringGrid::SizeChanged(int32_t oldColCount, int32_t oldRowCount) {
  // Cells beyond the new counts go; the others stay where they are.
  if (RowCount() < oldRowCount) fCells.erase(fCells.lower_bound(RowCount()), fCells.end());
  // With ColCount cut to 4, columns 4 and up go from each row, and rows left with no cells are
  // removed to keep storage sparse.
  if (ColCount() < oldColCount) {
    for (auto it = fCells.begin(); it != fCells.end();) {
      it->second.erase(it->second.lower_bound(ColCount()), it->second.end());
      it = it->second.empty() ? fCells.erase(it) : std::next(it);
    }
  }
  // Lists for columns and rows that no longer exist are destroyed; lists of remaining indexes keep
  // reading through the grid.
  fColLists.erase(fColLists.lower_bound(ColCount()), fColLists.end());
  fRowLists.erase(fRowLists.lower_bound(RowCount()), fRowLists.end());
  TDrawGrid::SizeChanged(oldColCount, oldRowCount);
}

}  // namespace plat
