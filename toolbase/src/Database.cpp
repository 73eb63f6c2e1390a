/*
 * Opens and closes one ODBC connection from a connection string. OpenEx splits the string into
 * attributes and picks the connect call from the keys it finds, building the handles in a local
 * object that becomes the member only on success. IsOpen therefore reports a connection that was
 * really made, and a failed open leaves the object closed with its reason in m_Erreur.
 */
#include "toolbase/Database.h"

#include "OdbcHandle.h"

#include <algorithm>
#include <strings.h>
#include <utility>
#include <vector>

struct CDatabase::Handles
{
    // Members are destroyed in reverse order, so the connection goes before the environment it was
    // allocated from.
    OdbcHandle env;
    OdbcHandle dbc;
};

namespace
{

using Attributs = std::vector<std::pair<std::string, std::string>>;

// Splits "KEY=value;KEY={va;l}}ue}" into its attributes; false when the text is not well formed.
bool DecoupeConnexion(const std::string& text, Attributs& attributs)
{
    size_t i = 0;
    while (i < text.size())
    {
        if (text[i] == ';')
        {
            ++i;
            continue;
        }
        const size_t egal = text.find('=', i);
        if (egal == std::string::npos)
            return false;
        std::string cle = text.substr(i, egal - i);
        std::string valeur;
        i = egal + 1;
        if (i < text.size() && text[i] == '{')
        {
            for (++i;; ++i)
            {
                if (i >= text.size())
                    return false;
                // A '}' closes the value only when no second '}' follows; a doubled one is skipped
                // over below and kept as one, so "{va;l}}ue}" yields "va;l}ue".
                if (text[i] == '}' && (i + 1 >= text.size() || text[i + 1] != '}'))
                    break;
                if (text[i] == '}')
                    ++i;
                valeur += text[i];
            }
            // After the closing brace only a ';' or the end of the text is accepted.
            if (++i < text.size() && text[i] != ';')
                return false;
        }
        else
        {
            // The last value may lack its ';': find then gives npos and min brings it back to the
            // text's end.
            const size_t fin = std::min(text.find(';', i), text.size());
            valeur = text.substr(i, fin - i);
            i = fin;
        }
        attributs.emplace_back(std::move(cle), std::move(valeur));
    }
    return true;
}

// The first value of a key, or null.
const std::string* Valeur(const Attributs& attributs, const char* cle)
{
    // Keys compare without regard to case and the first duplicate wins. The pointer refers into
    // the vector, so it holds only while the vector is unchanged.
    for (const auto& [k, v] : attributs)
        if (::strcasecmp(k.c_str(), cle) == 0)
            return &v;
    return nullptr;
}

// A string naming only a data source, a user and a password.
bool SourceSeule(const Attributs& attributs)
{
    for (const auto& attribut : attributs)
    {
        const char* cle = attribut.first.c_str();
        if (::strcasecmp(cle, "DSN") != 0 && ::strcasecmp(cle, "UID") != 0 && ::strcasecmp(cle, "PWD") != 0)
            return false;
    }
    return Valeur(attributs, "DSN") != nullptr;
}

SQLRETURN ConnecteSource(SQLHDBC dbc, const Attributs& attributs)
{
    // A missing user or password is passed as an empty string; being static, it outlives the
    // pointer taken from it.
    static const std::string vide;
    const std::string* uid = Valeur(attributs, "UID");
    const std::string* pwd = Valeur(attributs, "PWD");
    const auto texte = [](const std::string* v)
    { return reinterpret_cast<SQLCHAR*>(const_cast<char*>((v ? v : &vide)->c_str())); };
    return SQLConnect(dbc, texte(Valeur(attributs, "DSN")), SQL_NTS, texte(uid), SQL_NTS, texte(pwd),
                      SQL_NTS);
}

} // namespace

std::string QuoteValeurConnexion(const std::string& value)
{
    // Braces are added only where the plain text would be misread: "a;b}" becomes "{a;b}}}", which
    // DecoupeConnexion turns back into "a;b}".
    const bool needsBraces = value.find_first_of(";{}") != std::string::npos ||
                             (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!needsBraces)
        return value;
    std::string quoted = "{";
    for (char c : value)
    {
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
    if (!handles->env.Allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE))
    {
        m_Erreur = "ODBC environment unavailable";
        return false;
    }
    // ODBC requires the version to be set before a connection is allocated from the environment.
    SQLSetEnvAttr(handles->env.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!handles->dbc.Allocate(SQL_HANDLE_DBC, handles->env.Get()))
    {
        m_Erreur = handles->env.Diagnostic("ODBC connection unavailable");
        return false;
    }
    std::string text = connect.rfind("ODBC;", 0) == 0 ? connect.substr(5) : connect;
    // A data source with its password goes through SQLConnect, which takes each value whole: some drivers
    // (the SQLite one among them) read attributes out of the string without honouring braces, so a ';' inside
    // a braced password would still add attributes of its own.
    Attributs attributs;
    const SQLRETURN rc =
        DecoupeConnexion(text, attributs) && SourceSeule(attributs)
            ? ConnecteSource(handles->dbc.Get(), attributs)
            : SQLDriverConnect(handles->dbc.Get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                               nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    // Both the text and the split values may hold the password, so they are cleared whether or not
    // the connection succeeded.
    EffaceSecret(text);
    for (auto& attribut : attributs)
        EffaceSecret(attribut.second);
    if (!SQL_SUCCEEDED(rc))
    {
        m_Erreur = handles->dbc.Diagnostic("Connection failed");
        return false;
    }
    m_Erreur.clear();
    m_Handles = std::move(handles);
    return true;
}

void CDatabase::Close()
{
    // ODBC will not free a connection handle that is still connected, so the disconnect comes
    // first.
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
    // The handle stays owned by this object: it is no longer valid after Close or another OpenEx.
    return m_Handles ? m_Handles->dbc.Get() : nullptr;
}
