// TDBRadioGroup: a radio group choosing its field's value.
//
// Item i stands for Values[i] when that entry is set, else for its caption
// Items[i]. The field's text selects the item with that value (none when no
// item has it); choosing an item, when the field can be edited, writes its
// value back on UpdateRecord.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Strings.h"
#include "platform/db/DataSource.h"
#include "platform/stdctrls/ExtCtrls.h"

namespace plat {

class TDBRadioGroup : public TCustomRadioGroup {
  KIV_CLASS(TDBRadioGroup, TCustomRadioGroup)
public:
  explicit TDBRadioGroup(TComponent* owner);
  ~TDBRadioGroup() override;

  const std::string& DataField() const { return fDataLink->FieldName(); }
  void SetDataField(const std::string& value) { fDataLink->SetFieldName(value); }
  TDataSource* DataSource() const { return fDataLink->DataSource(); }
  void SetDataSource(TDataSource* value);
  bool ReadOnly() const { return fDataLink->ReadOnly(); }
  void SetReadOnly(bool value) { fDataLink->SetReadOnly(value); }
  TStrings* Values() const { return fValues.get(); }
  void SetValues(TStrings* value) { fValues->Assign(value); }
  // The value of the selected item ("" when none).
  const std::string& Value() const { return fValue; }
  void SetValue(const std::string& value);
  TField* Field() const { return fDataLink->Field(); }

protected:
  bool CanModify() override;
  void Click() override;
  void KeyPress(char32_t& key) override;
  void Notification(TComponent* component, TOperation operation) override;
  void CMExit(TMessage& message);
  void CMGetDataLink(TMessage& message);

private:
  std::string ButtonValue(int32_t index) const;
  void DataChange(TObject* sender);
  void ListChanged(TObject* sender);
  void UpdateData(TObject* sender);

  std::unique_ptr<TFieldDataLink> fDataLink;
  std::unique_ptr<TStringList> fValues;
  TNotifyEvent fItemsChange;  // the group's own handler of its captions
  std::string fValue;
  bool fInSetValue = false;
};

}  // namespace plat
