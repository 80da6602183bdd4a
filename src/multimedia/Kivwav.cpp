// Wave sounds: the wave image and its check, the sound components and their
// lists over the platform's sound player, the resource sounds, and the two
// sound buttons.
#include "multimedia/Kivwav.h"

#include <limits>
#include <utility>

#include "foundation/Kivconst.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Filer.h"
#include "platform/core/Modules.h"
#include "platform/mm/Riff.h"
#include "platform/mm/SoundPlayer.h"

namespace kiv {

using namespace plat;

// The Items of a wave list: the entries' objects are the list's own sounds.
// Whatever removes entries (Delete, Clear, reading the names from a form)
// stops a sound that may still play and frees the sounds it removes;
// assigning copies the bytes of the source's wave images.
class TWaveSoundItems : public TStringList {
  KIV_CLASS(TWaveSoundItems, TStringList)
public:
  // fList is a back-pointer that the items do not own. Once Detach clears it, SoundsGoing and
  // Adopt no longer reach the list.
  explicit TWaveSoundItems(TWaveList* list) : fList(list) {}
  // FreeSounds sends no notice, so destruction never calls back into the list.
  ~TWaveSoundItems() override { FreeSounds(); }

  void Assign(TPersistent* source) override;
  int AddObject(const std::string& s, TObject* object) override;
  void InsertObject(int index, const std::string& s, TObject* object) override;
  void Delete(int index) override;
  void Clear() override;

  // Gives null for an entry whose object is missing or is not a TWaveImage.
  TWaveImage* Sound(int index) const { return ObjectCast<TWaveImage>(Objects(index)); }
  bool HasSounds() const;
  // Frees every sound without events (the list is going).
  void FreeSounds();
  void Detach() { fList = nullptr; }

protected:
  void InsertItem(int index, const std::string& s, TObject* object) override;
  void PutObject(int index, TObject* object) override;

private:
  void Adopt(TObject* object);
  void SoundsGoing() {
    if (fList != nullptr) fList->SoundsGoing();
  }

  TWaveList* fList;
};

// ---------------------------------------------------------------------------
// Class tables.

KIV_IMPLEMENT_CLASS(TWaveImage)
KIV_IMPLEMENT_CLASS(TWaveSoundItems)

KIV_BEGIN_CLASS(TCustomWave)
  b.Declare("PlayOption", &TCustomWave::PlayOption, &TCustomWave::SetPlayOption).Default(poAsync);
KIV_END_CLASS

KIV_BEGIN_CLASS(TCustomWaveList)
  b.Declare("Items", &TCustomWaveList::Items, &TCustomWaveList::SetItems);
  b.Declare("ItemIndex", &TCustomWaveList::ItemIndex, &TCustomWaveList::SetItemIndex).Default(-1);
KIV_END_CLASS

KIV_BEGIN_CLASS(TWave)
  b.Publish("PlayOption");
  b.Prop("Sound", &TWave::Sound, &TWave::SetSound);
KIV_END_CLASS

KIV_BEGIN_CLASS(TWaveList)
  b.Publish("Items");
  b.Publish("ItemIndex");
  b.Publish("PlayOption");
KIV_END_CLASS

KIV_BEGIN_CLASS(TWaveFile)
  b.Publish("PlayOption");
  b.Prop("FileName", &TWaveFile::FileName, &TWaveFile::SetFileName);
KIV_END_CLASS

KIV_BEGIN_CLASS(TWaveFileList)
  b.Publish("Items");
  b.Publish("ItemIndex");
  b.Publish("PlayOption");
  // An empty extension is stored through the separate NoFileExt property in
  // TWaveFileList::DefineProperties.
  b.Prop("FileExt", &TWaveFileList::FileExt, &TWaveFileList::SetFileExt).Stored(&TWaveFileList::IsFileExtStored);
  b.Prop("FilePath", &TWaveFileList::FilePath, &TWaveFileList::SetFilePath);
KIV_END_CLASS

KIV_BEGIN_CLASS(TWaveRes)
  b.Publish("PlayOption");
  b.Prop("ResourceDLL", &TWaveRes::ResourceDLL, &TWaveRes::SetResourceDLL);
  b.Prop("ResourceName", &TWaveRes::ResourceName, &TWaveRes::SetResourceName);
KIV_END_CLASS

KIV_BEGIN_CLASS(TWaveResList)
  b.Publish("Items");
  b.Publish("ItemIndex");
  b.Publish("PlayOption");
  b.Prop("ResourceDLL", &TWaveResList::ResourceDLL, &TWaveResList::SetResourceDLL);
KIV_END_CLASS

KIV_BEGIN_CLASS(TWaveBtn)
  b.Prop("PlaySync", &TWaveBtn::PlaySync, &TWaveBtn::SetPlaySync).Default(false);
  b.Prop("Sound", &TWaveBtn::Sound, &TWaveBtn::SetSound);
KIV_END_CLASS

KIV_BEGIN_CLASS(TWaveFileBtn)
  b.Prop("PlaySync", &TWaveFileBtn::PlaySync, &TWaveFileBtn::SetPlaySync).Default(false);
  b.Prop("FileName", &TWaveFileBtn::FileName, &TWaveFileBtn::SetFileName);
KIV_END_CLASS

// ---------------------------------------------------------------------------
// TWaveImage.

void TWaveImage::ValidateDataFormat(TMemoryStream& data) {
  // The MMIO buffer length is a 32-bit int, so larger data is rejected first. The reader then
  // works directly over the stream's own memory and looks for a RIFF chunk whose form type is
  // WAVE. The reader is closed before the result is tested, so a throw leaves nothing open.
  if (data.Size() > std::numeric_limits<int32_t>::max()) throw EInvalidWaveOperation(LoadStr(16041));
  TMMIOInfo info;
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = reinterpret_cast<char*>(data.Memory());
  info.cchBuffer = static_cast<int32_t>(data.Size());
  HMMIO reader = mmioOpen(nullptr, &info, MMIO_READ);
  if (reader == 0) throw EInvalidWaveOperation(LoadStr(16041));
  TMMCKInfo chunk;
  chunk.fccType = mmioStringToFOURCC("WAVE");
  const MMRESULT found = mmioDescend(reader, &chunk, nullptr, MMIO_FINDRIFF);
  mmioClose(reader);
  if (found != MMSYSERR_NOERROR) throw EInvalidWaveOperation(LoadStr(16042));
}

// Clipboard transfer uses the wave clipboard format.
void TWaveImage::CopyToClipboard() const { CopyToClipboardFormat(kWaveClipboardFormat); }

void TWaveImage::PasteFromClipboard() { PasteFromClipboardFormat(kWaveClipboardFormat); }

// ---------------------------------------------------------------------------
// TCustomWave.

TCustomWave::TCustomWave(TComponent* owner) : TCustomWave(owner, false) {}

TCustomWave::TCustomWave(TComponent* owner, bool fileSounds)
    : TComponent(owner), fFileSounds(fileSounds), fFlags(FlagsOf(poAsync, fileSounds)) {}

TCustomWave::~TCustomWave() = default;

// SND_NODEFAULT is always set, so a sound that fails plays no default sound. Sounds held in memory
// add SND_MEMORY. Async and loop play add SND_ASYNC, and loop also adds SND_LOOP. Example: poLoop
// on a memory sound gives NODEFAULT|MEMORY|ASYNC|LOOP. These flags fit in 16 bits.
uint16_t TCustomWave::FlagsOf(TPlayOption option, bool fileSounds) {
  uint32_t flags = SND_NODEFAULT;
  if (!fileSounds) flags |= SND_MEMORY;
  if (option != poSync) flags |= SND_ASYNC;
  if (option == poLoop) flags |= SND_LOOP;
  return static_cast<uint16_t>(flags);
}

void TCustomWave::SetPlayOption(TPlayOption value) {
  if (value == fPlayOption) return;
  // Outside design time the current sound is stopped first, which for example ends a running loop
  // before the flags change.
  if (!Designing()) Stop();
  fFlags = FlagsOf(value, fFileSounds);
  fPlayOption = value;
}

bool TCustomWave::Play() { return PlayCurrent(); }

// Calling sndPlaySound with a null sound stops whatever is playing.
void TCustomWave::Stop() { sndPlaySound(static_cast<const char*>(nullptr), 0); }

void TCustomWave::StopIfPlaying() {
  // The qualified call skips any override of Stop, so the resource holders' Stop, which also
  // releases the resource, does not run here.
  if (MayBePlaying()) TCustomWave::Stop();
}

// Memory and file sounds exclude each other. A zero size clears the pointer and a null pointer
// clears the size. Example: (p, 0) becomes (null, 0). Only the pointer is stored, so the bytes
// must stay alive as long as it is current.
void TCustomWave::SetCurrentSound(const uint8_t* data, size_t size) {
  fSoundFile.clear();
  fSoundData = size != 0 ? data : nullptr;
  fSoundSize = fSoundData != nullptr ? size : 0;
}

void TCustomWave::SetCurrentFile(const std::string& fileName) {
  fSoundData = nullptr;
  fSoundSize = 0;
  fSoundFile = fileName;
}

void TCustomWave::ClearCurrentSound() { SetCurrentSound(nullptr, 0); }

bool TCustomWave::PlayCurrent() {
  // Memory wins over a file name. With neither set, nothing plays and the result is false.
  if (fSoundData != nullptr) return sndPlaySound(fSoundData, fSoundSize, fFlags);
  if (!fSoundFile.empty()) return sndPlaySound(fSoundFile.c_str(), fFlags);
  return false;
}

bool TCustomWave::PlayResource(TResourceHold& hold, const std::string& library, const std::string& name,
                               bool lockFailsAsWaveError) {
  // A resource still held from an earlier play is stopped first.
  if (hold.Resource != nullptr || hold.Library != nullptr) Stop();
  if (!library.empty()) {
    // A library is loaded only when one is named. Otherwise hold.Library stays null for
    // FindResource.
    hold.Library = SafeLoadLibrary(library);
    if (hold.Library == nullptr) throw EInvalidWaveOperation(FmtLoadStr(16043, 0, library));
  }
  bool played = false;
  try {
    hold.Resource = FindResource(hold.Library, name, rkRCData);
    if (hold.Resource == nullptr) throw EResNotFound(FmtLoadStr(16044, name));
    // A found resource is loaded; its bytes are what locking it gives.
    if (hold.Resource->Data == nullptr) {
      // lockFailsAsWaveError picks the exception type: TWaveRes passes true, TWaveResList passes
      // false.
      if (lockFailsAsWaveError) throw EInvalidWaveOperation(FmtLoadStr(16046, name));
      throw EResNotFound(FmtLoadStr(16046, name));
    }
    SetCurrentSound(hold.Resource->Data, hold.Resource->Size);
    played = PlayCurrent();
  } catch (...) {
    // On any failure the resource and any loaded library are released before the exception goes
    // on.
    ReleaseResource(hold);
    throw;
  }
  // A sync play has already finished and a failed one needs nothing, so both release at once. An
  // async play keeps the resource and library held until Stop, since the player still reads those
  // bytes.
  if (!played || PlayOption() == poSync) ReleaseResource(hold);
  return played;
}

void TCustomWave::ReleaseResource(TResourceHold& hold) {
  hold.Resource = nullptr;
  // The current sound is cleared before the library is freed, so no pointer into the unloaded
  // module remains.
  ClearCurrentSound();
  if (hold.Library != nullptr) FreeLibrary(std::exchange(hold.Library, nullptr));
}

// ---------------------------------------------------------------------------
// TCustomWaveList.

TCustomWaveList::TCustomWaveList(TComponent* owner, bool fileSounds, std::unique_ptr<TStringList> items)
    : TCustomWave(owner, fileSounds), fItems(std::move(items)) {}

TCustomWaveList::~TCustomWaveList() = default;

// The list's own items are assigned from value. For a TWaveList, TWaveSoundItems::Assign copies
// the wave images.
void TCustomWaveList::SetItems(TStrings* value) { fItems->Assign(value); }

bool TCustomWaveList::Play() { return PlayItem(fItemIndex); }

// Returns false for an empty list. Otherwise it plays every item in order, from first to last.
bool TCustomWaveList::PlayAll() {
  if (fItems->Count() == 0) return false;
  return PlayRange(0, fItems->Count() - 1);
}

namespace {

// Plays synchronously while it lives, then puts the previous option back
// (also when playing raises).
class TSyncScope {
public:
  // SetPlayOption(poSync) also stops any current sound when not designing. Each item's play
  // returns only when it has ended, so the items follow one another.
  explicit TSyncScope(TCustomWave& wave) : fWave(wave), fPrevious(wave.PlayOption()) { wave.SetPlayOption(poSync); }
  ~TSyncScope() {
    try {
      fWave.SetPlayOption(fPrevious);
    } catch (...) {
      // Stopping the player does not fail; nothing may leave a destructor.
    }
  }
  TSyncScope(const TSyncScope&) = delete;
  TSyncScope& operator=(const TSyncScope&) = delete;

private:
  TCustomWave& fWave;
  TPlayOption fPrevious;
};

}  // namespace

// When from is greater than to, the items play backwards, for example 2, 1, 0. The loop ends at
// the first item that fails to play, which includes an invalid index, so it always stops before
// passing the list's end.
bool TCustomWaveList::PlayRange(int32_t from, int32_t to) {
  if (fItems->Count() == 0) return false;
  TSyncScope sync(*this);
  const int32_t step = from <= to ? 1 : -1;
  for (int64_t i = from;; i += step) {
    if (!PlayItem(static_cast<int32_t>(i))) return false;
    if (i == to) return true;
  }
}

bool TCustomWaveList::PlaySelection(const std::vector<int32_t>& indexes) {
  if (fItems->Count() == 0) return false;
  TSyncScope sync(*this);
  bool result = true;
  for (int32_t index : indexes) {
    // Entries of -1 are skipped. After the first failure or invalid index, the rest are not played
    // and the result stays false. Example with 3 items and {0, 9, 1}: 0 plays, 9 fails, and 1 is
    // skipped.
    if (index == -1) continue;
    if (!result || !ValidIndex(index)) {
      result = false;
      continue;
    }
    result = PlayItem(index);
  }
  return result;
}

// ---------------------------------------------------------------------------
// TWave.

TWave::TWave(TComponent* owner) : TCustomWave(owner), fSound(std::make_unique<TWaveImage>()) {
  // Before the image changes, playback stops and the current sound is cleared. After the change,
  // the current sound points at the new bytes.
  fSound->SetOnChanging(TNotifyEvent(this, &TWave::SoundChanging));
  fSound->SetOnChange(TNotifyEvent(this, &TWave::SoundChanged));
}

TWave::~TWave() {
  if (!fSound->Empty()) StopIfPlaying();
  // The image is a member destroyed after this body, so its events are unhooked and it calls no
  // handler of this object.
  fSound->SetOnChanging(nullptr);
  fSound->SetOnChange(nullptr);
}

void TWave::SetSound(TWaveImage* value) { fSound->Assign(value); }

void TWave::SoundChanging(TObject*) {
  // Before ClearCurrentSound: the player may be reading the old bytes.
  if (!fSound->Empty()) StopIfPlaying();
  ClearCurrentSound();
}

void TWave::SoundChanged(TObject*) { SetCurrentSound(fSound->Memory(), fSound->Size()); }

bool TWave::Play() {
  // An empty image returns false without touching the player.
  if (fSound->Empty()) return false;
  return TCustomWave::Play();
}

// ---------------------------------------------------------------------------
// TWaveSoundItems.

bool TWaveSoundItems::HasSounds() const {
  for (int i = 0; i < Count(); ++i)
    if (Objects(i) != nullptr) return true;
  return false;
}

void TWaveSoundItems::Adopt(TObject* object) {
  // Only wave images are hooked, and only while attached to a list. Changing such an image then
  // stops the list's playback first.
  if (auto* sound = ObjectCast<TWaveImage>(object); sound != nullptr && fList != nullptr) {
    sound->SetOnChanging(TNotifyEvent(fList, &TWaveList::SoundChanging));
  }
}

void TWaveSoundItems::InsertItem(int index, const std::string& s, TObject* object) {
  // Every object inserted is hooked to the list by Adopt.
  TStringList::InsertItem(index, s, object);
  Adopt(object);
}

// A sound the list refuses to take (an error, or a duplicate a sorted list
// ignores) is freed, since the caller handed it over.
int TWaveSoundItems::AddObject(const std::string& s, TObject* object) {
  std::unique_ptr<TObject> owned(object);
  const int count = Count();
  const int index = TStringList::AddObject(s, object);
  // Count grows only when an entry was really added. Only then does ownership pass to the list.
  if (Count() > count) owned.release();
  return index;
}

void TWaveSoundItems::InsertObject(int index, const std::string& s, TObject* object) {
  // If the base insert throws, the object is freed, since the caller handed it over.
  std::unique_ptr<TObject> owned(object);
  TStringList::InsertObject(index, s, object);
  owned.release();
}

void TWaveSoundItems::PutObject(int index, TObject* object) {
  TObject* old = TStringList::GetObject(index);  // raises for a bad index
  // Storing the same object again returns early, so the stored image is not deleted.
  if (old == object) return;
  std::unique_ptr<TObject> owned(object);
  // Playback stops before the old image goes. The old image is deleted only after the new one is
  // stored, and owned frees the new one if the store throws.
  if (old != nullptr) SoundsGoing();
  TStringList::PutObject(index, object);
  owned.release();
  Adopt(object);
  delete old;
}

void TWaveSoundItems::Delete(int index) {
  // The object is fetched before the entry is removed, so it can still be freed afterwards.
  TObject* old = Objects(index);  // raises for a bad index
  if (old != nullptr) SoundsGoing();
  TStringList::Delete(index);
  delete old;
}

void TWaveSoundItems::Clear() {
  if (Count() == 0) return;
  // One stop covers all the sounds. Entries are removed from the end so the indexes still to come
  // do not shift. EndUpdate runs even on an exception.
  if (HasSounds()) SoundsGoing();
  BeginUpdate();
  try {
    for (int i = Count() - 1; i >= 0; --i) {
      TObject* old = Objects(i);
      TStringList::Delete(i);
      delete old;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Names stay. Only the images are detached and freed, with no stop, so the caller must stop
// playback first.
void TWaveSoundItems::FreeSounds() {
  for (int i = Count() - 1; i >= 0; --i) {
    TObject* old = Objects(i);
    if (old == nullptr) continue;
    TStringList::PutObject(i, nullptr);
    delete old;
  }
}

void TWaveSoundItems::Assign(TPersistent* source) {
  auto* strings = ObjectCast<TStrings>(source);
  // A source that is not a string list, or is this list, goes to the base Assign.
  if (strings == nullptr || strings == this) {
    TStringList::Assign(source);
    return;
  }
  // Copies first: a failure leaves the list as it was.
  std::vector<std::pair<std::string, std::unique_ptr<TWaveImage>>> copies;
  for (int i = 0; i < strings->Count(); ++i) {
    std::unique_ptr<TWaveImage> copy;
    // A source entry without a wave image gets no sound.
    if (auto* sound = ObjectCast<TWaveImage>(strings->Objects(i))) {
      copy = std::make_unique<TWaveImage>();
      copy->Assign(sound);
    }
    copies.emplace_back(strings->Strings(i), std::move(copy));
  }
  BeginUpdate();
  try {
    Clear();
    // Each release hands ownership to AddObject, which frees an image it refuses. A copy not yet
    // released when an exception occurs is freed with the vector.
    for (auto& [name, sound] : copies) AddObject(name, sound.release());
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---------------------------------------------------------------------------
// TWaveList.

TWaveList::TWaveList(TComponent* owner) : TWaveList(owner, std::make_unique<TWaveSoundItems>(this)) {}

TWaveList::TWaveList(TComponent* owner, std::unique_ptr<TWaveSoundItems> items)
    : TCustomWaveList(owner, false, std::move(items)) {
  // The items were created as TWaveSoundItems by the constructor above, so the downcast holds.
  fSounds = static_cast<TWaveSoundItems*>(Items());
}

TWaveList::~TWaveList() {
  // Stop playback, free the images, then detach the items, so nothing left in them calls back into
  // this object.
  if (fSounds->HasSounds()) SoundsGoing();
  fSounds->FreeSounds();
  fSounds->Detach();
}

void TWaveList::SoundsGoing() {
  ClearCurrentSound();
  StopIfPlaying();
}

void TWaveList::SoundChanging(TObject*) {
  ClearCurrentSound();
  StopIfPlaying();
}

// The list takes ownership of sound even when it is not added; such a sound is then freed.
int32_t TWaveList::AddSound(const std::string& name, TWaveImage* sound) { return fSounds->AddObject(name, sound); }

void TWaveList::Delete(int32_t index) { fSounds->Delete(index); }

void TWaveList::Clear() { fSounds->Clear(); }

int32_t TWaveList::GetCount() const { return fSounds->Count(); }

TWaveImage* TWaveList::GetSound(int32_t index) const { return fSounds->Sound(index); }

std::string TWaveList::GetSoundName(int32_t index) const { return fSounds->Strings(index); }

bool TWaveList::PlayItem(int32_t index) {
  // An invalid index, a missing image or an empty one gives false.
  if (!ValidIndex(index)) return false;
  TWaveImage* sound = fSounds->Sound(index);
  if (sound == nullptr || sound->Empty()) return false;
  SetCurrentSound(sound->Memory(), sound->Size());
  return PlayCurrent();
}

void TWaveList::DefineProperties(TFiler& filer) {
  TCustomWaveList::DefineProperties(filer);
  // The sound bytes are written as the binary Data property, and only while the list has entries.
  filer.DefineBinaryProperty(
      "Data", [this](TStream& stream) { ReadSounds(stream); }, [this](TStream& stream) { WriteSounds(stream); },
      GetCount() > 0);
}

void TWaveList::ReadSounds(TStream& stream) {
  // One block is read per entry, in order, so the entries' names must already be in the list. More
  // blocks than entries throws EReadError.
  for (int32_t i = 0; stream.Position() < stream.Size(); ++i) {
    if (i >= GetCount())
      throw EReadError("Wave list data holds more sounds than the list's " + std::to_string(GetCount()) + " entries");
    TWaveImage* sound = fSounds->Sound(i);
    if (sound == nullptr) {
      // An empty block leaves the entry without a sound.
      const int64_t at = stream.Position();
      // For an entry without an image, a leading 4-byte zero marks an empty block. Any other value
      // is rewound so the new image reads the whole block.
      if (stream.Size() - at >= 4 && stream.ReadUInt32LE() == 0) continue;
      stream.SetPosition(at);
      auto fresh = std::make_unique<TWaveImage>();
      fresh->ReadData(stream);
      fSounds->SetObjects(i, fresh.release());
    } else {
      sound->ReadData(stream);
    }
  }
}

void TWaveList::WriteSounds(TStream& stream) const {
  for (int32_t i = 0; i < GetCount(); ++i) {
    // An entry without an image is written as a 4-byte zero, the empty block ReadSounds expects.
    if (TWaveImage* sound = fSounds->Sound(i))
      sound->WriteData(stream);
    else
      stream.WriteUInt32LE(0);
  }
}

// ---------------------------------------------------------------------------
// TWaveFile.

TWaveFile::TWaveFile(TComponent* owner) : TCustomWave(owner, true) {}

void TWaveFile::SetFileName(const std::string& value) {
  fFileName = value;
  SetCurrentFile(value);
}

bool TWaveFile::Play() {
  if (fFileName.empty()) return false;
  return TCustomWave::Play();
}

// ---------------------------------------------------------------------------
// TWaveFileList.

TWaveFileList::TWaveFileList(TComponent* owner) : TCustomWaveList(owner, true, std::make_unique<TStringList>()) {}

void TWaveFileList::DefineProperties(TFiler& filer) {
  TCustomWaveList::DefineProperties(filer);
  // The form writes no empty strings, so an empty extension (the default is
  // "WAV") is stored as a flag of its own.
  filer.DefineProperty(
      "NoFileExt",
      [this](TReader& reader) {
        // A true flag clears the extension. It is written only when the extension is empty.
        if (reader.ReadBoolean()) fFileExt.clear();
      },
      [](TWriter& writer) { writer.WriteBoolean(true); }, fFileExt.empty());
}

std::string TWaveFileList::FileNameOf(int32_t index) const {
  // Path, a slash, the item, then the extension after a dot when there is one. Example: "snd",
  // "ding" and "WAV" give "snd/ding.WAV". An empty path gives "/ding.WAV".
  std::string name = fFilePath + "/" + Items()->Strings(index);
  if (!fFileExt.empty()) name += "." + fFileExt;
  return name;
}

bool TWaveFileList::PlayItem(int32_t index) {
  if (!ValidIndex(index)) return false;
  fCurrentFileName = FileNameOf(index);
  SetCurrentFile(fCurrentFileName);
  return PlayCurrent();
}

// ---------------------------------------------------------------------------
// TWaveRes and TWaveResList.

TWaveRes::TWaveRes(TComponent* owner) : TCustomWave(owner) {}

TWaveRes::~TWaveRes() {
  // The qualified call stops the sound and frees the held resource and library.
  if (HoldsResource()) TWaveRes::Stop();
}

bool TWaveRes::Play() {
  // A resource held from an earlier play is released before the next play starts.
  if (HoldsResource()) Stop();
  if (fResourceName.empty()) return false;
  return PlayResource(fHold, fResourceDLL, fResourceName, true);
}

void TWaveRes::Stop() {
  // The player is stopped before the resource bytes it reads are released.
  TCustomWave::Stop();
  ReleaseResource(fHold);
}

TWaveResList::TWaveResList(TComponent* owner) : TCustomWaveList(owner, false, std::make_unique<TStringList>()) {}

TWaveResList::~TWaveResList() {
  if (HoldsResource()) TWaveResList::Stop();
}

bool TWaveResList::PlayItem(int32_t index) {
  // The held resource is released even when the index then proves invalid. Each item's string is a
  // resource name, and an empty name gives false.
  if (HoldsResource()) Stop();
  if (!ValidIndex(index)) return false;
  const std::string name = Items()->Strings(index);
  if (name.empty()) return false;
  return PlayResource(fHold, fResourceDLL, name, false);
}

void TWaveResList::Stop() {
  TCustomWave::Stop();
  ReleaseResource(fHold);
}

// ---------------------------------------------------------------------------
// The buttons.

TWaveBtn::TWaveBtn(TComponent* owner) : TPicBtn(owner), fWave(std::make_unique<TWave>(nullptr)) {}

TWaveBtn::~TWaveBtn() = default;

// The inner sound is in the designer when the button is, so that changing
// the option there stops nothing.
void TWaveBtn::SetPlaySync(bool value) {
  // The inner sound has no owner, so the button's pointer owns it. It is marked as designing
  // together with the button, so SetPlayOption stops nothing at design time.
  fWave->SetDesigning(Designing(), false);
  fWave->SetPlayOption(value ? poSync : poAsync);
}

void TWaveBtn::Click() {
  // Only a non-empty sound plays. The guard keeps TPicBtn::Click from running on a button
  // destroyed during Play.
  if (!fWave->Sound()->Empty()) {
    TObjectGuard guard(this);
    fWave->Play();
    if (guard.Destroyed()) return;
  }
  TPicBtn::Click();
}

TWaveFileBtn::TWaveFileBtn(TComponent* owner) : TPicBtn(owner), fWave(std::make_unique<TWaveFile>(nullptr)) {}

TWaveFileBtn::~TWaveFileBtn() = default;

void TWaveFileBtn::SetPlaySync(bool value) {
  fWave->SetDesigning(Designing(), false);
  fWave->SetPlayOption(value ? poSync : poAsync);
}

void TWaveFileBtn::Click() {
  if (!fWave->FileName().empty()) {
    TObjectGuard guard(this);
    fWave->Play();
    if (guard.Destroyed()) return;
  }
  TPicBtn::Click();
}

// ---------------------------------------------------------------------------
// Start-up and shut-down.

void KivwavStartUp() {
  RegisterClasses({&TWave::StaticClass(), &TWaveList::StaticClass(), &TWaveFile::StaticClass(),
                   &TWaveFileList::StaticClass(), &TWaveRes::StaticClass(), &TWaveResList::StaticClass(),
                   &TWaveBtn::StaticClass(), &TWaveFileBtn::StaticClass()});
}

void KivwavShutDown() {
  // Classes are unregistered in the reverse of the order in which KivwavStartUp registers them.
  for (const TClassInfo* cls :
       {&TWaveFileBtn::StaticClass(), &TWaveBtn::StaticClass(), &TWaveResList::StaticClass(), &TWaveRes::StaticClass(),
        &TWaveFileList::StaticClass(), &TWaveFile::StaticClass(), &TWaveList::StaticClass(), &TWave::StaticClass()})
    UnRegisterClass(*cls);
}

}  // namespace kiv
