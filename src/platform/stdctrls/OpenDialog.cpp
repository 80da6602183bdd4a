// The open and save dialogs: their form (file name edit, file list, folder
// list, filter and drive combo boxes, read-only check box) and the checks
// OK makes before it accepts a name.
#include "platform/stdctrls/OpenDialog.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/core/SysUtils.h"
#include "platform/core/Text.h"
#include "platform/stdctrls/FileCtrl.h"
#include "platform/stdctrls/StdButtons.h"
#include "platform/stdctrls/StdEdit.h"
#include "platform/stdctrls/StdLabel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

namespace fs = std::filesystem;

namespace plat {

KIV_BEGIN_CLASS(TOpenDialog)
  b.Prop("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
  b.Prop("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
  b.Prop("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
  // FilterIndex counts filters from 1.
  b.Prop("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
  b.Prop("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
  b.Prop("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions).Default(TOpenOptions{});
  b.Prop("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
KIV_END_CLASS

KIV_IMPLEMENT_CLASS(TSaveDialog)

namespace {

bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

std::string Quoted(const std::vector<std::string>& names) {
  // One name is returned bare; several are each quoted and space-separated, e.g. a and b become
  // "a" "b", the form SplitFileNames reads back.
  if (names.size() == 1) return names[0];
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "\"" : " \"") + n + "\"";
  return out;
}

// Only Yes counts as agreement; No or any other close refuses.
bool Confirm(const std::string& text) { return MessageDlg(text, mtWarning, {mbYes, mbNo}, 0) == mrYes; }

void Refuse(const std::string& text) { MessageDlg(text, mtWarning, {mbOK}, 0); }

}  // namespace

// The form both dialogs show.
class TOpenDialogForm : public TDialogForm {
  KIV_CLASS(TOpenDialogForm, TDialogForm)
public:
  TOpenDialogForm(TOpenDialog& dialog, bool save);

  // What OK accepted.
  std::vector<std::string> Chosen;
  // Counts from 1, like TOpenDialog::FilterIndex.
  int32_t ChosenFilterIndex = 1;
  bool ReadOnlyChecked = false;

private:
  void OkClick(TObject* sender);
  void FileListClick(TObject* sender);
  void FilterChange(TObject* sender);
  void SetFilterIndexValue(int32_t index);
  // Checks one resolved name; false when it was refused (a message told why).
  bool Accept(const std::string& path);

  TOpenDialog& fDialog;
  bool fSave;
  TEdit* fEdit = nullptr;
  TFileListBox* fFileList = nullptr;
  TDirectoryListBox* fDirList = nullptr;
  TFilterComboBox* fFilterCombo = nullptr;
  TCheckBox* fReadOnly = nullptr;
};
KIV_IMPLEMENT_CLASS(TOpenDialogForm)

TOpenDialogForm::TOpenDialogForm(TOpenDialog& dialog, bool save)
    : TDialogForm(Application), fDialog(dialog), fSave(save) {
  DialogKind = save ? "Save" : "Open";
  // An empty Title falls back to "Save As" or "Open" by dialog kind.
  SetCaption(!dialog.Title().empty() ? dialog.Title() : save ? "Save As" : "Open");
  SetClientWidth(404);
  SetClientHeight(232);
  TOpenOptions options = dialog.Options();

  AddLabel("FileNameLabel", "File &name:", 8, 6);
  fEdit = AddEdit("FileEdit", 8, 22, 144);
  fFileList = new TFileListBox(this);
  fFileList->SetName("FileList");
  fFileList->SetParent(this);
  fFileList->SetBounds(8, 48, 144, 124);
  fFileList->SetMultiSelect(options.Contains(ofAllowMultiSelect));
  fFileList->SetOnClick(TNotifyEvent(this, &TOpenDialogForm::FileListClick));

  AddLabel("FolderLabel", "&Folders:", 164, 6);
  auto* path = AddLabel("FolderPath", "", 164, 22);
  path->SetAutoSize(false);
  path->SetBounds(164, 22, 140, 16);
  fDirList = new TDirectoryListBox(this);
  fDirList->SetName("FolderList");
  fDirList->SetParent(this);
  fDirList->SetBounds(164, 40, 140, 132);

  AddLabel("FilterLabel", "List files of &type:", 8, 180);
  fFilterCombo = new TFilterComboBox(this);
  fFilterCombo->SetName("FilterCombo");
  fFilterCombo->SetParent(this);
  fFilterCombo->SetBounds(8, 196, 144, 21);
  AddLabel("DriveLabel", "Dri&ves:", 164, 180);
  auto* drives = new TDriveComboBox(this);
  drives->SetName("DriveCombo");
  drives->SetParent(this);
  drives->SetBounds(164, 196, 140, 21);

  // OK carries no modal result; OkClick sets mrOk only after every name passes, while Cancel
  // closes with mrCancel directly.
  TButton* ok = AddButton("OKButton", "OK", 320, 8);
  ok->SetDefault(true);
  ok->SetOnClick(TNotifyEvent(this, &TOpenDialogForm::OkClick));
  TButton* cancel = AddButton("CancelButton", "Cancel", 320, 36, mrCancel);
  cancel->SetCancel(true);
  fReadOnly = new TCheckBox(this);
  fReadOnly->SetName("ReadOnlyCheck");
  fReadOnly->SetParent(this);
  fReadOnly->SetCaption("&Read only");
  fReadOnly->SetBounds(320, 150, 80, 17);
  fReadOnly->SetChecked(options.Contains(ofReadOnly));
  // With ofHideReadOnly the box is hidden and Execute leaves ofReadOnly as it was.
  fReadOnly->SetVisible(!options.Contains(ofHideReadOnly));

  // The folder: InitialDir, else the folder of FileName, else the current one.
  std::error_code ec;
  std::string folder;
  fs::path given(dialog.FileName());
  // Errors from the filesystem calls land in `ec`, so an unreadable InitialDir simply falls
  // through to the next choice.
  if (!dialog.InitialDir().empty() && fs::is_directory(dialog.InitialDir(), ec))
    folder = dialog.InitialDir();
  else if (given.has_parent_path() && fs::is_directory(given.parent_path(), ec))
    folder = given.parent_path().string();
  else
    folder = fs::current_path(ec).string();
  fDirList->SetDirectory(folder);
  fDirList->SetDirLabel(path);
  fDirList->SetFileList(fFileList);
  drives->SetDirList(fDirList);
  fFilterCombo->SetFilter(dialog.Filter());
  fFilterCombo->SetFileList(fFileList);
  // Called after SetFilter so the combo already holds the filter items the index selects among.
  SetFilterIndexValue(dialog.FilterIndex());
  fFilterCombo->SetOnChange(TNotifyEvent(this, &TOpenDialogForm::FilterChange));
  // The edit gets only the file-name part of FileName; its folder shows through the folder list.
  fEdit->SetText(given.filename().string());
  SetFirstFocus(fEdit);

  // Named values a script can set on the form, each applied to the matching control.
  AddValue("FileName", [this](const std::string& v) { fEdit->SetText(v); });
  AddValue("Folder", [this](const std::string& v) { fDirList->SetDirectory(v); });
  AddValue("FilterIndex", [this](const std::string& v) { SetFilterIndexValue(ScriptNumber("FilterIndex", v)); });
  AddValue("ReadOnly", [this](const std::string& v) { fReadOnly->SetChecked(ScriptFlag(v)); });
}

void TOpenDialogForm::SetFilterIndexValue(int32_t index) {
  int32_t count = fFilterCombo->Items()->Count();
  // The 1-based index becomes a 0-based item, and any index out of range picks the first: index 3
  // with 2 items selects item 0. The mask is taken from the combo even when it has no items.
  if (count > 0) fFilterCombo->SetItemIndex(index >= 1 && index <= count ? index - 1 : 0);
  fFileList->SetMask(fFilterCombo->Mask());
}

void TOpenDialogForm::FilterChange(TObject*) { fFileList->SetMask(fFilterCombo->Mask()); }

void TOpenDialogForm::FileListClick(TObject*) {
  std::vector<std::string> names;
  // With multi-select every selected file is taken, otherwise only the item at ItemIndex.
  for (int32_t i = 0; i < fFileList->Items()->Count(); ++i)
    if (fFileList->MultiSelect() ? fFileList->Selected(i) : i == fFileList->ItemIndex())
      names.push_back(fFileList->Items()->Strings(i));
  // With nothing selected the edit keeps its text.
  if (!names.empty()) fEdit->SetText(Quoted(names));
}

bool TOpenDialogForm::Accept(const std::string& path) {
  TOpenOptions options = fDialog.Options();
  std::error_code ec;
  fs::path p(path);
  // A failing check through `ec` counts as not existing.
  bool exists = fs::exists(p, ec);
  bool folderExists = fs::is_directory(p.parent_path(), ec);
  if (!exists) {
    // Order matters: a missing folder is refused first. ofCreatePrompt then decides alone, even
    // with ofFileMustExist set. Otherwise a new name is accepted.
    if ((options.Contains(ofPathMustExist) || options.Contains(ofFileMustExist)) && !folderExists) {
      Refuse(path + "\nPath does not exist.\nPlease verify the correct path was given.");
      return false;
    }
    if (options.Contains(ofCreatePrompt)) return Confirm(path + "\nThis file does not exist.\nCreate the file?");
    if (options.Contains(ofFileMustExist)) {
      Refuse(path + "\nFile not found.\nPlease verify the correct file name was given.");
      return false;
    }
    return true;
  }
  // An existing file that the process cannot write is refused under ofNoReadOnlyReturn.
  if (options.Contains(ofNoReadOnlyReturn) && access(path.c_str(), W_OK) != 0) {
    Refuse(path + "\nThis file is set to read-only.\nTry again with a different file name.");
    return false;
  }
  // The overwrite prompt applies only to the save dialog.
  if (fSave && options.Contains(ofOverwritePrompt))
    return Confirm(path + " already exists.\nDo you want to replace it?");
  return true;
}

void TOpenDialogForm::OkClick(TObject*) {
  std::string text = Trim(fEdit->Text());
  // Blank or all-space text does nothing; the dialog stays open.
  if (text.empty()) return;
  TOpenOptions options = fDialog.Options();
  std::vector<std::string> names =
      options.Contains(ofAllowMultiSelect) ? SplitFileNames(text) : std::vector<std::string>{text};
  // A single name holding * or ?, such as *.txt, filters the file list and keeps the dialog open.
  if (names.size() == 1 && HasWildcard(names[0])) {
    // A mask lists the matching files instead.
    fFileList->SetMask(names[0]);
    return;
  }
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    // The first invalid name refuses the whole entry.
    std::string reason = InvalidFileNameReason(name);
    if (!reason.empty()) {
      Refuse(name + "\nThis file name is not valid: " + reason + ".");
      return;
    }
    fs::path p(name);
    // Relative names are resolved against the folder list and normalized: ../a.txt in /home/u/docs
    // becomes /home/u/a.txt.
    if (p.is_relative()) p = fs::path(fDirList->Directory()) / p;
    p = p.lexically_normal();
    std::error_code ec;
    // Only a single name that is a folder navigates; among several names a folder goes on to the
    // checks.
    if (names.size() == 1 && fs::is_directory(p, ec)) {
      // A folder is opened, not chosen.
      fDirList->SetDirectory(p.string());
      fEdit->SetText("");
      return;
    }
    std::string file = p.filename().string();
    // "report." becomes "report", while "report" with DefaultExt "txt" becomes "report.txt".
    if (!file.empty() && file.back() == '.') {
      // A trailing dot asks for no extension.
      file.pop_back();
      p.replace_filename(file);
    } else if (!fDialog.DefaultExt().empty() && !p.has_extension()) {
      p += "." + fDialog.DefaultExt();
    }
    paths.push_back(p.string());
  }
  // The confirm and refuse message dialogs run modally, so the form is checked for destruction
  // after each one.
  TObjectGuard guard(this);
  for (const std::string& path : paths) {
    // A refusal stops at that name and nothing is chosen.
    if (!Accept(path)) return;
    if (guard.Destroyed()) return;
  }
  Chosen = paths;
  // Back to 1-based; with no filter items the dialog's own FilterIndex is kept.
  ChosenFilterIndex = fFilterCombo->Items()->Count() > 0 ? fFilterCombo->ItemIndex() + 1 : fDialog.FilterIndex();
  ReadOnlyChecked = fReadOnly->Checked();
  SetModalResult(mrOk);
}

// -- TOpenDialog ---------------------------------------------------------------------------

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner), fFiles(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

void TOpenDialog::SetDefaultExt(const std::string& value) {
  // A leading dot is dropped: ".txt" is stored as "txt".
  fDefaultExt = !value.empty() && value[0] == '.' ? value.substr(1) : value;
}

bool TOpenDialog::Execute() {
  auto form = std::make_unique<TOpenDialogForm>(*this, IsSaveDialog());
  // When the form is not accepted, every property keeps its previous value.
  if (!RunModal(form.get())) return false;
  fFiles->Clear();
  for (const std::string& path : form->Chosen) fFiles->Add(path);
  // FileName is the first chosen path; Files lists all of them in order.
  fFileName = form->Chosen.front();
  fFilterIndex = form->ChosenFilterIndex;
  TOpenOptions options = fOptions;
  // The check box drives ofReadOnly only when it was shown.
  if (!options.Contains(ofHideReadOnly)) {
    if (form->ReadOnlyChecked)
      options += ofReadOnly;
    else
      options -= ofReadOnly;
  }
  options -= ofExtensionDifferent;
  std::string ext = fs::path(fFileName).extension().string();
  // The flag is cleared and then set only when the extension differs, ignoring case, from
  // DefaultExt: with "txt", a.TXT leaves it clear and a.doc sets it. An empty DefaultExt never
  // sets it.
  if (!fDefaultExt.empty() && !SameText(ext, "." + fDefaultExt)) options += ofExtensionDifferent;
  fOptions = options;
  if (!fOptions.Contains(ofNoChangeDir)) {
    std::error_code ec;
    // Unless ofNoChangeDir is set, the process moves into the file's folder; a failure is ignored.
    fs::current_path(fs::path(fFileName).parent_path(), ec);
  }
  return true;
}

TSaveDialog::TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}

// -- Names ---------------------------------------------------------------------------------

std::string InvalidFileNameReason(const std::string& name) {
  // Bytes below 0x20 and 0x7F are refused.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return "it holds a control character";
  size_t start = 0;
  // Each part between slashes may hold at most 255 bytes; a trailing slash yields a final empty
  // part that passes.
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    size_t end = slash == std::string::npos ? name.size() : slash;
    if (end - start > 255) return "a part of it is longer than 255 bytes";
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return {};
}

std::vector<std::string> SplitFileNames(const std::string& text) {
  std::vector<std::string> names;
  // Without quotes the whole text is one name, spaces included.
  if (text.find('"') == std::string::npos) return {text};
  size_t pos = 0;
  while ((pos = text.find('"', pos)) != std::string::npos) {
    size_t end = text.find('"', pos + 1);
    // An unclosed quote takes the rest of the text; text between quoted names is skipped, so "a b"
    // x "c" gives a b and c.
    std::string name = text.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
    if (!name.empty()) names.push_back(name);
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  // Text whose quotes hold only empty names, such as "", is kept whole as one name.
  if (names.empty()) names.push_back(text);
  return names;
}

}  // namespace plat
