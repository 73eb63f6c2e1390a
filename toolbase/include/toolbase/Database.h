#pragma once

#include <memory>
#include <string>

// One ODBC connection that record sets can share.
class CDatabase
{
  public:
    CDatabase();
    ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    // The connection string may start with "ODBC;", as stored connect strings do.
    bool OpenEx(const std::string& connect);
    void Close();
    bool IsOpen() const;
    const std::string& Donne_DerniereErreur() const { return m_Erreur; }

    // The ODBC connection handle (SQLHDBC), null when closed.
    void* Donne_Connexion() const;

  private:
    struct Handles;
    std::unique_ptr<Handles> m_Handles;
    std::string m_Erreur;
};

// Connection-string value quoting: values with ';', '{', '}' or edge spaces are
// braced (with '}' doubled) so that they cannot add attributes.
std::string QuoteValeurConnexion(const std::string& value);
