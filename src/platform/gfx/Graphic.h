// TGraphic: the base of bitmaps, icons and metafiles.
//
// Design note
// -----------
// A graphic knows its size, whether it is empty or transparent, how to draw
// itself on a canvas into a rectangle, and how to read and write itself as a
// stream (its file format) and as the binary "Data" property of form streams.
// Changes are announced through OnChange. Graphic classes register the file
// extensions they read (RegisterGraphicFormat), so TPicture can load a file
// by its extension.
//
// Readers of outside data (BMP, ICO, WMF) reject truncated, oversized or
// inconsistent input with EInvalidGraphic and a message that says what is
// wrong; they never read past the data they were given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Persistent.h"
#include "platform/core/Stream.h"
#include "platform/gfx/Geometry.h"

namespace plat {

class TCanvas;
struct TCanvasCall;

KIV_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
KIV_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);

class TGraphic : public TPersistent {
  KIV_CLASS(TGraphic, TPersistent)
public:
  TGraphic() = default;

  virtual bool Empty() const = 0;
  virtual int32_t Width() const = 0;
  virtual void SetWidth(int32_t value) = 0;
  virtual int32_t Height() const = 0;
  virtual void SetHeight(int32_t value) = 0;
  bool Transparent() const { return fTransparent; }
  virtual void SetTransparent(bool value);
  bool Modified() const { return fModified; }
  void SetModified(bool value);

  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) = 0;
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);

  TNotifyEvent OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent handler) { fOnChange = std::move(handler); }

protected:
  friend class TCanvas;
  friend class TPicture;
  // Paints the graphic scaled into `rect` (logical coordinates of `canvas`).
  virtual void Draw(TCanvas& canvas, const TRect& rect) = 0;
  virtual void Changed();
  void DefineProperties(TFiler& filer) override;
  // The "Data" property: by default the file format.
  virtual void ReadData(TStream& stream);
  virtual void WriteData(TStream& stream);
  // Compares the data of two graphics (for inherited forms).
  virtual bool Equals(TGraphic* other);
  // Fills the image of a recorded Draw call (Image, Mask, and Args[0] the
  // transparent pixel or -1); false for graphics whose drawing records its
  // own calls (metafiles).
  virtual bool Snapshot(TCanvasCall& call) const;

private:
  TNotifyEvent fOnChange;
  bool fTransparent = false;
  bool fModified = false;
};

// Graphic classes by file extension (lower case, without the dot).
struct TGraphicFormat {
  std::string Extension;
  std::string Description;
  const TClassInfo* GraphicClass = nullptr;
};
void RegisterGraphicFormat(const std::string& extension, const std::string& description, const TClassInfo& cls);
const TClassInfo* GraphicClassForExtension(const std::string& extension);
const std::vector<TGraphicFormat>& GraphicFormats();
// The classic filter text: "All (*.bmp;*.ico)|*.bmp;*.ico|Bitmaps (*.bmp)|*.bmp|...".
std::string GraphicFilter(const TClassInfo& baseClass);

}  // namespace plat
