// Page containers: TNotebook with its TPage children, and TPageList, the
// string list of page names through which both notebooks (this one and the
// tabbed notebook) add, rename and remove their pages.
//
// Design note
// -----------
// * A page is a child window control that fills its notebook; only the
//   page at PageIndex is visible. Pages are owned by their notebook and
//   streamed as its children (GetChildOwner is the notebook), so a form file
//   holds the pages and, inside each, the controls placed on it; reading a
//   notebook replaces the page it was created with.
// * PageIndex and ActivePage name the page shown; an index outside the
//   pages is ignored, as is a name no page has. The list of Pages raises
//   the list-index error for an index outside it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Strings.h"
#include "platform/core/TypeInfo.h"
#include "platform/ui/Controls.h"

namespace plat {

// What a container of named pages offers its TPageList.
class TPageContainer {
public:
  virtual ~TPageContainer() = default;
  virtual int32_t PageCount() const = 0;
  virtual std::string PageName(int32_t index) const = 0;
  virtual void SetPageName(int32_t index, const std::string& name) = 0;
  virtual TObject* PageObject(int32_t index) const = 0;
  virtual void InsertPage(int32_t index, const std::string& name) = 0;
  virtual void DeletePage(int32_t index) = 0;
  // Moves a page to another position among the pages.
  virtual void MovePage(int32_t from, int32_t to) = 0;
};

// The pages of a container as a string list: each string is a page name,
// each object the page itself.
class TPageList : public TStrings {
  KIV_CLASS(TPageList, TStrings)
public:
  explicit TPageList(TPageContainer* container) : fContainer(container) {}
  int Count() const override { return fContainer->PageCount(); }
  void Insert(int index, const std::string& s) override;
  void Delete(int index) override;
  void Clear() override;
  void Move(int curIndex, int newIndex) override;

protected:
  std::string Get(int index) const override;
  void Put(int index, const std::string& s) override;
  TObject* GetObject(int index) const override;

private:
  void Check(int index, int count) const;
  TPageContainer* fContainer;
};

class TPage : public TCustomControl {
  KIV_CLASS(TPage, TCustomControl)
public:
  explicit TPage(TComponent* owner);

protected:
  void Paint() override;
  void ReadState(TReader& reader) override;
};

using TPageChangeEvent = TEvent<void(TObject* Sender, int32_t NewTab, bool& AllowChange)>;

class TNotebook : public TCustomControl, public TPageContainer {
  KIV_CLASS(TNotebook, TCustomControl)
public:
  explicit TNotebook(TComponent* owner);
  ~TNotebook() override;

  TStrings* Pages() const { return fAccess.get(); }
  void SetPages(TStrings* value);
  int32_t PageIndex() const { return fPageIndex; }
  void SetPageIndex(int32_t value);
  std::string ActivePage() const;
  void SetActivePage(const std::string& value);
  TPage* PageControl(int32_t index) const;
  // Shows the page that is (or holds) `control`.
  virtual void ShowControl(TControl* control);

  TNotifyEvent OnPageChanged() const { return fOnPageChanged; }
  void SetOnPageChanged(TNotifyEvent value) { fOnPageChanged = std::move(value); }

  int32_t PageCount() const override { return static_cast<int32_t>(fPages.size()); }
  std::string PageName(int32_t index) const override;
  void SetPageName(int32_t index, const std::string& name) override;
  TObject* PageObject(int32_t index) const override;
  void InsertPage(int32_t index, const std::string& name) override;
  void DeletePage(int32_t index) override;
  void MovePage(int32_t from, int32_t to) override;

protected:
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  TComponent* GetChildOwner() override { return this; }
  void ReadState(TReader& reader) override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  // Makes the page object of InsertPage (descendants make their own kind).
  virtual TPage* CreatePage();
  // Reading pages into the notebook: drops the pages it has, then, once the
  // pages are in, shows page `pageIndex` (the first when out of range).
  void BeginReadPages();
  void EndReadPages(int32_t pageIndex);

private:
  friend class TPage;
  void ShowPages();

  std::vector<TPage*> fPages;
  std::unique_ptr<TPageList> fAccess;
  int32_t fPageIndex = -1;
  TNotifyEvent fOnPageChanged;
};

}  // namespace plat
