/*
 * Runs the DX code check and supplies the start routine and limits of the barcode lens check. A
 * start routine resets the stage, asks for the bottom target and launches a scan; VerifieCodeDx
 * then handles each finished scan, stores its text, and either launches the next or judges the
 * whole set. Stage and texts live in the CDiagnostic between these calls, so they must be cleared
 * before a new run. Registration at the end connects the routines to their test numbers.
 */
#include "DiagnosticCodeDx.h"

#include "ProceduresDiagnostic.h"

#include "diag/DiagnosticManager.h"
#include "diag/ResultatsProcedures.h"

#include "scanner/CodeBarreFilm.h"
#include "scanner/ScannerTq4400.h"
#include "shell/DiagnosticInterface.h"

#include "platform/clock.h"
#include "toolbase/FonctionsChaines.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace codedx
{

void Conclut(CDiagnostic& test, const std::string& texte, bool accepte)
{
    // The existing result is kept behind the new text, so anything recorded earlier in the test
    // stays visible.
    test.Affecte_Resultat(texte + test.Donne_Resultat());
    if (accepte)
        test.SetStateAccepted(true);
    else
        test.SetStateRejected(true);
    test.UpdateInterface(false);
}

namespace
{

constexpr DWORD PAUSE_ENTRE_LECTURES_MS = 2000;
// Reads 1 to 4 on the bottom interface's target, the others on the top one's.
constexpr int LECTURES_INTERFACE_BAS = 4;

// Kind 47: eight reads of the DX targets, the first on the bottom interface's.
void PrepareCodeDx(CDiagnostic& test)
{
    test.ProgressionAZero();
    // Texts from an earlier run would otherwise remain in the slots and be compared if a read were
    // skipped.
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
    test.ProgressionAZero();
    test.Affecte_EtapeAcquisition(0);
    test.Donne_Media().SetMedium(MEDIA_INTERFACE_BAS);
    if (test.CheckMedia() == 0)
        return;
    test.StartScanCycle();
}

} // namespace

std::string TexteCodeDx(CScannerTq4400& scanner)
{
    CodeBarreFilm code;
    scanner.GetBarCodeInfo(code.mots.data());
    // The APS identification takes precedence: when its flag is set, the 135 fields are not looked
    // at.
    if (code.A(DxCode::FLAG_APS_FILM_ID))
        return FormateTexte("%03d-%03d, %d exp", code[CodeBarreFilm::FID_1], code[CodeBarreFilm::FID_2],
                            code[CodeBarreFilm::NB_VUES]);
    if (code.A(DxCode::FLAG_PRODUCT_CLASS) && code.A(DxCode::FLAG_FILM_SPECIFIER))
        return FormateTexte("%04x-0000", code[CodeBarreFilm::CLASSE_PRODUIT] * 16 +
                                             code[CodeBarreFilm::SPECIFICATEUR_FILM]);
    return {};
}

SVerdict JugeCodesDx(const std::array<std::string, CDiagnostic::NB_LECTURES_DX>& textes)
{
    // Comparing neighbours is enough to prove all reads equal. The first differing pair is the one
    // named in the message, even if later pairs differ too.
    for (std::size_t i = 0; i + 1 < textes.size(); ++i)
        if (textes[i] != textes[i + 1])
            return {false,
                    FormateTexte(resultats::codedx::DIFFERENTS, textes[i].c_str(), textes[i + 1].c_str())};
    // Eight equal empty reads mean a reader that read nothing: accepted, a dead reader would pass.
    if (textes.front().empty())
        return {false, resultats::codedx::AUCUN};
    return {true, resultats::codedx::IDENTIQUES};
}

SFenetre FenetreCodeBarLens(double hauteur, int categorie)
{
    constexpr int CATEGORIE_CHK = 2;
    // The limits of 33 and 41 pixels hold for 0.8 mm and scale with the height. At 1.0 mm the
    // scale is 1.25, giving 41.25 and 51.25, truncated to 41 and 51; category 2 widens this to 39
    // and 53.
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
    // The stage is the index of the read just finished, and the test keeps a stage outside the
    // array from writing to it.
    if (m_nEtapeAcquisition >= 0 && m_nEtapeAcquisition < NB_LECTURES_DX)
        m_TextesDx[static_cast<std::size_t>(m_nEtapeAcquisition)] = texte;
    ++m_nEtapeAcquisition;
    if (m_nEtapeAcquisition >= NB_LECTURES_DX)
    {
        const codedx::SVerdict verdict = codedx::JugeCodesDx(m_TextesDx);
        codedx::Conclut(*this, verdict.texte, verdict.accepte);
        return 0;
    }

    // The stage has already advanced, so it now denotes the next read: 1 to 3 stay on the bottom
    // target, and 4, the fifth read, switches to the top one.
    const int media = m_nEtapeAcquisition < codedx::LECTURES_INTERFACE_BAS ? codedx::MEDIA_INTERFACE_BAS
                                                                           : codedx::MEDIA_INTERFACE_HAUT;
    // With the target unchanged, a pause of two seconds replaces the operator prompt. Otherwise
    // the operator is asked for the other target, and refusing it ends the test as abandoned.
    if (media == m_Media.Donne_Id())
        Sleep(codedx::PAUSE_ENTRE_LECTURES_MS);
    else
    {
        m_Media.SetMedium(media);
        if (CheckMedia() == 0)
        {
            codedx::Conclut(*this, resultats::ABANDON_UTILISATEUR, false);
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
    // Start routines and scan evaluations sit in separate tables under different numbers: 45 and
    // 47 start the checks, while 48, 50, 157 and 226 select what handles a finished pre-prescan.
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
