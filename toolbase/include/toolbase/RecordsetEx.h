#pragma once

#include "toolbase/Purify.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDatabase;

// A record set over an ODBC data source named by the caller. It reads its
// rows forward; MoveFirst runs the query again. Failures are reported by the
// result and Donne_DerniereErreur, never by exceptions.
class CRecordsetEx : public CPurify
{
  public:
    CRecordsetEx(const char* dsn, const char* pwd, CDatabase* database);
    ~CRecordsetEx() override;
    CRecordsetEx(const CRecordsetEx&) = delete;
    CRecordsetEx& operator=(const CRecordsetEx&) = delete;

    std::string GetDefaultConnect() const;
    // A table name or a full query; derived record sets name theirs.
    virtual std::string GetDefaultSQL() const { return m_DefaultSQL; }
    void Affecte_DefaultSQL(const std::string& sql) { m_DefaultSQL = sql; }

    bool OpenEx();
    bool CloseEx();
    long GetNbRecords();

    bool IsOpen() const;
    bool IsEOF() const { return m_Fin; }
    bool MoveFirst();
    bool MoveNext();
    long GetRecordCount() const { return m_NbLus; }
    int GetODBCFieldCount() const { return static_cast<int>(m_Colonnes.size()); }
    // Null fields read as no value.
    std::optional<std::string> GetFieldValue(int index) const;
    std::optional<std::string> GetFieldValue(const std::string& column) const;
    const std::string& Donne_DerniereErreur() const { return m_Erreur; }

  private:
    bool Execute();
    bool LitLigne();

    struct Handles;
    std::string m_Dsn;
    std::string m_Pwd;
    CDatabase* m_pDatabase;
    std::unique_ptr<CDatabase> m_pConnexionPropre;
    std::unique_ptr<Handles> m_Handles;
    std::string m_DefaultSQL;
    std::vector<std::string> m_Colonnes;
    std::vector<std::optional<std::string>> m_Ligne;
    bool m_Fin = true;
    long m_NbLus = 0;
    std::string m_Erreur;
};
