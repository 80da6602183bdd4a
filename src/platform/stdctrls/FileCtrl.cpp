// The file controls on std::filesystem: the roots a drive combo box
// offers, the directory list's path and subfolders, the file list's
// entries filtered by masks and attributes, and the filter combo box.
// Reading a folder never throws: a failure is kept as ReadError().
#include "platform/stdctrls/FileCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/Text.h"
#include "platform/stdctrls/FolderGlyphs.h"

namespace fs = std::filesystem;

namespace plat {

namespace {

// What the two file list boxes and the two combo boxes publish alike.
const char* const kListLooks[] = {"Align", "Color", "Ctl3D", "DragCursor", "DragMode", "Enabled", "Font",
                                  "IntegralHeight", "ItemHeight", "ParentColor", "ParentCtl3D", "ParentFont",
                                  "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible"};
// The events both list boxes publish after their own properties.
const char* const kListEvents[] = {"OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag",
                                   "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp",
                                   "OnMouseDown", "OnMouseMove", "OnMouseUp"};
// The combo boxes publish the same looks as the lists except Align, IntegralHeight and ItemHeight.
const char* const kComboLooks[] = {"Color", "Ctl3D", "DragMode", "DragCursor", "Enabled", "Font", "ParentColor",
                                   "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint",
                                   "TabOrder", "TabStop", "Visible"};
// Compared with the lists, the combo boxes add OnChange and OnDropDown and publish no mouse
// events.
const char* const kComboEvents[] = {"OnChange", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnDropDown",
                                    "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp"};

}  // namespace

KIV_BEGIN_CLASS(TDirectoryListBox)
  for (const char* name : kListLooks) b.Publish(name);
  // Directory is not written when the form is saved, so a loaded list box starts in the process's
  // current folder, where its constructor puts it.
  b.Prop("Directory", &TDirectoryListBox::Directory, &TDirectoryListBox::SetDirectory).Stored(false);
  b.Prop("DirLabel", &TDirectoryListBox::DirLabel, &TDirectoryListBox::SetDirLabel);
  b.Prop("FileList", &TDirectoryListBox::FileList, &TDirectoryListBox::SetFileList);
  b.Prop("OnChange", &TDirectoryListBox::OnChange, &TDirectoryListBox::SetOnChange);
  for (const char* name : kListEvents) b.Publish(name);
KIV_END_CLASS

KIV_BEGIN_CLASS(TDriveComboBox)
  for (const char* name : kComboLooks) b.Publish(name);
  b.Prop("DirList", &TDriveComboBox::DirList, &TDriveComboBox::SetDirList);
  // Only tcUpperCase changes what DrawItem shows; the default lower case leaves the root paths as
  // they are.
  b.Prop("TextCase", &TDriveComboBox::TextCase, &TDriveComboBox::SetTextCase).Default(tcLowerCase);
  for (const char* name : kComboEvents) b.Publish(name);
KIV_END_CLASS

KIV_BEGIN_CLASS(TFileListBox)
  for (const char* name : kListLooks) b.Publish(name);
  b.Publish("ExtendedSelect");
  b.Publish("MultiSelect");
  b.Prop("FileEdit", &TFileListBox::FileEdit, &TFileListBox::SetFileEdit);
  // With only ftNormal set, ReadFileNames lists writable and read-only regular files, but no
  // folders, hidden names or special files.
  b.Prop("FileType", &TFileListBox::FileType, &TFileListBox::SetFileType).Default(TFileType{ftNormal});
  b.Prop("Mask", &TFileListBox::Mask, &TFileListBox::SetMask);
  b.Prop("ShowGlyphs", &TFileListBox::ShowGlyphs, &TFileListBox::SetShowGlyphs).Default(false);
  b.Prop("OnChange", &TFileListBox::OnChange, &TFileListBox::SetOnChange);
  for (const char* name : kListEvents) b.Publish(name);
KIV_END_CLASS

KIV_BEGIN_CLASS(TFilterComboBox)
  for (const char* name : kComboLooks) b.Publish(name);
  b.Prop("FileList", &TFilterComboBox::FileList, &TFilterComboBox::SetFileList);
  b.Prop("Filter", &TFilterComboBox::Filter, &TFilterComboBox::SetFilter);
  for (const char* name : kComboEvents) b.Publish(name);
KIV_END_CLASS

namespace {

// Points a link at `value`, moving the free notification; false when it already did.
template <class T>
bool Relink(TComponent* self, T*& field, T* value) {
  // Returning false lets the callers skip their follow-up work, such as copying the folder into a
  // label, when nothing changed.
  if (value == field) return false;
  // The old target stops reporting its destruction here, so freeing it later cannot clear the new
  // link.
  if (field != nullptr) field->RemoveFreeNotification(self);
  field = value;
  // The new target will call this component's Notification with opRemove when it is freed, which
  // is how the Notification overrides below null the field.
  if (value != nullptr) value->FreeNotification(self);
  return true;
}

// Orders names ignoring case, then breaks ties case-sensitively so the order stays strict; "Docs"
// and "docs" compare equal in lower case, and "Docs" comes first because 'D' sorts before 'd'.
bool LessNoCase(const std::string& a, const std::string& b) {
  std::string la = LowerCase(a), lb = LowerCase(b);
  return la != lb ? la < lb : a < b;
}

// '*' matches any run of characters, '?' any one character, and other characters match ignoring
// ASCII case.
bool Wildcard(const char* mask, const char* name) {
  // Iterative match with backtracking to the last '*'.
  const char* star = nullptr;
  const char* retry = nullptr;
  // The loop ends when the name runs out; a mask that runs out first cannot match the name's next
  // character and falls through to backtracking or failure.
  while (*name != '\0') {
    if (*mask == '*') {
      star = mask++;
      retry = name;
    } else if (*mask == '?' || AsciiLower(*mask) == AsciiLower(*name)) {
      ++mask;
      ++name;
    } else if (star != nullptr) {
      // The last '*' takes one more character of the name and matching resumes after it; "*.txt"
      // against "a.b.txt" retries from ".b.txt", then "b.txt", then ".txt", which matches.
      mask = star + 1;
      name = ++retry;
    } else {
      return false;
    }
  }
  while (*mask == '*') ++mask;
  // Only trailing stars may be left over, so "a?" does not match "a".
  return *mask == '\0';
}

// A folder path made absolute and normal, without a trailing separator.
std::string NormalFolder(const std::string& value) {
  // Errors from absolute are discarded, so this never throws.
  std::error_code ec;
  // An empty value means the current folder; lexically_normal removes "." and ".." segments as
  // text, without resolving links, so "/home/a/../b/." becomes "/home/b/" before the trailing
  // separator is trimmed.
  fs::path p = fs::absolute(value.empty() ? "." : value, ec).lexically_normal();
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// The root among `roots` that a folder lies under (the longest one).
std::string DriveOf(const std::string& folder, const std::vector<std::string>& roots) {
  // "/" is the fallback, so any absolute folder gets a root even when `roots` lacks it.
  std::string best = "/";
  for (const std::string& r : roots) {
    // Testing `r + "/"` as a prefix keeps "/mnt/a" from claiming "/mnt/ab"; "/home/u/docs" with
    // roots "/" and "/home/u" is under both.
    bool under = folder == r || (r == "/" ? true : folder.rfind(r + "/", 0) == 0);
    // The longest root wins, so "/home/u/docs" gets "/home/u"; on equal lengths the earlier one
    // stays.
    if (under && r.size() > best.size()) best = r;
  }
  return best;
}

// Appends the names (not paths) of the folders directly inside `folder`, unsorted; any error just
// ends the scan with what was found.
void AddSubfolders(const std::string& folder, std::vector<std::string>& out) {
  std::error_code ec;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) return;
  // increment with an error code keeps a failed step from throwing; the loop stops at it instead.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code dirEc;
    // status follows links, so a link to a folder counts as a folder.
    if (fs::is_directory(it->status(dirEc)) && !dirEc) out.push_back(it->path().filename().string());
  }
}

// The look the file controls' items share: the background (highlighted when
// selected), a glyph (when any) at `x`, and the text starting at `textX`,
// both centred on the item's height.
void FillItem(TCanvas& c, TColor color, const TRect& rect, bool selected) {
  c.Brush()->SetStyle(bsSolid);
  c.Brush()->SetColor(selected ? clHighlight : color);
  c.FillRect(rect);
}

void DrawItemContent(TCanvas& c, TFont* font, const TRect& rect, bool selected, int32_t x, TBitmap* glyph,
                     int32_t textX, const std::string& text) {
  // The centring assumes a glyph 16 pixels high, so in a 16-pixel item it is drawn at the item's
  // top.
  if (glyph != nullptr) c.Draw(x, rect.Top + (rect.Height() - 16) / 2, glyph);
  c.Font()->Assign(font);
  if (selected) c.Font()->SetColor(clHighlightText);
  // A clear brush keeps the text from painting its own background over the highlight; the brush is
  // set back to solid afterwards.
  c.Brush()->SetStyle(bsClear);
  // "Ag" is measured so the height includes both ascender and descender.
  c.TextOut(textX, rect.Top + (rect.Height() - c.TextHeight("Ag")) / 2, text);
  c.Brush()->SetStyle(bsSolid);
}

}  // namespace

// The result lists "/" first, then the home folder, then the volumes under /mnt, /media and
// /run/media, each group sorted ignoring case.
std::vector<std::string> FileSystemRoots() {
  std::vector<std::string> roots{"/"};
  std::error_code ec;
  // The home folder is added only when HOME is set, not empty and names an existing folder.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0' && fs::is_directory(home, ec))
    roots.push_back(NormalFolder(home));
  // Mounted volumes: /media/<volume>, /media/<user>/<volume>, /mnt/<volume>, /run/media/<user>/<volume>.
  auto add = [&](const std::string& parent, int depth) {
    // At depth 0 each subfolder of `parent` is a root; at depth 1 each of their subfolders is, so
    // "/run/media/u/usb" becomes a root but "/run/media/u" does not.
    std::vector<std::string> names;
    AddSubfolders(parent, names);
    std::sort(names.begin(), names.end(), LessNoCase);
    for (const std::string& n : names) {
      std::string path = parent + "/" + n;
      if (depth == 1) {
        std::vector<std::string> inner;
        AddSubfolders(path, inner);
        std::sort(inner.begin(), inner.end(), LessNoCase);
        for (const std::string& v : inner) roots.push_back(path + "/" + v);
      } else {
        roots.push_back(path);
      }
    }
  };
  add("/mnt", 0);
  // /media is scanned at depth 0, so every folder directly inside it, such as a per-user one, is
  // itself a root.
  add("/media", 0);
  add("/run/media", 1);
  // unique drops only repeats next to each other, such as a HOME of "/" right after "/".
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  return roots;
}

// `mask` is a ';'-separated list; each part is trimmed of spaces and empty parts are skipped, so
// "*.txt; *.md" matches "a.MD" through its second part and an empty mask matches nothing.
bool MatchesMask(const std::string& name, const std::string& mask) {
  size_t start = 0;
  // `<=` lets a part after a final ';' be read; it is empty and skipped.
  while (start <= mask.size()) {
    size_t end = mask.find(';', start);
    std::string one = mask.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // When the part is all spaces, find_first_not_of gives npos and the whole part is erased.
    one.erase(0, one.find_first_not_of(' '));
    while (!one.empty() && one.back() == ' ') one.pop_back();
    // "*.*" is every name, with a dot or without.
    if (one == "*.*" || one == "*") return true;
    if (!one.empty() && Wildcard(one.c_str(), name.c_str())) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// -- TDirectoryListBox -------------------------------------------------------------------

TDirectoryListBox::TDirectoryListBox(TComponent* owner) : TCustomListBox(owner) {
  // Items are owner-drawn with a fixed height of 16, so DrawItem paints each row.
  SetStyle(lbOwnerDrawFixed);
  SetItemHeight(16);
  // Only the size is set; the position stays where it is.
  SetBounds(Left(), Top(), 145, 97);
  fDirectory = NormalFolder(".");
  // The root is worked out from a fresh scan of FileSystemRoots.
  fDrive = DriveOf(fDirectory, FileSystemRoots());
  ReadDirectory();
}

TDirectoryListBox::~TDirectoryListBox() = default;

void TDirectoryListBox::SetDirectory(const std::string& value) {
  std::string folder = NormalFolder(value);
  std::error_code ec;
  // The message quotes the value as given, not its normalised form.
  if (!fs::is_directory(folder, ec)) throw EDirectoryError("Folder not found: " + value);
  // Setting the folder already shown does nothing, with no re-read and no OnChange; Update forces
  // a re-read.
  if (folder == fDirectory && !fPaths.empty()) return;
  fDirectory = folder;
  // The roots are scanned again on every change, so newly mounted volumes are seen.
  fDrive = DriveOf(folder, FileSystemRoots());
  // Reading comes before Change so OnChange handlers see the new items, label and linked file
  // list.
  ReadDirectory();
  Change();
}

void TDirectoryListBox::SetDrive(const std::string& value) {
  if (value == fDrive) return;
  // A value that is not a folder throws from SetDirectory and leaves the drive unchanged.
  SetDirectory(value);
  fDrive = NormalFolder(value);
}

// Fills two parallel vectors: first the chain from the root down to the folder, whose length is
// fOpenCount, then its subfolders; with root "/home/u" and folder "/home/u/a/b" the chain is
// "/home/u", "/home/u/a", "/home/u/a/b" at levels 0, 1, 2, and subfolder "c" follows at level 3.
void TDirectoryListBox::ReadDirectory() {
  fPaths.clear();
  fLevels.clear();
  fReadError.clear();
  // The path from the root down to the folder.
  fPaths.push_back(fDrive);
  fLevels.push_back(0);
  // `rest` is empty when the folder is the root itself, leaving the chain one row long.
  std::string rest = fDirectory.size() > fDrive.size() ? fDirectory.substr(fDrive.size()) : std::string();
  std::string at = fDrive;
  int32_t level = 0;
  size_t pos = 0;
  while (pos < rest.size()) {
    if (rest[pos] == '/') {
      ++pos;
      continue;
    }
    size_t end = rest.find('/', pos);
    std::string part = rest.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    // Under the root "/" the part is joined without a second separator, giving "/etc" rather than
    // "//etc".
    at = at == "/" ? "/" + part : at + "/" + part;
    fPaths.push_back(at);
    fLevels.push_back(++level);
    pos = end == std::string::npos ? rest.size() : end;
  }
  fOpenCount = static_cast<int32_t>(fPaths.size());
  // Its subfolders (hidden ones, whose names start with a dot, left out).
  std::error_code ec;
  fs::directory_iterator it(fDirectory, ec);
  std::vector<std::string> names;
  // A folder that cannot be opened still shows its chain, with no subfolders and the reason kept
  // in fReadError.
  if (ec) {
    fReadError = "Cannot read folder " + fDirectory + ": " + ec.message();
  } else {
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) {
        fReadError = "Cannot read folder " + fDirectory + ": " + ec.message();
        // The subfolders read before the error are kept and still listed.
        break;
      }
      std::error_code dirEc;
      std::string name = it->path().filename().string();
      // An entry whose status cannot be read is left out.
      if (!name.empty() && name[0] != '.' && fs::is_directory(it->status(dirEc)) && !dirEc) names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end(), LessNoCase);
  for (const std::string& n : names) {
    fPaths.push_back(fDirectory == "/" ? "/" + n : fDirectory + "/" + n);
    fLevels.push_back(level + 1);
  }
  Items()->BeginUpdate();
  Items()->Clear();
  for (size_t i = 0; i < fPaths.size(); ++i) {
    // The first row shows the full root path; every other row only its last name.
    std::string text = i == 0 ? fDrive : fs::path(fPaths[i]).filename().string();
    Items()->Add(text);
  }
  Items()->EndUpdate();
  // The row of the current folder, the last of the chain, is selected.
  SetItemIndex(fOpenCount - 1);
  if (fDirLabel != nullptr) fDirLabel->SetCaption(fDirectory);
  // The file list re-reads only when the folder differs from its own.
  if (fFileList != nullptr) fFileList->SetDirectory(fDirectory);
}

void TDirectoryListBox::Update() { ReadDirectory(); }

std::string TDirectoryListBox::GetItemPath(int32_t index) const {
  // An index outside the list throws EListError instead of returning anything.
  if (index < 0 || index >= static_cast<int32_t>(fPaths.size()))
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fPaths[static_cast<size_t>(index)];
}

int32_t TDirectoryListBox::ItemLevel(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(fLevels.size()))
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fLevels[static_cast<size_t>(index)];
}

// Opening a chain row moves up to that folder, opening a subfolder row moves into it; a folder
// removed since the last read makes SetDirectory throw.
void TDirectoryListBox::OpenCurrent() {
  int32_t index = ItemIndex();
  if (index < 0 || index >= static_cast<int32_t>(fPaths.size())) return;
  SetDirectory(fPaths[static_cast<size_t>(index)]);
}

void TDirectoryListBox::Change() {
  if (fOnChange) fOnChange(this);
}

void TDirectoryListBox::DblClick() {
  // The base handler may run user code that frees this list box; the guard tells whether it is
  // still alive before opening.
  TObjectGuard guard(this);
  TCustomListBox::DblClick();
  if (!guard.Destroyed()) OpenCurrent();
}

void TDirectoryListBox::KeyPress(char32_t& key) {
  TObjectGuard guard(this);
  TCustomListBox::KeyPress(key);
  // Other keys pass untouched; Enter opens the selected row.
  if (guard.Destroyed() || key != U'\r') return;
  OpenCurrent();
  // The key is cleared so the caller sees Enter as handled.
  key = 0;
}

void TDirectoryListBox::SetDirLabel(TLabel* value) {
  if (Relink(this, fDirLabel, value) && value != nullptr) value->SetCaption(fDirectory);
}

void TDirectoryListBox::SetFileList(TFileListBox* value) {
  if (Relink(this, fFileList, value) && value != nullptr) value->SetDirectory(fDirectory);
}

// Links whose target is being freed are cleared so they are never used afterwards.
void TDirectoryListBox::Notification(TComponent* component, TOperation operation) {
  TCustomListBox::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == fDirLabel) fDirLabel = nullptr;
  if (component == fFileList) fFileList = nullptr;
}

void TDirectoryListBox::DrawItem(int32_t index, TRect rect, TOwnerDrawState state) {
  TCanvas& c = *Canvas();
  bool selected = state.Contains(odSelected);
  FillItem(c, Color(), rect, selected);
  if (index < 0 || index >= static_cast<int32_t>(fPaths.size())) return;
  // Each level indents 8 pixels, so a level-2 row has its glyph at Left + 18 and its text 19
  // pixels further, at Left + 37.
  int32_t x = rect.Left + 2 + fLevels[static_cast<size_t>(index)] * 8;
  // Glyphs are made on first draw and kept; chain rows get the open folder, subfolder rows the
  // closed one.
  if (!fOpenGlyph) fOpenGlyph = MakeFolderGlyph(fgOpenFolder);
  if (!fClosedGlyph) fClosedGlyph = MakeFolderGlyph(fgClosedFolder);
  DrawItemContent(c, Font(), rect, selected, x, index < fOpenCount ? fOpenGlyph.get() : fClosedGlyph.get(), x + 19,
                  Items()->Strings(index));
}

// -- TDriveComboBox ----------------------------------------------------------------------

TDriveComboBox::TDriveComboBox(TComponent* owner) : TCustomComboBox(owner) {
  // The items must be filled before SetDrive, because SetDrive finds the roots among the items.
  SetStyle(csOwnerDrawFixed);
  BuildList();
  SetDrive(NormalFolder("."));
}

TDriveComboBox::~TDriveComboBox() = default;

// Rebuilds the list from a fresh root scan and reselects the current root when it is still listed.
void TDriveComboBox::BuildList() {
  Items()->BeginUpdate();
  Items()->Clear();
  for (const std::string& r : FileSystemRoots()) Items()->Add(r);
  Items()->EndUpdate();
  int32_t index = Items()->IndexOf(fDrive);
  if (index >= 0) SetItemIndex(index);
}

// Maps any folder to the listed root it lies under, so "/home/u/docs" selects "/home/u" when that
// root is listed, else "/".
void TDriveComboBox::SetDrive(const std::string& value) {
  std::vector<std::string> roots;
  for (int i = 0; i < Items()->Count(); ++i) roots.push_back(Items()->Strings(i));
  std::string root = DriveOf(NormalFolder(value), roots);
  if (root == fDrive) return;
  fDrive = root;
  SetItemIndex(Items()->IndexOf(root));
  // The directory list is moved only when its root differs, so it keeps its folder when already on
  // that root.
  if (fDirList != nullptr && fDirList->Drive() != root) fDirList->SetDrive(root);
}

void TDriveComboBox::Change() {
  TObjectGuard guard(this);
  // The chosen item is applied before the base Change, which runs only if this combo box was not
  // freed meanwhile.
  if (ItemIndex() >= 0) SetDrive(Items()->Strings(ItemIndex()));
  if (!guard.Destroyed()) TCustomComboBox::Change();
}

void TDriveComboBox::SetDirList(TDirectoryListBox* value) {
  Relink(this, fDirList, value);
}

void TDriveComboBox::Notification(TComponent* component, TOperation operation) {
  TCustomComboBox::Notification(component, operation);
  if (operation == opRemove && component == fDirList) fDirList = nullptr;
}

// The glyph sits at Left + 2 and the text at Left + 21.
void TDriveComboBox::DrawItem(int32_t index, TRect rect, TOwnerDrawState state) {
  TCanvas& c = *Canvas();
  bool selected = state.Contains(odSelected);
  FillItem(c, Color(), rect, selected);
  if (index < 0 || index >= Items()->Count()) return;
  if (!fGlyph) fGlyph = MakeFolderGlyph(fgClosedFolder);
  std::string text = Items()->Strings(index);
  if (fTextCase == tcUpperCase) text = UpperCase(text);
  DrawItemContent(c, Font(), rect, selected, rect.Left + 2, fGlyph.get(), rect.Left + 21, text);
}

// -- TFileListBox --------------------------------------------------------------------------

TFileListBox::TFileListBox(TComponent* owner) : TCustomListBox(owner) {
  SetStyle(lbOwnerDrawFixed);
  SetItemHeight(16);
  SetBounds(Left(), Top(), 145, 97);
  fDirectory = NormalFolder(".");
  ReadFileNames();
}

TFileListBox::~TFileListBox() = default;

// Unlike the directory list this does not check that the folder exists; a missing folder leaves
// the list empty with the reason in fReadError.
void TFileListBox::SetDirectory(const std::string& value) {
  std::string folder = NormalFolder(value);
  if (folder == fDirectory) return;
  fDirectory = folder;
  ReadFileNames();
  Change();
}

void TFileListBox::SetMask(const std::string& value) {
  // An empty mask is stored as "*.*", which lists every file.
  std::string mask = value.empty() ? "*.*" : value;
  if (mask == fMask) return;
  fMask = mask;
  // A linked edit shows the mask text itself.
  if (fFileEdit != nullptr) fFileEdit->SetText(fMask);
  ReadFileNames();
  Change();
}

void TFileListBox::SetFileType(TFileType value) {
  if (value == fFileType) return;
  fFileType = value;
  // The list is re-read but no change event fires.
  ReadFileNames();
}

void TFileListBox::SetShowGlyphs(bool value) {
  if (value == fShowGlyphs) return;
  fShowGlyphs = value;
  // Only a repaint is needed, since DrawItem picks the glyphs when drawing.
  Invalidate();
}

void TFileListBox::Update() { ReadFileNames(); }

// Folders come first, bracketed, then files, each group sorted ignoring case; fIsFolder runs
// parallel to the items so FileName and DrawItem can tell them apart.
void TFileListBox::ReadFileNames() {
  fReadError.clear();
  std::vector<std::string> folders, files;
  std::error_code ec;
  fs::directory_iterator it(fDirectory, ec);
  if (ec) {
    fReadError = "Cannot read folder " + fDirectory + ": " + ec.message();
  } else {
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) {
        fReadError = "Cannot read folder " + fDirectory + ": " + ec.message();
        break;
      }
      std::string name = it->path().filename().string();
      std::error_code stEc;
      fs::file_status st = it->status(stEc);
      if (stEc) continue;
      bool hidden = !name.empty() && name[0] == '.';
      // Folders never go through the mask; they are listed only with ftDirectory, and hidden ones
      // also need ftHidden.
      if (fs::is_directory(st)) {
        if (fFileType.Contains(ftDirectory) && (!hidden || fFileType.Contains(ftHidden))) folders.push_back(name);
        continue;
      }
      if (!MatchesMask(name, fMask)) continue;
      // Read-only is judged by the owner's write bit alone.
      bool readOnly = (st.permissions() & fs::perms::owner_write) == fs::perms::none;
      bool system = !fs::is_regular_file(st);  // devices, pipes, sockets
      bool wanted;
      // Hidden is tested first, then non-regular, then read-only, so ".bashrc" is listed only with
      // ftHidden and a pipe only with ftSystem, whatever its permissions.
      if (hidden)
        wanted = fFileType.Contains(ftHidden);
      else if (system)
        wanted = fFileType.Contains(ftSystem);
      else if (readOnly)
        wanted = fFileType.Contains(ftReadOnly) || fFileType.Contains(ftNormal);
      else
        wanted = fFileType.Contains(ftNormal) || fFileType.Contains(ftArchive);
      if (wanted) files.push_back(name);
    }
  }
  std::sort(folders.begin(), folders.end(), LessNoCase);
  std::sort(files.begin(), files.end(), LessNoCase);
  // ".." is inserted after sorting so it stays the first folder; it is left out at "/", which has
  // no parent.
  if (fFileType.Contains(ftDirectory) && fDirectory != "/") folders.insert(folders.begin(), "..");
  Items()->BeginUpdate();
  Items()->Clear();
  fIsFolder.clear();
  for (const std::string& f : folders) {
    Items()->Add("[" + f + "]");
    fIsFolder.push_back(true);
  }
  for (const std::string& f : files) {
    Items()->Add(f);
    fIsFolder.push_back(false);
  }
  Items()->EndUpdate();
}

// Empty when nothing is selected or a folder row is; otherwise the file's full path.
std::string TFileListBox::FileName() const {
  int32_t index = ItemIndex();
  if (index < 0 || index >= static_cast<int32_t>(fIsFolder.size()) || fIsFolder[static_cast<size_t>(index)])
    return {};
  std::string name = Items()->Strings(index);
  return fDirectory == "/" ? "/" + name : fDirectory + "/" + name;
}

void TFileListBox::SetFileName(const std::string& value) {
  fs::path p(value);
  // A value with a parent path switches folders first, which may re-read the list.
  if (p.has_parent_path()) SetDirectory(p.parent_path().string());
  // A name not listed gives index -1; bracketed folder rows never match a plain name.
  int32_t index = Items()->IndexOf(p.filename().string());
  SetItemIndex(index);
  if (fFileEdit != nullptr && index >= 0) fFileEdit->SetText(Items()->Strings(index));
  // Change fires even when the name was not found.
  Change();
}

void TFileListBox::Click() {
  // The edit is filled before the base Click so click handlers already see the chosen file name
  // there; folder rows leave it alone.
  if (fFileEdit != nullptr && !FileName().empty()) fFileEdit->SetText(Items()->Strings(ItemIndex()));
  TObjectGuard guard(this);
  TCustomListBox::Click();
  if (!guard.Destroyed()) Change();
}

void TFileListBox::Change() {
  if (fOnChange) fOnChange(this);
}

void TFileListBox::SetFileEdit(TEdit* value) {
  // Linking an edit shows the current mask in it.
  if (Relink(this, fFileEdit, value) && value != nullptr) value->SetText(fMask);
}

void TFileListBox::Notification(TComponent* component, TOperation operation) {
  TCustomListBox::Notification(component, operation);
  if (operation == opRemove && component == fFileEdit) fFileEdit = nullptr;
}

void TFileListBox::DrawItem(int32_t index, TRect rect, TOwnerDrawState state) {
  TCanvas& c = *Canvas();
  bool selected = state.Contains(odSelected);
  FillItem(c, Color(), rect, selected);
  if (index < 0 || index >= Items()->Count()) return;
  int32_t x = rect.Left + 2;
  TBitmap* glyph = nullptr;
  if (fShowGlyphs) {
    if (!fFolderGlyph) fFolderGlyph = MakeFolderGlyph(fgClosedFolder);
    if (!fPageGlyph) fPageGlyph = MakeFolderGlyph(fgPage);
    bool isFolder = index < static_cast<int32_t>(fIsFolder.size()) && fIsFolder[static_cast<size_t>(index)];
    glyph = isFolder ? fFolderGlyph.get() : fPageGlyph.get();
  }
  // Without glyphs the text starts where the glyph would.
  DrawItemContent(c, Font(), rect, selected, x, glyph, glyph != nullptr ? x + 19 : x, Items()->Strings(index));
}

// -- TFilterComboBox -------------------------------------------------------------------------

TFilterComboBox::TFilterComboBox(TComponent* owner) : TCustomComboBox(owner) {
  // The list-only style means the person picks a filter and cannot type one.
  SetStyle(csDropDownList);
  std::string filter = fFilter;
  fFilter.clear();
  // The filter held at construction is run through SetFilter so its items and masks are built.
  SetFilter(filter);
}

TFilterComboBox::~TFilterComboBox() = default;

// The filter alternates description and mask, so "Text|*.txt|All|*.*" gives items "Text" and "All"
// with masks "*.txt" and "*.*"; a missing or empty mask becomes "*.*".
void TFilterComboBox::SetFilter(const std::string& value) {
  // Skips a repeat only once masks exist, so the same text is parsed again when it produced none.
  if (value == fFilter && !fMasks.empty()) return;
  fFilter = value;
  fMasks.clear();
  Items()->BeginUpdate();
  Items()->Clear();
  size_t pos = 0;
  while (pos < value.size()) {
    size_t bar = value.find('|', pos);
    std::string text = value.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos);
    std::string mask;
    if (bar != std::string::npos) {
      size_t next = value.find('|', bar + 1);
      mask = value.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
      pos = next == std::string::npos ? value.size() : next + 1;
    } else {
      pos = value.size();
    }
    Items()->Add(text);
    fMasks.push_back(mask.empty() ? "*.*" : mask);
  }
  Items()->EndUpdate();
  // The first filter is selected and its mask sent to the linked file list.
  if (!fMasks.empty()) SetItemIndex(0);
  if (fFileList != nullptr) fFileList->SetMask(Mask());
}

std::string TFilterComboBox::Mask() const {
  int32_t index = ItemIndex();
  // With no selection, such as after an empty filter, every file is matched.
  if (index < 0 || index >= static_cast<int32_t>(fMasks.size())) return "*.*";
  return fMasks[static_cast<size_t>(index)];
}

void TFilterComboBox::SetFileList(TFileListBox* value) {
  // Linking a file list applies the selected mask to it at once.
  if (Relink(this, fFileList, value) && value != nullptr) value->SetMask(Mask());
}

void TFilterComboBox::Change() {
  // The file list is updated before the base Change, so change handlers see the new listing.
  if (fFileList != nullptr) fFileList->SetMask(Mask());
  TCustomComboBox::Change();
}

void TFilterComboBox::Notification(TComponent* component, TOperation operation) {
  TCustomComboBox::Notification(component, operation);
  if (operation == opRemove && component == fFileList) fFileList = nullptr;
}

}  // namespace plat
