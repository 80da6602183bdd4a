// The list behind the lookup controls: the keys and list texts of the list
// dataset's records, the data link of the stored field and the link that
// hears the list dataset change.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Set.h"
#include "platform/core/Strings.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Controls.h"

namespace plat::dbctrls {

class TLookupList {
public:
  // `changed` runs when the list, or the key to show, changed.
  TLookupList(TComponent* control, std::function<void()> changed);
  ~TLookupList();

  TFieldDataLink& DataLink() const { return *fDataLink; }
  TDataSource* ListSource() const { return fListSource; }
  void SetListSource(TDataSource* value);
  const std::string& KeyField() const { return fKeyField; }
  void SetKeyField(const std::string& value);
  const std::string& ListField() const { return fListField; }
  void SetListField(const std::string& value);
  const std::string& KeyValue() const { return fKeyValue; }
  // Sets the key to show (without touching the field).
  void SetKeyValue(const std::string& value);
  void Notification(TComponent* component, TOperation operation);

  const std::vector<std::string>& Texts() const { return fTexts; }
  // Index of the key shown in the list (-1 when not there).
  int32_t KeyIndex() const;
  // The list text of the key shown ("" when none).
  std::string KeyText() const;
  // The person chose row `index`: true when the record went to edit state
  // and its field took the row's key.
  bool Choose(int32_t index);
  // The person moved the selection to row `chosen`: false (after a beep)
  // when that choice cannot be stored, so the control shows the key again.
  bool AcceptChoice(int32_t chosen);
  // Whether a key that moves the selection may go on (false after a beep
  // when the field cannot change).
  bool AcceptKey(uint16_t key, TShiftState shift);
  // Whether a typed character may go on: typing searches the list, which is
  // a choice too; Escape puts the field's key back.
  bool AcceptChar(char32_t key);
  // Puts the record in edit state when the stored field can change.
  bool Edit();
  // Re-reads the list dataset's records.
  void Reload();

private:
  class TListLink;
  TDataSet* ListDataSet() const;
  TField* KeyTarget() const;
  void DataChange(TObject* sender);
  void UpdateData(TObject* sender);

  TComponent* fControl;
  std::function<void()> fChanged;
  std::unique_ptr<TFieldDataLink> fDataLink;
  std::unique_ptr<TListLink> fListLink;
  std::unique_ptr<TDataSource> fLookupSource;  // the list of a lookup field
  TDataSource* fListSource = nullptr;
  std::string fKeyField;
  std::string fListField;
  std::string fKeyValue;
  std::vector<std::string> fKeys;
  std::vector<std::string> fTexts;
  bool fLoading = false;
};

// Makes `items` hold `texts` (untouched when they already do).
void SyncItems(TStrings& items, const std::vector<std::string>& texts);

}  // namespace plat::dbctrls
