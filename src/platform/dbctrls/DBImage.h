// TDBImage: the picture held in a graphic (or blob) field.
//
// With AutoDisplay on the picture is read whenever the record changes; off,
// the control shows "(label)" until a double click or Enter reads it
// (LoadPicture). The picture is drawn centred (Center) or stretched to the
// client area (Stretch). Cut, copy and paste go through the clipboard as
// bitmaps; cut and paste, like Delete, edit the field when it can be
// edited, and the new picture is written back on UpdateRecord. Escape puts
// the field's picture back.
#pragma once

#include <memory>
#include <string>

#include "platform/db/DataSource.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/Controls.h"

namespace plat {

class TDBImage : public TCustomControl {
  KIV_CLASS(TDBImage, TCustomControl)
public:
  explicit TDBImage(TComponent* owner);
  ~TDBImage() override;

  const std::string& DataField() const { return fDataLink->FieldName(); }
  void SetDataField(const std::string& value) { fDataLink->SetFieldName(value); }
  TDataSource* DataSource() const { return fDataLink->DataSource(); }
  void SetDataSource(TDataSource* value);
  bool ReadOnly() const { return fDataLink->ReadOnly(); }
  void SetReadOnly(bool value) { fDataLink->SetReadOnly(value); }
  bool AutoDisplay() const { return fAutoDisplay; }
  void SetAutoDisplay(bool value);
  TBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  bool Center() const { return fCenter; }
  void SetCenter(bool value);
  bool Stretch() const { return fStretch; }
  void SetStretch(bool value);
  bool QuickDraw() const { return fQuickDraw; }
  void SetQuickDraw(bool value) { fQuickDraw = value; }
  TPicture* Picture() const { return fPicture.get(); }
  void SetPicture(TPicture* value) { fPicture->Assign(value); }
  TField* Field() const { return fDataLink->Field(); }

  // Reads the field's picture (when not yet read).
  void LoadPicture();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();

protected:
  void CreateParams(TCreateParams& params) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Paint() override;
  void CMExit(TMessage& message);
  void CMGetDataLink(TMessage& message);
  void WMLButtonDown(TWMMouse& message);
  void WMLButtonDblClk(TWMMouse& message);
  void WMCut(TMessage& message);
  void WMCopy(TMessage& message);
  void WMPaste(TMessage& message);

private:
  TRect DestRect() const;
  void DataChange(TObject* sender);
  void PictureChanged(TObject* sender);
  void UpdateData(TObject* sender);

  std::unique_ptr<TFieldDataLink> fDataLink;
  std::unique_ptr<TPicture> fPicture;
  TBorderStyle fBorderStyle = bsSingle;
  bool fAutoDisplay = true;
  bool fCenter = true;
  bool fStretch = false;
  bool fQuickDraw = true;
  bool fPictureLoaded = false;
};

}  // namespace plat
