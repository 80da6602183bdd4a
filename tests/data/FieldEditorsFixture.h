// The fixture of the field editor tests: a table with a field of each kind
// the auto-edit tells apart, on the local store and on the server, shown
// through a data source on a form, with a virtual clock and scripted answers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Clipboard.h"
#include "platform/core/Clock.h"
#include "platform/core/Stream.h"
#include "platform/db/DbTestSupport.h"
#include "platform/gfx/Bitmap.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowManager.h"
#include "support/TestSupport.h"

namespace fetest {

// Bytes of a file ("" when it cannot be read).
inline std::string ReadFile(const std::string& name) {
  try {
    plat::TFileStream file(name, plat::fmOpenRead);
    std::string bytes(static_cast<size_t>(file.Size()), '\0');
    if (!bytes.empty()) file.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes;
  } catch (const plat::Exception&) {
    return "";
  }
}

inline void WriteFile(const std::string& name, const std::string& bytes) {
  plat::TFileStream file(name, plat::fmCreate);
  if (!bytes.empty()) file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// The bytes of a `width` x `height` bitmap file with a red top-left pixel.
inline std::string BitmapBytes(int32_t width, int32_t height) {
  plat::TBitmap bitmap(width, height);
  bitmap.Canvas()->Brush()->SetColor(plat::clWhite);
  bitmap.Canvas()->FillRect({0, 0, width, height});
  bitmap.Canvas()->SetPixels(0, 0, plat::clRed);
  plat::TMemoryStream stream;
  bitmap.SaveToStream(stream);
  return stream.Bytes();
}

class FieldEditorDb : public dbtest::DbTest {
protected:
  void SetUp() override {
    dbtest::DbTest::SetUp();
    if (IsSkipped()) return;
    plat::Automation().Reset();
    plat::Clipboard().Clear();
    fClock = std::make_unique<plat::TVirtualClockScope>();
    plat::input::MoveTo(1000, 740);
    MakeTable("notes", {"Id:Integer", "Title:String:20", "Counter:AutoInc", "Body:Memo", "Pic:Graphic", "Data:Blob"},
              {":Id:P"});
    fTable = NewTable("notes");
    fTable->Open();
    fTable->Append();
    fTable->FieldByName("Id")->SetAsInteger(1);
    fTable->FieldByName("Title")->SetAsString("first");
    fTable->FieldByName("Body")->SetAsString("first body");
    fTable->FieldByName("Pic")->SetAsString(BitmapBytes(40, 30));
    fTable->Post();
    fTable->Append();
    fTable->FieldByName("Id")->SetAsInteger(2);
    fTable->FieldByName("Title")->SetAsString("second");
    fTable->FieldByName("Body")->SetAsString("second body");
    fTable->Post();
    fTable->First();
    fForm = new plat::TForm(nullptr);
    fForm->SetName("HostForm");
    fForm->SetBounds(20, 20, 400, 200);
    fSource = new plat::TDataSource(fForm);
    fSource->SetDataSet(fTable);
    fForm->Show();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      for (uint16_t key : {plat::VK_SHIFT, plat::VK_CONTROL, plat::VK_MENU})
        if (plat::GetKeyState(key) < 0) plat::input::KeyUp(key);
      delete fForm;
      plat::input::Settle();
      plat::ReleaseCapture();
      plat::Automation().Reset();
      plat::Clipboard().Clear();
      fClock.reset();
    }
    dbtest::DbTest::TearDown();
  }
  plat::TField* Field(const std::string& name) const { return fTable->FieldByName(name); }

  std::unique_ptr<plat::TVirtualClockScope> fClock;
  plat::TTable* fTable = nullptr;
  plat::TForm* fForm = nullptr;
  plat::TDataSource* fSource = nullptr;
};

}  // namespace fetest
