// TDBListBox and TDBComboBox: lists of fixed choices for one field.
//
// The list box selects the item whose text equals the field's text; the
// combo box shows the field's text in its edit (or, as a drop-down list,
// selects the matching item). Choosing an item or typing, when the field
// can be edited, changes the field on UpdateRecord; a key that would change
// a field that cannot be edited beeps and is dropped; Escape puts the
// field's value back.
#pragma once

#include <memory>
#include <string>

#include "platform/db/DataSource.h"
#include "platform/stdctrls/StdComboBox.h"
#include "platform/stdctrls/StdListBox.h"

namespace plat {

class TDBListBox : public TCustomListBox {
  KIV_CLASS(TDBListBox, TCustomListBox)
public:
  explicit TDBListBox(TComponent* owner);
  ~TDBListBox() override;

  const std::string& DataField() const { return fDataLink->FieldName(); }
  void SetDataField(const std::string& value) { fDataLink->SetFieldName(value); }
  TDataSource* DataSource() const { return fDataLink->DataSource(); }
  void SetDataSource(TDataSource* value);
  bool ReadOnly() const { return fDataLink->ReadOnly(); }
  void SetReadOnly(bool value) { fDataLink->SetReadOnly(value); }
  TField* Field() const { return fDataLink->Field(); }

protected:
  void Click() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void Notification(TComponent* component, TOperation operation) override;
  void CMExit(TMessage& message);
  void CMGetDataLink(TMessage& message);
  void WMLButtonDown(TWMMouse& message);

private:
  void DataChange(TObject* sender);
  void UpdateData(TObject* sender);

  std::unique_ptr<TFieldDataLink> fDataLink;
};

class TDBComboBox : public TCustomComboBox {
  KIV_CLASS(TDBComboBox, TCustomComboBox)
public:
  explicit TDBComboBox(TComponent* owner);
  ~TDBComboBox() override;

  const std::string& DataField() const { return fDataLink->FieldName(); }
  void SetDataField(const std::string& value) { fDataLink->SetFieldName(value); }
  TDataSource* DataSource() const { return fDataLink->DataSource(); }
  void SetDataSource(TDataSource* value);
  bool ReadOnly() const { return fDataLink->ReadOnly(); }
  void SetReadOnly(bool value) { fDataLink->SetReadOnly(value); }
  TField* Field() const { return fDataLink->Field(); }

protected:
  void Change() override;
  void Click() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void Notification(TComponent* component, TOperation operation) override;
  void CMExit(TMessage& message);
  void CMGetDataLink(TMessage& message);

private:
  std::string ComboText() const;
  void SetComboText(const std::string& value);
  void DataChange(TObject* sender);
  void UpdateData(TObject* sender);

  std::unique_ptr<TFieldDataLink> fDataLink;
  bool fSettingText = false;
};

}  // namespace plat
