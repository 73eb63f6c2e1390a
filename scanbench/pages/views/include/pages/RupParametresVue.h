#pragma once

#include "pages/RupParametres.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// A parameter panel on screen: a form of its fields (edits in their radix,
// check boxes, the motor set-point's slider and spin button) exchanged with
// the record of the panel's slot and film type.
class CRupVue : public QWidget
{
  public:
    ~CRupVue() override;

    // sauve true reads the controls into the record, false shows the record.
    void EchangeDonnees(bool sauve);

    template <class Panneau> static std::unique_ptr<CRupVue> Cree(Panneau& panneau);

  private:
    CRupVue() = default;
    void Ajoute(std::function<void(bool)> echange) { m_Echanges.push_back(std::move(echange)); }

    std::vector<std::function<void(bool)>> m_Echanges;
    // The panel's sections written as its window goes, for the panels that do.
    std::function<void()> m_Fermeture;

    template <class E> void AjouteChamps(CRupParametres<E>& panneau, class QFormLayout& forme);
};

extern template std::unique_ptr<CRupVue> CRupVue::Cree(CRupADC&);
extern template std::unique_ptr<CRupVue> CRupVue::Cree(CRupDma&);
extern template std::unique_ptr<CRupVue> CRupVue::Cree(CRupTimingsCCD&);
extern template std::unique_ptr<CRupVue> CRupVue::Cree(CRupTaillePrescan&);
extern template std::unique_ptr<CRupVue> CRupVue::Cree(CRupDecoupage&);
extern template std::unique_ptr<CRupVue> CRupVue::Cree(CRupMoteur&);
extern template std::unique_ptr<CRupVue> CRupVue::Cree(CRupIntMax&);
extern template std::unique_ptr<CRupVue> CRupVue::Cree(CRupCcdIr&);
