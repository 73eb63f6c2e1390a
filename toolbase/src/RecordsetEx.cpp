/*
 * Runs a query through ODBC and holds one row at a time as optional strings. OpenEx borrows the
 * given database if it is open, or else opens a connection of its own, then Execute describes the
 * columns and LitLigne loads the first row. MoveNext replaces the row until m_Fin is set, and
 * GetFieldValue reads only the row in memory. Failures of connection, statement, query or fetch
 * leave their text in m_Erreur.
 */
#include "toolbase/RecordsetEx.h"

#include "toolbase/Database.h"

#include "OdbcHandle.h"

#include <algorithm>
#include <strings.h>

struct CRecordsetEx::Handles
{
    OdbcHandle stmt;
};

CRecordsetEx::CRecordsetEx(const char* dsn, const char* pwd, CDatabase* database)
    : m_Dsn(dsn ? dsn : ""), m_Pwd(pwd ? pwd : ""), m_pDatabase(database)
{
}

CRecordsetEx::~CRecordsetEx()
{
    CloseEx();
    // The password lives only as long as the object that may reopen with it.
    EffaceSecret(m_Pwd);
}

std::string CRecordsetEx::GetDefaultConnect() const
{
    return "ODBC;DSN=" + QuoteValeurConnexion(m_Dsn) + ";PWD=" + QuoteValeurConnexion(m_Pwd);
}

bool CRecordsetEx::IsOpen() const
{
    return m_Handles != nullptr;
}

bool CRecordsetEx::OpenEx()
{
    // Reopening starts from nothing: the old statement and any private connection go first.
    if (IsOpen())
        CloseEx();
    CDatabase* database = m_pDatabase;
    if (database == nullptr || !database->IsOpen())
    {
        m_pConnexionPropre = std::make_unique<CDatabase>();
        std::string connect = GetDefaultConnect();
        const bool connected = m_pConnexionPropre->OpenEx(connect);
        // The connection text holds the password, so it is wiped before the result is even looked
        // at.
        EffaceSecret(connect);
        if (!connected)
        {
            m_Erreur = m_pConnexionPropre->Donne_DerniereErreur();
            m_pConnexionPropre.reset();
            return false;
        }
        database = m_pConnexionPropre.get();
    }
    // IsOpen is true from here on, so the failures below must go through CloseEx.
    m_Handles = std::make_unique<Handles>();
    if (!m_Handles->stmt.Allocate(SQL_HANDLE_STMT, database->Donne_Connexion()))
    {
        m_Erreur = "Statement unavailable";
        CloseEx();
        return false;
    }
    if (!Execute())
    {
        CloseEx();
        return false;
    }
    return true;
}

bool CRecordsetEx::Execute()
{
    SQLHSTMT stmt = m_Handles->stmt.Get();
    // Closes the cursor of the previous run, without which MoveFirst could not execute the same
    // statement again.
    SQLFreeStmt(stmt, SQL_CLOSE);
    std::string sql = GetDefaultSQL();
    // A bare table name reads the whole table, as the default query of a record set does.
    if (sql.find_first_of(" \t\r\n") == std::string::npos)
        sql = "SELECT * FROM " + sql;
    if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS)))
    {
        m_Erreur = m_Handles->stmt.Diagnostic("Query failed");
        return false;
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    m_Colonnes.clear();
    for (SQLSMALLINT c = 1; c <= columns; ++c)
    {
        SQLCHAR name[256] = {};
        SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(stmt, c, name, sizeof name, &length, &type, &size, &digits, &nullable);
        m_Colonnes.emplace_back(reinterpret_cast<char*>(name));
    }
    // The count restarts with each execution; GetNbRecords relies on this.
    m_NbLus = 0;
    if (m_Colonnes.empty())
    {
        // A statement without a result set has no rows to read.
        m_Fin = true;
        return true;
    }
    return LitLigne();
}

// Loads the next row. Reaching the end counts as success and only sets m_Fin, so callers must test
// for the end as well as the result.
bool CRecordsetEx::LitLigne()
{
    SQLHSTMT stmt = m_Handles->stmt.Get();
    m_Ligne.clear();
    const SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA)
    {
        m_Fin = true;
        return true;
    }
    if (!SQL_SUCCEEDED(rc))
    {
        m_Erreur = m_Handles->stmt.Diagnostic("Fetch failed");
        m_Fin = true;
        return false;
    }
    m_Fin = false;
    ++m_NbLus;
    for (size_t c = 1; c <= m_Colonnes.size(); ++c)
    {
        std::string value;
        char chunk[1024];
        SQLLEN indicator = 0;
        bool isNull = false;
        // A long value arrives in pieces of up to 1023 characters, as each chunk ends with a
        // terminator. For 2500 characters the indicator gives 2500, 1477 and 454, so 1023, 1023
        // and 454 are appended.
        for (;;)
        {
            const SQLRETURN got =
                SQLGetData(stmt, static_cast<SQLUSMALLINT>(c), SQL_C_CHAR, chunk, sizeof chunk, &indicator);
            if (got == SQL_NO_DATA || !SQL_SUCCEEDED(got))
                break;
            if (indicator == SQL_NULL_DATA)
            {
                isNull = true;
                break;
            }
            // The indicator counts what was left before this call, or is SQL_NO_TOTAL when the
            // driver cannot tell; in both cases a full chunk was delivered.
            const size_t piece = (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof chunk))
                                     ? sizeof chunk - 1
                                     : static_cast<size_t>(indicator);
            value.append(chunk, piece);
            if (got == SQL_SUCCESS)
                break;
        }
        // A NULL column stays distinct from an empty string.
        m_Ligne.push_back(isNull ? std::nullopt : std::optional<std::string>(value));
    }
    return true;
}

bool CRecordsetEx::CloseEx()
{
    // The statement is freed before the connection it was allocated on.
    m_Handles.reset();
    m_pConnexionPropre.reset();
    m_Colonnes.clear();
    m_Ligne.clear();
    m_Fin = true;
    return true;
}

bool CRecordsetEx::MoveFirst()
{
    // Goes back to the start by running the query again, so the rows may differ from the first
    // reading.
    return IsOpen() && Execute();
}

bool CRecordsetEx::MoveNext()
{
    return IsOpen() && !m_Fin && LitLigne();
}

// Counts by running the query again and fetching each row. The record set ends up past the last
// row, so call MoveFirst before reading fields again.
long CRecordsetEx::GetNbRecords()
{
    if (!IsOpen() || IsEOF())
        return 0;
    if (!MoveFirst())
        return 0;
    while (!IsEOF())
        if (!MoveNext())
            break;
    return m_NbLus;
}

std::optional<std::string> CRecordsetEx::GetFieldValue(int index) const
{
    // No value comes back for a NULL field, an index out of range or a position past the end.
    if (m_Fin || index < 0 || static_cast<size_t>(index) >= m_Ligne.size())
        return std::nullopt;
    return m_Ligne[static_cast<size_t>(index)];
}

std::optional<std::string> CRecordsetEx::GetFieldValue(const std::string& column) const
{
    // Column names are compared without regard to case, and the first match wins when a query
    // returns the same name twice.
    const auto it =
        std::find_if(m_Colonnes.begin(), m_Colonnes.end(),
                     [&](const std::string& c) { return ::strcasecmp(c.c_str(), column.c_str()) == 0; });
    if (it == m_Colonnes.end())
        return std::nullopt;
    return GetFieldValue(static_cast<int>(it - m_Colonnes.begin()));
}
