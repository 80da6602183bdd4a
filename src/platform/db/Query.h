// TQuery: a dataset on the result of an SQL statement, with ":name"
// parameters (taken from a master data source when not given).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Strings.h"
#include "platform/db/BDEDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Params.h"

namespace plat {

class TQuery;

// Re-runs a query when the record of its parameter source moves.
class TQueryDataLink : public TDataLink {
  KIV_CLASS(TQueryDataLink, TDataLink)
public:
  explicit TQueryDataLink(TQuery* query) : fQuery(query) {}

protected:
  void ActiveChanged() override;
  void RecordChanged(TField* field) override;
  void CheckBrowseMode() override;

private:
  TQuery* fQuery;
};

class TQuery : public TDBDataSet {
  KIV_CLASS(TQuery, TDBDataSet)
public:
  explicit TQuery(TComponent* owner);
  ~TQuery() override;
  void BeforeDestruction() override;

  TStrings* SQL() const { return fSQL.get(); }
  void SetSQL(TStrings* value);
  // The statement as passed to the engine (parameters as '?').
  std::string Text() const { return fParsed.Text; }
  TParams* Params() const { return fParams.get(); }
  void SetParams(TParams* value) { fParams->AssignValues(*value); }
  TParam* ParamByName(const std::string& name) const { return fParams->ParamByName(name); }
  int ParamCount() const { return fParams->Count(); }
  TDataSource* DataSource() const { return fDataLink->DataSource(); }
  void SetDataSource(TDataSource* value);

  void Prepare();
  void UnPrepare();
  void Unprepare() { UnPrepare(); }
  bool Prepared() const { return fPrepared; }
  void SetPrepared(bool value);
  // Runs a statement that returns no rows.
  void ExecSQL();
  // Rows changed by the last ExecSQL (-1 before any).
  int32_t RowsAffected() const { return fRowsAffected; }
  bool RequestLive() const { return fRequestLive; }
  void SetRequestLive(bool value);
  bool UniDirectional() const { return fUniDirectional; }
  void SetUniDirectional(bool value);
  // True when the statement runs on a local (non-SQL) database.
  bool Local() const;
  bool Constrained() const { return fConstrained; }
  void SetConstrained(bool value) { fConstrained = value; }

protected:
  std::unique_ptr<TEngineCursor> CreateHandle() override;
  void InternalOpen() override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TQueryDataLink;
  void QueryChanged(TObject* sender);
  void ParseParams();
  std::vector<TDbValue> ParamValues();
  void RefreshParams();

  std::unique_ptr<TStringList> fSQL;
  std::unique_ptr<TParams> fParams;
  std::unique_ptr<TQueryDataLink> fDataLink;
  TParsedSQL fParsed;
  bool fPrepared = false;
  bool fRequestLive = false;
  bool fUniDirectional = false;
  bool fConstrained = false;
  int32_t fRowsAffected = -1;
};

// TStoredProc: present for the classic interface; the local STANDARD driver
// has no stored procedures, so preparing or running one reports that.
class TStoredProc : public TDBDataSet {
  KIV_CLASS(TStoredProc, TDBDataSet)
public:
  explicit TStoredProc(TComponent* owner);
  ~TStoredProc() override;

  const std::string& StoredProcName() const { return fStoredProcName; }
  void SetStoredProcName(const std::string& value);
  TParams* Params() const { return fParams.get(); }
  TParam* ParamByName(const std::string& name) const { return fParams->ParamByName(name); }
  int ParamCount() const { return fParams->Count(); }
  TParamBindMode ParamBindMode() const { return fParamBindMode; }
  void SetParamBindMode(TParamBindMode value) { fParamBindMode = value; }
  uint16_t Overload() const { return fOverload; }
  void SetOverload(uint16_t value) { fOverload = value; }
  bool DescriptionsAvailable();
  void Prepare();
  void UnPrepare() { fPrepared = false; }
  bool Prepared() const { return fPrepared; }
  void ExecProc();

protected:
  std::unique_ptr<TEngineCursor> CreateHandle() override;

private:
  [[noreturn]] void NoProcedures();
  // Values of the input parameters, in order.
  std::vector<TDbValue> InputValues() const;
  std::string fStoredProcName;
  std::unique_ptr<TParams> fParams;
  TParamBindMode fParamBindMode = pbByName;
  uint16_t fOverload = 0;
  bool fPrepared = false;
  std::string fCallSql;  // the driver's statement that runs the procedure
};

}  // namespace plat
