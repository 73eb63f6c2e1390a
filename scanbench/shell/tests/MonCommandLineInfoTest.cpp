#include "shell/MonCommandLineInfo.h"

#include <gtest/gtest.h>

namespace
{

struct CommandLineCase
{
    std::vector<std::string> parameters;
    const char* scanner;
    const char* login;
    const char* language;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase>
{
};

TEST_P(CommandLineTest, ReadsTheThreeForms)
{
    const CommandLineCase& c = GetParam();
    CMonCommandLineInfo info;
    info.Parse(c.parameters);
    EXPECT_EQ(info.m_strNomScanner, c.scanner);
    EXPECT_EQ(info.m_strNomLogin, c.login);
    EXPECT_EQ(info.m_strNomLangue, c.language);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTest,
    ::testing::Values(
        CommandLineCase{{}, "", "", ""},
        CommandLineCase{{"Name=TQ4400 #2", "Login=tec", "Language=french"}, "TQ4400 #2", "tec", "french"},
        // a later parameter of the same kind wins
        CommandLineCase{{"Login=a", "Login=b", "Name=x", "Name=y"}, "y", "b", ""},
        // "Name=" empties the name, "Login=" leaves the login as it was
        CommandLineCase{{"Name=x", "Name=", "Login=tec", "Login="}, "", "tec", ""},
        // the prefixes are case-sensitive; only the first word counts
        CommandLineCase{{"name=x", "login=tec", "Login=tec extra", "Language=fr ench"}, "", "tec", "fr"},
        // switches are tried without their flag character
        CommandLineCase{{"/Login=prod", "-Language=english", "/Name=s"}, "s", "prod", "english"},
        CommandLineCase{{"Login=Language=x"}, "", "Language=x", ""}));

} // namespace
