// A scanner object that its program builds itself and lends to the interface.
#include "ZScanTestSupport.h"

#include "interface/RegistreScanners.h"
#include "scanner/ScannerTq4400.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{

// Lends a scanner owned by the test to the process-wide registry and follows its handle through
// lending, closing by the host and withdrawal. The handle is the object's own address, so the
// tests can also present it before the loan and after its end, when it must be refused. The
// fixture's unique_ptr stays the owner throughout, and each test that lends the scanner withdraws
// it before the object is destroyed.
class RegistreEmprunt : public ::testing::Test
{
  protected:
    HWND Fenetre() const { return m_Fenetre; }
    ZSCAN_HANDLE Handle() const { return reinterpret_cast<ZSCAN_HANDLE>(scanner.get()); }

    CurrentTestTracer tracer;
    RacineDonnees racine{true};
    testsupport::InstalledScanners scanners{{testsupport::sim_profile("running")}};
    HWND m_Fenetre = platform::WindowRegistry::instance().create("owner");
    // Declared last because its constructor takes m_Fenetre and members are initialised in
    // declaration order; it is also destroyed first, before the simulated scanners and the data
    // root.
    std::unique_ptr<CScannerTq4400> scanner = std::make_unique<CScannerTq4400>(m_Fenetre, "");

    ~RegistreEmprunt() override { platform::WindowRegistry::instance().destroy(m_Fenetre); }
};

TEST_F(RegistreEmprunt, ALentScannerAnswersUntilItsOwnerWithdrawsIt)
{
    HWND fenetre = nullptr;
    EXPECT_EQ(ZSCAN_get_msg_window(Handle(), &fenetre), ZSCAN_ERR_INVALID_HANDLE);
    ASSERT_EQ(CRegistreScanners::Instance().Emprunte(scanner.get()), Handle());
    EXPECT_EQ(ZSCAN_get_msg_window(Handle(), &fenetre), ZSCAN_OK);
    EXPECT_EQ(fenetre, Fenetre());
    CRegistreScanners::Instance().Rend(Handle());
    EXPECT_EQ(ZSCAN_get_msg_window(Handle(), &fenetre), ZSCAN_ERR_INVALID_HANDLE);
    EXPECT_EQ(scanner->Donne_FenetreClient(), Fenetre()) << "the owner's object lives on";
}

TEST_F(RegistreEmprunt, AHostClosingABorrowedHandleLeavesTheObjectToItsOwner)
{
    CRegistreScanners::Instance().Emprunte(scanner.get());
    EXPECT_EQ(ZSCAN_close_scanner(Handle()), ZSCAN_OK);
    HWND fenetre = nullptr;
    EXPECT_EQ(ZSCAN_get_msg_window(Handle(), &fenetre), ZSCAN_ERR_INVALID_HANDLE);
    EXPECT_TRUE(scanner->EstOuvert());
    // The host has already closed the handle, so this withdraws one that no longer answers.
    CRegistreScanners::Instance().Rend(Handle());
    scanner.reset(); // the one deletion: AddressSanitizer reports a second
}

TEST_F(RegistreEmprunt, TheWithdrawalWaitsForACallThatStillHoldsTheScanner)
{
    CRegistreScanners::Instance().Emprunte(scanner.get());
    // Holding this pointer plays the part of an interface call in progress.
    std::shared_ptr<CScannerTq4400> appel = CRegistreScanners::Instance().Trouve(Handle());
    std::atomic<bool> rendu{false};
    std::thread proprietaire(
        [&]
        {
            CRegistreScanners::Instance().Rend(Handle());
            rendu = true;
        });
    // A null result shows that the withdrawal has begun, so the pause below tests its waiting and
    // not a late thread start.
    while (CRegistreScanners::Instance().Trouve(Handle()))
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(rendu) << "a call still runs on the scanner";
    // Must come before the join: the owner's thread waits for this pointer to go, and joining
    // first would deadlock.
    appel.reset();
    proprietaire.join();
    EXPECT_TRUE(rendu);
}

TEST(RegistreEmpruntNul, LendingNoScannerRegistersNothing)
{
    EXPECT_EQ(CRegistreScanners::Instance().Emprunte(nullptr), nullptr);
    HWND fenetre = nullptr;
    EXPECT_EQ(ZSCAN_get_msg_window(nullptr, &fenetre), ZSCAN_ERR_INVALID_HANDLE);
}

} // namespace
