/*
 * Keeps a diagnostic's verdict, times and measures, and carries them between the page and one
 * ';'-separated text line. SetState is the centre: it stores the state, dates a final one,
 * refreshes the page and then, on request, has the manager save the file. FormatResultLine writes
 * the line; Cle finds the line of a test by name and version, Lit splits it, and LitLigne puts it
 * back into the object. The writing and reading sides share fixed field positions, so a change in
 * one needs the same change in the other.
 */
#include "diag/Diagnostic.h"

#include "diag/DiagnosticManager.h"

#include "diag/DiagnosticPage.h"
#include "diag/LigneResultat.h"
#include "scanner/ScannerTq4400.h"
#include "shell/DiagnosticInterface.h"
#include "shell/FichierTexte.h"
#include "shell/LoginManager.h"

#include "platform/clock.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace
{

// The long text goes into the result line and the report; the short one is shown on the page and
// is padded to four characters.
struct STexteEtat
{
    const char* longTexte;
    const char* court;
};

// The position in the table is the state number, so the rows must keep the order of the states.
// Row 0 also serves as the answer for a number outside the table.
constexpr std::array<STexteEtat, 6> TEXTES_ETATS = {{
    {"Unknown", "?   "},
    {"Running ", "Run."},
    {"Qualify", "Ask?"},
    {"Accepted", "Good"},
    {"Rejected", "Bad "},
    {"Useless", "ok  "},
}};

// A state of -1 or 6 gives row 0 instead of reading past the table, so the callers can pass a
// number they have not checked.
const STexteEtat& TexteEtat(int etat)
{
    if (etat < 0 || etat >= static_cast<int>(TEXTES_ETATS.size()))
        return TEXTES_ETATS[0];
    return TEXTES_ETATS[static_cast<std::size_t>(etat)];
}

// The switches of the page for one state; -1 stands for the kind's manual flag.
struct SCommandes
{
    bool run, abort;
    int verdict;
    bool aide, selection, fichiers;
};

// Same index as TEXTES_ETATS. Row 1, a running test, leaves only the abort; row 2, a test waiting
// for its verdict, adds the verdict buttons; row 5 allows neither a run nor a verdict.
constexpr std::array<SCommandes, 6> COMMANDES = {{
    {true, false, 0, true, true, true},
    {false, true, 0, false, false, false},
    {false, true, 1, false, false, false},
    {true, false, -1, true, true, true},
    {true, false, -1, true, true, true},
    {false, false, 0, false, true, true},
}};

// The time comes from the platform's clock and not from the system directly, so the dates in
// results follow whatever clock is installed there.
std::time_t Maintenant()
{
    return std::chrono::system_clock::to_time_t(platform::current_clock().wallTime());
}

// Fields at ';': a trailing ';' adds no field.
std::vector<std::string> Jetons(const std::string& ligne)
{
    std::vector<std::string> jetons;
    std::size_t debut = 0;
    // Empty fields inside the line are kept, because Lit finds its values by position: "a;;b;"
    // gives "a", "" and "b".
    while (debut < ligne.size())
    {
        const std::size_t fin = ligne.find(';', debut);
        if (fin == std::string::npos)
        {
            jetons.push_back(ligne.substr(debut));
            break;
        }
        jetons.push_back(ligne.substr(debut, fin - debut));
        debut = fin + 1;
    }
    return jetons;
}

// A field of two or four digits at a place of "%Y-%m-%d_%H:%M:%S"; -1 when it holds anything else.
int Champ(const std::string& texte, std::size_t debut, std::size_t longueur)
{
    // The caller must know that the text is long enough, since nothing is checked here; LitHeure
    // tests the 19 characters first.
    int valeur = 0;
    for (std::size_t i = debut; i < debut + longueur; ++i)
    {
        if (texte[i] < '0' || texte[i] > '9')
            return -1;
        valeur = valeur * 10 + (texte[i] - '0');
    }
    return valeur;
}

} // namespace

namespace ligne_resultat
{

// Returns 0 for a text it refuses, which is also what EcritHeure writes as an empty text. An
// absent time therefore survives a write and a read.
std::time_t LitHeure(const std::string& texte)
{
    if (texte.size() != 19 || texte[4] != '-' || texte[7] != '-' || texte[10] != '_' || texte[13] != ':' ||
        texte[16] != ':')
        return 0;
    std::tm local{};
    // tm counts years from 1900 and months from 0, so month "02" is stored as 1.
    local.tm_year = Champ(texte, 0, 4) - 1900;
    local.tm_mon = Champ(texte, 5, 2) - 1;
    local.tm_mday = Champ(texte, 8, 2);
    local.tm_hour = Champ(texte, 11, 2);
    local.tm_min = Champ(texte, 14, 2);
    local.tm_sec = Champ(texte, 17, 2);
    // -1 lets mktime decide whether daylight saving time applies; a fixed 0 would shift summer
    // times by the daylight offset.
    local.tm_isdst = -1;
    // This also catches fields that held no digits: the -1 of Champ becomes -2 for the month and
    // -1901 for the year, and stays -1 for the others, each below its lower bound.
    if (local.tm_year < 70 || local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1 ||
        local.tm_mday > 31 || local.tm_hour < 0 || local.tm_hour > 23 || local.tm_min < 0 ||
        local.tm_min > 59 || local.tm_sec < 0 || local.tm_sec > 59)
        return 0;
    // Kept aside because mktime rewrites the structure. For 31 April it leaves day 1, which
    // differs from 31, and the date is refused.
    const int jour = local.tm_mday;
    const std::time_t heure = std::mktime(&local);
    // mktime carries 31 February into March: such a date is not one.
    if (heure == static_cast<std::time_t>(-1) || local.tm_mday != jour)
        return 0;
    return heure;
}

std::string EcritHeure(std::time_t heure)
{
    if (heure == 0)
        return {};
    std::tm local{};
    localtime_r(&heure, &local);
    char texte[32];
    std::strftime(texte, sizeof texte, "%Y-%m-%d_%H:%M:%S", &local);
    return texte;
}

// Field 0 is the name, 1 the version, 2 the state and 3 the result. With "StartTime" in field 4
// the times are in 5 and 7 and the measures begin at 10; without it they begin at 6. The written
// count of measures is not used: the number of pairs found decides.
SLigneResultat Lit(const std::string& ligne)
{
    const std::vector<std::string> jetons = Jetons(ligne);
    // A field beyond the end reads as empty, so a short line gives empty values and no access
    // outside the vector.
    const auto jeton = [&](std::size_t i) { return i < jetons.size() ? jetons[i] : std::string(); };
    SLigneResultat lue;
    lue.etat = jeton(2);
    lue.resultat = jeton(3);
    std::size_t premiereMesure = 6;
    if (jeton(4) == "StartTime")
    {
        lue.avecHeures = true;
        lue.debut = LitHeure(jeton(5));
        lue.fin = LitHeure(jeton(7));
        // Tells an end time that was written but cannot be read from one that was left empty; both
        // give 0 in fin.
        lue.finIllisible = lue.fin == 0 && !jeton(7).empty();
        premiereMesure = 10;
    }
    // Measures come as name and value pairs, and only the value is kept. With 14 fields, i takes
    // 10 and 12 and reads fields 11 and 13; a last name without a value is dropped.
    for (std::size_t i = premiereMesure; i + 1 < jetons.size(); i += 2)
        lue.mesures.push_back(std::atof(jetons[i + 1].c_str()));
    return lue;
}

// Gives "name;version" without the apostrophe that FormatResultLine puts before the version:
// "Focus;'1.2;Accepted" becomes "Focus;1.2". A line without the apostrophe gives the same key, and
// one without a second ';' gives an empty key.
std::string Cle(const std::string& ligne)
{
    const std::size_t nom = ligne.find(';');
    if (nom == std::string::npos)
        return {};
    std::size_t debutVersion = nom + 1;
    if (debutVersion < ligne.size() && ligne[debutVersion] == '\'')
        ++debutVersion;
    const std::size_t finVersion = ligne.find(';', debutVersion);
    if (finVersion == std::string::npos)
        return {};
    return ligne.substr(0, nom + 1) + ligne.substr(debutVersion, finVersion - debutVersion);
}

} // namespace ligne_resultat

const char* CDiagnostic::GetStateText(int etat)
{
    return TexteEtat(etat).longTexte;
}

const char* CDiagnostic::GetStateShortText(int etat)
{
    return TexteEtat(etat).court;
}

void CDiagnostic::SetState(int etat, bool sauve)
{
    m_nEtat = etat;
    if (etat == ETAT_ACCEPTE || etat == ETAT_REJETE || etat == ETAT_INUTILE)
    {
        // Dated before the refresh and the save below, so that the saved line carries the new end
        // time.
        m_HeureFin = Maintenant();
        // However a linearity diagnostic ends, its progress bar closes.
        FinLinearite(false);
    }
    UpdateInterface(false);
    // A batch's own change of state does not ask for this update; a plain test's does, since
    // batches depend on their sub-tests.
    if (!IsBatch() && m_pManager)
        m_pManager->UpdateBatchStates();
    // Comes last, once the batches have been brought up to date.
    if (sauve && m_pManager)
        m_pManager->SaveDiagnosticFile();
}

// The states are set without saving, so reading a file does not write it again. A text outside
// this list gives the unknown state.
void CDiagnostic::SetStateFromText(const std::string& texte)
{
    if (texte == "Accepted")
        SetState(ETAT_ACCEPTE, false);
    else if (texte == "Rejected")
        SetState(ETAT_REJETE, false);
    else if (texte == "Useless")
        SetState(ETAT_INUTILE, false);
    else if (texte == "Running")
        SetState(ETAT_EN_COURS, false);
    else if (texte == "Qualifying")
        SetState(ETAT_A_QUALIFIER, false);
    else
        SetState(ETAT_INCONNU, false);
}

// Sets the state directly and not through SetState: no date, no refresh of the page and no save.
// The measures stay; EffaceMesures is the one that zeroes them.
void CDiagnostic::Reset()
{
    m_strResultat.clear();
    m_FichiersNonGardes.clear();
    m_strConseil.clear();
    m_nEtat = ETAT_INCONNU;
}

void CDiagnostic::EffaceMesures()
{
    for (int i = 0; i < m_Mesures.Donne_Nombre(); ++i)
        *m_Mesures.Donne_pValeur(i) = 0;
}

void CDiagnostic::Affecte_NonSauve(bool nonSauve)
{
    // Without a change there is nothing to redraw.
    if (nonSauve == m_bNonSauve)
        return;
    m_bNonSauve = nonSauve;
    if (m_pInterface)
        m_pInterface->SetTestCheck(m_nId, EstCoche());
    // The tick belongs to the list and is updated for whichever test changes, but the rest of the
    // page shows the current test, so another test must not write over it.
    if (m_pManager && m_pManager->Donne_TestCourant() == m_nId)
        UpdateInterface(false);
}

// A verdict no file holds is not shown as recorded; a test being run or judged shows only that.
bool CDiagnostic::EstCoche() const
{
    return (IsAccepted() || IsUseless()) && !m_bNonSauve;
}

std::string CDiagnostic::TexteEtatAffiche() const
{
    const bool nonSauve = m_bNonSauve && !IsRunning() && !IsQualify();
    std::string texte = GetStateShortText();
    if (!nonSauve)
        return texte;
    // The short texts are padded to one width: the mark follows the word itself.
    texte.erase(texte.find_last_not_of(' ') + 1);
    // For example "Bad " becomes "Bad (not saved)".
    return texte + " (not saved)";
}

// Sends the complete view each time, so callers need not know what changed. The title is left
// alone unless asked for, and without a page nothing happens.
void CDiagnostic::UpdateInterface(bool montreTitre)
{
    CDiagnosticInterface* page = m_pInterface;
    if (!page)
        return;
    if (montreTitre)
        page->SetTitleText(m_strNom.c_str());
    page->SetStateText(TexteEtatAffiche().c_str());
    page->SetVersionText(("v" + std::string(m_Version.Donne_Texte())).c_str());
    page->SetInstructionText(m_strInstructions.c_str());
    page->SetResultText(TexteResultatAffiche().c_str());
    page->SetAdviceText(m_strConseil.c_str());

    // A state outside the table takes the switches of the unknown state, in the same way as its
    // text.
    const SCommandes& c = COMMANDES[static_cast<std::size_t>(
        m_nEtat >= 0 && m_nEtat < static_cast<int>(COMMANDES.size()) ? m_nEtat : ETAT_INCONNU)];
    const bool verdict = c.verdict == -1 ? m_nManuel != 0 : c.verdict != 0;
    // Without this right the file and selection controls are not touched at all: they keep the
    // setting they had, rather than being switched off here.
    if (CLoginManager::Donne_Instance()->Donne_AdvanceDiagnostic())
    {
        page->EnableLoad(c.fichiers);
        page->EnableSave(c.fichiers);
        page->EnableSaveCD(c.fichiers);
        page->EnableEdit(c.fichiers);
        page->EnableReset(c.fichiers);
        page->EnableExtraCommand(c.fichiers);
        page->EnableTestSelection(c.selection);
    }
    page->EnableRun(c.run);
    page->EnableAbort(c.abort);
    page->EnableVerdictReset(verdict);
    page->EnableReject(verdict);
    page->EnableAccept(verdict);
    page->EnableResults(c.aide);
    page->EnableHelp(c.aide);
    page->SetTestCheck(m_nId, EstCoche());
}

void CDiagnostic::AddToTestList()
{
    if (!m_pInterface)
        return;
    m_pInterface->AddTestLine(m_nId, m_strNom.c_str());
    m_pInterface->SetTestCheck(m_nId, EstCoche());
}

void CDiagnostic::Abort(HWND fenetre)
{
    m_hFenetre = fenetre;
    if (fenetre && m_pScanner)
        m_pScanner->Affecte_FenetreClient(fenetre);
    if (m_Media.Donne_Id() != 0 && m_pScanner)
        m_pScanner->AbortAndEject();
    // The verdict is recorded first and the advice cleared after it, which is why the page is
    // refreshed once more below.
    SetStateRejected(true);
    m_strConseil.clear();
    UpdateInterface(false);
    Log(m_strNom, __FILE__, __LINE__);
    Log("Canceled by Operator", __FILE__, __LINE__);
}

// Fields in order: name, version after an apostrophe, state, result, "StartTime" and its value,
// "Endtime" and its value, "nbr Measures" and the count, then a name and a value per measure. Lit
// counts on these positions.
std::string CDiagnostic::FormatResultLine() const
{
    // A ';' inside the result would shift the fields after it, so the text is cut there; without
    // one, find gives npos and the whole text stays.
    const std::string resultat = m_strResultat.substr(0, m_strResultat.find(';'));
    std::string ligne = m_strNom + ";'" + m_Version.Donne_Texte() + ";" + GetStateText() + ";" + resultat +
                        ";StartTime;" + ligne_resultat::EcritHeure(m_HeureDebut) + ";Endtime;" +
                        ligne_resultat::EcritHeure(m_HeureFin) + ";nbr Measures;" +
                        std::to_string(m_Mesures.Donne_Nombre()) + ";";
    CSmartString noms(m_NomsMesures.Texte());
    noms.CountTokens(";");
    for (int i = 0; i < m_Mesures.Donne_Nombre(); ++i)
    {
        char valeur[64];
        // Six decimals are written, so 1.5 becomes "1.500000;".
        std::snprintf(valeur, sizeof valeur, "%lf;", m_Mesures.Donne_Valeur(i));
        ligne += noms.Donne_Token(i) + ";" + valeur;
    }
    return ligne + "\n";
}

bool CDiagnostic::WriteResultLine(CFichierTexte& fichier)
{
    return fichier.Ecrit(FormatResultLine());
}

// The version must match as well as the name, so a line left by a different version of the test is
// not taken for this one.
bool CDiagnostic::EstLigneDuTest(const std::string& ligne) const
{
    return ligne_resultat::Cle(ligne) == m_strNom + ";" + m_Version.Donne_Texte();
}

void CDiagnostic::ReadResultLine(CFichierTexte& fichier)
{
    std::vector<std::string> lignes;
    fichier.ParcourtDepuisLeDebut(
        [&](const std::string& ligne)
        {
            // Every matching line is gathered, and the callback answers false even on a match; the
            // other overload then chooses among them.
            if (EstLigneDuTest(ligne))
                lignes.push_back(ligne);
            return false;
        });
    ReadResultLine(lignes);
}

// The last matching line wins, so later results replace earlier ones in the same file. With no
// match the test keeps what it has.
void CDiagnostic::ReadResultLine(const std::vector<std::string>& lignes)
{
    const std::string* trouvee = nullptr;
    for (const std::string& ligne : lignes)
        if (EstLigneDuTest(ligne))
            trouvee = &ligne;
    if (trouvee)
        LitLigne(*trouvee, true);
}

// Differs from ReadResultLine in its second argument: a line without times gives zero times here,
// not the present one.
void CDiagnostic::ReprendLigne(const std::string& ligne)
{
    if (EstLigneDuTest(ligne))
        LitLigne(ligne, false);
}

void CDiagnostic::LitLigne(const std::string& ligne, bool dateLesAnciennes)
{
    const SLigneResultat lue = ligne_resultat::Lit(ligne);
    // The files of a run are its own: a result read back has none to speak of.
    m_FichiersNonGardes.clear();
    SetStateFromText(lue.etat);
    m_strResultat = lue.resultat;
    // SetStateFromText has just dated a final state with the present time, so the times must be
    // set after it to restore those of the line.
    if (lue.avecHeures || !dateLesAnciennes)
    {
        m_HeureDebut = lue.debut;
        m_HeureFin = lue.fin;
    }
    else
    {
        m_HeureDebut = m_HeureFin = Maintenant();
    }
    // A line with fewer measures than the test leaves the remaining ones as they were.
    for (std::size_t mesure = 0; mesure < lue.mesures.size(); ++mesure)
        *m_Mesures.Donne_pValeur(static_cast<int>(mesure)) = lue.mesures[mesure];
}

// Builds two parallel rows: the name stands over the result, the version over the state, then the
// times, the count and the measures under their names.
void CDiagnostic::FormatReport(std::string& entete, std::string& valeurs) const
{
    // The lamp tests print their first measures and then those of the second lamp.
    constexpr int LAMPE_SAUT_DE = 1;
    constexpr int LAMPE_SAUT_VERS = 14;
    const bool lampe = m_nId == 11 || m_nId == 135;
    entete = m_strNom + ";" + m_Version.Donne_Texte() + ";StartTime;Endtime;Nbr M.;";
    valeurs = m_strResultat.substr(0, m_strResultat.find(';')) + ";" + GetStateText() + ";" +
              ligne_resultat::EcritHeure(m_HeureDebut) + ";" + ligne_resultat::EcritHeure(m_HeureFin) + ";" +
              std::to_string(m_Mesures.Donne_Nombre()) + ";";
    CSmartString noms(m_NomsMesures.Texte());
    noms.CountTokens(";");
    // For the two lamp tests the index goes 0, 1, 14, 15 and so on; for the others it goes up by
    // one.
    for (int i = 0; i < m_Mesures.Donne_Nombre(); i = lampe && i == LAMPE_SAUT_DE ? LAMPE_SAUT_VERS : i + 1)
    {
        const std::string nom = noms.Donne_Token(i);
        if (nom.empty())
        {
            entete += " ";
            valeurs += " ";
            continue;
        }
        char texte[64];
        std::snprintf(texte, sizeof texte, "%lf", m_Mesures.Donne_Valeur(i));
        std::string valeur = texte;
        // The decimal point that "%lf" writes stops the trimming before the whole part:
        // "10.000000" becomes "10." and then "10", and "1.500000" becomes "1.5".
        valeur.erase(valeur.find_last_not_of('0') + 1);
        if (!valeur.empty() && valeur.back() == '.')
            valeur.pop_back();
        entete += nom + ";";
        valeurs += valeur + ";";
    }
}

void CDiagnostic::SetVerdict(eVerdict verdict)
{
    switch (verdict)
    {
    case VERDICT_ACCEPTE:
        SetStateAccepted(true);
        break;
    case VERDICT_REJETE:
        SetStateRejected(true);
        break;
    case VERDICT_INCONNU:
        // Dated like any verdict: a copy of the file made before it must not bring the old one back.
        m_HeureFin = Maintenant();
        // SetState dates accepted, rejected and useless but not unknown, so the date had to be set
        // before this call saves the file.
        SetState(ETAT_INCONNU, true);
        break;
    }
    UpdateInterface(false);
}

bool CDiagnostic::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& resultat)
{
    // The page's log asks for the test's help again.
    if (message == CDiagnosticPage::WM_AIDE_LOG)
    {
        if (m_hFenetre && m_pScanner)
            m_pScanner->Affecte_FenetreClient(m_hFenetre);
        ShowHelp();
        resultat = 0;
        return true;
    }
    // A default answer, in case the test's own handler leaves it unset.
    resultat = 0;
    return HandleNotification(message, wParam, lParam);
}

void CDiagnostic::Select(HWND page)
{
    // Kept for later: HandleMessage gives this window back to the scanner, and CheckMedia passes
    // it on when it asks for a medium.
    m_hFenetre = page;
    if (page && m_pScanner)
        m_pScanner->Affecte_FenetreClient(page);
    ShowHelp();
}

void CDiagnostic::ShowHelp()
{
    if (m_pInterface)
        m_pInterface->ShowHelp(m_strNom.c_str());
}
