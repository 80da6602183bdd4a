// TGraphic and the registry of graphic file formats.
#include "platform/gfx/Graphic.h"

#include <algorithm>

#include "platform/core/Filer.h"
#include "platform/core/Text.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Icon.h"
#include "platform/gfx/Metafile.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TGraphic)

void TGraphic::SetTransparent(bool value) {
  // Returning early leaves OnChange and Modified untouched when nothing changes.
  if (value == fTransparent) return;
  fTransparent = value;
  Changed();
}

// Setting true goes through Changed, so it also fires OnChange; setting false only clears the
// flag.
void TGraphic::SetModified(bool value) {
  if (value)
    Changed();
  else
    fModified = false;
}

void TGraphic::Changed() {
  // The flag is set before the handler runs, so the handler already sees Modified as true.
  fModified = true;
  if (fOnChange) fOnChange(this);
}

void TGraphic::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TGraphic::SaveToFile(const std::string& fileName) {
  TMemoryStream memory;
  // The graphic is written to memory first, so if SaveToStream throws, no file is written.
  SaveToStream(memory);
  WriteFileBytes(fileName, memory.Bytes());
}

bool TGraphic::Snapshot(TCanvasCall&) const { return false; }

void TGraphic::ReadData(TStream& stream) { LoadFromStream(stream); }
void TGraphic::WriteData(TStream& stream) { SaveToStream(stream); }

bool TGraphic::Equals(TGraphic* other) {
  if (!other || other->ClassType().Name != ClassType().Name) return false;
  // Two empty graphics of the same class are equal, and an empty one never equals a non-empty one;
  // neither case is serialised.
  if (Empty() || other->Empty()) return Empty() && other->Empty();
  TMemoryStream a, b;
  WriteData(a);
  other->WriteData(b);
  return a.Bytes() == b.Bytes();
}

void TGraphic::DefineProperties(TFiler& filer) {
  bool hasData;
  // Inside an inherited form the Data property is written only when it differs from the ancestor's
  // graphic; otherwise only when the graphic has content.
  if (auto* ancestor = ObjectCast<TGraphic>(filer.Ancestor()))
    hasData = !Equals(ancestor);
  else
    hasData = !Empty();
  filer.DefineBinaryProperty(
      "Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); }, hasData);
}

namespace {
std::vector<TGraphicFormat>& Formats() {
  // Built on first use; wmf and kmf both map to TMetafile.
  static std::vector<TGraphicFormat> formats = [] {
    std::vector<TGraphicFormat> f;
    f.push_back({"bmp", "Bitmaps", &TBitmap::StaticClass()});
    f.push_back({"ico", "Icons", &TIcon::StaticClass()});
    f.push_back({"wmf", "Metafiles", &TMetafile::StaticClass()});
    f.push_back({"kmf", "Metafiles", &TMetafile::StaticClass()});
    return f;
  }();
  return formats;
}
std::string LowerExt(std::string e) {
  // Drops one leading dot and lowers the case: ".BMP" becomes "bmp".
  if (!e.empty() && e[0] == '.') e.erase(0, 1);
  return LowerCase(e);
}
}  // namespace

void RegisterGraphicFormat(const std::string& extension, const std::string& description, const TClassInfo& cls) {
  std::string ext = LowerExt(extension);
  auto& f = Formats();
  // An extension already present keeps its place in the list, so the filter order stays the same;
  // only its description and class are replaced.
  for (auto& x : f)
    if (x.Extension == ext) {
      x.Description = description;
      x.GraphicClass = &cls;
      return;
    }
  f.push_back({ext, description, &cls});
}

const TClassInfo* GraphicClassForExtension(const std::string& extension) {
  std::string ext = LowerExt(extension);
  for (auto& x : Formats())
    if (x.Extension == ext) return x.GraphicClass;
  return nullptr;
}

const std::vector<TGraphicFormat>& GraphicFormats() { return Formats(); }

std::string GraphicFilter(const TClassInfo& baseClass) {
  std::string all, parts;
  for (auto& x : Formats()) {
    if (!x.GraphicClass->InheritsFrom(baseClass)) continue;
    std::string mask = "*." + x.Extension;
    all += (all.empty() ? "" : ";") + mask;
    parts += "|" + x.Description + " (" + mask + ")|" + mask;
  }
  // With no matching format the result is "All ()|".
  return "All (" + all + ")|" + all + parts;
}

}  // namespace plat
