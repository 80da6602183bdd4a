// TPicture: ownership of one graphic, loading by extension and the "Data" property.
#include "platform/gfx/Picture.h"

#include "platform/core/Filer.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Icon.h"
#include "platform/gfx/Metafile.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TPicture)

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
