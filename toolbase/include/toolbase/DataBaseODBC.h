#pragma once

#include "toolbase/Purify.h"

#include <string>

// Registers user data sources with the ODBC installer. The driver that serves
// them is a setting: the embedded SQLite driver unless another is named.
class CDataBaseODBC : public CPurify
{
  public:
    static constexpr const char* DRIVER_DEFAUT = "SQLite3";

    // 0 added or updated, -1 no such database file, -2 refused without a message,
    // -3 refused with the installer's message in m_strErrInfo.
    static int Init(const char* mdbFile, const char* dsnName);

    static void Affecte_NomDriver(const std::string& driver);
    static std::string Donne_NomDriver();

    static std::string m_strErrInfo;
};
