// The gallery of the standard controls as a program of its own: headless it
// writes demo-output/StandardControls.png and exits; with --interactive it
// shows the form until it is closed.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "StdGallery.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"

int main(int argc, char** argv) {
  using namespace plat;
  bool interactive = argc > 1 && std::strcmp(argv[1], "--interactive") == 0;
  try {
    TForm* form = stdgallery::CreateStandardControlsGallery(Application);
    Application->SetMainForm(form);
    form->Show();
    input::Settle();
    if (interactive) {
      Application->Run();
      return 0;
    }
    mkdir("demo-output", 0755);
    form->SaveToPng("demo-output/StandardControls.png");
    std::printf("Wrote demo-output/StandardControls.png\n");
    return 0;
  } catch (const Exception& e) {
    std::fprintf(stderr, "stdgallery: %s\n", e.Message().c_str());
    return 1;
  }
}
