/*
 * Shows the inputs and the results of a lens adjustment in read-only fields, with directions and a
 * message. Construit creates the widgets and gives an id to those needed later, which the other
 * methods look up by that id instead of through members. OnInitDialog then prepares the numeric
 * fields, reveals the hidden ones, copies the values from the CLensAdjustment and formats them, in
 * that order. Without an adjustment the dialog still opens, with no values filled in.
 */
#include "measure/LensAdjustmentDialog.h"

#include "measure/LensAdjustment.h"

#include "shell/ControlId.h"
#include "shell/FilterEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

using C = CLensAdjustmentDialog;
using R = SFilterEditReglages;

// One row sets both the kind of field and its format: Construit builds a CFilterEdit for each id
// listed in kFormats, and OnInitDialog configures it. The length counts the point too: 5
// characters with 3 decimals hold 1.250, and 7 with 5 hold 1.00000.
struct FormatNombre
{
    int id;
    int decimales;
    int longueur;
};

constexpr FormatNombre kFormats[] = {
    {C::IDC_CALE, 3, 5},
    {C::IDC_CALE_INITIALE, 3, 5},
    {C::IDC_FOCALE, 3, 5},
    {C::IDC_RATIO, 5, 7},
};

// Hidden in the dialog's layout until its initialisation shows them.
constexpr int kMontres[] = {C::IDC_CALE,         C::IDC_TOUR_LENTILLE, C::IDC_LIBELLE_LENTILLE,
                            C::IDC_LIBELLE_CALE, C::IDC_GROUPE_CALE,   C::IDC_GROUPE_LENTILLE};

// A double as the dialog's data exchange writes it.
QString Reel(double value)
{
    // Up to 15 significant digits are kept without trailing zeros, which hides binary rounding:
    // 0.1 + 0.2 gives "0.3". Very small values switch to an exponent, 0.00001 becoming "1e-05".
    return QString::number(value, 'g', 15);
}

// Handing the control back lets a widget be created, tagged and stored in a single expression.
template <typename T> T* Marque(T* control, int id)
{
    SetControlId(*control, id);
    return control;
}

} // namespace

// The pointer is kept and its values are read in OnInitDialog, not here, so the adjustment must
// live at least until then. It may be null.
CLensAdjustmentDialog::CLensAdjustmentDialog(CLensAdjustment* adjustment, QWidget* parent)
    : CDialogMsg(IDD, parent), m_Reglage(adjustment)
{
    setWindowTitle(tr("Lens Adjustment Table"));
    Construit();
}

void CLensAdjustmentDialog::Construit()
{
    // Fields are made read-only here, whichever kind they are. The parent is the group box that
    // holds the field, yet the lookups start from the dialog, so ids must be unique across all the
    // groups.
    const auto champ = [this](QWidget* parent, int id) -> QLineEdit*
    {
        const bool nombre = std::any_of(std::begin(kFormats), std::end(kFormats),
                                        [id](const FormatNombre& f) { return f.id == id; });
        QLineEdit* edit = nombre ? new CFilterEdit(parent) : new QLineEdit(parent);
        edit->setReadOnly(true);
        return Marque(edit, id);
    };
    const auto ligne = [&](QGridLayout* grille, int rang, const QString& libelle, QWidget* parent, int id)
    {
        grille->addWidget(new QLabel(libelle, parent), rang, 0);
        grille->addWidget(champ(parent, id), rang, 1);
    };

    auto* entrees = new QGroupBox(tr("Input Parameters"), this);
    auto* ligneEntrees = new QHBoxLayout(entrees);
    auto* distance = new QGroupBox(tr("Coef G Distance"), entrees);
    auto* grilleDistance = new QGridLayout(distance);
    ligne(grilleDistance, 0, tr("Measured :"), distance, IDC_MESURE);
    ligne(grilleDistance, 1, tr("Expected :"), distance, IDC_ATTENDU);
    ligne(grilleDistance, 2, tr("Ratio :"), distance, IDC_RATIO);
    auto* focale = Marque(new QGroupBox(tr("Focal"), entrees), IDC_GROUPE_FOCALE);
    ligne(new QGridLayout(focale), 0, tr("Length (mm):"), focale, IDC_FOCALE);
    auto* coin = Marque(new QGroupBox(tr("Wedge"), entrees), IDC_GROUPE_CALE_ENTREE);
    ligne(new QGridLayout(coin), 0, tr("Initial Size :"), coin, IDC_CALE_INITIALE);
    // Top alignment keeps the one-row groups at their own height beside the three-row distance
    // group, instead of stretching them.
    for (QWidget* groupe :
         {static_cast<QWidget*>(distance), static_cast<QWidget*>(focale), static_cast<QWidget*>(coin)})
        ligneEntrees->addWidget(groupe, 0, Qt::AlignTop);

    auto* action = new QGroupBox(tr("Action"), this);
    auto* colonneAction = new QVBoxLayout(action);
    auto* messages = new QGroupBox(tr("Messages"), action);
    auto* message = Marque(new QLabel(messages), IDC_MESSAGE);
    // The label is empty at this point, so room for four lines is reserved in advance.
    message->setMinimumHeight(4 * message->fontMetrics().height());
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    (new QVBoxLayout(messages))->addWidget(message);
    colonneAction->addWidget(messages);

    // A libelleId of 0 means that the label gets no id. The lens and wedge labels have one because
    // kMontres must reach them to hide and show them.
    const struct
    {
        const char* titre;
        int groupe;
        const char* libelleNombre;
        int libelleId;
        int nombre;
        int direction;
    } kColonnes[] = {
        {"Top Fim Carrier Screw", IDC_GROUPE_HAUT, "in 1/16th turn :", 0, IDC_TOUR_HAUT, IDC_DIRECTION_HAUT},
        {"Bottom Fim Carrier Screw", IDC_GROUPE_BAS, "in 1/16th turn :", 0, IDC_TOUR_BAS, IDC_DIRECTION_BAS},
        {"Lens Movement", IDC_GROUPE_LENTILLE, "in 1/16th turn :", IDC_LIBELLE_LENTILLE, IDC_TOUR_LENTILLE,
         IDC_DIRECTION_LENTILLE},
        {"Wedge", IDC_GROUPE_CALE, "Adjust size :", IDC_LIBELLE_CALE, IDC_CALE, IDC_DIRECTION_CALE},
    };
    auto* ligneColonnes = new QHBoxLayout;
    for (const auto& c : kColonnes)
    {
        auto* groupe = Marque(new QGroupBox(tr(c.titre), action), c.groupe);
        auto* grille = new QGridLayout(groupe);
        auto* libelle = new QLabel(tr(c.libelleNombre), groupe);
        if (c.libelleId)
            Marque(libelle, c.libelleId);
        grille->addWidget(libelle, 0, 0);
        grille->addWidget(champ(groupe, c.nombre), 0, 1);
        grille->addWidget(new QLabel(tr("direction :"), groupe), 1, 0);
        grille->addWidget(Marque(new QLabel(groupe), c.direction), 1, 1);
        ligneColonnes->addWidget(groupe);
    }
    colonneAction->addLayout(ligneColonnes);

    auto* ok = Marque(new QPushButton(tr("OK"), this), 1);
    auto* cancel = Marque(new QPushButton(tr("Cancel"), this), 2);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(ok);
    boutons->addWidget(cancel);

    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(entrees);
    colonne->addWidget(action);
    colonne->addLayout(boutons);

    // This has to come after all the groups are built, since the lookup result is used without a
    // null check: an id in kMontres that no widget carries would crash here. Fields and labels are
    // hidden along with their groups, so showing a group again is not enough to bring them back.
    for (const int id : kMontres)
        FindControl(*this, id)->setVisible(false);
}

// Gives null for a missing control and for one that is not a CFilterEdit, such as the measured
// distance, whose id is not in kFormats.
CFilterEdit* CLensAdjustmentDialog::Donne_Nombre(int controlId) const
{
    return qobject_cast<CFilterEdit*>(FindControl(*this, controlId));
}

QString CLensAdjustmentDialog::Donne_Texte(int controlId) const
{
    const QWidget* control = FindControl(*this, controlId);
    // A CFilterEdit is a QLineEdit as well, so this branch serves both kinds of field. Any other
    // control, or none, gives an empty string.
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    return {};
}

bool CLensAdjustmentDialog::OnInitDialog()
{
    Affecte_ControleCourant(IDC_MESSAGE);
    CDialogMsg::OnInitDialog();
    for (const FormatNombre& f : kFormats)
    {
        // The pointer is used unchecked, so every id in kFormats must belong to a field built by
        // the champ helper in Construit.
        CFilterEdit* edit = Donne_Nombre(f.id);
        edit->SetMode(R::ModeChiffres, R::CasseAucune);
        edit->SetNumberFormat(R::NombreDecimal, f.longueur, f.decimales);
        edit->SetMaxLength(f.longueur);
    }
    for (const int id : kMontres)
        FindControl(*this, id)->setVisible(true);
    DonneesVersControles();
    if (m_Reglage)
        AfficheMessage(m_Reglage->Donne_Texte());
    // Formatting needs a second pass over the table: the raw text, with up to 15 digits, has only
    // just been written, and in the first loop there was nothing to format.
    for (const FormatNombre& f : kFormats)
        Donne_Nombre(f.id)->FormatText();
    return true;
}

void CLensAdjustmentDialog::DonneesVersControles()
{
    if (!m_Reglage)
        return;
    const CLensAdjustment& r = *m_Reglage;
    // The table is rebuilt on each call, so it carries the adjustment's values of that moment.
    const struct
    {
        int id;
        QString texte;
    } kValeurs[] = {
        {IDC_MESURE, Reel(r.Donne_Mesure())},
        {IDC_ATTENDU, Reel(r.Donne_Attendu())},
        {IDC_RATIO, Reel(r.Donne_Ratio())},
        {IDC_FOCALE, Reel(r.Donne_Focale())},
        {IDC_CALE_INITIALE, Reel(r.Donne_CaleInitiale())},
        {IDC_TOUR_HAUT, QString::number(r.Donne_TourHaut())},
        {IDC_TOUR_BAS, QString::number(r.Donne_TourBas())},
        {IDC_TOUR_LENTILLE, QString::number(r.Donne_TourLentille())},
        {IDC_CALE, Reel(r.Donne_Cale())},
        {IDC_DIRECTION_HAUT, QString::fromStdString(r.Direction(CLensAdjustment::PORTE_FILM_HAUT))},
        {IDC_DIRECTION_BAS, QString::fromStdString(r.Direction(CLensAdjustment::PORTE_FILM_BAS))},
        {IDC_DIRECTION_LENTILLE, QString::fromStdString(r.DirectionLentille())},
        {IDC_DIRECTION_CALE, QString::fromStdString(r.DirectionCale())},
    };
    for (const auto& v : kValeurs)
    {
        QWidget* control = FindControl(*this, v.id);
        // The most derived type is tested first. A CFilterEdit would also pass the QLineEdit test
        // and would then receive its text through setText() instead of its own SetText().
        if (auto* nombre = qobject_cast<CFilterEdit*>(control))
            nombre->SetText(v.texte.toStdString());
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->setText(v.texte);
        else if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(v.texte);
    }
}
