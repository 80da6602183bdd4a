// TPicture: holds any graphic (bitmap, icon, metafile) and streams it.
//
// The picture owns its graphic. Assigning a graphic copies it into a new
// graphic of the same class; Bitmap(), Icon() and Metafile() return the
// graphic as that class, replacing it with an empty one of the class when it
// is something else (the classic rule). Files are loaded by extension. In
// form streams the picture is the binary "Data" property: the graphic's class
// name as a short string, then the graphic's own data.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Event.h"
#include "platform/core/Persistent.h"
#include "platform/core/Stream.h"
#include "platform/gfx/Graphic.h"

namespace plat {

class TBitmap;
class TIcon;
class TMetafile;

class TPicture : public TPersistent {
  KIV_CLASS(TPicture, TPersistent)
public:
  TPicture();
  ~TPicture() override;
  void Assign(TPersistent* source) override;

  TGraphic* Graphic() const { return fGraphic.get(); }
  // Copies `value` (nullptr clears the picture).
  void SetGraphic(TGraphic* value);
  TBitmap* Bitmap();
  void SetBitmap(TBitmap* value);
  TIcon* Icon();
  void SetIcon(TIcon* value);
  TMetafile* Metafile();
  void SetMetafile(TMetafile* value);
  int32_t Width() const;
  int32_t Height() const;

  // Loads by extension (EInvalidGraphic "Unknown picture file extension (.xyz)").
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);

  TNotifyEvent OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent handler) { fOnChange = std::move(handler); }

  // The "Data" form: class name then the graphic's data.
  void ReadData(TStream& stream);
  void WriteData(TStream& stream);

protected:
  void AssignTo(TPersistent* dest) override;
  void DefineProperties(TFiler& filer) override;
  virtual void Changed();

private:
  void TakeGraphic(std::unique_ptr<TGraphic> graphic);
  void GraphicChanged(TObject*);

  std::unique_ptr<TGraphic> fGraphic;
  TNotifyEvent fOnChange;
};

}  // namespace plat
