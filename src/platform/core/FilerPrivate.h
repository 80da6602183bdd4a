// Internals shared by the filer, reader, writer and text form converter.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"

namespace plat::detail {

// A read error that knows where it happened, so that outer levels can wrap
// it ("Error reading Button1.Caption: ...") without losing the place. It is
// an EReadError to everyone else.
class TLocatedReadError : public EReadError {
public:
  TLocatedReadError(const std::string& where, const std::string& bare)
      : EReadError(where + ": " + bare), Where(where), Bare(bare) {}
  std::string Where;
  std::string Bare;
  bool Offered = false;  // OnError has already declined it
};

// Watches components for being freed while the streaming code holds plain
// pointers to them (loaded lists, pending references). Not owned by anyone;
// it unregisters itself from everything it watches when it goes.
class TFreeWatch final : public TComponent {
public:
  explicit TFreeWatch(std::function<void(TComponent*)> onFree) : TComponent(nullptr), fOnFree(std::move(onFree)) {}
  void Watch(TComponent* component);
  void BeforeDestruction() override;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  std::function<void(TComponent*)> fOnFree;
  std::unordered_set<TComponent*> fWatched;
};

// The components a read (or a group of reads) has to call Loaded on, in
// order; entries of components freed meanwhile become nullptr.
class TLoadedList {
public:
  TLoadedList();
  ~TLoadedList();
  TLoadedList(const TLoadedList&) = delete;
  TLoadedList& operator=(const TLoadedList&) = delete;

  void Add(TComponent* component);
  // Calls Loaded on every live entry, in order.
  void NotifyLoaded();

private:
  std::vector<TComponent*> fItems;
  std::unordered_set<TComponent*> fPresent;
  TFreeWatch* fWatch;
};

// The list of the innermost BeginGlobalLoading of this thread, or nullptr.
TLoadedList* GlobalLoadedList();

// A reference to a component in another root, waiting for that root.
struct TGlobalFixup {
  TPersistent* Instance = nullptr;
  TComponent* Holder = nullptr;        // the component whose freeing drops the fixup
  TComponent* InstanceRoot = nullptr;  // the root that was being read
  const TPropInfo* Prop = nullptr;
  std::string RootName;
  std::string Name;  // path below the root
};
// The reader marks the instance root with csFixups.
void AddGlobalFixup(TGlobalFixup fixup);

// Text of a double for the text form: the shortest digits that read back
// to the same value, always with a '.' or an exponent ("1.0", "1.5E-10").
std::string FloatToText(double value);
std::string SingleToText(float value);

}  // namespace plat::detail
