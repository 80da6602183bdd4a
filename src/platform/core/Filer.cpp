// The parts of form streaming shared by reading and writing: the filer base,
// the extended-float conversion, component paths and global components,
// pending references to other roots, loaded lists, and the stream helpers.
// The reader is in Reader.cpp, the writer in Writer.cpp.
#include "platform/core/Filer.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>

#include "platform/core/Exceptions.h"
#include "platform/core/FilerPrivate.h"
#include "platform/core/SysUtils.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TFiler)

TFiler::TFiler(TStream& stream) : fStream(stream) {}

// ---------------------------------------------------------------------------
// Extended floats: 64-bit mantissa with an explicit integer bit, 15-bit
// exponent biased by 16383, sign; little-endian, mantissa first.

namespace {

constexpr int kExtBias = 16383;
constexpr uint64_t kFrac52 = (uint64_t{1} << 52) - 1;

uint64_t DoubleBits(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

double BitsDouble(uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace

// Assembles the 64-bit mantissa from bytes 0 to 7 and the sign and 15-bit exponent word from bytes
// 8 and 9, both little-endian, then rounds the value to the nearest double, ties to even.
double ExtendedToDouble(const uint8_t bytes[10]) {
  uint64_t m = 0;
  for (int i = 0; i < 8; ++i) m |= uint64_t{bytes[i]} << (8 * i);
  unsigned se = bytes[8] | (unsigned{bytes[9]} << 8);
  uint64_t sign = (se & 0x8000u) ? uint64_t{1} << 63 : 0;
  int e = static_cast<int>(se & 0x7FFFu);

  // An all-ones exponent is infinity when the 63 fraction bits below the integer bit are zero,
  // otherwise a NaN whose top 52 fraction bits become the double's payload.
  if (e == 0x7FFF) {
    uint64_t fraction = m & ~(uint64_t{1} << 63);
    if (fraction == 0) return BitsDouble(sign | (uint64_t{0x7FF} << 52));
    uint64_t payload = (fraction >> 11) & kFrac52;
    if (payload == 0) payload = uint64_t{1} << 51;  // keep it a NaN
    return BitsDouble(sign | (uint64_t{0x7FF} << 52) | payload);
  }
  // A zero mantissa is a signed zero whatever the exponent, which also keeps the clz below away
  // from a zero argument.
  if (m == 0) return BitsDouble(sign);

  // value = m * 2^(max(e,1) - bias - 63); normalise m to [2^63, 2^64).
  int exp2 = (e == 0 ? 1 : e) - kExtBias - 63;
  // Shifting until the top bit is set normalises denormal and unnormal extended values too; for
  // 1.0 (e = 16383, m = 2^63) lz is 0, exp2 is -63 and unbiased is 0.
  int lz = __builtin_clzll(m);
  m <<= lz;
  exp2 -= lz;
  int unbiased = exp2 + 63;  // value = 1.f * 2^unbiased
  if (unbiased > 1023) return BitsDouble(sign | (uint64_t{0x7FF} << 52));

  // Normal results drop the 11 low bits to leave 53; below -1022 the extra shift makes a
  // subnormal, so unbiased = -1030 gives shift 19 and keeps 45 bits.
  int shift = unbiased >= -1022 ? 11 : 11 + (-1022 - unbiased);
  uint64_t q;
  // With shift 65 the halfway point 2^64 exceeds any m, so the value rounds to zero; shift 64
  // still compares m with 2^63 and can round up to the smallest subnormal.
  if (shift >= 65) {
    q = 0;
  } else {
    using u128 = unsigned __int128;
    u128 full = m;
    u128 quotient = shift >= 64 ? 0 : (full >> shift);
    u128 rest = full - (quotient << shift);
    u128 half = u128{1} << (shift - 1);
    q = static_cast<uint64_t>(quotient);
    // Rounds up past the halfway point, and at exactly halfway only when q is odd, which gives
    // ties-to-even.
    if (rest > half || (rest == half && (q & 1))) ++q;
  }
  if (unbiased >= -1022) {
    // Rounding carried into bit 53, so the mantissa is halved and the exponent raised; this can
    // overflow into infinity.
    if (q == (uint64_t{1} << 53)) {
      q >>= 1;
      if (++unbiased > 1023) return BitsDouble(sign | (uint64_t{0x7FF} << 52));
    }
    // Masking drops the implicit integer bit, which a normal double does not store.
    return BitsDouble(sign | (static_cast<uint64_t>(unbiased + 1023) << 52) | (q & kFrac52));
  }
  return BitsDouble(sign | q);  // subnormal (or the smallest normal after rounding up)
}

// Writes the bytes in the same layout ExtendedToDouble reads, with an explicit integer bit, so
// every double maps to an extended value that converts back exactly.
void DoubleToExtended(double value, uint8_t bytes[10]) {
  uint64_t bits = DoubleBits(value);
  unsigned sign = (bits >> 63) ? 0x8000u : 0;
  int e = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t f = bits & kFrac52;
  uint64_t m;
  unsigned ext;
  // Infinity and NaN keep the all-ones exponent, set the integer bit and move the 52 fraction bits
  // to the top of the mantissa, which preserves NaN payloads.
  if (e == 0x7FF) {
    ext = 0x7FFF;
    m = (uint64_t{1} << 63) | (f << 11);
  } else if (e == 0) {
    if (f == 0) {
      ext = 0;
      m = 0;
    } else {
      // A subnormal double is f * 2^-1074; after m = f << lz it is m * 2^(ext - 16446), so ext =
      // 15372 - lz, and the smallest subnormal (f = 1, lz = 63) gets ext = 15309.
      int lz = __builtin_clzll(f);
      m = f << lz;
      ext = static_cast<unsigned>(15372 - lz);
    }
  } else {
    m = (uint64_t{1} << 63) | (f << 11);
    // Rebiases the exponent, so 1.0 (e = 1023) becomes 16383.
    ext = static_cast<unsigned>(e - 1023 + kExtBias);
  }
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(m >> (8 * i));
  unsigned se = sign | ext;
  bytes[8] = static_cast<uint8_t>(se);
  bytes[9] = static_cast<uint8_t>(se >> 8);
}

// ---------------------------------------------------------------------------
// Component paths and global components.

TComponent* FindNestedComponent(TComponent* root, const std::string& namePath) {
  // Each dot-separated part is looked up with FindComponent under the component found so far; a
  // part named "Owner" that matches no child stays on the current component, so "Owner.Button1"
  // from root finds root's Button1.
  if (root == nullptr || namePath.empty()) return nullptr;
  TComponent* current = root;
  size_t start = 0;
  while (start <= namePath.size()) {
    size_t dot = namePath.find('.', start);
    if (dot == std::string::npos) dot = namePath.size();
    std::string name = namePath.substr(start, dot - start);
    TComponent* found = current->FindComponent(name);
    if (found == nullptr && SameText(name, "Owner")) found = current;
    if (found == nullptr) return nullptr;
    current = found;
    // After the last part dot equals the size, so start passes it and the loop ends.
    start = dot + 1;
  }
  return current;
}

namespace {

// The mutex guards both procs and lastId; ids only grow, so an id handed out is not given to a
// second finder.
struct FinderList {
  std::mutex lock;
  std::vector<std::pair<int, TFindGlobalComponentProc>> procs;
  int lastId = 0;
};

FinderList& Finders() {
  static auto* finders = new FinderList();  // outlives every module's shut-down
  return *finders;
}

}  // namespace

int RegisterFindGlobalComponentProc(TFindGlobalComponentProc proc) {
  FinderList& f = Finders();
  std::lock_guard<std::mutex> guard(f.lock);
  int id = ++f.lastId;
  f.procs.emplace_back(id, std::move(proc));
  return id;
}

// An unknown id is ignored.
void UnregisterFindGlobalComponentProc(int id) {
  FinderList& f = Finders();
  std::lock_guard<std::mutex> guard(f.lock);
  for (auto it = f.procs.begin(); it != f.procs.end(); ++it)
    if (it->first == id) {
      f.procs.erase(it);
      return;
    }
}

// Copies the finders under the lock and calls them without it, so a finder may register,
// unregister or look up global components without deadlocking the non-recursive mutex; the first
// non-null answer in registration order wins.
TComponent* FindGlobalComponent(const std::string& name) {
  std::vector<TFindGlobalComponentProc> procs;
  {
    FinderList& f = Finders();
    std::lock_guard<std::mutex> guard(f.lock);
    for (auto& [id, proc] : f.procs) procs.push_back(proc);
  }
  for (auto& proc : procs)
    if (TComponent* found = proc(name)) return found;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Watching and loaded lists.

namespace detail {

// Null, itself and components already watched are ignored, so each component is registered for
// free notification at most once.
void TFreeWatch::Watch(TComponent* component) {
  if (component == nullptr || component == this || !fWatched.insert(component).second) return;
  component->FreeNotification(this);
}

// Iterates a moved-out copy, so fWatched is already empty while the notification links are
// removed.
void TFreeWatch::BeforeDestruction() {
  auto watched = std::move(fWatched);
  fWatched.clear();
  for (TComponent* c : watched) c->RemoveFreeNotification(this);
  TComponent::BeforeDestruction();
}

// Calls fOnFree only for components it was watching, and only once, because the erase succeeds a
// single time.
void TFreeWatch::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && fWatched.erase(component) > 0 && fOnFree) fOnFree(component);
}

// Freed components are set to null rather than erased, so indexes stay valid while NotifyLoaded
// walks fItems.
TLoadedList::TLoadedList()
    : fWatch(new TFreeWatch([this](TComponent* gone) {
        fPresent.erase(gone);
        for (auto& item : fItems)
          if (item == gone) item = nullptr;
      })) {}

TLoadedList::~TLoadedList() { delete fWatch; }

// Null and duplicate components are ignored; the order of first addition is the order Loaded runs
// in.
void TLoadedList::Add(TComponent* component) {
  if (component == nullptr || !fPresent.insert(component).second) return;
  fItems.push_back(component);
  fWatch->Watch(component);
}

// The size is re-read on each pass, so components added to the list during a Loaded call also get
// Loaded.
void TLoadedList::NotifyLoaded() {
  // Loaded may free other components of the list; their entries turn null.
  for (size_t i = 0; i < fItems.size(); ++i)
    if (TComponent* c = fItems[i]) c->Loaded();
}

namespace {
// A per-thread stack, so BeginGlobalLoading and EndGlobalLoading pairs may nest; the innermost
// list is used.
thread_local std::vector<std::unique_ptr<TLoadedList>> tGlobalLoading;
}  // namespace

TLoadedList* GlobalLoadedList() { return tGlobalLoading.empty() ? nullptr : tGlobalLoading.back().get(); }

}  // namespace detail

void BeginGlobalLoading() { detail::tGlobalLoading.push_back(std::make_unique<detail::TLoadedList>()); }

void NotifyGlobalLoading() {
  if (detail::TLoadedList* list = detail::GlobalLoadedList()) list->NotifyLoaded();
}

// Popping destroys the innermost list and its watch; an End without a Begin does nothing.
void EndGlobalLoading() {
  if (!detail::tGlobalLoading.empty()) detail::tGlobalLoading.pop_back();
}

// ---------------------------------------------------------------------------
// Pending references to components of other roots.

namespace {

// The mutex is recursive because the watch callback takes the lock again on the same thread when a
// finder or SetObjectProp frees a watched component during GlobalFixupReferences.
struct GlobalFixupList {
  std::recursive_mutex lock;
  std::vector<detail::TGlobalFixup> items;  // Instance == nullptr: dropped
  // Roots freed while references are being resolved; their csFixups state is not touched
  // afterwards.
  std::unordered_set<TComponent*> freedDuringResolve;
  detail::TFreeWatch* watch = nullptr;

  GlobalFixupList() {
    // Freeing a fixup's holder or its instance root drops the fixup and records the component.
    watch = new detail::TFreeWatch([this](TComponent* gone) {
      std::lock_guard<std::recursive_mutex> guard(lock);
      freedDuringResolve.insert(gone);
      for (auto& f : items)
        if (f.Holder == gone || f.InstanceRoot == gone) f.Instance = nullptr;
    });
  }
  void Compact() {
    std::erase_if(items, [](const detail::TGlobalFixup& f) { return f.Instance == nullptr; });
  }
  bool Pending(TComponent* root) const {
    for (const auto& f : items)
      if (f.Instance != nullptr && f.InstanceRoot == root) return true;
    return false;
  }
};

GlobalFixupList& GlobalFixups() {
  static auto* list = new GlobalFixupList();  // pointers into it may outlive static destruction
  return *list;
}

}  // namespace

// Both the holder and the instance root are watched, so freeing either one drops this fixup.
void detail::AddGlobalFixup(TGlobalFixup fixup) {
  GlobalFixupList& g = GlobalFixups();
  std::lock_guard<std::recursive_mutex> guard(g.lock);
  g.watch->Watch(fixup.Holder);
  g.watch->Watch(fixup.InstanceRoot);
  g.items.push_back(std::move(fixup));
}

void GlobalFixupReferences() {
  GlobalFixupList& g = GlobalFixups();
  std::lock_guard<std::recursive_mutex> guard(g.lock);
  if (g.items.empty()) return;
  g.freedDuringResolve.clear();
  std::unordered_set<TComponent*> touched;
  for (size_t i = 0; i < g.items.size(); ++i) {
    // Works on a copy and re-checks the entry by index, because a finder may free components or
    // add fixups, which can reallocate items.
    detail::TGlobalFixup f = g.items[i];
    if (f.Instance == nullptr) continue;
    TComponent* globalRoot = FindGlobalComponent(f.RootName);
    if (g.items[i].Instance == nullptr) continue;  // a finder freed the referrer
    bool assigned = false;
    try {
      // A property that already holds an object counts as resolved and is dropped without being
      // overwritten.
      assigned = GetObjectProp(f.Instance, *f.Prop) != nullptr;
    } catch (const std::exception&) {
      assigned = true;  // cannot be resolved any more; drop it
    }
    // A fixup stays pending while its root is missing or still loading and the property is still
    // nil; every other case drops it.
    if (globalRoot == nullptr && !assigned) continue;
    if (globalRoot != nullptr && globalRoot->Loading() && !assigned) continue;
    g.items[i].Instance = nullptr;
    touched.insert(f.InstanceRoot);
    if (globalRoot != nullptr && !assigned) {
      // Nobody can be told of a failure here; the property stays nil.
      if (TComponent* reference = FindNestedComponent(globalRoot, f.Name)) {
        try {
          SetObjectProp(f.Instance, *f.Prop, reference);
        } catch (const std::exception&) {
        }
      }
    }
  }
  g.Compact();
  // Each root that lost a fixup gets csFixups cleared once it has none pending, unless that root
  // was freed during resolution.
  for (TComponent* root : touched)
    if (!g.freedDuringResolve.count(root)) TReader::SetFixupsState(root, g.Pending(root));
  g.freedDuringResolve.clear();
}

// A null root and an empty rootName act as wildcards; names are compared with SameText.
void RemoveFixupReferences(TComponent* root, const std::string& rootName) {
  GlobalFixupList& g = GlobalFixups();
  std::lock_guard<std::recursive_mutex> guard(g.lock);
  std::unordered_set<TComponent*> touched;
  for (auto& f : g.items)
    if (f.Instance != nullptr && (root == nullptr || f.InstanceRoot == root) &&
        (rootName.empty() || SameText(f.RootName, rootName))) {
      f.Instance = nullptr;
      touched.insert(f.InstanceRoot);
    }
  g.Compact();
  for (TComponent* r : touched) TReader::SetFixupsState(r, g.Pending(r));
}

void TReader::SetFixupsState(TComponent* root, bool pending) {
  if (root == nullptr) return;
  if (pending)
    root->IncludeState(csFixups);
  else
    root->ExcludeState(csFixups);
}

// ---------------------------------------------------------------------------
// Float text for the text form.

namespace detail {

namespace {

// Takes the shortest round-trip digits from to_chars and reformats them: 1500 becomes "1500.0",
// 2.5 becomes "2.5", 0.00125 becomes "0.00125" and 1e20 becomes "1E20".
template <class F>
std::string FloatText(F value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string s(buffer, end);  // "-d.ddde+XX" with the shortest digits
  std::string out;
  size_t i = 0;
  if (s[0] == '-') {
    out += '-';
    i = 1;
  }
  size_t epos = s.find('e');
  std::string digits;
  for (size_t k = i; k < epos; ++k)
    if (s[k] != '.') digits += s[k];
  // stoi accepts the sign in exponents such as "+03".
  int exponent = std::stoi(s.substr(epos + 1));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int n = static_cast<int>(digits.size());
  // Exponents from -5 to 14 are written positionally with at least one decimal, and all others in
  // E notation with a single leading digit.
  if (exponent >= -5 && exponent < 15) {
    if (exponent >= 0) {
      if (n <= exponent + 1) {
        out += digits + std::string(static_cast<size_t>(exponent + 1 - n), '0') + ".0";
      } else {
        out += digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
               digits.substr(static_cast<size_t>(exponent + 1));
      }
    } else {
      out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
  } else {
    out += digits.substr(0, 1);
    if (n > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  }
  return out;
}

}  // namespace

std::string FloatToText(double value) { return FloatText(value); }
// The float overload of to_chars keeps float's shortest digits, so 0.1f is written as "0.1" and
// not as its double expansion.
std::string SingleToText(float value) { return FloatText(value); }

}  // namespace detail

// ---------------------------------------------------------------------------
// Stream helpers.

void WriteComponentToStream(TStream& stream, TComponent* root) {
  TWriter writer(stream);
  writer.WriteRootComponent(root);
}

TComponent* ReadComponentFromStream(TStream& stream, TComponent* root, TComponent* owner) {
  TReader reader(stream);
  // The owner is set before reading, so a root created from the stream's class name is owned by
  // it.
  reader.SetOwner(owner);
  return reader.ReadRootComponent(root);
}

}  // namespace plat
