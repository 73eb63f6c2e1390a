/*
 * Edits a scanner's identity: the part, serial and version numbers of its components, the optical
 * values, the safety measures and the operator's name. Affecte_Identite copies the caller's data
 * into a working copy, and OnInitDialog sets the input filters and then fills the controls from
 * that copy. Relit carries the controls back into it. OnOK composes and validates the working copy
 * and writes it to the caller only when it is valid, so Cancel leaves the caller's identity as it
 * was. The table kControlesIdentite links each component to its edits, and all lookups go through
 * control ids.
 */
#include "shell/ScannerIdentityDialog.h"

#include "ScannerIdentityControls.h"

#include "shell/ControlId.h"
#include "shell/FilterEdit.h"
#include "shell/PartNumber.h"
#include "toolbase/TexteNombre.h"

#include "shell/SerialNumber.h"
#include "shell/VersionNumber.h"

#include "platform/message_box.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <iterator>

namespace
{

using R = SFilterEditReglages;

// Input format of one numeric edit, applied by Filtre: nombre, largeur and decimales go to
// SetNumberFormat, longueur to SetMaxLength. The wedges' length of 4 leaves room for a text such
// as 0.25.
struct FiltreValeur
{
    int id;
    int nombre;
    int largeur;
    int decimales;
    int longueur;
};

// Focal lengths, wedges, distances and the safety values.
constexpr FiltreValeur kFiltresValeurs[] = {
    {IDC_IDENT_FOCALE_RGB, R::NombreDecimal, 4, 2, 6},
    {IDC_IDENT_FOCALE_CODE_BARRE, R::NombreDecimal, 4, 2, 6},
    {IDC_IDENT_COIN_INITIAL, R::NombreDecimal, 1, 2, 4},
    {IDC_IDENT_COIN_ACTUEL, R::NombreDecimal, 1, 2, 4},
    {IDC_IDENT_DISTANCE_FILM, R::NombreDecimal, 3, 2, 6},
    {IDC_IDENT_DISTANCE_OBJECTIF, R::NombreDecimal, 3, 2, 6},
    {IDC_IDENT_CONTINUITE_MASSE, R::NombreEntier, 3, 0, 3},
    {IDC_IDENT_COURANT_MOTEUR_APS, R::NombreEntier, 3, 0, 3},
};

// Maximum lengths by sub-field, in the same order as the id arrays of SControlesComposant. Index 1
// of the part number, the assembly, takes 3 characters and index 3, the revision, takes 1.
// Reordering one side without the other would give edits the wrong limits.
constexpr int kLongueursPiece[4] = {2, 3, 2, 1};
constexpr int kLongueursSerie[3] = {2, 2, 4};
constexpr int kLongueursVersion[3] = {3, 3, 5};

// The edit a failed check points at, for the numeric kinds.
int EditDuGenre(int genre)
{
    switch (genre)
    {
    case CScannerIdentity::CHAMP_FOCALE_RGB:
        return IDC_IDENT_FOCALE_RGB;
    case CScannerIdentity::CHAMP_FOCALE_CODE_BARRE:
        return IDC_IDENT_FOCALE_CODE_BARRE;
    // The wedge check points at the initial value because the actual one is read-only and cannot
    // be typed in.
    case CScannerIdentity::CHAMP_COIN:
        return IDC_IDENT_COIN_INITIAL;
    case CScannerIdentity::CHAMP_DISTANCE_CCD_FILM:
        return IDC_IDENT_DISTANCE_FILM;
    case CScannerIdentity::CHAMP_DISTANCE_CCD_OBJECTIF:
        return IDC_IDENT_DISTANCE_OBJECTIF;
    // Part, serial and version failures also land here; FocaliseEchec finds their edits from the
    // component table instead.
    default:
        return 0;
    }
}

// The last argument matches the two decimals that kFiltresValeurs gives the edits filled with this
// text.
std::string Decimal(float value)
{
    return texte_nombre::FormatFixe(value, 0, 2);
}

} // namespace

// Only builds the widgets. Filters and values wait for OnInitDialog, which leaves the caller time
// to hand over the identity with Affecte_Identite.
CScannerIdentityDialog::CScannerIdentityDialog(QWidget* parent) : CDialogMsg(IDD, parent)
{
    setWindowTitle(tr("Diagnostic Identity"));
    Construit();
}

// The edits lose their focus as they go: they must no longer reach this dialog.
CScannerIdentityDialog::~CScannerIdentityDialog()
{
    // The QWidget base deletes the edits after this class's members are gone, so a late focusLost
    // would otherwise run CoinInitialQuitte on a destroyed m_Travail.
    for (CFilterEdit* edit : findChildren<CFilterEdit*>())
        edit->disconnect(this);
}

// Creates an edit owned by the dialog and gives it its id; the caller places it in the grid. Every
// edit reports its loss of focus to CoinInitialQuitte, which sorts out by id the one it cares
// about.
CFilterEdit* CScannerIdentityDialog::Ajoute(int controlId)
{
    auto* edit = new CFilterEdit(this);
    SetControlId(*edit, controlId);
    connect(edit, &CFilterEdit::focusGained, this,
            [](CFilterEdit* gained)
            {
                gained->selectAll();
                gained->end(true);
                gained->home(true);
            });
    connect(edit, &CFilterEdit::focusLost, this, [this](int id, CFilterEdit*) { CoinInitialQuitte(id); });
    return edit;
}

// Gives null when no control has the id or when it is not a CFilterEdit, as with the message line,
// a plain QLineEdit. FocaliseEchec tests for that; the other callers use the result directly, so
// each id they ask for must have been created in Construit.
CFilterEdit* CScannerIdentityDialog::Donne_Edit(int controlId) const
{
    return qobject_cast<CFilterEdit*>(FindControl(*this, controlId));
}

void CScannerIdentityDialog::Construit()
{
    auto* grille = new QGridLayout(this);
    grille->addWidget(new QLabel(tr("Operator"), this), 0, 0);
    grille->addWidget(Ajoute(IDC_IDENT_OPERATEUR), 0, 1, 1, 4);
    grille->addWidget(new QLabel(tr("Part number"), this), 1, 1, 1, 4);
    grille->addWidget(new QLabel(tr("Serial / version number"), this), 1, 5, 1, 3);
    for (int composant = 0; composant < NB_COMPOSANTS_IDENTITE; ++composant)
    {
        // Rows 0 and 1 hold the operator and the column titles, so component 0 sits on row 2.
        // Column 0 has the name, columns 1 to 4 the part number and columns 5 to 7 the serial or
        // version number.
        const int ligne = composant + 2;
        // The table is indexed by component number, so it needs an entry for every value below
        // NB_COMPOSANTS_IDENTITE, in the same order.
        const SControlesComposant& c = kControlesIdentite[static_cast<std::size_t>(composant)];
        grille->addWidget(new QLabel(CIdentityComponent::Donne_NomComposant(composant), this), ligne, 0);
        for (int i = 0; i < 4; ++i)
            if (c.piece[static_cast<std::size_t>(i)])
                grille->addWidget(Ajoute(c.piece[static_cast<std::size_t>(i)]), ligne, 1 + i);
        for (int i = 0; i < 3; ++i)
        {
            // Serial and version share columns 5 to 7 and the serial id wins. A table entry must
            // therefore not fill both for the same position: the version edit would not be
            // created, yet Filtre would look it up.
            const int id = c.serie[static_cast<std::size_t>(i)] ? c.serie[static_cast<std::size_t>(i)]
                                                                : c.version[static_cast<std::size_t>(i)];
            if (!id)
                continue;
            CFilterEdit* edit = Ajoute(id);
            // The flag applies to whichever edit the row receives, so an entry with serial ids
            // must leave it false for the serial number to be typed in.
            edit->setReadOnly(c.versionLectureSeule);
            grille->addWidget(edit, ligne, 5 + i);
        }
    }
    // The order decides the place: the first half goes down the left column, the second half down
    // the right one.
    const struct
    {
        int id;
        const char* texte;
    } kValeurs[] = {
        {IDC_IDENT_FOCALE_RGB, "RGB lens focal length"},
        {IDC_IDENT_FOCALE_CODE_BARRE, "Bar code lens focal length"},
        {IDC_IDENT_DISTANCE_FILM, "L0 ccd-film"},
        {IDC_IDENT_DISTANCE_OBJECTIF, "S0 ccd-lens"},
        {IDC_IDENT_COIN_INITIAL, "Initial wedge"},
        {IDC_IDENT_COIN_ACTUEL, "Actual wedge"},
        {IDC_IDENT_CONTINUITE_MASSE, "Ground continuity (mOhm)"},
        {IDC_IDENT_COURANT_MOTEUR_APS, "APS gear motor DC (mA)"},
    };
    // The values in two columns, the lenses' and distances' beside the wedges' and the measures': in one
    // the dialog, with its message line, was taller than a bench's screen of 960 pixels.
    const int premiere = NB_COMPOSANTS_IDENTITE + 2;
    // Eight values give 4 rows. The count has to stay even: with nine, the half would still be 4
    // and the ninth value would wrap onto the first row of the right column.
    constexpr int PAR_COLONNE = static_cast<int>(std::size(kValeurs)) / 2;
    int ligne = premiere;
    for (const auto& valeur : kValeurs)
    {
        const bool droite = ligne - premiere >= PAR_COLONNE;
        // For the actual wedge, at index 5, the right column is chosen since 5 >= 4, and 5 % 4
        // puts it on the second row, beside the bar code lens.
        const int rang = premiere + (ligne++ - premiere) % PAR_COLONNE;
        grille->addWidget(new QLabel(tr(valeur.texte), this), rang, droite ? 3 : 0, 1, droite ? 2 : 1);
        grille->addWidget(Ajoute(valeur.id), rang, droite ? 5 : 1, 1, 2);
    }
    // The loop moved ligne on by one per value, although they fill only half as many rows; this
    // brings it back to the first free row.
    ligne = premiere + PAR_COLONNE;
    // The operator does not type this value: CoinInitialQuitte copies it from the initial wedge.
    Donne_Edit(IDC_IDENT_COIN_ACTUEL)->setReadOnly(true);

    grille->addWidget(new QLabel(tr("Electric rigidity"), this), ligne, 0);
    // Both radio buttons have the dialog as parent, so Qt makes them exclusive without a button
    // group.
    m_RigiditeOK = new QRadioButton(tr("OK"), this);
    m_RigiditeNOK = new QRadioButton(tr("Non OK"), this);
    SetControlId(*m_RigiditeOK, IDC_IDENT_RIGIDITE_OK);
    SetControlId(*m_RigiditeNOK, IDC_IDENT_RIGIDITE_NOK);
    grille->addWidget(m_RigiditeOK, ligne, 1);
    grille->addWidget(m_RigiditeNOK, ligne, 2);
    // The OK, Cancel and Reset buttons share the row of the rigidity choice, in columns 5 to 7,
    // and the message line takes the row below.
    const int ligneBoutons = ligne++;
    // The choice goes straight into the working copy, which is why Relit does not read these
    // buttons. clicked is not emitted by setChecked, so Remplit does not trigger it.
    connect(m_RigiditeOK, &QRadioButton::clicked, this, [this] { m_Travail.m_RigiditeElectrique = true; });
    connect(m_RigiditeNOK, &QRadioButton::clicked, this, [this] { m_Travail.m_RigiditeElectrique = false; });

    auto* message = new QLineEdit(this);
    message->setReadOnly(true);
    message->setVisible(false);
    SetControlId(*message, IDC_IDENT_MESSAGE);
    grille->addWidget(message, ligne, 0, 1, 8);

    const struct
    {
        int id;
        const char* texte;
        void (CScannerIdentityDialog::*slot)();
    } kBoutons[] = {
        {IDC_IDENT_OK, "OK", &CScannerIdentityDialog::OnOK},
        {IDC_IDENT_ANNULER, "Cancel", &CScannerIdentityDialog::OnCancel},
        {IDC_IDENT_REINITIALISE, "Reset", &CScannerIdentityDialog::OnReset},
    };
    int colonne = 5;
    for (const auto& bouton : kBoutons)
    {
        auto* button = new QPushButton(tr(bouton.texte), this);
        SetControlId(*button, bouton.id);
        connect(button, &QPushButton::clicked, this, bouton.slot);
        grille->addWidget(button, ligneBoutons, colonne++);
    }
    // Tells the base class which control carries the messages that OnOK shows and clears.
    Affecte_IdControleMessage(IDC_IDENT_MESSAGE);
}

// Keeps both pointers for OnOK to write through, so the objects must live until the dialog is
// closed. It has to come before OnInitDialog, since nothing is redrawn here. With a null pointer
// the working value stays as it is and OnOK writes nothing back for it.
void CScannerIdentityDialog::Affecte_Identite(CScannerIdentity* identity, std::string* operatorName)
{
    m_Identite = identity;
    m_Operateur = operatorName;
    if (identity)
        m_Travail = *identity;
    if (operatorName)
        m_NomOperateur = *operatorName;
}

void CScannerIdentityDialog::Filtre()
{
    auto filtre = [this](int id, int mode, int casse, int longueur)
    {
        CFilterEdit* edit = Donne_Edit(id);
        edit->SetMode(mode, casse);
        edit->SetMaxLength(longueur);
    };
    for (const SControlesComposant& c : kControlesIdentite)
    {
        // Ids of 0 have no edit and are skipped. Sub-field 3, the revision, takes capital letters;
        // the three others take digits.
        for (std::size_t i = 0; i < 4; ++i)
            if (c.piece[i])
                filtre(c.piece[i], i == 3 ? R::ModeLettres : R::ModeChiffres,
                       i == 3 ? R::CasseMajuscules : R::CasseAucune, kLongueursPiece[i]);
        for (std::size_t i = 0; i < 3; ++i)
        {
            if (c.serie[i])
                filtre(c.serie[i], R::ModeChiffres, R::CasseAucune, kLongueursSerie[i]);
            if (c.version[i])
                filtre(c.version[i], R::ModeChiffres, R::CasseAucune, kLongueursVersion[i]);
        }
    }
    for (const FiltreValeur& v : kFiltresValeurs)
    {
        CFilterEdit* edit = Donne_Edit(v.id);
        edit->SetMode(R::ModeChiffres, R::CasseAucune);
        edit->SetNumberFormat(v.nombre, v.largeur, v.decimales);
        edit->SetMaxLength(v.longueur);
    }
    // The operator's name accepts any character, and no maximum length is set for it here.
    Donne_Edit(IDC_IDENT_OPERATEUR)->SetMode(R::ModeTout, R::CasseAucune);
}

// Copies the working identity to the controls. A component without a part, serial or version
// number returns null and is passed over. Where a number does exist, the table must hold an id for
// each of its sub-fields, because the edits are used without a test.
void CScannerIdentityDialog::Remplit()
{
    for (int composant = 0; composant < NB_COMPOSANTS_IDENTITE; ++composant)
    {
        const SControlesComposant& c = kControlesIdentite[static_cast<std::size_t>(composant)];
        if (CPartNumber* piece = m_Travail.Donne_NumeroPiece(composant))
            for (int i = 0; i < 4; ++i)
                Donne_Edit(c.piece[static_cast<std::size_t>(i)])->SetText(piece->Donne_Champ(i));
        if (CSerialNumber* serie = m_Travail.Donne_NumeroSerie(composant))
        {
            Donne_Edit(c.serie[0])->SetText(serie->Donne_Annee());
            Donne_Edit(c.serie[1])->SetText(serie->Donne_Semaine());
            Donne_Edit(c.serie[2])->SetText(serie->Donne_Numero());
        }
        if (CVersionNumber* version = m_Travail.Donne_NumeroVersion(composant))
        {
            Donne_Edit(c.version[0])->SetText(version->Donne_Majeur());
            Donne_Edit(c.version[1])->SetText(version->Donne_Mineur());
            Donne_Edit(c.version[2])->SetText(version->Donne_Revision());
        }
    }
    Donne_Edit(IDC_IDENT_FOCALE_RGB)->SetText(Decimal(m_Travail.m_FocaleRGB));
    Donne_Edit(IDC_IDENT_FOCALE_CODE_BARRE)->SetText(Decimal(m_Travail.m_FocaleCodeBarre));
    Donne_Edit(IDC_IDENT_COIN_INITIAL)->SetText(Decimal(m_Travail.m_CoinInitial));
    Donne_Edit(IDC_IDENT_COIN_ACTUEL)->SetText(Decimal(m_Travail.m_CoinActuel));
    Donne_Edit(IDC_IDENT_DISTANCE_FILM)->SetText(Decimal(m_Travail.m_DistanceCcdFilm));
    Donne_Edit(IDC_IDENT_DISTANCE_OBJECTIF)->SetText(Decimal(m_Travail.m_DistanceCcdObjectif));
    Donne_Edit(IDC_IDENT_CONTINUITE_MASSE)->SetText(std::to_string(m_Travail.m_ContinuiteMasse));
    Donne_Edit(IDC_IDENT_COURANT_MOTEUR_APS)->SetText(std::to_string(m_Travail.m_CourantMoteurAps));
    Donne_Edit(IDC_IDENT_OPERATEUR)->SetText(m_NomOperateur);
    m_RigiditeOK->setChecked(m_Travail.m_RigiditeElectrique);
    m_RigiditeNOK->setChecked(!m_Travail.m_RigiditeElectrique);
}

// The reverse of Remplit: reads the edits into the working copy, without checking anything. The
// caller's identity is not touched.
void CScannerIdentityDialog::Relit()
{
    auto texte = [this](int id) { return Donne_Edit(id)->GetText(); };
    auto decimal = [this](int id)
    {
        // Starts at 0, so an edit from which GetValue writes nothing gives 0.
        double value = 0;
        Donne_Edit(id)->GetValue(value);
        return static_cast<float>(value);
    };
    for (int composant = 0; composant < NB_COMPOSANTS_IDENTITE; ++composant)
    {
        const SControlesComposant& c = kControlesIdentite[static_cast<std::size_t>(composant)];
        if (CPartNumber* piece = m_Travail.Donne_NumeroPiece(composant))
            piece->Affecte_Champs(texte(c.piece[0]), texte(c.piece[1]), texte(c.piece[2]), texte(c.piece[3]));
        if (CSerialNumber* serie = m_Travail.Donne_NumeroSerie(composant))
            serie->Affecte_Champs(texte(c.serie[0]), texte(c.serie[1]), texte(c.serie[2]));
        if (CVersionNumber* version = m_Travail.Donne_NumeroVersion(composant))
            version->Affecte_Champs(texte(c.version[0]), texte(c.version[1]), texte(c.version[2]));
    }
    m_Travail.m_FocaleRGB = decimal(IDC_IDENT_FOCALE_RGB);
    m_Travail.m_FocaleCodeBarre = decimal(IDC_IDENT_FOCALE_CODE_BARRE);
    m_Travail.m_CoinInitial = decimal(IDC_IDENT_COIN_INITIAL);
    m_Travail.m_CoinActuel = decimal(IDC_IDENT_COIN_ACTUEL);
    m_Travail.m_DistanceCcdFilm = decimal(IDC_IDENT_DISTANCE_FILM);
    m_Travail.m_DistanceCcdObjectif = decimal(IDC_IDENT_DISTANCE_OBJECTIF);
    Donne_Edit(IDC_IDENT_CONTINUITE_MASSE)->GetValue(m_Travail.m_ContinuiteMasse);
    Donne_Edit(IDC_IDENT_COURANT_MOTEUR_APS)->GetValue(m_Travail.m_CourantMoteurAps);
    m_NomOperateur = texte(IDC_IDENT_OPERATEUR);
}

bool CScannerIdentityDialog::OnInitDialog()
{
    CDialogMsg::OnInitDialog();
    // The filters come before the values, so that each text is set in an edit that already has its
    // mode, format and length.
    Filtre();
    Remplit();
    return true;
}

void CScannerIdentityDialog::OnOK()
{
    // The order matters: the sub-fields are read, each number composes its text from them, and
    // only then is the whole validated, so the check does not see texts from before the edit.
    Relit();
    for (int composant = 0; composant < NB_COMPOSANTS_IDENTITE; ++composant)
    {
        if (CPartNumber* piece = m_Travail.Donne_NumeroPiece(composant))
            piece->ComposeTexte();
        if (CSerialNumber* serie = m_Travail.Donne_NumeroSerie(composant))
            serie->ComposeTexte();
        if (CVersionNumber* version = m_Travail.Donne_NumeroVersion(composant))
            version->ComposeTexte();
    }
    // On failure the dialog stays open with the typed values, and the focus goes to the edit at
    // fault. The caller's identity keeps its former content.
    if (!m_Travail.EstValide())
    {
        AfficheMessage(m_Travail.Donne_Message());
        FocaliseEchec();
        return;
    }
    EffaceMessage();
    if (m_Identite)
        *m_Identite = m_Travail;
    if (m_Operateur)
        *m_Operateur = m_NomOperateur;
    accept();
}

void CScannerIdentityDialog::FocaliseEchec()
{
    const int genre = m_Travail.Donne_GenreChampEchec();
    // A negative number becomes a very large one when converted to size_t, so the single upper
    // bound tests below reject it too.
    const std::size_t composant = static_cast<std::size_t>(m_Travail.Donne_ComposantEchec());
    const std::size_t sousChamp = static_cast<std::size_t>(m_Travail.Donne_SousChampEchec());
    // Starts from the numeric kinds; the component kinds then replace the id from the table. A
    // serial number failure on sub-field 1, for example, leads to the week edit of that component.
    int id = EditDuGenre(genre);
    if (composant < kControlesIdentite.size())
    {
        const SControlesComposant& c = kControlesIdentite[composant];
        if (genre == CScannerIdentity::CHAMP_NUMERO_SERIE && sousChamp < 3)
            id = c.serie[sousChamp];
        else if (genre == CScannerIdentity::CHAMP_NUMERO_PIECE && sousChamp < 4)
            id = c.piece[sousChamp];
        else if (genre == CScannerIdentity::CHAMP_NUMERO_VERSION && sousChamp < 3)
            id = c.version[sousChamp];
    }
    if (CFilterEdit* edit = Donne_Edit(id))
        edit->setFocus();
}

void CScannerIdentityDialog::OnCancel()
{
    reject();
}

// Resets the working copy after a confirmation. The caller's identity changes only if OK follows,
// so Cancel still undoes a reset.
void CScannerIdentityDialog::OnReset()
{
    if (platform::message_box("Are you sure you want reset all values ?", windowTitle().toStdString(),
                              MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    m_Travail.Reinitialise();
    Remplit();
    // Rigidity ends up as not OK whatever Remplit has just shown. Both lines are needed, because
    // setChecked does not emit the click that updates the working copy.
    m_Travail.m_RigiditeElectrique = false;
    m_RigiditeNOK->setChecked(true);
}

// Makes the actual wedge follow the initial one when the operator leaves that edit with a new
// value.
void CScannerIdentityDialog::CoinInitialQuitte(int controlId)
{
    if (controlId != IDC_IDENT_COIN_INITIAL)
        return;
    double value = 0;
    CFilterEdit* initial = Donne_Edit(IDC_IDENT_COIN_INITIAL);
    initial->GetValue(value);
    // The caller's identity still holds the value from before this editing, whereas the working
    // copy changes with every Relit, a refused OK included.
    const float reference = m_Identite ? m_Identite->m_CoinInitial : m_Travail.m_CoinInitial;
    // The typed value is narrowed to float before comparing. As a double, 0.35 differs from a
    // stored 0.35f, and an unchanged wedge would look modified.
    if (static_cast<float>(value) == reference)
        return;
    CFilterEdit* actual = Donne_Edit(IDC_IDENT_COIN_ACTUEL);
    actual->SetText(initial->GetText());
    actual->FormatText();
}

// QDialog sends both accept and reject through done, so OK, Cancel and the Escape key all pass
// here.
void CScannerIdentityDialog::done(int result)
{
    // Whatever ends the dialog, the working identity keeps what the controls show.
    Relit();
    CDialogMsg::done(result);
}
