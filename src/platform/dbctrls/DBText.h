// TDBText: a label showing the display text of one field.
#pragma once

#include <memory>
#include <string>

#include "platform/db/DataSource.h"
#include "platform/stdctrls/StdLabel.h"

namespace plat {

// A read-only data label: its caption follows the bound field's DisplayText, and it never edits
// the field.
class TDBText : public TCustomLabel {
  KIV_CLASS(TDBText, TCustomLabel)
public:
  explicit TDBText(TComponent* owner);
  ~TDBText() override;

  const std::string& DataField() const { return fDataLink->FieldName(); }
  void SetDataField(const std::string& value) { fDataLink->SetFieldName(value); }
  TDataSource* DataSource() const { return fDataLink->DataSource(); }
  void SetDataSource(TDataSource* value);
  TField* Field() const { return fDataLink->Field(); }

protected:
  // Returns the field text when painting a replicated copy, otherwise the caption.
  std::string GetLabelText() override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void CMGetDataLink(TMessage& message);

private:
  void DataChange(TObject* sender);
  std::string FieldText() const;

  // Created in the constructor. Notification still tests it before use.
  std::unique_ptr<TFieldDataLink> fDataLink;
};

}  // namespace plat
