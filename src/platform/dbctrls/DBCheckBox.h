// TDBCheckBox: a check box showing whether its field holds one of the
// ValueChecked or ValueUnchecked values.
//
// Both are ';'-separated lists compared without letter case; a Boolean
// field is checked by its value. A null field, or a value in neither list,
// shows grayed. Toggling writes the first value of the matching list (or
// the Boolean) when the record is updated.
#pragma once

#include <memory>
#include <string>

#include "platform/db/DataSource.h"
#include "platform/stdctrls/StdButtons.h"

namespace plat {

class TDBCheckBox : public TCustomCheckBox {
  KIV_CLASS(TDBCheckBox, TCustomCheckBox)
public:
  explicit TDBCheckBox(TComponent* owner);
  ~TDBCheckBox() override;

  const std::string& DataField() const { return fDataLink->FieldName(); }
  void SetDataField(const std::string& value) { fDataLink->SetFieldName(value); }
  TDataSource* DataSource() const { return fDataLink->DataSource(); }
  void SetDataSource(TDataSource* value);
  bool ReadOnly() const { return fDataLink->ReadOnly(); }
  void SetReadOnly(bool value) { fDataLink->SetReadOnly(value); }
  const std::string& ValueChecked() const { return fValueCheck; }
  void SetValueChecked(const std::string& value);
  const std::string& ValueUnchecked() const { return fValueUncheck; }
  void SetValueUnchecked(const std::string& value);
  TField* Field() const { return fDataLink->Field(); }

protected:
  void Toggle() override;
  void KeyPress(char32_t& key) override;
  void Notification(TComponent* component, TOperation operation) override;
  void CMExit(TMessage& message);
  void CMGetDataLink(TMessage& message);

private:
  TCheckBoxState FieldState() const;
  void DataChange(TObject* sender);
  void UpdateData(TObject* sender);

  std::unique_ptr<TFieldDataLink> fDataLink;
  std::string fValueCheck = "True";
  std::string fValueUncheck = "False";
};

}  // namespace plat
