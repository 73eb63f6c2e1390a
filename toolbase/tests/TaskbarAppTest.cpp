/*
 * Drives a notification-area icon through creation, hiding, showing, changes and destruction,
 * against an in-memory tray that records icons and calls. Results are read back from that tray by
 * window handle and icon identifier, so no desktop is needed.
 */
#include "toolbase/TaskbarApp.h"

#include "platform/memory_tray_icon.h"
#include "platform/scoped_install.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class TaskbarAppTest : public ::testing::Test
{
  protected:
    platform::MemoryTrayIcon m_Tray;
    // Holds a pointer to m_Tray, so it is declared after it and destroyed before it.
    platform::ScopedInstall<platform::TrayIcon, platform::install_tray_icon> m_Installe{&m_Tray};
    // Not a real window; it only serves as half of the key under which the tray keeps an icon.
    HWND m_Fenetre = reinterpret_cast<HWND>(0x1234);
};

TEST_F(TaskbarAppTest, CreatesIconWithFormattedTip)
{
    CTaskbarApp app;
    ASSERT_TRUE(app.Cree_Icone(m_Fenetre, 7, 0x8001, "Scanner %d: %s", 2, "ready"));
    EXPECT_TRUE(app.Donne_bVisible());
    const auto icone = m_Tray.icon(m_Fenetre, CTaskbarApp::ID_ICONE);
    ASSERT_TRUE(icone.has_value());
    EXPECT_EQ(icone->tip, "Scanner 2: ready");
    EXPECT_EQ(icone->icon, 7);
    EXPECT_EQ(icone->callbackMessage, 0x8001u);
}

TEST_F(TaskbarAppTest, HideShowAndModify)
{
    CTaskbarApp app;
    ASSERT_TRUE(app.Cree_Icone(m_Fenetre, 1, 0x8001, "a"));
    app.Cache_Icone();
    EXPECT_FALSE(app.Donne_bVisible());
    EXPECT_TRUE(m_Tray.icons().empty());
    // Changed while hidden: the text has to be kept and appear when the icon is shown again.
    app.Affecte_Tooltip("hidden %d", 1);
    app.Montre_Icone();
    EXPECT_TRUE(app.Donne_bVisible());
    EXPECT_EQ(m_Tray.icon(m_Fenetre, CTaskbarApp::ID_ICONE)->tip, "hidden 1");
    app.Affecte_Icone(9);
    EXPECT_EQ(m_Tray.icon(m_Fenetre, CTaskbarApp::ID_ICONE)->icon, 9);
}

TEST_F(TaskbarAppTest, FailedCreationMakesEverythingElseInert)
{
    CTaskbarApp premier;
    ASSERT_TRUE(premier.Cree_Icone(m_Fenetre, 1, 1, "x"));
    CTaskbarApp second;
    // Same window and identifier as the first icon, so the tray refuses it.
    EXPECT_FALSE(second.Cree_Icone(m_Fenetre, 2, 1, "y"));
    EXPECT_FALSE(second.Donne_bVisible());
    const auto appels = m_Tray.calls().size();
    second.Montre_Icone();
    second.Affecte_Tooltip("z");
    second.Affecte_Icone(3);
    second.Cache_Icone();
    // An unchanged call count shows that the refused object never reached the tray.
    EXPECT_EQ(m_Tray.calls().size(), appels);
}

TEST_F(TaskbarAppTest, LongTipIsCutAt127Bytes)
{
    CTaskbarApp app;
    const std::string longue(200, 'x');
    ASSERT_TRUE(app.Cree_Icone(m_Fenetre, 1, 1, "%s", longue.c_str()));
    EXPECT_EQ(m_Tray.icon(m_Fenetre, CTaskbarApp::ID_ICONE)->tip, std::string(127, 'x'));
    // The accented letter takes two bytes in UTF-8: 126 + 2 exceeds 127, so the whole letter is
    // dropped rather than split.
    app.Affecte_Tooltip("%s%s", std::string(126, 'y').c_str(), "é");
    EXPECT_EQ(m_Tray.icon(m_Fenetre, CTaskbarApp::ID_ICONE)->tip, std::string(126, 'y'));
}

TEST_F(TaskbarAppTest, DestructorRemovesIcon)
{
    {
        CTaskbarApp app;
        ASSERT_TRUE(app.Cree_Icone(m_Fenetre, 1, 1, "x"));
    }
    EXPECT_TRUE(m_Tray.icons().empty());
}

} // namespace
