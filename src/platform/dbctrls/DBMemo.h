// TDBMemo: the multi-line edit of a memo (or any text) field.
//
// A memo field's text is read when the record changes while AutoDisplay is
// on; with it off the memo shows "(label)" until a double click or Enter
// loads it (LoadMemo), so browsing does not read every blob. Editing follows
// TDBEdit: the first change asks the link to edit, Escape puts the field's
// text back, leaving writes it and a refused value keeps the focus.
#pragma once

#include <memory>
#include <string>

#include "platform/db/DataSource.h"
#include "platform/stdctrls/StdMemo.h"

namespace plat {

class TDBMemo : public TCustomMemo {
  KIV_CLASS(TDBMemo, TCustomMemo)
public:
  explicit TDBMemo(TComponent* owner);
  ~TDBMemo() override;

  const std::string& DataField() const { return fDataLink->FieldName(); }
  void SetDataField(const std::string& value) { fDataLink->SetFieldName(value); }
  TDataSource* DataSource() const { return fDataLink->DataSource(); }
  void SetDataSource(TDataSource* value);
  bool ReadOnly() const { return fDataLink->ReadOnly(); }
  void SetReadOnly(bool value) { fDataLink->SetReadOnly(value); }
  bool AutoDisplay() const { return fAutoDisplay; }
  void SetAutoDisplay(bool value);
  TField* Field() const { return fDataLink->Field(); }
  // Reads the memo field's text into the memo (when not yet loaded).
  void LoadMemo();

protected:
  void Change() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void CMEnter(TMessage& message);
  void CMExit(TMessage& message);
  void CMGetDataLink(TMessage& message);
  void WMCut(TMessage& message);
  void WMPaste(TMessage& message);
  void WMLButtonDblClk(TWMMouse& message);

private:
  bool IsBlobField() const;
  void DataChange(TObject* sender);
  void EditingChange(TObject* sender);
  void UpdateData(TObject* sender);
  void SetFocused(bool value);

  std::unique_ptr<TFieldDataLink> fDataLink;
  bool fAutoDisplay = true;
  bool fFocused = false;
  bool fMemoLoaded = false;
  bool fLoadedByReturn = false;
};

}  // namespace plat
