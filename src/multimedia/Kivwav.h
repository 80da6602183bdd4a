// Kivwav: wave sounds held in memory, named in files or held as raw-data
// resources, singly or in lists, and two picture buttons that play a sound.
//
// Design note
// -----------
// * Sounds are played by the platform's sound player (sndPlaySound). Each
//   component keeps the player flags of its PlayOption: memory and resource
//   sounds 7 (poAsync), 6 (poSync), 15 (poLoop); file sounds 3, 2, 11, never
//   with the memory bit. Changing PlayOption at run time stops the player
//   first; in the designer it does not. Stop stops whatever the player
//   plays, also another component's sound.
// * A sound in memory is a TWaveImage, persistent memory that accepts only
//   bytes with a top-level RIFF chunk of form type "WAVE" (the 12-byte header
//   alone is enough; nothing else is examined). A chunk whose size runs past
//   the end of the bytes counts as not found; the reader never reads outside
//   them.
// * The player may still be reading a sound that plays on after Play
//   returned (poAsync, poLoop). Such a sound is stopped before its bytes
//   change and before any sound memory of the component is freed: deleting
//   or clearing list entries, assigning Items, destroying the component.
// * TWaveList owns one TWaveImage per entry of Items (the entry's object).
//   Assigning Items copies the bytes of each source entry whose object is a
//   wave image into a new image of this list; other entries get no sound.
//   The sounds are stored as the binary property "Data": one persistent
//   memory block per entry, an entry without a sound as an empty block, read
//   after Items; more stored sounds than entries is a read error.
// * Indexes are checked: PlayItem (and so Play, PlayRange, PlaySelection) is
//   false for an index outside the list; GetSound and GetSoundName raise the
//   string list's index error.
// * TWaveRes and TWaveResList play raw-data resources from memory. The
//   resource (and a library loaded for it) is held from an asynchronous Play
//   to the next Play, Stop or destruction, and released at once after a
//   synchronous or failed play and on every failure.
// * File lists join FilePath, "/", the entry and, when FileExt is not empty,
//   "." and FileExt; an empty FilePath thus plays from the root.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/Kivbtn.h"
#include "platform/core/Component.h"
#include "platform/core/EnumInfo.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Resources.h"
#include "platform/core/Strings.h"
#include "services/Kivmem.h"

namespace kiv {

KIV_ENUM(TPlayOption, poAsync, poSync, poLoop)

using plat::Exception;
KIV_DECLARE_EXCEPTION(EInvalidWaveOperation, Exception);

// Clipboard format of wave images.
constexpr uint32_t kWaveClipboardFormat = 12;

// Wave data: refuses bytes without a top-level RIFF chunk of form type WAVE
// (EInvalidWaveOperation with catalogue text 16042; 16041 when the bytes
// cannot be opened as RIFF data at all).
class TWaveImage : public TPersistentMemory {
  KIV_CLASS(TWaveImage, TPersistentMemory)
public:
  TWaveImage() = default;
  void CopyToClipboard() const override;
  void PasteFromClipboard() override;

protected:
  void ValidateDataFormat(plat::TMemoryStream& data) override;
};

class TCustomWave : public plat::TComponent {
  KIV_CLASS(TCustomWave, plat::TComponent)
public:
  explicit TCustomWave(plat::TComponent* owner);
  ~TCustomWave() override;

  TPlayOption PlayOption() const { return fPlayOption; }
  // Only on a change: Stop first outside the designer, then the flags.
  virtual void SetPlayOption(TPlayOption value);
  // The player flags the option gives.
  uint16_t SoundFlags() const { return fFlags; }

  // Plays the current sound; false when there is none or the player fails.
  virtual bool Play();
  // Stops whatever the player plays.
  virtual void Stop();

protected:
  // For components whose sounds are files: no memory bit in the flags.
  TCustomWave(plat::TComponent* owner, bool fileSounds);

  // The sound Play plays: bytes in memory, or a file name.
  void SetCurrentSound(const uint8_t* data, size_t size);
  void SetCurrentFile(const std::string& fileName);
  void ClearCurrentSound();
  // Plays the current sound with the current flags.
  bool PlayCurrent();
  // True when a sound of this component may still sound after Play returned.
  bool MayBePlaying() const { return fPlayOption != poSync; }
  // Stops the player when a sound of this component may still be playing.
  void StopIfPlaying();

  // A raw-data resource held while it plays, with the library it came from.
  struct TResourceHold {
    plat::HMODULE Library = nullptr;
    const plat::TResourceEntry* Resource = nullptr;
  };
  // Loads resource `name` (from `library` when not empty) into `hold` and
  // plays it from memory; keeps it only when it plays on asynchronously. A
  // lock failure raises EInvalidWaveOperation when `lockFailsAsWaveError`,
  // else EResNotFound.
  bool PlayResource(TResourceHold& hold, const std::string& library, const std::string& name,
                    bool lockFailsAsWaveError);
  // Releases what `hold` holds and forgets the current sound.
  void ReleaseResource(TResourceHold& hold);

private:
  static uint16_t FlagsOf(TPlayOption option, bool fileSounds);

  bool fFileSounds = false;
  uint16_t fFlags;
  TPlayOption fPlayOption = poAsync;
  const uint8_t* fSoundData = nullptr;
  size_t fSoundSize = 0;
  std::string fSoundFile;
};

class TCustomWaveList : public TCustomWave {
  KIV_CLASS(TCustomWaveList, TCustomWave)
public:
  ~TCustomWaveList() override;

  int32_t ItemIndex() const { return fItemIndex; }
  void SetItemIndex(int32_t value) { fItemIndex = value; }
  plat::TStrings* Items() const { return fItems.get(); }
  // Copies `value` into the list.
  void SetItems(plat::TStrings* value);

  // PlayItem(ItemIndex).
  bool Play() override;
  // Plays entry `index`; false for an index outside the list.
  virtual bool PlayItem(int32_t index) = 0;
  // Synchronously, every entry / `from` to `to` (counting down when from >
  // to), stopping at the first failure; the option is restored afterwards.
  bool PlayAll();
  bool PlayRange(int32_t from, int32_t to);
  // Synchronously the entries `indexes` in order: -1 is skipped; an index
  // outside the list, or any index after a failure, makes the result false.
  bool PlaySelection(const std::vector<int32_t>& indexes);

protected:
  TCustomWaveList(plat::TComponent* owner, bool fileSounds, std::unique_ptr<plat::TStringList> items);
  bool ValidIndex(int32_t index) const { return index >= 0 && index < fItems->Count(); }

private:
  std::unique_ptr<plat::TStringList> fItems;
  int32_t fItemIndex = -1;
};

class TWave : public TCustomWave {
  KIV_CLASS(TWave, TCustomWave)
public:
  explicit TWave(plat::TComponent* owner);
  ~TWave() override;

  TWaveImage* Sound() const { return fSound.get(); }
  // Copies the bytes of `value`.
  void SetSound(TWaveImage* value);

  bool Play() override;

private:
  void SoundChanging(plat::TObject*);
  void SoundChanged(plat::TObject*);

  std::unique_ptr<TWaveImage> fSound;
};

class TWaveSoundItems;

class TWaveList : public TCustomWaveList {
  KIV_CLASS(TWaveList, TCustomWaveList)
public:
  explicit TWaveList(plat::TComponent* owner);
  ~TWaveList() override;

  // Appends `name` with `sound`, which the list takes over (it may be
  // nullptr: an entry without a sound); returns the new index.
  int32_t AddSound(const std::string& name, TWaveImage* sound);
  // Frees the entry's sound and removes the entry.
  void Delete(int32_t index);
  // The same for every entry, last to first.
  void Clear();
  int32_t GetCount() const;
  // The entry's sound (nullptr for none) and name.
  TWaveImage* GetSound(int32_t index) const;
  std::string GetSoundName(int32_t index) const;

  bool PlayItem(int32_t index) override;

protected:
  void DefineProperties(plat::TFiler& filer) override;

private:
  friend class TWaveSoundItems;
  TWaveList(plat::TComponent* owner, std::unique_ptr<TWaveSoundItems> items);
  // The entries' sounds are about to go: the player must not be reading them.
  void SoundsGoing();
  void SoundChanging(plat::TObject*);
  void ReadSounds(plat::TStream& stream);
  void WriteSounds(plat::TStream& stream) const;

  TWaveSoundItems* fSounds;  // the Items of the base, which owns it
};

class TWaveFile : public TCustomWave {
  KIV_CLASS(TWaveFile, TCustomWave)
public:
  explicit TWaveFile(plat::TComponent* owner);

  const std::string& FileName() const { return fFileName; }
  void SetFileName(const std::string& value);

  bool Play() override;

private:
  std::string fFileName;
};

class TWaveFileList : public TCustomWaveList {
  KIV_CLASS(TWaveFileList, TCustomWaveList)
public:
  explicit TWaveFileList(plat::TComponent* owner);

  const std::string& FileExt() const { return fFileExt; }
  void SetFileExt(const std::string& value) { fFileExt = value; }
  const std::string& FilePath() const { return fFilePath; }
  void SetFilePath(const std::string& value) { fFilePath = value; }
  bool IsFileExtStored() const { return fFileExt != "WAV"; }
  // The file the last PlayItem played or tried.
  const std::string& CurrentFileName() const { return fCurrentFileName; }
  // The file of entry `index` (EStringListError for a bad index).
  std::string FileNameOf(int32_t index) const;

  bool PlayItem(int32_t index) override;

protected:
  void DefineProperties(plat::TFiler& filer) override;

private:
  std::string fFileExt = "WAV";
  std::string fFilePath;
  std::string fCurrentFileName;
};

class TWaveRes : public TCustomWave {
  KIV_CLASS(TWaveRes, TCustomWave)
public:
  explicit TWaveRes(plat::TComponent* owner);
  ~TWaveRes() override;

  const std::string& ResourceDLL() const { return fResourceDLL; }
  void SetResourceDLL(const std::string& value) { fResourceDLL = value; }
  const std::string& ResourceName() const { return fResourceName; }
  void SetResourceName(const std::string& value) { fResourceName = value; }
  // True while a resource is held for a sound that plays on.
  bool HoldsResource() const { return fHold.Resource != nullptr; }

  bool Play() override;
  void Stop() override;

private:
  std::string fResourceDLL;
  std::string fResourceName;
  TResourceHold fHold;
};

class TWaveResList : public TCustomWaveList {
  KIV_CLASS(TWaveResList, TCustomWaveList)
public:
  explicit TWaveResList(plat::TComponent* owner);
  ~TWaveResList() override;

  const std::string& ResourceDLL() const { return fResourceDLL; }
  void SetResourceDLL(const std::string& value) { fResourceDLL = value; }
  bool HoldsResource() const { return fHold.Resource != nullptr; }

  bool PlayItem(int32_t index) override;
  void Stop() override;

private:
  std::string fResourceDLL;
  TResourceHold fHold;
};

// A picture button that plays its sound when clicked, then clicks as usual.
class TWaveBtn : public TPicBtn {
  KIV_CLASS(TWaveBtn, TPicBtn)
public:
  explicit TWaveBtn(plat::TComponent* owner);
  ~TWaveBtn() override;

  // poSync when true, poAsync when false.
  bool PlaySync() const { return fWave->PlayOption() == poSync; }
  void SetPlaySync(bool value);
  TWaveImage* Sound() const { return fWave->Sound(); }
  void SetSound(TWaveImage* value) { fWave->SetSound(value); }
  TWave* Wave() const { return fWave.get(); }

  // Plays the sound when there is one, then the button's own click.
  void Click() override;

private:
  std::unique_ptr<TWave> fWave;
};

// A picture button that plays a wave file when clicked, then clicks as usual.
class TWaveFileBtn : public TPicBtn {
  KIV_CLASS(TWaveFileBtn, TPicBtn)
public:
  explicit TWaveFileBtn(plat::TComponent* owner);
  ~TWaveFileBtn() override;

  bool PlaySync() const { return fWave->PlayOption() == poSync; }
  void SetPlaySync(bool value);
  const std::string& FileName() const { return fWave->FileName(); }
  void SetFileName(const std::string& value) { fWave->SetFileName(value); }
  TWaveFile* Wave() const { return fWave.get(); }

  // Plays the file when it is named, then the button's own click.
  void Click() override;

private:
  std::unique_ptr<TWaveFile> fWave;
};

// Module start-up and shut-down steps: register the components for streaming.
void KivwavStartUp();
void KivwavShutDown();

}  // namespace kiv
