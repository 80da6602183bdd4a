// Getting started: a form with a label and a picture button, built in code and
// painted headless into a PNG file.
#include <cstdio>
#include <memory>

#include "controls/buttons/Kivbtn.h"
#include "platform/stdctrls/StdCtrls.h"
#include "platform/ui/Forms.h"

int main() {
  using namespace plat;
  std::unique_ptr<TForm> form(new TForm(nullptr));  // no owner: we free it
  form->SetCaption("Hello");
  form->SetBounds(0, 0, 260, 110);

  auto* label = new TLabel(form.get());  // owned and freed by the form
  label->SetParent(form.get());
  label->SetBounds(12, 12, 230, 16);
  label->SetCaption("Hello from the KIV library");

  auto* button = new kiv::TPicBtn(form.get());
  button->SetParent(form.get());
  button->SetBounds(12, 40, 90, 28);
  button->SetCaption("&OK");
  int clicks = 0;
  button->SetOnClick([&clicks](TObject*) { ++clicks; });

  form->Show();
  button->Click();  // as if the person had pressed it
  form->SaveToPng("hello.png");
  std::printf("painted hello.png, %d click\n", clicks);
  return clicks == 1 ? 0 : 1;
}
