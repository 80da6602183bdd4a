// File controls: the drive combo box, the directory list, the file list
// and the filter combo box, linked to each other as the classic set is.
//
// Design note
// -----------
// * A "drive" here is a root of the file system a person picks from: "/",
//   the home folder, and the volumes mounted under /media, /mnt and
//   /run/media. Drive is that root's path; the drive of a folder is the
//   longest root its path starts with.
// * The directory list shows the folders from the drive's root down to the
//   current one (open folders, each a level deeper) and then the current
//   folder's subfolders (closed folders), sorted. A double click or Enter
//   opens the item. The file list shows the current folder's entries that
//   match Mask (';' separates masks; '*' and '?' wildcards, letters in
//   either case) and FileType.
// * Folders are read with std::filesystem. A folder that cannot be read is
//   still shown (as far as its path goes) and ReadError() tells why; a
//   folder that does not exist raises EDirectoryError and changes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Set.h"
#include "platform/core/TypeInfo.h"
#include "platform/gfx/Bitmap.h"
#include "platform/stdctrls/StdCtrls.h"

namespace plat {

class TFileListBox;
class TDirectoryListBox;

KIV_DECLARE_EXCEPTION(EDirectoryError, Exception);

KIV_ENUM(TFileAttr, ftReadOnly, ftHidden, ftSystem, ftVolumeID, ftDirectory, ftArchive, ftNormal)
using TFileType = TSet<TFileAttr>;
KIV_ENUM(TTextCase, tcLowerCase, tcUpperCase)

// The roots a person picks from, in order: "/", the home folder, mounted volumes.
std::vector<std::string> FileSystemRoots();
// Whether a file name matches one of the masks of `mask` (';'-separated).
bool MatchesMask(const std::string& name, const std::string& mask);

class TDirectoryListBox : public TCustomListBox {
  KIV_CLASS(TDirectoryListBox, TCustomListBox)
public:
  explicit TDirectoryListBox(TComponent* owner);
  ~TDirectoryListBox() override;

  const std::string& Directory() const { return fDirectory; }
  // Opens a folder (made absolute and normal); EDirectoryError when it does not exist.
  void SetDirectory(const std::string& value);
  const std::string& Drive() const { return fDrive; }
  // Opens the root of another drive (a root that is not a folder raises).
  void SetDrive(const std::string& value);
  TLabel* DirLabel() const { return fDirLabel; }
  void SetDirLabel(TLabel* value);
  TFileListBox* FileList() const { return fFileList; }
  void SetFileList(TFileListBox* value);
  // The folder item `index` stands for.
  std::string GetItemPath(int32_t index) const;
  // The level of item `index` (0 for the root).
  int32_t ItemLevel(int32_t index) const;
  // Opens the selected item.
  void OpenCurrent();
  // Reads the current folder again.
  void Update();
  const std::string& ReadError() const { return fReadError; }

  TNotifyEvent OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent value) { fOnChange = std::move(value); }

protected:
  virtual void Change();
  void DrawItem(int32_t index, TRect rect, TOwnerDrawState state) override;
  void DblClick() override;
  void KeyPress(char32_t& key) override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  void ReadDirectory();
  std::string fDirectory;
  std::string fDrive;
  std::vector<std::string> fPaths;  // item -> folder
  std::vector<int32_t> fLevels;     // item -> level
  int32_t fOpenCount = 0;           // items from the root to the current folder
  std::string fReadError;
  std::unique_ptr<TBitmap> fOpenGlyph;
  std::unique_ptr<TBitmap> fClosedGlyph;
  TLabel* fDirLabel = nullptr;
  TFileListBox* fFileList = nullptr;
  TNotifyEvent fOnChange;
};

class TDriveComboBox : public TCustomComboBox {
  KIV_CLASS(TDriveComboBox, TCustomComboBox)
public:
  explicit TDriveComboBox(TComponent* owner);
  ~TDriveComboBox() override;

  const std::string& Drive() const { return fDrive; }
  // Selects a root (the drive of a path when it is not a root itself).
  void SetDrive(const std::string& value);
  TDirectoryListBox* DirList() const { return fDirList; }
  void SetDirList(TDirectoryListBox* value);
  TTextCase TextCase() const { return fTextCase; }
  void SetTextCase(TTextCase value) { fTextCase = value; }
  // Reads the roots again.
  void BuildList();

protected:
  void Change() override;
  void DrawItem(int32_t index, TRect rect, TOwnerDrawState state) override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  std::string fDrive;
  TTextCase fTextCase = tcLowerCase;
  std::unique_ptr<TBitmap> fGlyph;
  TDirectoryListBox* fDirList = nullptr;
};

class TFileListBox : public TCustomListBox {
  KIV_CLASS(TFileListBox, TCustomListBox)
public:
  explicit TFileListBox(TComponent* owner);
  ~TFileListBox() override;

  const std::string& Directory() const { return fDirectory; }
  void SetDirectory(const std::string& value);
  const std::string& Mask() const { return fMask; }
  void SetMask(const std::string& value);
  TFileType FileType() const { return fFileType; }
  void SetFileType(TFileType value);
  bool ShowGlyphs() const { return fShowGlyphs; }
  void SetShowGlyphs(bool value);
  // The full path of the selected file (empty when none).
  std::string FileName() const;
  void SetFileName(const std::string& value);
  TEdit* FileEdit() const { return fFileEdit; }
  void SetFileEdit(TEdit* value);
  void Update();
  const std::string& ReadError() const { return fReadError; }

  TNotifyEvent OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent value) { fOnChange = std::move(value); }

protected:
  virtual void Change();
  void Click() override;
  void DrawItem(int32_t index, TRect rect, TOwnerDrawState state) override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  void ReadFileNames();
  std::string fDirectory;
  std::string fMask = "*.*";
  TFileType fFileType{ftNormal};
  bool fShowGlyphs = false;
  std::vector<bool> fIsFolder;  // item -> shown as [folder]
  std::string fReadError;
  std::unique_ptr<TBitmap> fFolderGlyph;
  std::unique_ptr<TBitmap> fPageGlyph;
  TEdit* fFileEdit = nullptr;
  TNotifyEvent fOnChange;
};

class TFilterComboBox : public TCustomComboBox {
  KIV_CLASS(TFilterComboBox, TCustomComboBox)
public:
  explicit TFilterComboBox(TComponent* owner);
  ~TFilterComboBox() override;

  // "Text|mask|Text|mask..." pairs.
  const std::string& Filter() const { return fFilter; }
  void SetFilter(const std::string& value);
  std::string Mask() const;
  TFileListBox* FileList() const { return fFileList; }
  void SetFileList(TFileListBox* value);

protected:
  void Change() override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  std::string fFilter = "All files (*.*)|*.*";
  std::vector<std::string> fMasks;
  TFileListBox* fFileList = nullptr;
};

}  // namespace plat
