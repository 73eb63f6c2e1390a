/*
 * Answers, for a diagnostic test, which result texts it may end with, which questions its run puts
 * to the operator and which ends of the run it can reach. A map from procedure kind to texts is
 * composed once from small shared lists; ResultatsGenre looks a kind up in it. ResultatsTest adds
 * to those texts the ones of the ends FinsExecutionTest finds, and that function in turn reads the
 * kind's texts, the start condition and the list built by QuestionsTest. Nothing changes after the
 * tables are built, so calls may come in any order.
 */
#include "diag/ResultatsProcedures.h"

#include "diag/Diagnostic.h"

#include "calibration/CalCodeurE3.h"

#include <algorithm>
#include <map>

namespace resultats
{
// Inside the texts' namespace a group's name (ccd, positions...) is the texts' group, not the procedures'.
namespace
{

using Liste = std::vector<std::string>;

std::string Suite(const char* devant, const char* texte)
{
    // The conversion to std::string comes first: two bare const char* cannot be added.
    return std::string(devant) + texte;
}

// The format with its first %s given: a word the procedure chooses among a few.
std::string Avec(const char* format, const char* mot)
{
    std::string texte = format;
    // Only the first %s is replaced, and a format that has none comes back unchanged. With "Scan"
    // as the word, "%s not ready" would give "Scan not ready".
    if (const std::size_t s = texte.find("%s"); s != std::string::npos)
        texte.replace(s, 2, mot);
    return texte;
}

// Joins two lists, the first one's texts ahead of the second's, without removing duplicates. The
// first is taken by value, so passing a shared list such as Prescan() extends a copy and leaves
// the static one as it was.
Liste Et(Liste a, const Liste& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A procedure that meets a failed scanner command.
const Liste& Perdu()
{
    // Built at the first call and kept until the program ends, so the reference handed out stays
    // valid; Prescan and Scan do the same.
    static const Liste liste = {SCANNER_PERDU};
    return liste;
}

// The failures of an acquisition that ends with its prescan, and of one that goes on to scan.
const Liste& Prescan()
{
    static const Liste liste = {Avec(ACQUISITION_PAS_PRETE, "Prescan"), ERREUR_SCANNER};
    return liste;
}

const Liste& Scan()
{
    // A run that scans has passed through its prescan and can fail there too: the two prescan
    // texts come first, then three of the scan's own, five in all.
    static const Liste liste = Et(Prescan(), {Avec(ACQUISITION_PAS_PRETE, "Scan"),
                                              Suite(DEVANT_FAIL_ESPACE, PHOTOS_TROUVEES), TAMPON_VIDE});
    return liste;
}

Liste Ccd()
{
    return Et({OK, Fail, ABANDON}, Perdu());
}

// The same as Ccd without Fail: these kinds give no verdict against the scanner, only done,
// aborted or scanner lost.
Liste SansAnalyse()
{
    return Et({OK, ABANDON}, Perdu());
}

// Perdu is not joined here, unlike in most of its neighbours, so for these kinds the lost scanner
// must come from FinsExecutionTest, through the start condition.
Liste LogRouge()
{
    return {ccd::ROUGE_PASSE, ECHEC_CALIBRATION, ccd::LOG_ROUGE_BON, ccd::LOG_ROUGE_FAIBLE};
}

Liste IntensiteMoteur()
{
    return Et({OK, moteur::ABANDON_INTENSITE, moteur::SURCOUPLE, Suite(DEVANT_Fail, moteur::INTENSITE_MINI),
               Suite(DEVANT_Fail, moteur::INTENSITE_MAXI), Suite(DEVANT_Fail, moteur::INTENSITE_MOYENNE),
               Suite(DEVANT_Fail, moteur::INTENSITE_DERIVEE), Suite(DEVANT_Fail, moteur::INTENSITE_PICS),
               moteur::SANS_ECHANTILLON},
              Perdu());
}

// The LED threshold's texts, for two kinds: 26 passes true and gets six, 73 passes false and gets
// four, since it has no text about a threshold being set.
Liste SeuilLed(bool calibration)
{
    Liste liste = {moteur::PASSE_VUE_FAUX, Suite(DEVANT_Ok_ESPACE, moteur::SEUIL_INCHANGE),
                   Suite(DEVANT_Fail_ESPACE, moteur::SEUIL_CHANGE)};
    if (calibration)
        liste = Et(liste, {Suite(DEVANT_OK_ESPACE, moteur::SEUIL_FIXE),
                           Suite(DEVANT_FAIL_ESPACE, moteur::SEUIL_BAS)});
    return Et(liste, Perdu());
}

Liste FichiersCodeur()
{
    return {moteur::VALEUR_CODEUR, moteur::PICS_ONDES, moteur::PICS, moteur::ONDES};
}

// A focus session: the distance asked, the calibration, the operator's stop while the crosses are searched.
Liste Focus(const Liste& verdicts)
{
    // Three texts open every session and the lost scanner closes it, with the kind's verdicts
    // between. Kind 42 brings one verdict and so lists five texts; kind 38 brings five and lists
    // nine.
    return Et(Et({ABANDON, focale::DISTANCE_NULLE, ECHEC_CALIBRATION}, verdicts), Perdu());
}

// Too large and too small each get their own ending, so the order of the two arguments matters:
// the first goes with COEFFG_GRAND, the second with COEFFG_PETIT.
Liste CoeffG(const char* visser, const char* devisser)
{
    return {Suite(nettete::COEFFG_GRAND, visser), Suite(nettete::COEFFG_PETIT, devisser)};
}

Liste BordsNoirs()
{
    return Et({IMAGE_ABSENTE, positions::BORDS_NOIRS, OK}, Scan());
}

Liste IntensiteResolutions()
{
    return Et({OK, moteur::ABANDON_INTENSITE, moteur::SANS_CONSIGNE, moteur::SANS_ECHANTILLON_RES}, Perdu());
}

// Kind 67 passes true and gets the two extra texts, on the photo and on the compensations; kind 95
// passes false. The missing prescan and the lost scanner close both lists.
Liste ReglagesZone(bool surEx)
{
    Liste liste = {Suite(DEVANT_FAIL_ESPACE, densites::ZONE_VIDE),
                   Suite(DEVANT_FAIL_ESPACE, densites::ITERATIONS)};
    if (surEx)
        liste = Et(liste, {Suite(DEVANT_FAIL_ESPACE, densites::PHOTO_HORS),
                           Suite(DEVANT_FAIL_ESPACE, densites::COMPENSATIONS)});
    return Et(Et(liste, {Suite(DEVANT_FAIL_ESPACE, PRESCAN_MANQUANT)}), Perdu());
}

// One entry per procedure kind. Each entry is assigned whole, so a second assignment to a kind
// replaces its list unless it joins the earlier one, as kind 5 does.
std::map<int, Liste> Table()
{
    std::map<int, Liste> t;
    t[3] = {OK,
            banc::MODELE_INCONNU,
            banc::VALEUR_INCONNUE,
            banc::OPTION_INCONNUE,
            banc::ECRITURE_COMM,
            banc::ECRITURE_ETAT,
            banc::ECRITURE_DELAI,
            banc::ECRITURE,
            banc::MODELE_ANNULE};
    t[4] = {OK, banc::FIRMWARE_ANNULE, banc::FIRMWARE_ECHEC};
    t[5] =
        Et({OK},
           {Suite(DEVANT_FAIL_ESPACE, banc::VERSION_CPU), Suite(DEVANT_FAIL_ESPACE, banc::VERSION_MAX),
            Suite(DEVANT_FAIL_ESPACE, banc::VERSION_MOTEUR), Suite(DEVANT_FAIL_ESPACE, banc::VERSION_FILTRE),
            Suite(DEVANT_FAIL_ESPACE, banc::VERSION_135), Suite(DEVANT_FAIL_ESPACE, banc::VERSION_APS),
            Suite(DEVANT_FAIL_ESPACE, banc::VERSION_120), Suite(DEVANT_FAIL_ESPACE, banc::VERSION_DIAPO)});
    // Et works on its own copy of t[5], so reading the entry while assigning it is sound.
    t[5] = Et(t[5], Perdu());
    t[6] =
        Et({OK, Suite(DEVANT_FAIL_ESPACE, banc::SORTIE_HAUTE), Suite(DEVANT_FAIL_ESPACE, banc::SORTIE_BASSE)},
           Perdu());
    // Ok and OK, like Fail and FAIL, are separate constants, and Parmi compares texts exactly:
    // each list must use the spelling its procedure gives.
    t[7] = {Ok, banc::CONTINUITE, banc::RIGIDITE};
    t[8] = Et({OK}, Perdu());
    t[9] = Et({banc::LEDS_FACE_AVANT}, Perdu());
    t[10] = Et({OK, lampe::SOUS_GABARIT, lampe::SUR_GABARIT, lampe::PANNE}, Perdu());
    t[11] = Et({lampe::GRILLE, lampe::FERME_MIN, lampe::SANS_RAPPORT, lampe::RAPPORT_120,
                lampe::RAPPORT_CHROME_120, lampe::RAPPORT_CHROME_GRILLE},
               Perdu());
    t[12] = Et({Fail, ABANDON}, Perdu());
    // The three colour profiles are drawn and judged at once: no Abort comes between.
    t[13] = Et({OK}, Perdu());
    // 18 and 19 are left out of this run of kinds because they take the LogRouge list below.
    for (int genre : {14, 15, 16, 17, 20})
        t[genre] = Ccd();
    t[18] = t[19] = LogRouge();
    t[21] = Et({OK, ccd::ECRITURE}, Perdu());
    t[22] = Et({OK, Fail}, Perdu());
    t[23] = t[24] = IntensiteMoteur();
    t[25] = Et({Suite(DEVANT_Fail, PASSE_VUE_ABSENT), OK, Suite(DEVANT_Fail, leds::ROUGE_BAS),
                Suite(DEVANT_Fail, leds::VERTE_HAUT), Suite(DEVANT_Fail, leds::ETATS)},
               Perdu());
    t[26] = SeuilLed(true);
    // A slide carriage that does not move is a failed command: the lost scanner follows its own text.
    t[27] = Et({OK, moteur::CODEUR_PENTE, moteur::CODEUR_TROP_PEU, moteur::MECANIQUE}, Perdu());
    t[28] = Et({moteur::JEU_DONNEES, moteur::JEU_BAS, moteur::JEU_HAUT, moteur::JEU_CALIBRE,
                moteur::JEU_CALIBRE_NUL, moteur::JEU_CHANGE, moteur::JEU_BON, moteur::JEU_NUL},
               Perdu());
    t[29] = Et({OK, moteur::BOURRAGE}, Perdu());
    t[30] = Et({nettete::MILIEU_BON, nettete::MILIEU_FLOU, nettete::SANS_MAX, IMAGE_ABSENTE}, Scan());
    t[31] = Scan();
    t[32] = Et({OK, positions::RATIO_INCALCULABLE, positions::RATIO_DEVISSER, positions::RATIO_VISSER,
                IMAGE_ABSENTE},
               Scan());
    t[33] = Et({ECHEC_CALIBRATION, ABANDON}, Perdu());
    t[34] = Et(Et({nettete::MILIEU_BON, nettete::MILIEU_FLOU, nettete::SANS_MAX, IMAGE_ABSENTE, ABANDON},
                  CoeffG(nettete::VISSER_OBJECTIF, nettete::DEVISSER_OBJECTIF)),
               Scan());
    t[35] = {IDENTITE_MANQUANTE, nettete::LANCER_REGLAGE, nettete::OBJECTIF_CALCULE};
    // Three pairs of too large and too small, one for each ending the advice can have; the scan's
    // failures follow.
    t[36] = Et(Et(Et(Et({nettete::NETTETE_COEFFG_BONS, nettete::MILIEU_FLOU, nettete::SANS_MAX, IMAGE_ABSENTE,
                         ABANDON},
                        CoeffG(nettete::VISSER_OBJECTIF, nettete::DEVISSER_OBJECTIF)),
                     CoeffG(nettete::VIS_PASSE_VUE, nettete::VIS_PASSE_VUE)),
                  CoeffG("", "")),
               Scan());
    t[37] =
        Et({nettete::HAUT_BAS_BONS, nettete::HAUT_PLUS_NET, nettete::BAS_PLUS_NET, IMAGE_ABSENTE}, Scan());
    t[38] = Focus({focale::ACCEPTE, focale::NETTETE_INSUFFISANTE, focale::REGLER_COEFFG,
                   focale::REGLER_NETTETE, focale::REGLER_LES_DEUX});
    t[39] = Focus({focale::ACCEPTE, focale::COEFFG_NOK, focale::NETTETE_NOK, focale::LES_DEUX_NOK});
    t[40] =
        Focus({focale::HAUT_BAS_VIS, focale::HAUT_BAS_COEFFG, focale::HAUT_BAS_BON, focale::HAUT_BAS_LOIN});
    t[41] = Focus({focale::ACCEPTE, focale::PRE_FOCUS_LOIN});
    t[42] = Focus({focale::ACCEPTE});
    t[43] = Scan();
    t[44] = Et({Suite(DEVANT_Fail, PASSE_VUE_ABSENT), positions::VOFFSET_BON, positions::VOFFSET_INSTABLE,
                positions::VOFFSET_CHANGE},
               Scan());
    t[45] = Et({ECHEC_PREPRESCAN, ABANDON_UTILISATEUR, OK, codedx::LENTILLE}, Prescan());
    t[46] = Et({ccd::FLARES_BON, ccd::FLARES_PORTE, ccd::FLARES_MASQUE}, Perdu());
    t[47] = Et({codedx::IDENTIQUES, codedx::DIFFERENTS, codedx::AUCUN, ABANDON_UTILISATEUR}, Prescan());
    // The three frame verdicts share one ending, CADRES, appended to each opening.
    t[48] = Et({IMAGE_ABSENTE, positions::CROIX_ABSENTE, Suite(positions::CADRES_NEGATIF, positions::CADRES),
                Suite(positions::CADRES_ENCORE, positions::CADRES),
                Suite(positions::CADRES_BONS, positions::CADRES), Suite(DEVANT_FAIL_ESPACE, PHOTOS_MINIMUM),
                Suite(DEVANT_FAIL_ESPACE, PRESCAN_MANQUANT)},
               Scan());
    // The driver's encoder calibration names its own failures, each "Error: " and its cause.
    t[49] = Et(Et({CCalCodeurE3::Donne_TexteErreur(0), CCalCodeurE3::Donne_TexteErreur(-1), "Error: %s"},
                  FichiersCodeur()),
               Et({moteur::FUSION_CODEUR}, Scan()));
    // The calibration failure stays a pattern, its %s unfilled, so an exact comparison with a text
    // that already names the cause does not match it.
    t[50] = Et({positions::SANS_SCANS, "RGB/IR Calibration Failed: %s", positions::RGB_IR_BON,
                positions::RGB_IR_HORS},
               Scan());
    t[51] = Et({rayure::RAYURE, rayure::AUCUNE, ABANDON}, Scan());
    t[52] = Scan();
    t[53] = Et({ABANDON}, Scan());
    t[54] = {cartouche::GEAR_MOTOR_BAS, cartouche::GEAR_MOTOR_HAUT, cartouche::GEAR_MOTOR_BON};
    t[55] = Et({cartouche::CAPTEURS, OK}, Perdu());
    t[56] = Et({Suite(FAIL, PASSE_VUE_ABSENT_MAJ), IMAGE_ABSENTE, OK, FAIL}, Prescan());
    t[57] = Et({IMAGE_ABSENTE, positions::PERFO_LOIN, positions::PERFO_BONNE}, Prescan());
    t[58] =
        Et({cartouche::PISTES_BONNES, cartouche::PISTES_NON_LUES, cartouche::PISTES_MAUVAISES}, Prescan());
    t[59] = Prescan();
    t[60] = Et({OK, FAIL, cartouche::SANS_CARTOUCHE, cartouche::CARTOUCHE_INATTENDUE, cartouche::CODE_BARRE,
                cartouche::NB_VUES, cartouche::SANS_VUE},
               Prescan());
    t[61] = {diapo::ANNULE, OK, Fail};
    t[62] = {diapo::ANNULE, OK, diapo::CODEUR_AF};
    t[63] = {diapo::ANNULE, OK, diapo::DEJA_AU_ZERO, diapo::ZERO_ABSENT};
    t[64] = Et({diapo::INERTIE, OK, Fail}, Perdu());
    t[65] = t[70] = t[79] = t[97] = {NON_IMPLEMENTE};
    t[66] = {IDENTITE_MANQUANTE, sauvegarde::FLASH_OCCUPEE};
    t[67] = Et(Et({densites::COMPENSATION}, ReglagesZone(true)), Scan());
    t[68] = Et({OK, densites::QUANTIF_NON_DEMARREE, Suite(DEVANT_FAIL_ESPACE, PRESCAN_MANQUANT)}, Scan());
    t[69] =
        Et({OK, FAIL, densites::CONTROLE_NON_DEMARRE, Suite(DEVANT_FAIL_ESPACE, PRESCAN_MANQUANT)}, Scan());
    // An empty list records a kind with no text of its own. ResultatsGenre gives the same answer
    // for it as for a kind absent from the table.
    t[71] = {};
    t[72] = Perdu();
    t[73] = SeuilLed(false);
    t[74] = Perdu();
    t[75] = Et({moteur::FICHIERS_CODEUR_BONS}, FichiersCodeur());
    t[76] = t[77] = t[78] = t[80] = Perdu();
    // Both bounds are included: eleven kinds, 81 to 91.
    for (int genre = 81; genre <= 91; ++genre)
        t[genre] = SansAnalyse();
    t[92] = Scan();
    t[93] = Et({Suite(FAIL, PASSE_VUE_ABSENT_MAJ), positions::AUTOFOCUS_HORS, positions::AUTOFOCUS_CALIBRE},
               Prescan());
    t[94] = Et({Suite(FAIL, PASSE_VUE_ABSENT_MAJ), positions::AUTOFOCUS_BON, positions::AUTOFOCUS_LOIN,
                positions::BALAYAGE, ECHEC_PREPRESCAN},
               Scan());
    t[95] = Et(Et({OK}, ReglagesZone(false)), Scan());
    t[96] = Et({IMAGE_ABSENTE}, Scan());
    // 97 stays outside this range, as it has its own entry above; the loop covers 98 to 102.
    for (int genre = 98; genre <= 102; ++genre)
        t[genre] = BordsNoirs();
    t[103] = {};
    t[104] = Et({ABANDON}, Perdu());
    t[105] = Et({ABANDON, moteur::SURCOUPLE}, Perdu());
    for (int genre = 106; genre <= 109; ++genre)
        t[genre] = IntensiteResolutions();
    t[110] = Et({Ok, ECHEC_CALIBRATION}, Perdu());
    return t;
}

// The comparison is on the characters, not on the pointer, and is exact in case and spaces. The
// text must not be null.
bool Parmi(const std::vector<std::string>& textes, const char* texte)
{
    return std::find(textes.begin(), textes.end(), texte) != textes.end();
}

} // namespace
} // namespace resultats

std::vector<std::string> ResultatsGenre(int genre)
{
    // The table is built at the first call, not at program start, and later calls only read it.
    static const std::map<int, std::vector<std::string>> table = resultats::Table();
    // find rather than operator[], which would insert an entry for an unknown kind and cannot be
    // used on a const map.
    const auto trouve = table.find(genre);
    return trouve == table.end() ? std::vector<std::string>() : trouve->second;
}

// The kind's own texts come first, then those of the ends the run adds.
std::vector<std::string> ResultatsTest(const CDiagnostic& test)
{
    std::vector<std::string> textes = ResultatsGenre(test.Donne_Genre());
    // An end with an empty text adds nothing, nor does one whose text the kind already lists.
    // NonImplemente, for one, is reached only because its text is there, so it is not listed
    // twice.
    for (const eFinExecution fin : FinsExecutionTest(test))
        if (const char* texte = FinExecution(fin).resultat; *texte && !resultats::Parmi(textes, texte))
            textes.emplace_back(texte);
    return textes;
}

// The questions come in a fixed order: the start condition, the medium asked before the
// acquisition, then the procedure's own as QuestionsProcedures lists them. Each carries the text
// its Cancel leaves, which may be empty.
std::vector<SQuestionProcedure> QuestionsTest(const CDiagnostic& test)
{
    // A batch has no questions of its own, so DemandeQuestion answers false for it whatever the
    // question.
    if (test.IsBatch())
        return {};
    const int genre = test.Donne_Genre();
    std::vector<SQuestionProcedure> questions;
    if (ControleConditionDepart(test))
        questions.push_back(
            {genre, eQuestionRun::ConditionDepart, FinExecution(eFinExecution::ConditionAnnulee).resultat});
    if (DemandeMediaAvantAcquisition(genre))
        questions.push_back({genre, eQuestionRun::Media, FinExecution(eFinExecution::MediaAnnule).resultat});
    for (const SQuestionProcedure& question : QuestionsProcedures())
        if (question.nGenre == genre)
            questions.push_back(question);
    return questions;
}

bool DemandeQuestion(const CDiagnostic& test, eQuestionRun question)
{
    const std::vector<SQuestionProcedure> questions = QuestionsTest(test);
    return std::any_of(questions.begin(), questions.end(),
                       [question](const SQuestionProcedure& q) { return q.question == question; });
}

// Keeps the ends this test can reach, in the order of FinsExecution.
std::vector<eFinExecution> FinsExecutionTest(const CDiagnostic& test)
{
    if (test.IsBatch())
        return {};
    // The kind's texts must come from ResultatsGenre: ResultatsTest calls this function, so asking
    // it here would recurse without end.
    const std::vector<std::string> textes = ResultatsGenre(test.Donne_Genre());
    const bool condition = ControleConditionDepart(test);
    // Whoever asks the medium, the run or the procedure, a Cancel that leaves no text of the kind's ends the
    // test as the run's own Cancel does.
    const std::vector<SQuestionProcedure> questions = QuestionsTest(test);
    // resultatAnnule is read here to see whether it is empty, so a question's entry must never
    // hold a null there. One such medium question is enough, even if another leaves a text.
    const bool media = std::any_of(questions.begin(), questions.end(),
                                   [](const SQuestionProcedure& q)
                                   { return q.question == eQuestionRun::Media && !*q.resultatAnnule; });
    std::vector<eFinExecution> fins;
    for (const SFinExecution& fin : FinsExecution())
    {
        // Starts false for each end, so an end the switch does not treat is left out.
        bool atteinte = false;
        switch (fin.fin)
        {
        case eFinExecution::ScannerPerdu:
            // Either reason is enough: a kind that does not list the text still reaches this end
            // when its start condition is checked.
            atteinte = condition || resultats::Parmi(textes, fin.resultat);
            break;
        case eFinExecution::ConditionAnnulee:
            atteinte = condition;
            break;
        case eFinExecution::MediaAnnule:
            atteinte = media;
            break;
        case eFinExecution::NonImplemente:
            atteinte = resultats::Parmi(textes, fin.resultat);
            break;
        }
        if (atteinte)
            fins.push_back(fin.fin);
    }
    return fins;
}

const std::vector<std::string>& ResultatsCommuns()
{
    // Six texts: the lost scanner, the two of the prescan and the three the scan adds.
    static const std::vector<std::string> communs = resultats::Et(resultats::Perdu(), resultats::Scan());
    return communs;
}
