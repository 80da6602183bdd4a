// Forms in text form files: a form described as text is read into
// components, changed in code and written back as text.
#include <cstdio>
#include <memory>
#include <string>

#include "controls/buttons/Kivbtn.h"
#include "platform/core/TextForm.h"
#include "platform/stdctrls/StdCtrls.h"
#include "platform/ui/Forms.h"

// What a .kfm file beside the program would hold.
const char* const kFormText = R"(object OrderForm: TForm
  Left = 0
  Top = 0
  Width = 300
  Height = 120
  Caption = 'Order'
  object Prompt: TLabel
    Left = 12
    Top = 12
    Width = 200
    Height = 16
    Caption = 'Place the order?'
  end
  object OkButton: TPicBtn
    Left = 12
    Top = 40
    Width = 90
    Height = 28
    Caption = '&OK'
  end
end
)";

int main() {
  using namespace plat;
  // The form's class comes from the text and its components are created by
  // class name: each class the text names must be registered. The standard
  // controls and the packages' components register themselves; a program
  // registers its own form classes (here the plain TForm).
  RegisterClass(TForm::StaticClass());
  std::unique_ptr<TComponent> root(TextToComponent(kFormText));
  auto* form = dynamic_cast<TForm*>(root.get());
  auto* prompt = dynamic_cast<TLabel*>(form->FindComponent("Prompt"));
  auto* ok = dynamic_cast<kiv::TPicBtn*>(form->FindComponent("OkButton"));
  if (prompt == nullptr || ok == nullptr) return 1;
  prompt->SetCaption("Place the order now?");

  // Written back, the text holds the changed caption.
  const std::string text = ComponentToText(form);
  std::printf("%s", text.c_str());
  return text.find("Place the order now?") != std::string::npos ? 0 : 1;
}
