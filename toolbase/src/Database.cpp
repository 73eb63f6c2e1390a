#include "toolbase/Database.h"

#include "OdbcHandle.h"

struct CDatabase::Handles
{
    OdbcHandle env;
    OdbcHandle dbc;
};

std::string QuoteValeurConnexion(const std::string& value)
{
    const bool needsBraces = value.find_first_of(";{}") != std::string::npos ||
                             (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!needsBraces)
        return value;
    std::string quoted = "{";
    for (char c : value) {
        quoted += c;
        if (c == '}')
            quoted += '}';
    }
    return quoted + "}";
}

CDatabase::CDatabase() = default;

CDatabase::~CDatabase()
{
    Close();
}

bool CDatabase::OpenEx(const std::string& connect)
{
    Close();
    auto handles = std::make_unique<Handles>();
    if (!handles->env.Allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE)) {
        m_Erreur = "ODBC environment unavailable";
        return false;
    }
    SQLSetEnvAttr(handles->env.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!handles->dbc.Allocate(SQL_HANDLE_DBC, handles->env.Get())) {
        m_Erreur = handles->env.Diagnostic("ODBC connection unavailable");
        return false;
    }
    std::string text = connect.rfind("ODBC;", 0) == 0 ? connect.substr(5) : connect;
    const SQLRETURN rc = SQLDriverConnect(handles->dbc.Get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                          SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    EffaceSecret(text);
    if (!SQL_SUCCEEDED(rc)) {
        m_Erreur = handles->dbc.Diagnostic("Connection failed");
        return false;
    }
    m_Erreur.clear();
    m_Handles = std::move(handles);
    return true;
}

void CDatabase::Close()
{
    if (m_Handles && m_Handles->dbc)
        SQLDisconnect(m_Handles->dbc.Get());
    m_Handles.reset();
}

bool CDatabase::IsOpen() const
{
    return m_Handles != nullptr;
}

void* CDatabase::Donne_Connexion() const
{
    return m_Handles ? m_Handles->dbc.Get() : nullptr;
}
