#include "DiagnosticCodeDx.h"

#include "ProceduresDiagnostic.h"

#include "diag/DiagnosticManager.h"

#include "pages/DiagnosticInterface.h"
#include "scanner/ScannerTq4400.h"

#include "platform/clock.h"
#include "toolbase/FonctionsChaines.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace codedx
{

void Conclut(CDiagnostic& test, const std::string& texte, bool accepte)
{
    test.Affecte_Resultat(texte + test.Donne_Resultat());
    if (accepte)
        test.SetStateAccepted(true);
    else
        test.SetStateRejected(true);
    test.UpdateInterface(false);
}

namespace
{

// The scanner's barcode record: eleven words, the flags first, then the DX and APS code positions, the
// 135 product class and specifier, the three APS identification numbers and the APS frame count.
constexpr std::size_t NB_MOTS = 11;
constexpr std::size_t MOT_DRAPEAUX = 0;
constexpr std::size_t MOT_CLASSE_PRODUIT = 5;
constexpr std::size_t MOT_SPECIFICATEUR = 6;
constexpr std::size_t MOT_FID_2 = 8;
constexpr std::size_t MOT_FID_3 = 9;
constexpr std::size_t MOT_NB_VUES = 10;
constexpr std::uint32_t DRAPEAU_SPECIFICATEUR = 0x4;
constexpr std::uint32_t DRAPEAU_CLASSE_PRODUIT = 0x8;
constexpr std::uint32_t DRAPEAU_FID_APS = 0x10;

constexpr DWORD PAUSE_ENTRE_LECTURES_MS = 2000;
// Reads 1 to 4 on the bottom interface's target, the others on the top one's.
constexpr int LECTURES_INTERFACE_BAS = 4;

void ProgressionAZero(CDiagnostic& test)
{
    if (CDiagnosticInterface* page = test.Donne_Interface())
        if (CProgressInterface* progression = page->Donne_ProgressCtrl())
            progression->SetPos(0);
}

// Kind 47: eight reads of the DX targets, the first on the bottom interface's.
void PrepareCodeDx(CDiagnostic& test)
{
    ProgressionAZero(test);
    test.Donne_TextesDx().fill(std::string());
    test.Affecte_EtapeAcquisition(0);
    test.Donne_Media().SetMedium(MEDIA_INTERFACE_BAS);
    if (test.CheckMedia() == 0)
        return;
    test.Log(test.Donne_Media().Donne_Nom() + " inserted", __FILE__, __LINE__);
    test.StartScanCycle();
}

// Kind 45: the first pass on the bottom interface's target.
void PrepareCodeBarLens(CDiagnostic& test)
{
    ProgressionAZero(test);
    test.Affecte_EtapeAcquisition(0);
    test.Donne_Media().SetMedium(MEDIA_INTERFACE_BAS);
    if (test.CheckMedia() == 0)
        return;
    test.StartScanCycle();
}

} // namespace

std::string TexteCodeDx(CScannerTq4400& scanner)
{
    std::array<std::uint32_t, NB_MOTS> mots{};
    static_assert(sizeof mots == 44, "the scanner's barcode record is 44 bytes");
    scanner.GetBarCodeInfo(mots.data());
    const std::uint32_t drapeaux = mots[MOT_DRAPEAUX];
    if (drapeaux & DRAPEAU_FID_APS)
        return FormateTexte("%03d-%03d, %d exp", static_cast<int>(mots[MOT_FID_2]),
                            static_cast<int>(mots[MOT_FID_3]), static_cast<int>(mots[MOT_NB_VUES]));
    if ((drapeaux & DRAPEAU_CLASSE_PRODUIT) && (drapeaux & DRAPEAU_SPECIFICATEUR))
        return FormateTexte("%04x-0000", mots[MOT_CLASSE_PRODUIT] * 16 + mots[MOT_SPECIFICATEUR]);
    return {};
}

SVerdict JugeCodesDx(const std::array<std::string, CDiagnostic::NB_LECTURES_DX>& textes)
{
    for (std::size_t i = 0; i + 1 < textes.size(); ++i)
        if (textes[i] != textes[i + 1])
            return {false, FormateTexte("Fail: Dx Code %s differs from %s", textes[i].c_str(),
                                        textes[i + 1].c_str())};
    // Eight equal empty reads mean a reader that read nothing: that is no pass.
    if (textes.front().empty())
        return {false, "Fail: no DX code read"};
    return {true, "OK: Dx Codes are all the same !"};
}

SFenetre FenetreCodeBarLens(double hauteur, int categorie)
{
    constexpr int CATEGORIE_CHK = 2;
    const double echelle = hauteur / HAUTEUR_INTERFACE_DX;
    SFenetre fenetre{static_cast<int>(echelle * 33), static_cast<int>(echelle * 41)};
    if (categorie == CATEGORIE_CHK)
    {
        fenetre.min -= 2;
        fenetre.max += 2;
    }
    return fenetre;
}

} // namespace codedx

LRESULT CDiagnostic::VerifieCodeDx(HWND)
{
    const std::string texte = codedx::TexteCodeDx(*m_pScanner);
    Log(texte, __FILE__, __LINE__);
    if (m_nEtapeAcquisition >= 0 && m_nEtapeAcquisition < NB_LECTURES_DX)
        m_TextesDx[static_cast<std::size_t>(m_nEtapeAcquisition)] = texte;
    ++m_nEtapeAcquisition;
    if (m_nEtapeAcquisition >= NB_LECTURES_DX)
    {
        const codedx::SVerdict verdict = codedx::JugeCodesDx(m_TextesDx);
        codedx::Conclut(*this, verdict.texte, verdict.accepte);
        return 0;
    }

    const int media = m_nEtapeAcquisition < codedx::LECTURES_INTERFACE_BAS ? codedx::MEDIA_INTERFACE_BAS
                                                                           : codedx::MEDIA_INTERFACE_HAUT;
    if (media == m_Media.Donne_Id())
        Sleep(codedx::PAUSE_ENTRE_LECTURES_MS);
    else
    {
        m_Media.SetMedium(media);
        if (CheckMedia() == 0)
        {
            codedx::Conclut(*this, "Fail: user aborted", false);
            return 0;
        }
        Log(m_Media.Donne_Nom() + " inserted", __FILE__, __LINE__);
    }
    StartScanCycle();
    return 0;
}

// The 135 DX codes read from the test targets and the position of the barcode lens that reads them.
void EnregistreProceduresCodeDx(CDiagnosticManager& manager)
{
    CTableProcedures& procedures = manager.Donne_Procedures();
    procedures.Enregistre(45, codedx::PrepareCodeBarLens);
    procedures.Enregistre(47, codedx::PrepareCodeDx);
    CTableEvaluations& prescan = manager.Donne_EvaluationsPrescan();
    for (const int test : {50, 157, 226})
        prescan.Enregistre(test, [](CDiagnostic& diagnostic, HWND fenetre)
                           { return diagnostic.VerifieCodeDx(fenetre); });
    // The DX pass's end hands the barcode lens check its pre-prescan.
    prescan.Enregistre(48, [](CDiagnostic& diagnostic, HWND fenetre)
                       { return diagnostic.VerifiePositionCodBarLens(fenetre); });
}
