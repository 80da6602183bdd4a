// The file controls on a real temporary folder tree: the directory list's
// path and subfolders, opening folders by double click and Enter, the file
// list's masks and attributes, the filter and drive combo boxes and their
// links, and folders that are missing or cannot be read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "StdCtrlsTestSupport.h"
#include "platform/stdctrls/FileCtrl.h"

using namespace plat;
using namespace stdtest;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder tree under the temporary directory, named after the process id,
// and HOME is pointed at that tree; TearDown puts HOME back and removes the tree.
class FileCtrlTest : public StdCtrlsTest {
protected:
  void SetUp() override {
    StdCtrlsTest::SetUp();
    // The process id keeps runs in parallel processes apart, and remove_all first clears anything
    // left by an earlier run under the same name.
    fRoot = (fs::temp_directory_path() / ("kiv-filectrl-" + std::to_string(::getpid()))).string();
    fs::remove_all(fRoot);
    for (const char* dir : {"alpha/beta", "alpha/Gamma/deep", "alpha/.hidden", "locked"})
      fs::create_directories(fRoot + "/" + dir);
    // Names starting with a dot count as hidden, and b.TXT differs from the *.txt mask only in
    // case; r.txt is then made read-only and locked gets mode 0, so reading locked fails for any
    // user but root.
    for (const char* file : {"alpha/a.txt", "alpha/b.TXT", "alpha/c.dat", "alpha/.secret", "alpha/r.txt"})
      std::ofstream(fRoot + "/" + file) << "x";
    ::chmod((fRoot + "/alpha/r.txt").c_str(), 0444);
    ::chmod((fRoot + "/locked").c_str(), 0);
    // The tree stands for the home folder, so it is a drive of its own.
    if (const char* home = std::getenv("HOME")) fOldHome = home;
    ::setenv("HOME", fRoot.c_str(), 1);
  }
  // HOME goes back to its old value, which is empty if it was unset. locked gets mode 0755 before
  // the removal because remove_all has to list it.
  void TearDown() override {
    ::setenv("HOME", fOldHome.c_str(), 1);
    ::chmod((fRoot + "/locked").c_str(), 0755);
    fs::remove_all(fRoot);
    StdCtrlsTest::TearDown();
  }
  // Copies a list's strings in order, so a whole list can be compared in one EXPECT_EQ.
  static std::vector<std::string> ItemsOf(TStrings* s) {
    std::vector<std::string> v;
    for (int i = 0; i < s->Count(); ++i) v.push_back(s->Strings(i));
    return v;
  }
  std::string fRoot;
  std::string fOldHome;
};

}  // namespace

TEST_F(FileCtrlTest, DirectoryListShowsThePathAndSubfoldersAndOpensThemByMouseAndKey) {
  TForm* form = NewForm(400, 300);
  auto* dirs = Make<TDirectoryListBox>(form, 10, 10, 200, 200);
  auto* label = Make<TLabel>(form, 220, 10);
  auto* files = Make<TFileListBox>(form, 220, 40, 150, 200);
  dirs->SetDirLabel(label);
  dirs->SetFileList(files);
  TCounter changes;
  dirs->SetOnChange(changes.Event());
  form->Show();
  // The trailing slash is dropped on the way in. The drive is the whole tree because HOME points
  // at it.
  dirs->SetDirectory(fRoot + "/alpha/");
  EXPECT_EQ(dirs->Directory(), fRoot + "/alpha");
  EXPECT_EQ(dirs->Drive(), fRoot);
  // The items are the drive, then each folder on the path, then the current folder's subfolders
  // without .hidden. beta comes before Gamma, so the sort ignores case. Each level is the depth,
  // so alpha is index 1 at level 1 and its children are at level 2.
  EXPECT_EQ(ItemsOf(dirs->Items()), (std::vector<std::string>{fRoot, "alpha", "beta", "Gamma"}));
  EXPECT_EQ(dirs->ItemLevel(0), 0);
  EXPECT_EQ(dirs->ItemLevel(1), 1);
  EXPECT_EQ(dirs->ItemLevel(3), 2);
  EXPECT_EQ(dirs->ItemIndex(), 1);
  EXPECT_EQ(dirs->GetItemPath(3), fRoot + "/alpha/Gamma");
  EXPECT_EQ(label->Caption(), fRoot + "/alpha");
  EXPECT_EQ(files->Directory(), fRoot + "/alpha");
  // SetDirectory raised one change, and the label and file list took the same path.
  EXPECT_EQ(changes.Count, 1);
  EXPECT_TRUE(dirs->ReadError().empty());

  TRect gamma = dirs->ItemRect(3);
  // Moving the clock on keeps this double click from pairing with any earlier press.
  Clock().Advance(1000);
  DoubleClick(dirs, gamma.Left + 30, (gamma.Top + gamma.Bottom) / 2);
  EXPECT_EQ(dirs->Directory(), fRoot + "/alpha/Gamma");
  EXPECT_EQ(ItemsOf(dirs->Items()), (std::vector<std::string>{fRoot, "alpha", "Gamma", "deep"}));
  EXPECT_EQ(files->Directory(), fRoot + "/alpha/Gamma");
  dirs->SetFocus();
  // From Gamma at index 2, two Ups reach the drive at index 0 and Enter opens it. That is the
  // third change, after SetDirectory and the double click.
  Press(VK_UP);
  Press(VK_UP);
  Press(VK_RETURN);
  EXPECT_EQ(dirs->Directory(), fRoot);
  EXPECT_EQ(ItemsOf(dirs->Items()), (std::vector<std::string>{fRoot, "alpha", "locked"}));
  EXPECT_EQ(changes.Count, 3);

  // A missing folder raises and changes nothing; an unreadable one is shown with its reason.
  try {
    // SetDirectory must throw before it changes anything, so Directory still reads the root
    // afterwards.
    dirs->SetDirectory(fRoot + "/nowhere");
    ADD_FAILURE() << "no error";
  } catch (const EDirectoryError& e) {
    EXPECT_EQ(e.Message(), "Folder not found: " + fRoot + "/nowhere");
  }
  EXPECT_EQ(dirs->Directory(), fRoot);
  dirs->SetDirectory(fRoot + "/locked");
  EXPECT_EQ(dirs->Directory(), fRoot + "/locked");
  // The unreadable folder is still entered: the items are just the drive and locked.
  EXPECT_EQ(dirs->Items()->Count(), 2);
  // Root ignores permission bits, so the read errors are checked only for other users.
  if (::geteuid() != 0) {
    EXPECT_NE(dirs->ReadError().find("Cannot read folder " + fRoot + "/locked"), std::string::npos);
    EXPECT_FALSE(files->ReadError().empty());
    EXPECT_EQ(files->Items()->Count(), 0);
  }
  // A folder that goes away under the list: reading it again keeps the path and says why.
  fs::create_directories(fRoot + "/gone");
  dirs->SetDirectory(fRoot + "/gone");
  fs::remove(fRoot + "/gone");
  // Update makes both lists read the folder again. The path stays in the items, while the file
  // list empties and each list reports why.
  dirs->Update();
  files->Update();
  EXPECT_EQ(ItemsOf(dirs->Items()), (std::vector<std::string>{fRoot, "gone"}));
  EXPECT_NE(dirs->ReadError().find("Cannot read folder " + fRoot + "/gone: "), std::string::npos);
  EXPECT_NE(files->ReadError().find("Cannot read folder " + fRoot + "/gone: "), std::string::npos);
  EXPECT_EQ(files->Items()->Count(), 0);
  dirs->SetDirectory(fRoot);
  // Entering a readable folder clears the earlier error.
  EXPECT_TRUE(dirs->ReadError().empty());
}

TEST_F(FileCtrlTest, FileListFiltersByMaskAndAttributesAndFollowsTheFilterBox) {
  TForm* form = NewForm(400, 300);
  auto* files = Make<TFileListBox>(form, 10, 10, 200, 200);
  auto* edit = Make<TEdit>(form, 220, 10);
  auto* filter = Make<TFilterComboBox>(form, 220, 40, 150, 24);
  files->SetFileEdit(edit);
  // Each description is followed by its masks, separated by '|'. A mask may join several patterns
  // with ';'.
  filter->SetFilter("Text files|*.txt|Data and text|*.dat;*.TXT|Everything|*.*");
  filter->SetFileList(files);
  form->Show();
  files->SetDirectory(fRoot + "/alpha");
  struct Case {
    const char* Mask;
    TFileType Type;
    std::vector<std::string> Items;
  };
  // Folders come first, in brackets and starting with [..], then files in name order ignoring
  // case. ftReadOnly alone keeps only r.txt. "*.*" leaves out .secret, while "*" with ftHidden
  // admits both dotted entries.
  const Case cases[] = {
      {"*.txt", {ftNormal}, {"a.txt", "b.TXT", "r.txt"}},
      {"*.*", {ftNormal}, {"a.txt", "b.TXT", "c.dat", "r.txt"}},
      {"?.dat;a*", {ftNormal}, {"a.txt", "c.dat"}},
      {"*.txt", {ftReadOnly}, {"r.txt"}},
      {"*.*", {ftNormal, ftDirectory}, {"[..]", "[beta]", "[Gamma]", "a.txt", "b.TXT", "c.dat", "r.txt"}},
      {"*", {ftNormal, ftHidden, ftDirectory}, {"[..]", "[.hidden]", "[beta]", "[Gamma]", ".secret", "a.txt", "b.TXT",
                                                 "c.dat", "r.txt"}},
  };
  for (const Case& c : cases) {
    files->SetFileType(c.Type);
    files->SetMask(c.Mask);
    EXPECT_EQ(ItemsOf(files->Items()), c.Items) << c.Mask;
  }
  // The edit shows "*", the last mask set in the loop.
  EXPECT_EQ(edit->Text(), "*");  // the edit shows the mask until a file is picked
  files->SetFileType({ftNormal});
  files->SetMask("*.*");
  // Under *.* with normal files only, item 2 is c.dat.
  TRect c = files->ItemRect(2);
  Click(files, c.Left + 10, (c.Top + c.Bottom) / 2);
  EXPECT_EQ(files->FileName(), fRoot + "/alpha/c.dat");
  EXPECT_EQ(edit->Text(), "c.dat");
  // The filter box sets the mask of its list.
  EXPECT_EQ(ItemsOf(filter->Items()), (std::vector<std::string>{"Text files", "Data and text", "Everything"}));
  filter->SetFocus();
  // Down moves from "Text files" to "Data and text", and the filter hands that mask to its list.
  Press(VK_DOWN);
  EXPECT_EQ(filter->Mask(), "*.dat;*.TXT");
  EXPECT_EQ(files->Mask(), "*.dat;*.TXT");
  EXPECT_EQ(ItemsOf(files->Items()), (std::vector<std::string>{"a.txt", "b.TXT", "c.dat", "r.txt"}));
  // A file name in another folder moves the list to that folder. The file does not exist, so
  // FileName reads back empty.
  files->SetFileName(fRoot + "/alpha/Gamma/none.txt");
  EXPECT_EQ(files->Directory(), fRoot + "/alpha/Gamma");
  EXPECT_EQ(files->FileName(), "");
}

TEST_F(FileCtrlTest, DriveBoxOffersTheRootsAndTurnsItsDirectoryList) {
  std::vector<std::string> roots = FileSystemRoots();
  ASSERT_GE(roots.size(), 2u);
  EXPECT_EQ(roots[0], "/");
  // SetUp pointed HOME at the test tree, so it is the second root after "/".
  EXPECT_EQ(roots[1], fRoot);  // the home folder
  TForm* form = NewForm(400, 300);
  auto* drives = Make<TDriveComboBox>(form, 10, 10, 200, 24);
  auto* dirs = Make<TDirectoryListBox>(form, 10, 40, 200, 200);
  drives->SetDirList(dirs);
  form->Show();
  EXPECT_EQ(drives->Items()->Strings(0), "/");
  EXPECT_EQ(drives->Items()->Strings(1), fRoot);
  // A folder's drive is the root it lies under, and the linked list moves to that drive rather
  // than to the folder.
  drives->SetDrive(fRoot + "/alpha/beta");  // a folder's drive is the root it lies under
  EXPECT_EQ(drives->Drive(), fRoot);
  EXPECT_EQ(dirs->Directory(), fRoot);
  drives->SetFocus();
  Press(VK_UP);
  EXPECT_EQ(drives->Drive(), "/");
  EXPECT_EQ(dirs->Directory(), "/");
  EXPECT_EQ(dirs->Items()->Strings(0), "/");
  EXPECT_EQ(dirs->ItemIndex(), 0);
  // Deleting the list clears the box's link to it.
  delete dirs;  // the box forgets a list that goes
  EXPECT_EQ(drives->DirList(), nullptr);
}
