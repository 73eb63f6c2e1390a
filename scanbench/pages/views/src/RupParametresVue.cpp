/*
 * Turns the field table of a parameter panel into a form. For a field, a widget is created and a
 * closure is stored that copies the value one way or the other; EchangeDonnees runs the stored
 * closures, with true for widgets to parameters and false for parameters to widgets. Cree builds
 * the view, adds a further edit for two of the panel types and, for panels that ask for it, stores
 * a closing action that saves when the view is destroyed. The panel is held by reference and must
 * therefore outlive its view.
 */
#include "pages/RupParametresVue.h"

#include "shell/ControlId.h"
#include "shell/DDXTextRadix.h"
#include "shell/TexteRadix.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

#include <cstdio>
#include <type_traits>

namespace
{

QLineEdit* Edit(QWidget& parent, QFormLayout& forme, int id, const char* libelle)
{
    auto* edit = new QLineEdit(&parent);
    SetControlId(*edit, id);
    forme.addRow(QString::fromUtf8(libelle), edit);
    return edit;
}

// The set-point on the edit with its spin button and on the slider, both 100 .. 2000.
void AjouteConsigne(CRupVue& vue, QFormLayout& forme, std::int32_t& consigne,
                    const std::function<void(std::function<void(bool)>)>& ajoute)
{
    auto* spin = new QSpinBox(&vue);
    spin->setRange(CRupMoteur::CONSIGNE_MIN, CRupMoteur::CONSIGNE_MAX);
    // This id and the slider's are fixed here and not taken from the field's table entry.
    SetControlId(*spin, 1128);
    auto* curseur = new QSlider(Qt::Horizontal, &vue);
    curseur->setRange(CRupMoteur::CONSIGNE_MIN, CRupMoteur::CONSIGNE_MAX);
    SetControlId(*curseur, 1168);
    forme.addRow("Valeur numérique", spin);
    forme.addRow("", curseur);
    // The two widgets drive each other without looping, because setValue emits valueChanged only
    // on a real change: moving the slider to 500 sets the spin box to 500, whose own signal then
    // finds the slider already there.
    QObject::connect(curseur, &QSlider::valueChanged, spin, &QSpinBox::setValue);
    QObject::connect(spin, qOverload<int>(&QSpinBox::valueChanged), curseur, &QSlider::setValue);
    ajoute(
        [spin, curseur, &consigne](bool sauve)
        {
            if (sauve)
                consigne = spin->value();
            else
            {
                // Both widgets clamp to their range: a stored 50 is shown as 100, and the next
                // save writes 100 back.
                spin->setValue(consigne);
                curseur->setValue(consigne);
            }
        });
}

} // namespace

CRupVue::~CRupVue()
{
    // This must run in the destructor's body: the child widgets it reads are deleted only later,
    // by the QWidget base.
    if (m_Fermeture)
        m_Fermeture();
}

void CRupVue::EchangeDonnees(bool sauve)
{
    for (const auto& echange : m_Echanges)
        echange(sauve);
}

template <class E> void CRupVue::AjouteChamps(CRupParametres<E>& panneau, QFormLayout& forme)
{
    for (const auto& champ : panneau.Donne_Champs())
    {
        // The member pointer's type differs from field to field, so the lambda is compiled once
        // for each type the variant can hold, and V is the type of the field itself.
        std::visit(
            [&](auto membre)
            {
                using V = std::remove_reference_t<decltype(std::declval<E&>().*membre)>;
                // Courant is called each time the lambda runs, so a closure that keeps valeur
                // works on the set that is current at the moment of the exchange.
                auto valeur = [&panneau, membre]() -> V& { return panneau.Courant().*membre; };
                switch (champ.affichage)
                {
                case eAffichageChamp::Case:
                {
                    auto* caseACocher = new QCheckBox(QString::fromUtf8(champ.libelle), this);
                    SetControlId(*caseACocher, champ.idControle);
                    forme.addRow("", caseACocher);
                    Ajoute(
                        [caseACocher, valeur](bool sauve)
                        {
                            // Any non-zero value shows as checked, but a save writes 0 or 1: a
                            // stored 5 comes back as 1.
                            if (sauve)
                                valeur() = caseACocher->isChecked() ? 1 : 0;
                            else
                                caseACocher->setChecked(valeur() != 0);
                        });
                    break;
                }
                case eAffichageChamp::Consigne:
                    // This lambda is also compiled for field types that could not bind to the
                    // std::int32_t reference, so the call must be discarded at compile time for
                    // them.
                    if constexpr (std::is_same_v<V, std::int32_t>)
                        AjouteConsigne(*this, forme, valeur(), [this](auto e) { Ajoute(std::move(e)); });
                    break;
                case eAffichageChamp::Reel:
                {
                    QLineEdit* edit = Edit(*this, forme, champ.idControle, champ.libelle);
                    Ajoute(
                        [edit, valeur](bool sauve)
                        {
                            if (sauve)
                                valeur() = static_cast<V>(edit->text().toDouble());
                            else
                                edit->setText(QString::number(static_cast<double>(valeur()), 'g', 10));
                        });
                    break;
                }
                default:
                {
                    QLineEdit* edit = Edit(*this, forme, champ.idControle, champ.libelle);
                    // Every display kind without a case of its own lands here, and anything but
                    // Hexa is shown in decimal.
                    const int radix = champ.affichage == eAffichageChamp::Hexa ? RADIX_HEXA : RADIX_DECIMAL;
                    Ajoute(
                        [edit, valeur, radix](bool sauve)
                        {
                            // The signed and unsigned fields need different helpers, chosen at
                            // compile time from V.
                            if constexpr (std::is_same_v<V, std::uint32_t>)
                                DDX_TextRadix(sauve, edit, valeur(), radix);
                            else if constexpr (std::is_same_v<V, std::int32_t>)
                                DDX_TextRadixInt(sauve, edit, valeur(), radix);
                        });
                    break;
                }
                }
            },
            champ.membre);
    }
}

template <class Panneau> std::unique_ptr<CRupVue> CRupVue::Cree(Panneau& panneau)
{
    std::unique_ptr<CRupVue> vue(new CRupVue);
    auto* forme = new QFormLayout(vue.get());
    forme->setContentsMargins(4, 2, 4, 2);
    vue->AjouteChamps(panneau, *forme);
    // The discarded branch is not compiled, so only CRupMoteur has to provide DeltaMoteurCourant;
    // the block for CRupCcdIr below relies on the same rule.
    if constexpr (std::is_same_v<Panneau, CRupMoteur>)
    {
        QLineEdit* edit = Edit(*vue, *forme, CRupMoteur::ID_DELTA_MOTEUR, "Décalage de pas à la reprise");
        vue->Ajoute([edit, &panneau](bool sauve)
                    { DDX_TextRadixInt(sauve, edit, panneau.DeltaMoteurCourant(), RADIX_DECIMAL); });
    }
    if constexpr (std::is_same_v<Panneau, CRupCcdIr>)
    {
        QLineEdit* edit = Edit(*vue, *forme, CRupCcdIr::ID_DISTANCE, "Distance IR/RGB");
        vue->Ajoute([edit, &panneau](bool sauve)
                    { DDX_TextRadixInt(sauve, edit, panneau.m_nDistanceCcdIR, RADIX_DECIMAL); });
    }
    // The closure keeps a bare pointer because it is stored in the view itself. Moving the
    // unique_ptr out does not move the view, so the pointer stays good. The widgets are read
    // before the INI file is written, otherwise the last edits would be missing from it.
    if (panneau.EstSauveALaDestruction())
        vue->m_Fermeture = [v = vue.get(), &panneau]
        {
            v->EchangeDonnees(true);
            panneau.Sauvegarde_INI();
        };
    return vue;
}

// The template's body is in this source file, so a panel type needs a line here before other
// sources can link against Cree for it.
template std::unique_ptr<CRupVue> CRupVue::Cree(CRupADC&);
template std::unique_ptr<CRupVue> CRupVue::Cree(CRupDma&);
template std::unique_ptr<CRupVue> CRupVue::Cree(CRupTimingsCCD&);
template std::unique_ptr<CRupVue> CRupVue::Cree(CRupTaillePrescan&);
template std::unique_ptr<CRupVue> CRupVue::Cree(CRupDecoupage&);
template std::unique_ptr<CRupVue> CRupVue::Cree(CRupMoteur&);
template std::unique_ptr<CRupVue> CRupVue::Cree(CRupIntMax&);
template std::unique_ptr<CRupVue> CRupVue::Cree(CRupCcdIr&);
