// The open and save dialogs.
//
// Design note
// -----------
// * The form holds the file name edit over the file list, the folder list
//   with the current folder's path, the "List files of type" filter combo
//   box, the drive combo box, OK, Cancel and the read-only check box: the
//   file controls of FileCtrl.h linked as usual, so the file list shows the
//   current folder's files that match the chosen filter's masks (letters in
//   either case: "*.bmp" finds "LOGO.BMP").
// * Filter is "text|masks|text|masks..."; a text without masks, or an empty
//   mask, shows every file, so a malformed filter never fails. FilterIndex
//   is 1-based; one out of range picks the first filter.
// * OK takes the name in the edit (several quoted names with
//   ofAllowMultiSelect). A name with a wildcard becomes the list's mask; a
//   folder is opened; otherwise a relative name is taken in the current
//   folder, DefaultExt is appended when the name has no extension (a name
//   ending in '.' keeps none), and the checks the options ask for run with
//   their classic questions. Names the file system cannot hold (control
//   characters, a part longer than 255 bytes) are refused with a message.
// * Script values (TDialogForm): FileName (one name or several quoted
//   names), Folder, FilterIndex, ReadOnly.
#pragma once

#include <memory>
#include <string>

#include "platform/core/EnumInfo.h"
#include "platform/core/Set.h"
#include "platform/core/Strings.h"
#include "platform/stdctrls/CommonDialog.h"

namespace plat {

KIV_ENUM(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
         ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware,
         ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog,
         ofNoDereferenceLinks)
using TOpenOptions = TSet<TOpenOption>;

class TOpenDialog : public TCommonDialog {
  KIV_CLASS(TOpenDialog, TCommonDialog)
public:
  explicit TOpenDialog(TComponent* owner);
  ~TOpenDialog() override;

  // The chosen file (its full path after OK); the first of Files.
  const std::string& FileName() const { return fFileName; }
  void SetFileName(const std::string& value) { fFileName = value; }
  // Every chosen file (several with ofAllowMultiSelect).
  TStrings* Files() const { return fFiles.get(); }
  const std::string& Filter() const { return fFilter; }
  void SetFilter(const std::string& value) { fFilter = value; }
  int32_t FilterIndex() const { return fFilterIndex; }
  void SetFilterIndex(int32_t value) { fFilterIndex = value; }
  // The folder shown first (the current folder when empty or missing).
  const std::string& InitialDir() const { return fInitialDir; }
  void SetInitialDir(const std::string& value) { fInitialDir = value; }
  // Appended (after a '.') to a chosen name that has no extension.
  const std::string& DefaultExt() const { return fDefaultExt; }
  void SetDefaultExt(const std::string& value);
  // The caption ("Open" or "Save As" when empty).
  const std::string& Title() const { return fTitle; }
  void SetTitle(const std::string& value) { fTitle = value; }
  TOpenOptions Options() const { return fOptions; }
  void SetOptions(TOpenOptions value) { fOptions = value; }

  bool Execute() override;

protected:
  // The save dialog asks before overwriting; the open dialog before creating.
  virtual bool IsSaveDialog() const { return false; }

private:
  std::string fFileName;
  std::unique_ptr<TStringList> fFiles;
  std::string fFilter;
  int32_t fFilterIndex = 1;
  std::string fInitialDir;
  std::string fDefaultExt;
  std::string fTitle;
  TOpenOptions fOptions;
};

class TSaveDialog : public TOpenDialog {
  KIV_CLASS(TSaveDialog, TOpenDialog)
public:
  explicit TSaveDialog(TComponent* owner);

protected:
  bool IsSaveDialog() const override { return true; }
};

// Why the file system cannot hold `name` ("" when it can): a control
// character, or a part longer than 255 bytes.
std::string InvalidFileNameReason(const std::string& name);
// Splits the text of a file name edit into names: several "quoted" names,
// or the whole text as one name.
std::vector<std::string> SplitFileNames(const std::string& text);

}  // namespace plat
