// Kivnpbtn: the navigation buttons of the navigation panel.
//
// Design note
// -----------
// * A button holds no data link. It learns its dataset from the panel when
//   it is placed on it (SetParent) and from the panel's broadcasts, and it
//   recomputes Enabled through CheckEnabled at every broadcast it handles. A
//   button on anything but a navigation panel stays disabled.
// * Enabled, Down and AllowAllUp are not published: a navigation button
//   alone decides whether it is enabled.
// * RepeatInitialPause both starts at and declares 200 ms as its default,
//   so a form written with the starting value reads back the same.
// * Insert of TnpDuplicateRec is stored with the form and changes nothing:
//   the duplicate is always appended.
// * Duplicating copies every data field that can be written (not read-only,
//   not calculated or looked up, not auto-incremented) as a value, never
//   through its text, so floats, currencies and date-times arrive exactly;
//   memo, graphic and blob fields go through a stream, bytes through their
//   raw value. The new record is left unposted.
// * A transaction button registers for the free notification of the
//   database it remembers and forgets it when that goes, so a freed database
//   is never asked anything. When the transaction state cannot be read (a
//   database not connected yet), no transaction counts as active.
// * A confirmation closed without a choice counts as Cancel.
// * Errors raised by the dataset or the database (an invalid record on
//   Post, a refused delete) pass to the caller of the click; the buttons take
//   their state from the panel's next broadcast.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/buttons/Kivbtn.h"
#include "platform/core/Event.h"
#include "platform/core/Set.h"
#include "platform/ui/Timer.h"

namespace plat {
class TDataSet;
class TDatabase;
class TField;
}  // namespace plat

namespace kiv {

class TCustomNavPanel;

KIV_ENUM(TRepBtnStateFlag, rbFocusRect, rbAllowTimer)
using TRepBtnState = plat::TSet<TRepBtnStateFlag>;

using TFieldCheckEnabledEvent = plat::TEvent<void(plat::TObject* Sender, plat::TField* Field, bool& Enable)>;
using TDataSetCheckEnabledEvent = plat::TEvent<void(plat::TObject* Sender, plat::TDataSet* DataSet, bool& Enable)>;

// The common base: follows the panel's dataset and decides its own Enabled.
class TCustomnpBtn : public TCustomPicSpeedBtn {
  KIV_CLASS(TCustomnpBtn, TCustomPicSpeedBtn)
public:
  explicit TCustomnpBtn(plat::TComponent* owner);
  ~TCustomnpBtn() override;

  void SetParent(plat::TWinControl* parent) override;
  // Sets Enabled from the button's rule; the base class has none.
  virtual void CheckEnabled() {}

  plat::TDataSet* DataSet() const { return fDataSet; }
  TCustomNavPanel* NavPanel() const { return fPanel; }

protected:
  // True when the dataset is assigned and open.
  bool Active() const;
  // Gives the focus back to the control the user was working in.
  void Refocus();

  void CDActiveChanged(plat::TMessage& message);
  void CDDataSetChanged(plat::TMessage& message);

  plat::TDataSet* fDataSet = nullptr;
  TCustomNavPanel* fPanel = nullptr;
};

// A button that also follows the panel's active field.
class TnpActiveFieldBtn : public TCustomnpBtn {
  KIV_CLASS(TnpActiveFieldBtn, TCustomnpBtn)
public:
  using TCustomnpBtn::TCustomnpBtn;
  // Also turns on the panel's AutoDataSource.
  void SetParent(plat::TWinControl* parent) override;
  plat::TField* Field() const { return fField; }

protected:
  void CDActiveFieldChanged(plat::TMessage& message);

  plat::TField* fField = nullptr;
};

// The moving buttons: re-checked on every scroll, refocus after each release.
class TCustomnpNavBtn : public TCustomnpBtn {
  KIV_CLASS(TCustomnpNavBtn, TCustomnpBtn)
public:
  using TCustomnpBtn::TCustomnpBtn;

protected:
  void MouseUp(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;
  void CDDataSetScrolled(plat::TMessage& message);
};

// A moving button that repeats, and speeds up, while held down.
class TCustomnpRepNavBtn : public TCustomnpNavBtn {
  KIV_CLASS(TCustomnpRepNavBtn, TCustomnpNavBtn)
public:
  explicit TCustomnpRepNavBtn(plat::TComponent* owner);
  ~TCustomnpRepNavBtn() override;

  bool Accelerate() const { return fAccelerate; }
  void SetAccelerate(bool value) { fAccelerate = value; }
  bool RepeatEnabled() const { return fRepState.Contains(rbAllowTimer); }
  void SetRepeatEnabled(bool value);
  uint16_t RepeatInitialPause() const { return fRepeatInitialPause; }
  void SetRepeatInitialPause(uint16_t value) { fRepeatInitialPause = value; }
  uint16_t RepeatPause() const { return fRepeatPause; }
  void SetRepeatPause(uint16_t value) { fRepeatPause = value; }
  TRepBtnState RepState() const { return fRepState; }
  void SetRepState(TRepBtnState value);
  // What each repeat does; the constructor makes it the button's own click.
  plat::TNotifyEvent RepeatAction() const { return fRepeatAction; }
  void SetRepeatAction(plat::TNotifyEvent value) { fRepeatAction = std::move(value); }

  // The repeat timer (nullptr before the first press), the ticks of the
  // current press and the extra actions per tick reached so far.
  plat::TTimer* RepeatTimer() const { return fTimer.get(); }
  int32_t TickCount() const { return fTickCount; }
  int32_t ExtraActions() const { return fExtraActions; }

protected:
  void MouseDown(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;
  void Paint() override;

private:
  void TimerTick(plat::TObject* sender);
  void OwnClick(plat::TObject* sender);

  bool fAccelerate = true;
  int32_t fExtraActions = 0;
  int32_t fTickCount = 0;
  uint16_t fRepeatInitialPause = 200;
  plat::TNotifyEvent fRepeatAction;
  uint16_t fRepeatPause = 50;
  std::unique_ptr<plat::TTimer> fTimer;
  TRepBtnState fRepState{rbAllowTimer};
};

class TnpFirst : public TCustomnpNavBtn {
  KIV_CLASS(TnpFirst, TCustomnpNavBtn)
public:
  using TCustomnpNavBtn::TCustomnpNavBtn;
  void CheckEnabled() override;

protected:
  void ValidClick() override;
};

class TnpLast : public TCustomnpNavBtn {
  KIV_CLASS(TnpLast, TCustomnpNavBtn)
public:
  using TCustomnpNavBtn::TCustomnpNavBtn;
  void CheckEnabled() override;

protected:
  void ValidClick() override;
};

class TnpPrev : public TCustomnpRepNavBtn {
  KIV_CLASS(TnpPrev, TCustomnpRepNavBtn)
public:
  using TCustomnpRepNavBtn::TCustomnpRepNavBtn;
  void CheckEnabled() override;

protected:
  void ValidClick() override;
};

class TnpNext : public TCustomnpRepNavBtn {
  KIV_CLASS(TnpNext, TCustomnpRepNavBtn)
public:
  using TCustomnpRepNavBtn::TCustomnpRepNavBtn;
  void CheckEnabled() override;

protected:
  void ValidClick() override;
};

class TCustomnpJumpBtn : public TCustomnpRepNavBtn {
  KIV_CLASS(TCustomnpJumpBtn, TCustomnpRepNavBtn)
public:
  using TCustomnpRepNavBtn::TCustomnpRepNavBtn;
  int32_t MoveBy() const { return fMoveBy; }
  void SetMoveBy(int32_t value) { fMoveBy = value; }

private:
  int32_t fMoveBy = 10;
};

class TnpJumpFwd : public TCustomnpJumpBtn {
  KIV_CLASS(TnpJumpFwd, TCustomnpJumpBtn)
public:
  using TCustomnpJumpBtn::TCustomnpJumpBtn;
  void CheckEnabled() override;

protected:
  void ValidClick() override;
};

class TnpJumpBack : public TCustomnpJumpBtn {
  KIV_CLASS(TnpJumpBack, TCustomnpJumpBtn)
public:
  using TCustomnpJumpBtn::TCustomnpJumpBtn;
  void CheckEnabled() override;

protected:
  void ValidClick() override;
};

class TnpDelete : public TCustomnpBtn {
  KIV_CLASS(TnpDelete, TCustomnpBtn)
public:
  using TCustomnpBtn::TCustomnpBtn;
  bool Confirm() const { return fConfirm; }
  void SetConfirm(bool value) { fConfirm = value; }
  void CheckEnabled() override;

protected:
  void ValidClick() override;

private:
  bool fConfirm = true;
};

// The buttons that change the record or its state: re-checked when editing starts or ends.
class TCustomnpRecEditBtn : public TCustomnpBtn {
  KIV_CLASS(TCustomnpRecEditBtn, TCustomnpBtn)
public:
  using TCustomnpBtn::TCustomnpBtn;

protected:
  void CDEditingChanged(plat::TMessage& message);
  // Active, CanModify, and (`editing`) in or (not `editing`) out of edit, insert or set key.
  bool CanEdit() const;
  bool Editing() const;
};

#define KIV_NP_RECEDIT_BUTTON(Name)                 \
  class Name : public TCustomnpRecEditBtn {         \
    KIV_CLASS(Name, TCustomnpRecEditBtn)            \
  public:                                           \
    using TCustomnpRecEditBtn::TCustomnpRecEditBtn; \
    void CheckEnabled() override;                   \
                                                    \
  protected:                                        \
    void ValidClick() override;                     \
  };

KIV_NP_RECEDIT_BUTTON(TnpInsert)
KIV_NP_RECEDIT_BUTTON(TnpAppend)
KIV_NP_RECEDIT_BUTTON(TnpEdit)
KIV_NP_RECEDIT_BUTTON(TnpCancel)
KIV_NP_RECEDIT_BUTTON(TnpPost)
KIV_NP_RECEDIT_BUTTON(TnpRefresh)
#undef KIV_NP_RECEDIT_BUTTON

class TnpDuplicateRec : public TCustomnpRecEditBtn {
  KIV_CLASS(TnpDuplicateRec, TCustomnpRecEditBtn)
public:
  using TCustomnpRecEditBtn::TCustomnpRecEditBtn;
  bool Insert() const { return fInsert; }
  void SetInsert(bool value) { fInsert = value; }
  void CheckEnabled() override;

protected:
  void ValidClick() override;

private:
  bool fInsert = false;
};

class TnpEmptyTable : public TCustomnpRecEditBtn {
  KIV_CLASS(TnpEmptyTable, TCustomnpRecEditBtn)
public:
  explicit TnpEmptyTable(plat::TComponent* owner);
  bool Confirm() const { return fConfirm; }
  void SetConfirm(bool value) { fConfirm = value; }
  const std::string& ConfirmMsg() const { return fConfirmMsg; }
  void SetConfirmMsg(const std::string& value) { fConfirmMsg = value; }
  // ConfirmMsg with its first "%t" (any case) replaced by `tableName`.
  std::string Question(const std::string& tableName) const;
  void CheckEnabled() override;

protected:
  void ValidClick() override;

private:
  bool fConfirm = true;
  std::string fConfirmMsg;
};

// The transaction buttons: enabled only on an SQL-based database.
class TCustomnpSQLDBBtn : public TCustomnpBtn {
  KIV_CLASS(TCustomnpSQLDBBtn, TCustomnpBtn)
public:
  using TCustomnpBtn::TCustomnpBtn;
  ~TCustomnpSQLDBBtn() override;
  plat::TDatabase* Database() const { return fDatabase; }

protected:
  // The dataset assigned, a database known, and that database SQL-based.
  bool BaseRule() const;
  // Whether the database has an active transaction (false when unknown).
  bool TransactionActive() const;
  // Commit or Rollback after the confirmation `questionId` when `confirm`.
  void EndTransaction(bool confirm, int32_t questionId, bool commit);

  void MouseUp(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;
  void CDActiveChangedSQL(plat::TMessage& message);
  void CDDataSetChangedSQL(plat::TMessage& message);

  plat::TDatabase* fDatabase = nullptr;

private:
  void UpdateDatabase();
  void SetDatabaseRef(plat::TDatabase* value);
};

class TnpSQLStartTrans : public TCustomnpSQLDBBtn {
  KIV_CLASS(TnpSQLStartTrans, TCustomnpSQLDBBtn)
public:
  using TCustomnpSQLDBBtn::TCustomnpSQLDBBtn;
  void CheckEnabled() override;

protected:
  void ValidClick() override;
};

class TnpSQLCommit : public TCustomnpSQLDBBtn {
  KIV_CLASS(TnpSQLCommit, TCustomnpSQLDBBtn)
public:
  using TCustomnpSQLDBBtn::TCustomnpSQLDBBtn;
  bool Confirm() const { return fConfirm; }
  void SetConfirm(bool value) { fConfirm = value; }
  void CheckEnabled() override;

protected:
  void ValidClick() override;

private:
  bool fConfirm = false;
};

class TnpSQLRollback : public TCustomnpSQLDBBtn {
  KIV_CLASS(TnpSQLRollback, TCustomnpSQLDBBtn)
public:
  using TCustomnpSQLDBBtn::TCustomnpSQLDBBtn;
  bool Confirm() const { return fConfirm; }
  void SetConfirm(bool value) { fConfirm = value; }
  void CheckEnabled() override;

protected:
  void ValidClick() override;

private:
  bool fConfirm = true;
};

// Module start-up and shut-down steps: the buttons' registration for streaming.
void KivnpbtnStartUp();
void KivnpbtnShutDown();

}  // namespace kiv
