// The lookup controls: a list of the records of a second dataset (the list
// source) for choosing the key a field of the first one stores.
//
// ListSource names the list dataset, KeyField its key field (the value the
// data field stores) and ListField the field shown for each record. The
// control shows the list text of the record whose key equals the data
// field's value; choosing a record, when the data field can be edited,
// stores its key on UpdateRecord. A lookup field as DataField brings its
// own list dataset, key and result fields and stores into its key field.
// Typing a prefix selects the first record whose list text starts with it.
//
// TDBLookupListBox shows the list; TDBLookupComboBox drops it down. The
// older TDBLookupList and TDBLookupCombo behave the same and also answer to
// the older property names LookupSource, LookupField and LookupDisplay.
#pragma once

#include <memory>
#include <string>

#include "platform/db/DataSource.h"
#include "platform/stdctrls/StdComboBox.h"
#include "platform/stdctrls/StdListBox.h"

namespace plat {

namespace dbctrls {
class TLookupList;
}  // namespace dbctrls

class TDBLookupListBox : public TCustomListBox {
  KIV_CLASS(TDBLookupListBox, TCustomListBox)
public:
  explicit TDBLookupListBox(TComponent* owner);
  ~TDBLookupListBox() override;

  const std::string& DataField() const;
  void SetDataField(const std::string& value);
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* value);
  TDataSource* ListSource() const;
  void SetListSource(TDataSource* value);
  const std::string& KeyField() const;
  void SetKeyField(const std::string& value);
  const std::string& ListField() const;
  void SetListField(const std::string& value);
  bool ReadOnly() const;
  void SetReadOnly(bool value);
  // The chosen key as text ("" for none) and its list text.
  const std::string& KeyValue() const;
  void SetKeyValue(const std::string& value);
  std::string SelectedText() const;
  TField* Field() const;

protected:
  void Click() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void Notification(TComponent* component, TOperation operation) override;
  void CMExit(TMessage& message);
  void CMGetDataLink(TMessage& message);

private:
  void ListChanged();

  std::unique_ptr<dbctrls::TLookupList> fLookup;
};

class TDBLookupComboBox : public TCustomComboBox {
  KIV_CLASS(TDBLookupComboBox, TCustomComboBox)
public:
  explicit TDBLookupComboBox(TComponent* owner);
  ~TDBLookupComboBox() override;

  const std::string& DataField() const;
  void SetDataField(const std::string& value);
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* value);
  TDataSource* ListSource() const;
  void SetListSource(TDataSource* value);
  const std::string& KeyField() const;
  void SetKeyField(const std::string& value);
  const std::string& ListField() const;
  void SetListField(const std::string& value);
  bool ReadOnly() const;
  void SetReadOnly(bool value);
  int32_t DropDownRows() const { return DropDownCount(); }
  void SetDropDownRows(int32_t value) { SetDropDownCount(value); }
  const std::string& KeyValue() const;
  void SetKeyValue(const std::string& value);
  std::string SelectedText() const;
  TField* Field() const;

protected:
  void Click() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void Notification(TComponent* component, TOperation operation) override;
  void CMExit(TMessage& message);
  void CMGetDataLink(TMessage& message);

private:
  void ListChanged();

  std::unique_ptr<dbctrls::TLookupList> fLookup;
};

class TDBLookupList : public TDBLookupListBox {
  KIV_CLASS(TDBLookupList, TDBLookupListBox)
public:
  explicit TDBLookupList(TComponent* owner) : TDBLookupListBox(owner) {}
};

class TDBLookupCombo : public TDBLookupComboBox {
  KIV_CLASS(TDBLookupCombo, TDBLookupComboBox)
public:
  explicit TDBLookupCombo(TComponent* owner) : TDBLookupComboBox(owner) {}
};

}  // namespace plat
