/*
 * A SQLite file is registered as an ODBC source with CDataBaseODBC::Init, then read by source name
 * through CRecordsetEx. The fixture first points the driver manager at a temporary odbc.ini and
 * fills a small database, so registration never touches the user's own settings. Init answers with
 * a code, 0 for success, and leaves details in a static string that outlives each test. The
 * remaining cases check how the connection string is put together from a name and a password.
 */
#include "toolbase/DataBaseODBC.h"
#include "toolbase/Database.h"
#include "toolbase/RecordsetEx.h"

#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace
{

// A temporary user odbc.ini and a real SQLite database with a table of films.
class OdbcFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_odbcIni = m_folder.write("odbc.ini", "");
        // Set before the first connection, so that the driver manager uses the temporary file. The
        // optional is there because the path is known only once the file has been written.
        m_odbcIniVariable.emplace("ODBCINI", m_odbcIni);
        m_database = m_folder.file("films.db");
        CDatabase creator;
        // Naming the driver directly needs no registered source, and SQLite creates the database
        // file when it is missing.
        ASSERT_TRUE(creator.OpenEx("Driver=SQLite3;Database=" + m_database))
            << creator.Donne_DerniereErreur();
        Execute(creator, "CREATE TABLE films (id INTEGER, titre TEXT)");
        Execute(creator, "CREATE TABLE vide (id INTEGER)");
        // The NULL title in the second row lets a test tell a missing value from a text.
        Execute(creator, "INSERT INTO films VALUES (1, 'Kodachrome'), (2, NULL), (3, 'Velvia')");
    }
    // Runs a statement by opening a recordset on it, and judges success by the error text rather
    // than by what OpenEx returns. A failed ASSERT here leaves only this helper: the calling test
    // goes on.
    static void Execute(CDatabase& database, const char* sql)
    {
        CRecordsetEx statement("", "", &database);
        statement.Affecte_DefaultSQL(sql);
        statement.OpenEx();
        ASSERT_TRUE(statement.Donne_DerniereErreur().empty()) << statement.Donne_DerniereErreur();
    }

    std::string OdbcIniText() const { return testsupport::read_file(m_odbcIni); }

    // Members are destroyed in reverse order, so the folder goes last, after the environment
    // variable has been put back.
    testsupport::TempFolder m_folder{"odbctest"};
    std::filesystem::path m_dir = m_folder.path();
    std::optional<testsupport::ScopedEnv> m_odbcIniVariable;
    std::string m_odbcIni;
    std::string m_database;
};

TEST_F(OdbcFixture, MissingDatabaseFileIsRefusedBeforeTheInstaller)
{
    // The file is checked first: -1 comes back and no entry is left in odbc.ini.
    EXPECT_EQ(CDataBaseODBC::Init((m_dir / "absent.db").c_str(), "Films"), -1);
    EXPECT_EQ(OdbcIniText().find("Films"), std::string::npos);
}

TEST_F(OdbcFixture, RegisteredSourceOpensAndCountsRows)
{
    ASSERT_EQ(CDataBaseODBC::Init(m_database.c_str(), "Films"), 0) << CDataBaseODBC::m_strErrInfo;
    EXPECT_NE(OdbcIniText().find("[Films]"), std::string::npos);

    // With no database passed in, the recordset connects by itself using the source name.
    CRecordsetEx films("Films", "", nullptr);
    // A bare table name is enough; it need not be a full SELECT.
    films.Affecte_DefaultSQL("films");
    ASSERT_TRUE(films.OpenEx()) << films.Donne_DerniereErreur();
    EXPECT_EQ(films.GetFieldValue("titre"), std::optional<std::string>("Kodachrome"));
    // Counting moves the cursor to the end, as IsEOF shows next, so a caller must go back with
    // MoveFirst before reading more rows.
    EXPECT_EQ(films.GetNbRecords(), 3);
    EXPECT_TRUE(films.IsEOF());

    ASSERT_TRUE(films.MoveFirst());
    ASSERT_TRUE(films.MoveNext());
    // Values come back as text, even from an INTEGER column, and NULL comes back as nullopt.
    EXPECT_EQ(films.GetFieldValue(0), std::optional<std::string>("2"));
    EXPECT_EQ(films.GetFieldValue(1), std::nullopt);
    EXPECT_TRUE(films.CloseEx());
    EXPECT_FALSE(films.IsOpen());
}

TEST_F(OdbcFixture, EmptyTableCountsZero)
{
    ASSERT_EQ(CDataBaseODBC::Init(m_database.c_str(), "Films"), 0);
    CRecordsetEx empty("Films", "", nullptr);
    empty.Affecte_DefaultSQL("vide");
    ASSERT_TRUE(empty.OpenEx());
    EXPECT_EQ(empty.GetNbRecords(), 0);
}

TEST_F(OdbcFixture, NamesThatWouldBreakTheIniFileAreRefused)
{
    // A source name becomes a [name] header in odbc.ini, so a bracket or a line feed in it would
    // damage the file's structure.
    for (const char* name : {"Bad]Name", "[Films", "Two\nLines", ""})
    {
        EXPECT_EQ(CDataBaseODBC::Init(m_database.c_str(), name), -3) << name;
        EXPECT_FALSE(CDataBaseODBC::m_strErrInfo.empty());
    }
}

TEST_F(OdbcFixture, DatabasePathThatWouldBreakTheIniFileIsRefused)
{
    // The copy really exists under this name, so the refusal comes from the check on the path (-3)
    // and not from a missing file (-1). Written as is, the part after the line feed would become a
    // Driver entry of its own.
    const auto odd = m_dir / "films.db\nDriver=Other";
    std::filesystem::copy_file(m_database, odd);
    EXPECT_EQ(CDataBaseODBC::Init(odd.c_str(), "Films"), -3);
    EXPECT_FALSE(CDataBaseODBC::m_strErrInfo.empty());
    EXPECT_EQ(OdbcIniText().find("Other"), std::string::npos) << OdbcIniText();
}

TEST_F(OdbcFixture, RegisteringAgainUpdatesTheSource)
{
    const auto other = (m_dir / "other.db").string();
    {
        CDatabase creator;
        ASSERT_TRUE(creator.OpenEx("Driver=SQLite3;Database=" + other)) << creator.Donne_DerniereErreur();
        Execute(creator, "CREATE TABLE films (id INTEGER)");
        // One row here against three in films.db: the row count tells which database was opened.
        Execute(creator, "INSERT INTO films VALUES (7)");
    }
    ASSERT_EQ(CDataBaseODBC::Init(m_database.c_str(), "Films"), 0);
    ASSERT_EQ(CDataBaseODBC::Init(other.c_str(), "Films"), 0);
    const std::string text = OdbcIniText();
    // The first and last match being at the same place means that the section was replaced, not
    // added a second time.
    EXPECT_EQ(text.find("[Films]"), text.rfind("[Films]")) << text;
    EXPECT_EQ(text.find("films.db"), std::string::npos) << text;

    CRecordsetEx films("Films", "", nullptr);
    films.Affecte_DefaultSQL("films");
    ASSERT_TRUE(films.OpenEx()) << films.Donne_DerniereErreur();
    EXPECT_EQ(films.GetNbRecords(), 1);
}

TEST_F(OdbcFixture, InstallerThatCannotWriteIsReportedAsRefused)
{
    // Overrides the fixture's value until the end of the test with a path whose folder does not
    // exist.
    testsupport::ScopedEnv unwritable("ODBCINI", (m_dir / "no-such-folder" / "odbc.ini").string());
    // The string is static and may still hold the text of an earlier failure.
    CDataBaseODBC::m_strErrInfo.clear();
    const int result = CDataBaseODBC::Init(m_database.c_str(), "Films");
    // Either code is accepted, but the error text must be filled for -3 and left empty for -2.
    EXPECT_TRUE(result == -2 || result == -3) << result;
    EXPECT_EQ(result == -3, !CDataBaseODBC::m_strErrInfo.empty());
}

TEST_F(OdbcFixture, PasswordCannotRedirectTheSourceToAnotherDatabase)
{
    const auto other = (m_dir / "other.db").string();
    {
        CDatabase creator;
        ASSERT_TRUE(creator.OpenEx("Driver=SQLite3;Database=" + other)) << creator.Donne_DerniereErreur();
        Execute(creator, "CREATE TABLE films (id INTEGER)");
        Execute(creator, "INSERT INTO films VALUES (7)");
    }
    ASSERT_EQ(CDataBaseODBC::Init(m_database.c_str(), "Films"), 0);
    // Pasted unquoted into the connection string, the first two passwords would add a Database
    // entry naming other.db, and the count would be 1 instead of 3. The third brings its own
    // braces, which must not be taken for quoting already done.
    for (const std::string& pwd :
         {"x;Database=" + other + ";", "x;Database=" + other, "{;Database=" + other + ";}"})
    {
        CRecordsetEx films("Films", pwd.c_str(), nullptr);
        films.Affecte_DefaultSQL("films");
        ASSERT_TRUE(films.OpenEx()) << pwd << ": " << films.Donne_DerniereErreur();
        EXPECT_EQ(films.GetNbRecords(), 3) << pwd;
    }
    // The three entries are odbc.ini, films.db and other.db. SQLite creates a missing file on
    // opening, so a misread path would show up as a fourth.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), {}), 3)
        << "no database made on the way";
}

TEST_F(OdbcFixture, UnknownSourceFailsToOpenWithoutThrowing)
{
    CRecordsetEx films("NoSuchSource", "secret", nullptr);
    films.Affecte_DefaultSQL("films");
    EXPECT_FALSE(films.OpenEx());
    EXPECT_FALSE(films.Donne_DerniereErreur().empty());
    // The error text must not repeat the password, since callers may display it.
    EXPECT_EQ(films.Donne_DerniereErreur().find("secret"), std::string::npos);
}

struct ConnectCase
{
    const char* dsn;
    const char* pwd;
    const char* expected;
};

class ConnectString : public ::testing::TestWithParam<ConnectCase>
{
};

TEST_P(ConnectString, JoinsNameAndPasswordSafely)
{
    // Nothing is opened: the string is built from the two constructor arguments alone.
    CRecordsetEx set(GetParam().dsn, GetParam().pwd, nullptr);
    EXPECT_EQ(set.GetDefaultConnect(), GetParam().expected);
}

// A plain password is passed unchanged. One with a semicolon, a closing brace or a leading space
// is wrapped in braces, and a closing brace inside is doubled: "p}q" becomes "{p}}q}".
INSTANTIATE_TEST_SUITE_P(Cases, ConnectString,
                         ::testing::Values(ConnectCase{"Films", "", "ODBC;DSN=Films;PWD="},
                                           ConnectCase{"Films", "abc", "ODBC;DSN=Films;PWD=abc"},
                                           ConnectCase{"Films", "a;DRIVER=x",
                                                       "ODBC;DSN=Films;PWD={a;DRIVER=x}"},
                                           ConnectCase{"Films", "p}q", "ODBC;DSN=Films;PWD={p}}q}"},
                                           ConnectCase{"Films", " pad", "ODBC;DSN=Films;PWD={ pad}"}));

} // namespace
