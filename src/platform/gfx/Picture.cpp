// TPicture: ownership of one graphic, loading by extension and the "Data" property.
//
// Pictures go to and come from the clipboard by Assign: Clipboard().Assign(
// picture) puts a bitmap there as CF_BITMAP (the bitmap file) and CF_DIB in
// one change, a metafile as CF_ENHMETAFILE (its own record format), and
// leaves the clipboard as it was for an empty picture or another kind;
// picture.Assign(&Clipboard()) takes a bitmap (CF_DIB, else CF_BITMAP) or a
// metafile (CF_ENHMETAFILE, else a WMF in CF_METAFILEPICT) and raises
// EInvalidGraphic, leaving the picture alone, when the clipboard holds none.
#include "platform/gfx/Picture.h"

#include "platform/core/Clipboard.h"
#include "platform/core/Filer.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Icon.h"
#include "platform/gfx/Metafile.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TPicture)

namespace {

// A picture from the clipboard: a bitmap (CF_DIB, else CF_BITMAP) or a
// metafile (CF_ENHMETAFILE, else a WMF in CF_METAFILEPICT).
void AssignFromClipboard(TPicture& picture, TClipboard& clipboard) {
  std::string bytes;
  if (clipboard.GetData(CF_DIB, bytes)) {
    TBitmap bitmap;
    bitmap.LoadFromDIB(bytes.data(), bytes.size());
    picture.SetGraphic(&bitmap);
  } else if (clipboard.GetData(CF_BITMAP, bytes)) {
    TMemoryStream stream(std::move(bytes));
    TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    picture.SetGraphic(&bitmap);
  } else if (clipboard.GetData(CF_ENHMETAFILE, bytes) || clipboard.GetData(CF_METAFILEPICT, bytes)) {
    TMemoryStream stream(std::move(bytes));
    TMetafile metafile;
    metafile.LoadFromStream(stream);
    picture.SetGraphic(&metafile);
  } else {
    throw EInvalidGraphic("The clipboard holds no picture");
  }
}

}  // namespace

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::TakeGraphic(std::unique_ptr<TGraphic> graphic) {
  fGraphic = std::move(graphic);
  if (fGraphic) fGraphic->SetOnChange(TNotifyEvent(this, &TPicture::GraphicChanged));
  Changed();
}

void TPicture::GraphicChanged(TObject*) { Changed(); }

void TPicture::Changed() {
  if (fOnChange) fOnChange(this);
}

void TPicture::SetGraphic(TGraphic* value) {
  if (!value) {
    TakeGraphic(nullptr);
    return;
  }
  if (value == fGraphic.get()) return;
  std::unique_ptr<TGraphic> copy(static_cast<TGraphic*>(value->ClassType().Create()));
  copy->Assign(value);
  TakeGraphic(std::move(copy));
}

void TPicture::Assign(TPersistent* source) {
  if (source == nullptr) {
    SetGraphic(nullptr);
  } else if (auto* p = ObjectCast<TPicture>(source)) {
    SetGraphic(p->Graphic());
  } else if (auto* g = ObjectCast<TGraphic>(source)) {
    SetGraphic(g);
  } else if (auto* clipboard = ObjectCast<TClipboard>(source)) {
    AssignFromClipboard(*this, *clipboard);
  } else {
    TPersistent::Assign(source);
  }
}

void TPicture::AssignTo(TPersistent* dest) {
  if (auto* g = ObjectCast<TGraphic>(dest)) {
    if (fGraphic)
      g->Assign(fGraphic.get());
    else
      g->Assign(nullptr);
    return;
  }
  if (auto* clipboard = ObjectCast<TClipboard>(dest)) {
    TMemoryStream stream;
    if (auto* bitmap = ObjectCast<TBitmap>(fGraphic.get())) {
      if (bitmap->Empty()) return;
      bitmap->SaveToStream(stream);
      const std::string& file = stream.Bytes();
      // CF_DIB is the bitmap file without its 14-byte file header.
      clipboard->Open();
      clipboard->SetData(CF_BITMAP, file);
      clipboard->SetData(CF_DIB, file.substr(14));
      clipboard->Close();
    } else if (auto* metafile = ObjectCast<TMetafile>(fGraphic.get())) {
      if (metafile->Empty()) return;
      metafile->SaveToStream(stream);
      clipboard->SetData(CF_ENHMETAFILE, stream.Bytes());
    }
    return;
  }
  TPersistent::AssignTo(dest);
}

template <class T>
static T* Force(TPicture& p, std::unique_ptr<TGraphic>& graphic, void (TPicture::*take)(std::unique_ptr<TGraphic>)) {
  if (auto* t = ObjectCast<T>(graphic.get())) return t;
  (p.*take)(std::make_unique<T>());
  return static_cast<T*>(graphic.get());
}

TBitmap* TPicture::Bitmap() { return Force<TBitmap>(*this, fGraphic, &TPicture::TakeGraphic); }
TIcon* TPicture::Icon() { return Force<TIcon>(*this, fGraphic, &TPicture::TakeGraphic); }
TMetafile* TPicture::Metafile() { return Force<TMetafile>(*this, fGraphic, &TPicture::TakeGraphic); }
void TPicture::SetBitmap(TBitmap* value) { SetGraphic(value); }
void TPicture::SetIcon(TIcon* value) { SetGraphic(value); }
void TPicture::SetMetafile(TMetafile* value) { SetGraphic(value); }

int32_t TPicture::Width() const { return fGraphic ? fGraphic->Width() : 0; }
int32_t TPicture::Height() const { return fGraphic ? fGraphic->Height() : 0; }

void TPicture::LoadFromFile(const std::string& fileName) {
  size_t dot = fileName.find_last_of('.');
  size_t slash = fileName.find_last_of('/');
  std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : fileName.substr(dot);
  const TClassInfo* cls = GraphicClassForExtension(ext);
  if (!cls) throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
  std::unique_ptr<TGraphic> g(static_cast<TGraphic*>(cls->Create()));
  g->LoadFromFile(fileName);
  TakeGraphic(std::move(g));
}

void TPicture::SaveToFile(const std::string& fileName) {
  if (fGraphic) fGraphic->SaveToFile(fileName);
}

void TPicture::ReadData(TStream& stream) {
  uint8_t len = stream.ReadByte();
  std::string name(len, '\0');
  if (len) stream.ReadBuffer(name.data(), len);
  if (name.empty()) {
    TakeGraphic(nullptr);
    return;
  }
  const TClassInfo* cls = nullptr;
  for (const auto& f : GraphicFormats())
    if (name == f.GraphicClass->Name) cls = f.GraphicClass;
  if (!cls) cls = GetClass(name);
  if (!cls || !cls->InheritsFrom(TGraphic::StaticClass()) || cls->IsAbstract())
    throw EInvalidGraphic("Unknown graphic class \"" + name + "\" in picture data");
  std::unique_ptr<TGraphic> g(static_cast<TGraphic*>(cls->Create()));
  g->ReadData(stream);
  TakeGraphic(std::move(g));
}

void TPicture::WriteData(TStream& stream) {
  std::string name = fGraphic ? fGraphic->ClassName() : "";
  stream.WriteByte(static_cast<uint8_t>(name.size()));
  stream.WriteString(name);
  if (fGraphic) fGraphic->WriteData(stream);
}

void TPicture::DefineProperties(TFiler& filer) {
  bool hasData;
  if (auto* ancestor = ObjectCast<TPicture>(filer.Ancestor())) {
    if (!ancestor->fGraphic)
      hasData = fGraphic != nullptr;
    else
      hasData = !fGraphic || !fGraphic->Equals(ancestor->fGraphic.get());
  } else {
    hasData = fGraphic && !fGraphic->Empty();
  }
  filer.DefineBinaryProperty(
      "Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); }, hasData);
}

}  // namespace plat
