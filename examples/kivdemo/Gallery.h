// The demo's gallery: one form per group of components. Each gallery source
// registers its page with a static TGalleryPage; the demo shows the pages in
// name order and, headless, writes demo-output/<Name>.png of each.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/Forms.h"

namespace kivdemo {

// Creates the page's form (owned by `owner`), not yet shown.
using TGalleryFactory = plat::TForm* (*)(plat::TComponent* owner);

struct TGalleryPage {
  const char* Name;  // also the PNG's file name, without ".png"
  TGalleryFactory Create;
};

// Registers a page; use at namespace scope: `static TGalleryRegistration r("Labels", &CreateLabelsGallery);`
struct TGalleryRegistration {
  TGalleryRegistration(const char* name, TGalleryFactory create);
};

// The registered pages, ordered by name.
std::vector<TGalleryPage> GalleryPages();

// A new, not yet shown page form owned by `owner`, at the demo's place with
// the given client size.
plat::TForm* NewGalleryForm(plat::TComponent* owner, const char* name, const char* caption, int32_t clientWidth,
                            int32_t clientHeight);

}  // namespace kivdemo
