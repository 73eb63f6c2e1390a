/*
 * Base for pages that show one row per register, with a value read and a value to write. Named
 * lists give each row its register code, mask, shift and display base; Initialise builds the rows
 * from them, then loads the values to write from the INI file. Commande routes control ids to the
 * handlers, which reach the hardware through LectureRegistre and EcritureRegistre, meant to be
 * overridden. On the way out, OnDestroy must collect the last edits before the destructor saves
 * them.
 */
#include "pages/RegistrePage.h"

#include "pages/ConvertitValeur.h"

#include "scanner/ScannerTq4400.h"
#include "shell/ListesNommees.h"
#include "toolbase/Ini.h"

#include "platform/message_box.h"

#include <array>
#include <cstdio>

namespace
{

constexpr const char* ERREUR_CREATION = "Erreur Lors de la Creation de la Page";
constexpr const char* ERREUR_DEBUT_BOUCLE = "Erreur lors de la Commande GEN_Control_DebutBoucle()";
constexpr const char* ERREUR_FIN_BOUCLE = "Erreur lors de la Commande GEN_Control_FinBoucle()";
constexpr const char* ERREUR_BINAIRE = "Valeur Binaire Erronée";
constexpr const char* ERREUR_HEXA = "Valeur Hexadecimale Erronée";
constexpr const char* DEFAUT_INI = "x0000";

// Codes below 1000 read and write, 1000 to 1999 only read, 2000 and above only write.
constexpr std::uint32_t DEBUT_LECTURE_SEULE = 1000;
constexpr std::uint32_t DEBUT_ECRITURE_SEULE = 2000;

// Takes the access offset off the code: 5, 1005 and 2005 all name address 5. The higher bound is
// tested first, otherwise 2005 would come out as 1005.
std::uint32_t AdresseDuCode(std::uint32_t code)
{
    if (code >= DEBUT_ECRITURE_SEULE)
        return code - DEBUT_ECRITURE_SEULE;
    if (code >= DEBUT_LECTURE_SEULE)
        return code - DEBUT_LECTURE_SEULE;
    return code;
}

// Modulo 64: 1 to 31 left, 33 to 63 right by s - 32, 0 and 32 nothing.
std::uint32_t Decale(std::uint32_t valeur, std::uint32_t decalage)
{
    // A stored shift of 35 moves right by 3, and 67 wraps to 3 and moves left by 3. Shifting a
    // 32-bit value by 32 or more is undefined in C++, so neither branch lets the count go past 31.
    const std::uint32_t s = decalage % 64;
    if (s >= 1 && s <= 31)
        return valeur << s;
    if (s >= 33)
        return valeur >> (s - 32);
    return valeur;
}

// The key comes from the row number in hexadecimal, not from the register address: row 26 is
// REG001A. Reordering the register list therefore gives saved values to other registers.
std::string CleRegistre(std::size_t ligne)
{
    std::array<char, 16> cle{};
    std::snprintf(cle.data(), cle.size(), "REG%04X", static_cast<unsigned>(ligne));
    return cle.data();
}

} // namespace

CRegistrePage::CRegistrePage(unsigned idModele, CScannerTq4400* scanner, const CListesNommees* listes,
                             std::string fichierIni)
    : m_pScanner(scanner), m_IdModele(idModele), m_pListes(listes), m_FichierIni(std::move(fichierIni))
{
}

// A page that was never initialised has no values, and must not write over those saved earlier.
CRegistrePage::~CRegistrePage()
{
    if (m_bControlesCrees)
        Sauvegarde_INI();
}

// Needs the row step and list names that derived constructors set, so it runs after construction.
// Further calls do nothing but return the first outcome, and the error box appears once.
bool CRegistrePage::Initialise()
{
    if (m_bControlesCrees || m_bMalConfiguree)
        return m_bControlesCrees;
    // The page says it and stays empty; the rest of the program goes on.
    if (m_PasLigne == 0 || m_ListeRegistres.empty() || m_ListeMasques.empty())
    {
        m_bMalConfiguree = true;
        platform::message_box(ERREUR_CREATION, "", MB_OK);
        return false;
    }
    // The order matters: CreeControles sizes the value tables that Lecture_INI fills, and sets the
    // flag without which EchangeDonnees does nothing.
    CreeControles();
    Lecture_INI();
    EchangeDonnees(false);
    return true;
}

// Leaves valeur untouched on failure, so callers put their default in it beforehand and may ignore
// the result.
bool CRegistrePage::ItemValeur(const std::string& liste, int index, std::uint32_t& valeur) const
{
    int item = 0;
    if (!m_pListes || liste.empty() || !m_pListes->Donne_ValeurItem(liste, index, item))
        return false;
    valeur = static_cast<std::uint32_t>(item);
    return true;
}

void CRegistrePage::CreeControles()
{
    const int n = m_pListes ? m_pListes->Donne_NbItems(m_ListeRegistres) : 0;
    m_ValeursLues.assign(static_cast<std::size_t>(n), 0);
    m_ValeursEcrites.assign(static_cast<std::size_t>(n), 0);
    m_Lignes.assign(static_cast<std::size_t>(n), SLigne{});
    for (int i = 0; i < n; ++i)
    {
        std::array<char, 1024> nom{};
        int taille = static_cast<int>(nom.size());
        std::uint32_t code = 0;
        // A row whose name or code cannot be had keeps its default entry instead of being removed,
        // so that row numbers go on matching list indexes.
        if (!m_pListes->Donne_NomItem(m_ListeRegistres, i, nom.data(), taille) ||
            !ItemValeur(m_ListeRegistres, i, code))
            continue;
        SLigne& ligne = m_Lignes[static_cast<std::size_t>(i)];
        ligne.creee = true;
        ligne.nom = nom.data();
        ligne.code = code;
        ligne.adresse = AdresseDuCode(code);
        ligne.lecture = code < DEBUT_ECRITURE_SEULE;
        ligne.ecriture = code < DEBUT_LECTURE_SEULE || code >= DEBUT_ECRITURE_SEULE;
        std::uint32_t masque = 0;
        ItemValeur(m_ListeMasques, i, masque);
        std::array<char, 16> texte{};
        // At least three digits: a mask of 0xF shows as 0x00F, and 0x12345 shows in full.
        std::snprintf(texte.data(), texte.size(), "0x%03X", masque);
        ligne.texteMasque = texte.data();
    }
    m_bControlesCrees = true;
}

int CRegistrePage::Donne_LigneCycle() const
{
    if (!m_bOptionCycle)
        return -1;
    return m_Lignes.empty() ? 1 : static_cast<int>(m_Lignes.size());
}

// With 5 registers the cycle row is 5, and the base row is 7 when there is a cycle row, 6 when
// there is none. An empty page counts as one row.
int CRegistrePage::Donne_LigneBase() const
{
    if (!m_bOptionBase)
        return -1;
    const int r = m_Lignes.empty() ? 1 : static_cast<int>(m_Lignes.size());
    return m_bOptionCycle ? r + 2 : r + 1;
}

// A non-zero entry in the display list fixes the base of its row; a zero or absent entry follows
// the base chosen for the page.
int CRegistrePage::Donne_BaseLigne(int i) const
{
    std::uint32_t affichage = 0;
    if (ItemValeur(m_ListeAffichage, i, affichage) && affichage != 0)
        return static_cast<int>(affichage);
    return m_Base;
}

void CRegistrePage::EchangeDonnees(bool sauve)
{
    if (m_bControlesCrees && m_Echange)
        m_Echange(sauve);
}

// Ids outside the row ranges give a negative or too large index, which the lambda turns into null.
// The cycle and base commands do not depend on m_bCommandesActives, so the loop can still be
// stopped while reads and writes are blocked.
void CRegistrePage::Commande(int id, bool coche)
{
    if (!m_bControlesCrees)
        return;
    const auto ligne = [this](int i) -> const SLigne*
    {
        if (i < 0 || i >= NB_LIGNES_SERVIES || i >= static_cast<int>(m_Lignes.size()))
            return nullptr;
        const SLigne& l = m_Lignes[static_cast<std::size_t>(i)];
        return l.creee ? &l : nullptr;
    };
    if (const SLigne* l = ligne(id - ID_LECTURE); l && l->lecture && m_bCommandesActives)
        OnLectureRegistre(id);
    else if (const SLigne* e = ligne(id - ID_ECRITURE); e && e->ecriture && m_bCommandesActives)
        OnEcritureRegistre(id);
    else if (id == ID_CYCLE && m_bOptionCycle)
        OnCycle(coche);
    else if (id >= ID_BASE && id <= ID_BASE + 2 && m_bOptionBase)
        OnBase(id);
}

// Without an override a read succeeds and leaves the caller's 0 in place.
bool CRegistrePage::LectureRegistre(std::uint32_t, std::uint32_t&)
{
    return true;
}

void CRegistrePage::EcritureRegistre(std::uint32_t, std::uint32_t) {}

void CRegistrePage::OnLectureRegistre(int id)
{
    const int i = id - ID_LECTURE;
    std::uint32_t code = 0;
    if (!ItemValeur(m_ListeRegistres, i, code))
        return;
    std::uint32_t valeur = 0;
    if (!LectureRegistre(AdresseDuCode(code), valeur))
        return;
    std::uint32_t masque = 0xFFFFFFFF;
    ItemValeur(m_ListeMasques, i, masque);
    // The mask applies to the bits as the register holds them, so it comes before the shift. For
    // 0xABCD, mask 0x0FF0 and shift 36, the mask leaves 0x0BC0 and the right shift by 4 gives
    // 0xBC. Without a mask entry the whole value passes.
    valeur &= masque;
    if (std::uint32_t decalage = 0; ItemValeur(m_ListeDecalages, i, decalage))
        valeur = Decale(valeur, decalage);
    m_ValeursLues[static_cast<std::size_t>(i)] = static_cast<int>(valeur);
    EchangeDonnees(false);
}

void CRegistrePage::OnEcritureRegistre(int id)
{
    // Brings the edited text into m_ValeursEcrites; without it the previous value would be sent.
    EchangeDonnees(true);
    const int i = id - ID_ECRITURE;
    // While the loop runs the scanner repeats this write: no other command until it stops.
    if (m_bCycleEnCours)
        m_bCommandesActives = false;
    std::uint32_t code = 0;
    std::uint32_t masque = 0;
    if (!ItemValeur(m_ListeRegistres, i, code) || !ItemValeur(m_ListeMasques, i, masque))
        return;
    EcritureRegistre(AdresseDuCode(code),
                     static_cast<std::uint32_t>(m_ValeursEcrites[static_cast<std::size_t>(i)]) & masque);
}

void CRegistrePage::OnCycle(bool coche)
{
    if (coche)
    {
        m_bCycleEnCours = true;
        if (!m_pScanner || !m_pScanner->GEN_Control_DebutBoucle())
            platform::message_box(ERREUR_DEBUT_BOUCLE, "", MB_OK);
        return;
    }
    // Gives back the commands that OnEcritureRegistre turned off during the loop.
    if (m_bCycleEnCours)
        m_bCommandesActives = true;
    m_bCycleEnCours = false;
    if (!m_pScanner || !m_pScanner->GEN_Control_FinBoucle())
        platform::message_box(ERREUR_FIN_BOUCLE, "", MB_OK);
}

// Commande lets through ID_BASE to ID_BASE + 2 only, so m_Base becomes 0, 1 or 2. The stored
// values do not change, only their display.
void CRegistrePage::OnBase(int id)
{
    m_Base = id - ID_BASE;
    EchangeDonnees(false);
}

void CRegistrePage::OnDestroy()
{
    EchangeDonnees(true);
}

void CRegistrePage::Lecture_INI()
{
    if (m_FichierIni.empty())
        return;
    CIni ini;
    for (std::size_t i = 0; i < m_ValeursEcrites.size(); ++i)
    {
        std::string texte;
        // The register list's name serves as the section, so pages with different lists can share
        // one INI file.
        ini.Donne(texte, CleRegistre(i).c_str(), DEFAUT_INI, m_ListeRegistres.c_str(), m_FichierIni.c_str());
        m_ValeursEcrites[i] = ConvertitValeur(texte, ERREUR_BINAIRE, ERREUR_HEXA);
    }
}

void CRegistrePage::Sauvegarde_INI() const
{
    if (m_FichierIni.empty())
        return;
    CIni ini;
    for (std::size_t i = 0; i < m_ValeursEcrites.size(); ++i)
        ini.Affecte(m_ValeursEcrites[i], CleRegistre(i).c_str(), m_ListeRegistres.c_str(),
                    m_FichierIni.c_str());
}
