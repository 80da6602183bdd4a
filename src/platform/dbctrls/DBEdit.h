// TDBEdit: the single-line edit of one field of a data source.
//
// Design note
// -----------
// Data-aware controls hold a private TFieldDataLink and publish DataSource,
// DataField and ReadOnly (the link's). They answer CM_GETDATALINK with the
// link, so code that only knows the control (a navigation panel following
// the focus, a labelled control captioning itself) reaches the field.
//
// Unfocused, the edit shows the field's display text; focused and
// modifiable, its edit text. The edit window stays read-only until the
// dataset is editing: the first key, cut or paste that would change the text
// asks the link to edit (the source's AutoEdit decides), and a change the
// field cannot take beeps and is dropped. The field's EditMask, Size (as
// MaxLength of string fields), Alignment (when unfocused) and IsValidChar
// apply. The text goes back to the field on UpdateRecord (the dataset asks
// before posting) and when the focus leaves; a value the field rejects
// keeps the focus and the person's text. Escape puts the field's value back.
#pragma once

#include <memory>
#include <string>

#include "platform/db/DataSource.h"
#include "platform/stdctrls/Mask.h"

namespace plat {

class TDBEdit : public TCustomMaskEdit {
  KIV_CLASS(TDBEdit, TCustomMaskEdit)
public:
  explicit TDBEdit(TComponent* owner);
  ~TDBEdit() override;

  const std::string& DataField() const { return fDataLink->FieldName(); }
  void SetDataField(const std::string& value) { fDataLink->SetFieldName(value); }
  TDataSource* DataSource() const { return fDataLink->DataSource(); }
  void SetDataSource(TDataSource* value);
  // The link's read-only flag (the edit window's own follows the dataset).
  bool ReadOnly() const { return fDataLink->ReadOnly(); }
  void SetReadOnly(bool value) { fDataLink->SetReadOnly(value); }
  TField* Field() const { return fDataLink->Field(); }

protected:
  void Change() override;
  bool EditCanModify() override;
  void Reset() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void PaintWindow(HDC dc) override;
  void CMEnter(TMessage& message);
  void CMExit(TMessage& message);
  void CMGetDataLink(TMessage& message);
  void WMCut(TMessage& message);
  void WMPaste(TMessage& message);
  TFieldDataLink* DataLink() const { return fDataLink.get(); }

private:
  void DataChange(TObject* sender);
  void EditingChange(TObject* sender);
  void UpdateData(TObject* sender);
  void SetFocused(bool value);
  void SetEditReadOnly();

  std::unique_ptr<TFieldDataLink> fDataLink;
  TAlignment fAlignment = taLeftJustify;
  bool fFocused = false;
};

}  // namespace plat
