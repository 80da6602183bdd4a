// The registry of the demo's gallery pages.
#include "Gallery.h"

#include <algorithm>
#include <cstring>

#include "StdGallery.h"

namespace kivdemo {

namespace {

// Function-local so that registrations from any translation unit's static
// initialisation find it constructed.
std::vector<TGalleryPage>& Registry() {
  static std::vector<TGalleryPage> pages;
  return pages;
}

}  // namespace

TGalleryRegistration::TGalleryRegistration(const char* name, TGalleryFactory create) {
  Registry().push_back({name, create});
}

std::vector<TGalleryPage> GalleryPages() {
  std::vector<TGalleryPage> pages = Registry();
  std::sort(pages.begin(), pages.end(),
            [](const TGalleryPage& a, const TGalleryPage& b) { return std::strcmp(a.Name, b.Name) < 0; });
  return pages;
}

plat::TForm* NewGalleryForm(plat::TComponent* owner, const char* name, const char* caption, int32_t clientWidth,
                            int32_t clientHeight) {
  auto* form = new plat::TForm(owner);
  form->SetName(name);
  form->SetCaption(caption);
  form->SetBounds(60, 40, 100, 100);
  form->SetClientWidth(clientWidth);
  form->SetClientHeight(clientHeight);
  return form;
}

// The platform's standard controls, from the gallery library beside the demo.
static TGalleryRegistration standardControls("StandardControls", &stdgallery::CreateStandardControlsGallery);

}  // namespace kivdemo
