#pragma once

#include "shell/PropertySheetSizable.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class CDibMesure;
class CMeasureSeries;
class CMeasureSeriesColored;
class CPropertyPageSizable;

// The measurement tool page classes a measurement sheet builds.
enum class ePageMesure
{
    Image,   // the plain image page, template 223
    DibTool, // the image tool page
    AspkMerge,
    AspkMergeRGBIR,
    Sharp,
    CoefGSharp,
    HOffset,
    OffsetLedCcd,
    WhiteEdge,
    OffsetPerfo,
    CodeBarLens,
    BlackEdge,
    PrescanScan,
    Autofocus,
    CrossFinder,
    Nombre
};

// What a diagnostic hands a measurement page before the sheet runs; a page
// overrides what it takes. The series belong to the diagnostic manager; the
// flag of the first two shows the position history.
class IPageMesureDiagnostic
{
  public:
    virtual void Affecte_DiagnosticCoefGSharp(CMeasureSeries* /*serie*/, int /*historique*/) {}
    virtual void Affecte_DiagnosticSharp(CMeasureSeries* /*serie*/, int /*historique*/) {}
    // The bottom edge's series, then the top edge's.
    virtual void Affecte_DiagnosticCodeBarLens(CMeasureSeriesColored* /*bas*/,
                                               CMeasureSeriesColored* /*haut*/, unsigned char /*drapeau*/)
    {
    }
    virtual void Affecte_FocaleCodeBarLens(double /*focale*/) {}
    virtual void Affecte_OptionSharp(unsigned char /*option*/) {}

  protected:
    ~IPageMesureDiagnostic() = default;
};

// The constructors of the measurement pages, registered by the measurement
// tools as their pages exist, and the caption of a measure.
class CRegistrePagesMesure
{
  public:
    // (measure or null, flag argument, parent window) -> a new page, owned by the sheet.
    using Constructeur = std::function<CPropertyPageSizable*(CDibMesure*, int, QWidget*)>;
    using Legende = std::function<std::string(const CDibMesure&)>;
    // Whether a measure is of the class a page shows; a registered page without
    // one takes any measure, an unregistered page none.
    using Accepte = std::function<bool(const CDibMesure&)>;

    static CRegistrePagesMesure& Instance();

    void Enregistre(ePageMesure page, Constructeur constructeur, Accepte accepte = {});
    bool Prend(ePageMesure page, const CDibMesure& mesure) const;
    void Affecte_Legende(Legende legende) { m_Legende = std::move(legende); }
    // Null without a constructor for that class.
    CPropertyPageSizable* Cree(ePageMesure page, CDibMesure* mesure, int drapeau, QWidget* parent) const;
    std::string Donne_Legende(const CDibMesure& mesure) const;

  private:
    std::array<Constructeur, static_cast<std::size_t>(ePageMesure::Nombre)> m_Constructeurs;
    std::array<Accepte, static_cast<std::size_t>(ePageMesure::Nombre)> m_Acceptes;
    Legende m_Legende;
};

// The modal sheet a diagnostic opens over its measures: the pages of one
// measure kind, each tab captioned with its measure's name. It owns the pages
// it creates, never the measures.
class CPropertySheetSizableScanbench : public CPropertySheetSizable
{
    Q_OBJECT

  public:
    CPropertySheetSizableScanbench(unsigned type, std::vector<CDibMesure*>* mesures, const QString& legende,
                                   QWidget* parent,
                                   const CRegistrePagesMesure& registre = CRegistrePagesMesure::Instance());
    ~CPropertySheetSizableScanbench() override;

    bool OnInitDialog() override;

    void Affecte_DiagnosticCoefGSharp(CMeasureSeries* serie, int historique);
    void Affecte_DiagnosticSharp(CMeasureSeries* serie, int historique);
    void Affecte_DiagnosticCodeBarLens(CMeasureSeriesColored* bas, CMeasureSeriesColored* haut,
                                       unsigned char drapeau);
    void Affecte_FocaleCodeBarLens(double focale);
    void Affecte_OptionSharp(unsigned char option);

    unsigned Donne_Type() const { return m_nType; }
    CPropertyPageSizable* Donne_PageCourante() const { return m_pPageCourante; }
    const std::vector<CPropertyPageSizable*>& Donne_PagesCreees() const { return m_vPages; }

  private:
    void Construit(const CRegistrePagesMesure& registre);
    void Ajoute(const CRegistrePagesMesure& registre, ePageMesure page, CDibMesure* mesure, int drapeau);
    IPageMesureDiagnostic* PageDiagnostic() const;

    CPropertyPageSizable* m_pPageCourante = nullptr;
    unsigned m_nType;
    std::vector<CDibMesure*>* m_pMesures;
    std::vector<CPropertyPageSizable*> m_vPages;
    const CRegistrePagesMesure& m_Registre;
};
