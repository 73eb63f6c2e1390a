/*
 * Builds a property sheet whose pages depend on a numeric measure kind. A static table gives the
 * pages of each kind and the measures they are built on, and Construit walks it when the sheet is
 * constructed. CRegistrePagesMesure supplies the functions that create a page and decide whether
 * it takes a measure, so they must be registered before the sheet is made. Diagnostic data
 * arriving later is passed to the current page, if the kind and the page's interface allow it.
 */
#include "shell/MesuresSheet.h"

#include "shell/PropertyPageSizable.h"

#include <QTabBar>

namespace
{

// Which measures a kind's page is built on.
enum class eSur
{
    Aucune,     // no measure
    Chacune,    // one page per measure
    Premiere,   // m0
    Milieu,     // m1 .. before the first measure `borne` takes, m1 .. mn-3 without one
    PremierPris // the first of m1 .. mn-1 its class takes
};

// borne is read only for Milieu. Its default, Nombre, is refused by Prend and so stands for no
// bound.
struct SPageDeType
{
    ePageMesure page;
    eSur sur;
    int drapeau;
    ePageMesure borne = ePageMesure::Nombre;
};

struct SType
{
    std::vector<SPageDeType> pages;
    bool ongletsBoutonsUneLigne = false;
};

// The pages of each measure kind, in creation order; kinds 2 and 4 have none.
const std::vector<SType>& TableTypes()
{
    using P = ePageMesure;
    // The position in this table is the kind number, from 0 to 17. Inserting an entry in the
    // middle would shift the kinds after it, and the Affecte_ methods below compare m_nType with
    // 5, 6, 9 and 11 directly.
    static const std::vector<SType> table = {
        {{{P::Image, eSur::Chacune, 0}}},
        {{{P::DibTool, eSur::Aucune, 1}}},
        {},
        {{{P::AspkMerge, eSur::Premiere, 0},
          {P::Image, eSur::Milieu, 0, P::AspkMergeRGBIR},
          {P::AspkMergeRGBIR, eSur::PremierPris, 0}}},
        {},
        {{{P::Sharp, eSur::Premiere, 0}}},
        {{{P::CoefGSharp, eSur::Premiere, 0}}},
        {{{P::HOffset, eSur::Chacune, 0}}},
        {{{P::OffsetLedCcd, eSur::Premiere, 0}}},
        {{{P::WhiteEdge, eSur::Premiere, 0}}},
        {{{P::OffsetPerfo, eSur::Premiere, 0}}},
        {{{P::CodeBarLens, eSur::Premiere, 0}}},
        {{{P::BlackEdge, eSur::Premiere, 0}}},
        {{{P::BlackEdge, eSur::Chacune, 0}}, true},
        {{{P::DibTool, eSur::Chacune, 0}}},
        {{{P::PrescanScan, eSur::Premiere, 0}}},
        {{{P::Autofocus, eSur::Premiere, 0}}},
        {{{P::CrossFinder, eSur::Premiere, 0}}},
    };
    return table;
}

} // namespace

CRegistrePagesMesure& CRegistrePagesMesure::Instance()
{
    static CRegistrePagesMesure registre;
    return registre;
}

// Registering a page again replaces both functions. An empty accepte lets Prend take any measure.
void CRegistrePagesMesure::Enregistre(ePageMesure page, Constructeur constructeur, Accepte accepte)
{
    if (page >= ePageMesure::Nombre)
        return;
    m_Constructeurs[static_cast<std::size_t>(page)] = std::move(constructeur);
    m_Acceptes[static_cast<std::size_t>(page)] = std::move(accepte);
}

// A page without a constructor takes no measure, so PremierPris finds nothing for a class that was
// not registered.
bool CRegistrePagesMesure::Prend(ePageMesure page, const CDibMesure& mesure) const
{
    if (page >= ePageMesure::Nombre || !m_Constructeurs[static_cast<std::size_t>(page)])
        return false;
    const Accepte& accepte = m_Acceptes[static_cast<std::size_t>(page)];
    return !accepte || accepte(mesure);
}

CPropertyPageSizable* CRegistrePagesMesure::Cree(ePageMesure page, CDibMesure* mesure, int drapeau,
                                                 QWidget* parent) const
{
    if (page >= ePageMesure::Nombre || !m_Constructeurs[static_cast<std::size_t>(page)])
        return nullptr;
    return m_Constructeurs[static_cast<std::size_t>(page)](mesure, drapeau, parent);
}

std::string CRegistrePagesMesure::Donne_Legende(const CDibMesure& mesure) const
{
    return m_Legende ? m_Legende(mesure) : std::string();
}

// The pages are made here but the captions wait for OnInitDialog, which reads m_pMesures again, so
// the vector must still be alive then.
CPropertySheetSizableScanbench::CPropertySheetSizableScanbench(unsigned type,
                                                               std::vector<CDibMesure*>* mesures,
                                                               const QString& legende, QWidget* parent,
                                                               const CRegistrePagesMesure& registre)
    : CPropertySheetSizable(legende, parent, true), m_nType(type), m_pMesures(mesures), m_Registre(registre)
{
    Construit(registre);
}

// The sheet owns its pages and deletes them here, before the base class destructor runs.
CPropertySheetSizableScanbench::~CPropertySheetSizableScanbench()
{
    for (CPropertyPageSizable* page : m_vPages)
        delete page;
}

void CPropertySheetSizableScanbench::Ajoute(const CRegistrePagesMesure& registre, ePageMesure page,
                                            CDibMesure* mesure, int drapeau)
{
    // A measure never reaches a page of another class.
    if (mesure && !registre.Prend(page, *mesure))
        return;
    CPropertyPageSizable* nouvelle = registre.Cree(page, mesure, drapeau, parentWidget());
    if (!nouvelle)
        return;
    // The page learns its sheet before AddPage, so it can already reach it while being added.
    nouvelle->Affecte_Feuille(this);
    AddPage(nouvelle);
    m_vPages.push_back(nouvelle);
    // Each page replaces the one before, so after Construit this is the last one added, and
    // PageDiagnostic looks there.
    m_pPageCourante = nouvelle;
}

namespace
{

// The first of m1 .. mn-1 a page class takes, n when none does.
std::size_t PremierPris(const CRegistrePagesMesure& registre, ePageMesure page,
                        const std::vector<CDibMesure*>& mesures)
{
    for (std::size_t i = 1; i < mesures.size(); ++i)
        if (mesures[i] && registre.Prend(page, *mesures[i]))
            return i;
    return mesures.size();
}

} // namespace

// A kind given fewer measures than its pages need creates no page for the missing ones.
void CPropertySheetSizableScanbench::Construit(const CRegistrePagesMesure& registre)
{
    if (m_nType >= TableTypes().size())
        return;
    const SType& type = TableTypes()[m_nType];
    // A missing vector counts as an empty one, which still allows a page under Aucune.
    const std::vector<CDibMesure*> aucune;
    const std::vector<CDibMesure*>& mesures = m_pMesures ? *m_pMesures : aucune;
    const std::size_t n = mesures.size();
    for (const SPageDeType& page : type.pages)
    {
        switch (page.sur)
        {
        case eSur::Aucune:
            Ajoute(registre, page.page, nullptr, page.drapeau);
            break;
        case eSur::Chacune:
            for (CDibMesure* mesure : mesures)
                Ajoute(registre, page.page, mesure, page.drapeau);
            break;
        case eSur::Premiere:
            if (n >= 1)
                Ajoute(registre, page.page, mesures[0], page.drapeau);
            break;
        case eSur::Milieu:
        {
            const std::size_t borne = PremierPris(registre, page.borne, mesures);
            // With six measures and m3 the first that borne takes, pages are made for m1 and m2.
            // With no taker fin is 6 - 2 = 4, which gives m1 to m3. With two measures or fewer and
            // no taker fin is 1 and the loop does not run.
            const std::size_t fin = borne < n ? borne : (n > 2 ? n - 2 : 1);
            for (std::size_t i = 1; i < fin; ++i)
                Ajoute(registre, page.page, mesures[i], page.drapeau);
            break;
        }
        case eSur::PremierPris:
        {
            const std::size_t index = PremierPris(registre, page.page, mesures);
            if (index < n)
                Ajoute(registre, page.page, mesures[index], page.drapeau);
            break;
        }
        }
    }
    if (type.ongletsBoutonsUneLigne)
        Affecte_OngletsBoutons(true, true);
}

// Captions for absent tabs stay unapplied.
bool CPropertySheetSizableScanbench::OnInitDialog()
{
    CPropertySheetSizable::OnInitDialog();
    if (!m_pMesures)
        return true;
    // Tab i is paired with measure i by position alone, so the captions rely on pages standing in
    // the order of the measures. A null measure leaves its tab's text as it was.
    for (std::size_t i = 0; i < m_pMesures->size() && static_cast<int>(i) < GetPageCount(); ++i)
        if ((*m_pMesures)[i])
            SetTabText(static_cast<int>(i),
                       QString::fromStdString(m_Registre.Donne_Legende(*(*m_pMesures)[i])));
    return true;
}

// Null when there is no page or the page lacks the interface. The Affecte_ methods then drop the
// call silently.
IPageMesureDiagnostic* CPropertySheetSizableScanbench::PageDiagnostic() const
{
    return dynamic_cast<IPageMesureDiagnostic*>(m_pPageCourante);
}

void CPropertySheetSizableScanbench::Affecte_DiagnosticCoefGSharp(CMeasureSeries* serie, int historique)
{
    if (m_nType == 6)
        if (IPageMesureDiagnostic* page = PageDiagnostic())
            page->Affecte_DiagnosticCoefGSharp(serie, historique);
}

// Serves the table's P::Sharp entry (5) and its P::WhiteEdge entry (9).
void CPropertySheetSizableScanbench::Affecte_DiagnosticSharp(CMeasureSeries* serie, int historique)
{
    if (m_nType == 5 || m_nType == 9)
        if (IPageMesureDiagnostic* page = PageDiagnostic())
            page->Affecte_DiagnosticSharp(serie, historique);
}

void CPropertySheetSizableScanbench::Affecte_DiagnosticCodeBarLens(CMeasureSeriesColored* bas,
                                                                   CMeasureSeriesColored* haut,
                                                                   unsigned char drapeau)
{
    if (m_nType == 11)
        if (IPageMesureDiagnostic* page = PageDiagnostic())
            page->Affecte_DiagnosticCodeBarLens(bas, haut, drapeau);
}

void CPropertySheetSizableScanbench::Affecte_FocaleCodeBarLens(double focale)
{
    if (m_nType == 11)
        if (IPageMesureDiagnostic* page = PageDiagnostic())
            page->Affecte_FocaleCodeBarLens(focale);
}

// Narrower than Affecte_DiagnosticSharp: kind 9 gets the series but not this option.
void CPropertySheetSizableScanbench::Affecte_OptionSharp(unsigned char option)
{
    if (m_nType == 5)
        if (IPageMesureDiagnostic* page = PageDiagnostic())
            page->Affecte_OptionSharp(option);
}
