#include "toolbase/DataBaseODBC.h"

#include <odbcinst.h>
#include <sql.h>

#include <mutex>
#include <string_view>
#include <sys/stat.h>

std::string CDataBaseODBC::m_strErrInfo;

namespace
{
std::mutex g_driverMutex;
std::string g_driver = CDataBaseODBC::DRIVER_DEFAUT;

// Names that would break the odbc.ini layout (a section header or a new line).
bool NomAccepte(const std::string& name)
{
    return !name.empty() && name.find_first_of("[]\r\n") == std::string::npos;
}
} // namespace

void CDataBaseODBC::Affecte_NomDriver(const std::string& driver)
{
    std::lock_guard lock(g_driverMutex);
    g_driver = driver;
}

std::string CDataBaseODBC::Donne_NomDriver()
{
    std::lock_guard lock(g_driverMutex);
    return g_driver;
}

int CDataBaseODBC::Init(const char* mdbFile, const char* dsnName)
{
    struct stat attributes
    {
    };
    if (mdbFile == nullptr || ::stat(mdbFile, &attributes) != 0)
        return -1;
    const std::string name = dsnName ? dsnName : "";
    if (!NomAccepte(name))
    {
        m_strErrInfo = "Invalid data source name";
        return -3;
    }
    // The file name becomes a value line of odbc.ini: a line break would add keys or sources.
    if (std::string_view(mdbFile).find_first_of("\r\n") != std::string_view::npos)
    {
        m_strErrInfo = "Invalid database file name";
        return -3;
    }

    // The SQLite driver has no setup routine here: the installer writes the
    // data source and its database key into the user's odbc.ini directly.
    SQLSetConfigMode(ODBC_USER_DSN);
    const std::string driver = Donne_NomDriver();
    const bool ok = SQLWriteDSNToIni(name.c_str(), driver.c_str()) &&
                    SQLWritePrivateProfileString(name.c_str(), "Database", mdbFile, "odbc.ini");
    SQLSetConfigMode(ODBC_BOTH_DSN);
    if (ok)
        return 0;

    DWORD code = 0;
    char message[512] = {};
    WORD length = 0;
    const RETCODE rc = SQLInstallerError(1, &code, message, sizeof message, &length);
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO)
    {
        m_strErrInfo = message;
        return -3;
    }
    return -2;
}
