// A program of its own that uses the installed KIV library: a form with a
// label and a picture button, painted headless into a PNG, and a table on the
// local driver whose records are printed to the console. Built by the CMake
// project beside it (find_package(KIV)) or by its Makefile (pkg-config).
#include <cstdio>
#include <memory>
#include <string>

#include "controls/buttons/Kivbtn.h"
#include "data/Kivdbacc.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Fields.h"
#include "platform/stdctrls/StdCtrls.h"
#include "platform/ui/Forms.h"

using namespace plat;

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ".";
  try {
    // A form in code: a label and a picture button.
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetName("ConsumerForm");
    form->SetCaption("Consumer");
    form->SetBounds(0, 0, 240, 120);
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetBounds(12, 12, 200, 16);
    label->SetCaption("Customers on the local driver");
    auto* button = new kiv::TPicBtn(form.get());
    button->SetParent(form.get());
    button->SetBounds(12, 40, 100, 28);
    button->SetCaption("&Show");
    form->Show();
    form->SaveToPng(folder + "/consumer.png");

    // A table in the embedded local database (a folder), filled and read back.
    std::unique_ptr<kiv::TLocalTable> table(new kiv::TLocalTable(nullptr));
    table->SetDatabaseName(folder);
    table->SetTableName("customer.db");
    table->FieldDefs().Add("Name", ftString, 30);
    table->FieldDefs().Add("City", ftString, 30);
    table->CreateTable();
    table->Open();
    const char* rows[][2] = {{"Ada", "London"}, {"Grace", "Arlington"}, {"Edsger", "Nuenen"}};
    for (const auto& row : rows) {
      table->Append();
      table->FieldByName("Name")->SetAsString(row[0]);
      table->FieldByName("City")->SetAsString(row[1]);
      table->Post();
    }
    for (table->First(); !table->Eof(); table->Next())
      std::printf("%s, %s\n", table->FieldByName("Name")->AsString().c_str(),
                  table->FieldByName("City")->AsString().c_str());
    std::printf("%d records, form painted to %s/consumer.png\n", table->RecordCount(), folder.c_str());
    return 0;
  } catch (const Exception& e) {
    std::fprintf(stderr, "consumer: %s: %s\n", e.ClassName(), e.Message().c_str());
    return 1;
  }
}
