#pragma once

#include <span>
#include <string>
#include <vector>

class CDiagnostic;

// The result texts the procedures end their tests with, each a printf format whose conversions stand for
// values of the run. The procedures take their texts from here, and ResultatsGenre lists them by kind, so
// that each help page can be checked to quote every verdict its test can end with.
namespace resultats
{

// ---- words and beginnings several procedures share
inline constexpr char OK[] = "OK";
inline constexpr char Ok[] = "Ok";
inline constexpr char FAIL[] = "FAIL";
inline constexpr char Fail[] = "Fail";
inline constexpr char ABANDON[] = "Aborted";
inline constexpr char ABANDON_UTILISATEUR[] = "Fail: user aborted";
inline constexpr char IMAGE_ABSENTE[] = "Fail: unable to catch dib";
inline constexpr char ECHEC_PREPRESCAN[] = "Fail: unable to catch preprescan";
inline constexpr char ECHEC_CALIBRATION[] = "FAIL: Calibration error";
inline constexpr char IDENTITE_MANQUANTE[] = "Fail: Please Edit Scanner Identity";
// A carrier missing: its text, then the word put in front of it.
inline constexpr char PASSE_VUE_ABSENT[] = "Film carrier missing!";
inline constexpr char PASSE_VUE_ABSENT_MAJ[] = "Film Carrier Missing!";
inline constexpr char DEVANT_Fail[] = "Fail: ";
inline constexpr char DEVANT_FAIL_ESPACE[] = "FAIL : ";
inline constexpr char DEVANT_Fail_ESPACE[] = "Fail : ";
inline constexpr char DEVANT_OK_ESPACE[] = "OK : ";
inline constexpr char DEVANT_Ok_ESPACE[] = "Ok : ";

// ---- endings of the run itself, of any procedure that loses the scanner, and of the acquisitions
inline constexpr char SCANNER_PERDU[] = "FAIL : USB/SCSI out";
inline constexpr char NON_IMPLEMENTE[] = "FAIL : Not Yet implemented";
inline constexpr char ACQUISITION_PAS_PRETE[] = "FAIL : %s not ready";
inline constexpr char ERREUR_SCANNER[] = "Fail: %s";
inline constexpr char TAMPON_VIDE[] = "FAIL : DIB Buffer empty";
// The end of a prescan that cannot give the test its pictures: "FAIL : " and one of these.
inline constexpr char PHOTOS_TROUVEES[] = "Only %d images found";
inline constexpr char PHOTOS_MINIMUM[] = "Target must have %d photo at minimum";
inline constexpr char PRESCAN_MANQUANT[] = "Unable to catch prescan image";

// ---- bench set-up: model, firmware, power supply, electric safety, front LEDs
namespace banc
{
inline constexpr char MODELE_INCONNU[] = "FAILED: Unknown model %s";
inline constexpr char VALEUR_INCONNUE[] = "FAILED: Unknown value %s for option %s";
inline constexpr char OPTION_INCONNUE[] = "FAILED: Unknown option %s";
inline constexpr char ECRITURE_COMM[] = "FAILED: write error (comm)";
inline constexpr char ECRITURE_ETAT[] = "FAILED: write error %d";
inline constexpr char ECRITURE_DELAI[] = "FAILED: write error (timeout)";
inline constexpr char ECRITURE[] = "FAILED: write error";
inline constexpr char MODELE_ANNULE[] = "FAILED : cancelled by User";
inline constexpr char FIRMWARE_ANNULE[] = "FAILED : Diagnostic cancelled by User";
inline constexpr char FIRMWARE_ECHEC[] = "FAILED";
// A version that is not the expected one: "FAIL : " and one of these.
inline constexpr char VERSION_CPU[] = "TQ44RAM Version Expected (%s) != Returned (%s)";
inline constexpr char VERSION_MAX[] = "MAX Version Expected (%s) != Returned (%s)";
inline constexpr char VERSION_MOTEUR[] = "Motor Version Expected (%s) != Returned (%s)";
inline constexpr char VERSION_FILTRE[] = "Light Source Version Expected (%s) != Returned (%s)";
inline constexpr char VERSION_135[] = "FC 135 Version Expected (%s) != Returned (%s)";
inline constexpr char VERSION_APS[] = "FC APS Version Expected (%s) != Returned (%s)";
inline constexpr char VERSION_120[] = "FC 120 Version Expected (%s) != Returned (%s)";
inline constexpr char VERSION_DIAPO[] = "FC Slide Version Expected (%s) != Returned (%s)";
// An output out of its range: "FAIL : " and the output's label followed by one of these.
inline constexpr char SORTIE_HAUTE[] = "%stoo high";
inline constexpr char SORTIE_BASSE[] = "%stoo low";
inline constexpr char CONTINUITE[] = "Not OK (%d > %d)";
inline constexpr char RIGIDITE[] = "Not Ok : rigidity = %s";
inline constexpr char LEDS_FACE_AVANT[] = "Done.";
} // namespace banc

// ---- lamp and filter detection
namespace lampe
{
inline constexpr char SOUS_GABARIT[] = "Fail: Lamp under pattern";
inline constexpr char SUR_GABARIT[] = "Fail: Lamp above pattern";
inline constexpr char PANNE[] = "Fail: LIGHT HOUSE detetect Lamp Failure";
inline constexpr char GRILLE[] = "Light source with grid no more supported";
inline constexpr char FERME_MIN[] = "CLOSED minimum  BAD: %.3lf (must be >29)";
inline constexpr char SANS_RAPPORT[] = "NEGATIVE = CLOSED: %.3lf, no ratio";
inline constexpr char RAPPORT_120[] = "NEGATIVE/120    BAD: %.3lf (must be >0.5 <1.2)";
inline constexpr char RAPPORT_CHROME_120[] = "NEGATIVE/CHROME BAD: %.3lf (must be >0.7 <1.5)";
inline constexpr char RAPPORT_CHROME_GRILLE[] = "NEGATIVE/CHROME BAD: %.3lf (must be >1.2 <2.2)";
} // namespace lampe

// ---- carrier LEDs
namespace leds
{
// The failures, each after "Fail: ".
inline constexpr char ROUGE_BAS[] = "Red Bottom Led in film carrier !";
inline constexpr char VERTE_HAUT[] = "Green Top Led in film carrier !";
inline constexpr char ETATS[] = "Top Led %s %s and Bottom Led %s %s";
} // namespace leds

// ---- CCD line
namespace ccd
{
inline constexpr char ROUGE_PASSE[] = "OK : the CCD Red test has passed so there's no derogation needs";
inline constexpr char LOG_ROUGE_BON[] = "OK : Log Red big enough";
inline constexpr char LOG_ROUGE_FAIBLE[] = "FAIL: Log Red too small";
inline constexpr char ECRITURE[] = "FAIL: cannot write %s";
inline constexpr char FLARES_BON[] = "OK: Test passed, AntiFlare present and well positioned";
inline constexpr char FLARES_PORTE[] = "Fail: Gate window (%d) < scan width (%d)";
inline constexpr char FLARES_MASQUE[] = "Fail: Antiflare not detected";
} // namespace ccd

// ---- film motor, LED threshold, jam sensor, encoder, play, intensity
namespace moteur
{
inline constexpr char PASSE_VUE_FAUX[] = "Fail: wrong film carrier detected";
// The LED threshold's texts, each after its word: "OK : ", "FAIL : ", "Ok : " or "Fail : ".
inline constexpr char SEUIL_FIXE[] = "Threshold Set (%d)";
inline constexpr char SEUIL_BAS[] = "Minimum Threshold not reached (%d<%d)";
inline constexpr char SEUIL_INCHANGE[] = "Threshold unchanged (old=%d new=%d)";
inline constexpr char SEUIL_CHANGE[] = "Threshold changed (old=%d new=%d)";
inline constexpr char BOURRAGE[] = "Fail: ( open=%d & close=%d )";
// The encoder test ends with its last check's line.
inline constexpr char CODEUR_PENTE[] = "Timings Slope   : % 7.2lf (%s)";
inline constexpr char CODEUR_TROP_PEU[] = "Encoder Samples : %zu records, too few to judge (%d needed)";
// A slide carriage that does not move: a failed command, whose lost-scanner ending follows these.
inline constexpr char CODEUR_DIAPO_AVANT[] = "Fail : Slide Encoder NOK on forward";
inline constexpr char CODEUR_DIAPO_ARRIERE[] = "Fail : Slide Encoder NOK on backward";
inline constexpr char MECANIQUE[] = "Fail : Mechanical problem";
inline constexpr char JEU_DONNEES[] = "FAIL: no enough data to compute play";
inline constexpr char JEU_BAS[] = "FAIL: Transmission play (%d) is too low (<%d)";
inline constexpr char JEU_HAUT[] = "FAIL: Transmission play (%d) is too high (>%d)";
inline constexpr char JEU_CALIBRE[] = "OK: %s calibration play done ( play=%d )";
inline constexpr char JEU_CALIBRE_NUL[] = "FAIL: %s calibration play too big or null ( play=%d )";
inline constexpr char JEU_CHANGE[] = "FAIL: %s calibration play changed!! (new=%d old=%d |diff|>%d)";
inline constexpr char JEU_BON[] = "OK: %s calibration play done (new=%d old=%d)";
inline constexpr char JEU_NUL[] = "FAIL: %s calibration play too big or null (new=%d old=%d)";
inline constexpr char SURCOUPLE[] = "Fail: Overtorque during forward";
inline constexpr char ABANDON_INTENSITE[] = "Aborted by user";
inline constexpr char SANS_ECHANTILLON[] = "Fail: no motor current sample read (%s)";
inline constexpr char SANS_ECHANTILLON_RES[] = "Fail: no motor current sample read (Res%d)";
inline constexpr char SANS_CONSIGNE[] = "Fail: no motor set-point for %s at resolution %d";
// A failed check of the motor current, after "Fail: ".
inline constexpr char INTENSITE_MINI[] = "Mini: %.1f (<%.1f) too far from average";
inline constexpr char INTENSITE_MAXI[] = "Maxi: %.1f (>%.1lf) too far from average";
inline constexpr char INTENSITE_MOYENNE[] = "Avge: %.1f out of range (%.1f-%.1f)";
inline constexpr char INTENSITE_DERIVEE[] = "Avg for Peak detection: %.1f (ok if <4)";
inline constexpr char INTENSITE_PICS[] = "Peak: %d (ok if <%d with threshold=%.1f)";
// The encoder files.
inline constexpr char FICHIERS_CODEUR_BONS[] = "Done";
inline constexpr char VALEUR_CODEUR[] = "Value %s of %s is not defined";
inline constexpr char PICS_ONDES[] = "Too much peaks and waves";
inline constexpr char PICS[] = "Too much peaks";
inline constexpr char ONDES[] = "Too much waves";
inline constexpr char FUSION_CODEUR[] = "Cannot write the merged calibrations into %s";
// Asked of a test that is not one of the four encoder calibrations, which no kind's run does.
inline constexpr char HORS_CODEUR[] = "Not a Cal_Encoder check";
} // namespace moteur

// ---- slide carrier's autofocus and carriage
namespace diapo
{
inline constexpr char ANNULE[] = "Fail: Cancel by user";
inline constexpr char CODEUR_AF[] = "Fail: Autofocus encoder is defective";
inline constexpr char DEJA_AU_ZERO[] = "Fail : Film Carrier already in start position";
inline constexpr char ZERO_ABSENT[] = "Fail : \"Zero chariot\" not found";
inline constexpr char INERTIE[] = "Fail : Inertia NOK";
} // namespace diapo

// ---- focus, camera spacer and RGB/IR ratio sessions
namespace focale
{
inline constexpr char DISTANCE_NULLE[] = "FAIL: Expected CoeffG distance must be above 0";
inline constexpr char ACCEPTE[] = "Accepted";
inline constexpr char NETTETE_INSUFFISANTE[] = "Aborted, Sharpness value is not high enough";
inline constexpr char REGLER_COEFFG[] = "Aborted, need CoeffG adjustment";
inline constexpr char REGLER_NETTETE[] = "Aborted, need Sharpness adjustment";
inline constexpr char REGLER_LES_DEUX[] = "Aborted, need CoeffG and Sharpness adjustment";
inline constexpr char COEFFG_NOK[] = "Aborted, CoeffG is NOK";
inline constexpr char NETTETE_NOK[] = "Aborted, Sharpness is NOK";
inline constexpr char LES_DEUX_NOK[] = "Aborted, Sharpness and CoeffG are NOK";
inline constexpr char PRE_FOCUS_LOIN[] = "Rejected, need Sharpness adjustment";
inline constexpr char HAUT_BAS_VIS[] = "Aborted, need sharpness adjustment";
inline constexpr char HAUT_BAS_COEFFG[] = "Aborted, need coeffG adjustment";
inline constexpr char HAUT_BAS_BON[] = "Accepted, Focus Top / Bottom is ok";
inline constexpr char HAUT_BAS_LOIN[] = "Aborted, CoeffG position is too far from optimal position";
} // namespace focale

// ---- sharpness target, CoeffG, lens and wedge
namespace nettete
{
inline constexpr char MILIEU_BON[] = "Middle Sharp OK (%.4lf>%.4lf)";
inline constexpr char MILIEU_FLOU[] = "Middle Sharp BAD (%.4lf<%.4lf)";
inline constexpr char SANS_MAX[] = "Null value for Sharp Max";
inline constexpr char COEFFG_GRAND[] = "CoeffG too large (%.6lf>%.4lf)";
inline constexpr char COEFFG_PETIT[] = "CoeffG too small (%.6lf<%.4lf)";
// What follows the CoeffG texts: the lens to turn, the carrier's screws, or nothing for a check.
inline constexpr char VISSER_OBJECTIF[] = ", please screw the lens";
inline constexpr char DEVISSER_OBJECTIF[] = ", please unscrew the lens";
inline constexpr char VIS_PASSE_VUE[] = ", please adjust top and bottom screw";
inline constexpr char NETTETE_COEFFG_BONS[] = "Sharp and CoeffG are OK";
inline constexpr char HAUT_BAS_BONS[] = "Top and Bottom Sharpness are ok";
inline constexpr char HAUT_PLUS_NET[] = "Top is more sharp than Bottom, please adjust the bottom screw";
inline constexpr char BAS_PLUS_NET[] = "Bottom is more sharp than Top, please adjust the top screw";
inline constexpr char LANCER_REGLAGE[] = "Fail: Please Launch %s";
inline constexpr char OBJECTIF_CALCULE[] = "OK (Run again to get actions)";
} // namespace nettete

// ---- positions: crosses, offsets, autofocus, RGB/IR calibration, black edges
namespace positions
{
inline constexpr char CROIX_ABSENTE[] = "Fail: cross not found";
inline constexpr char RATIO_INCALCULABLE[] = "Unable to compute RGB/IR CoeffG";
inline constexpr char RATIO_DEVISSER[] = "RGB>IR (%.4lf) : Unscrew";
inline constexpr char RATIO_VISSER[] = "RGB<IR (%.4lf) :  Screw";
// The frame offsets of the H offset calibration, after the word that judges them.
inline constexpr char CADRES[] = " Frame0=%03d  Frame18=%03d  Frame35=%03d";
inline constexpr char CADRES_NEGATIF[] = "Error : Negative value";
inline constexpr char CADRES_ENCORE[] = "TRY AGAIN:";
inline constexpr char CADRES_BONS[] = "OK:";
inline constexpr char VOFFSET_BON[] = "OK: Voffset accepted (%d)";
inline constexpr char VOFFSET_INSTABLE[] = "Fail: The Voffset calibration is unstable ";
inline constexpr char VOFFSET_CHANGE[] = "Fail: The Voffset has changed";
inline constexpr char AUTOFOCUS_HORS[] = "Fail: value out of range (%d<=%d<=%d) : restoring default (%d)";
inline constexpr char AUTOFOCUS_CALIBRE[] = "OK: New autofocus position calibrated with success (%d)";
inline constexpr char AUTOFOCUS_BON[] = "OK: Offset accepted (%d<%d)";
inline constexpr char AUTOFOCUS_LOIN[] = "Fail: Offset too large (%d>%d)";
inline constexpr char BALAYAGE[] = "jpeg name : %s";
inline constexpr char SANS_SCANS[] = "Cannot find Scanned Images";
inline constexpr char RGB_IR_BON[] = "Succeeded: FastScan= %d, SlowScan= %d";
inline constexpr char RGB_IR_HORS[] = "Failed: FastScan= %d, SlowScan= %d";
inline constexpr char BORDS_NOIRS[] = "Fail: Black Edge(s) detected";
inline constexpr char PERFO_BONNE[] = "OK : %d <= Distance frame <= %d ";
inline constexpr char PERFO_LOIN[] = "Fail: Please Run 135 CodBar Lens";
} // namespace positions

// ---- scratch check
namespace rayure
{
inline constexpr char RAYURE[] = "FAIL: There's a scratch on the photo %d";
inline constexpr char AUCUNE[] = "OK: No new scratch";
// Shown photo after photo while the passes go on; the end of the run always replaces it.
inline constexpr char PHOTO_PROPRE[] = "OK: There's no scratch on the photo %d";
} // namespace rayure

// ---- DX codes and barcode lens
namespace codedx
{
inline constexpr char IDENTIQUES[] = "OK: Dx Codes are all the same !";
inline constexpr char DIFFERENTS[] = "Fail: Dx Code %s differs from %s";
inline constexpr char AUCUN[] = "Fail: no DX code read";
inline constexpr char LENTILLE[] = "Fail: Modify cod bar lens position";
} // namespace codedx

// ---- APS cartridge, door, gear motor, endurance and CHP check; magnetic tracks
namespace cartouche
{
inline constexpr char GEAR_MOTOR_BAS[] = "Not OK (%d < %d)";
inline constexpr char GEAR_MOTOR_HAUT[] = "Not OK (%d > %d)";
inline constexpr char GEAR_MOTOR_BON[] = "OK (%d <= %d <= %d)";
inline constexpr char CAPTEURS[] = "Fail: aps_out=%d  aps_in=%d  door_close=%d  door_open=%d )";
inline constexpr char SANS_CARTOUCHE[] = "FAIL : No cartridge";
inline constexpr char CARTOUCHE_INATTENDUE[] = "Fail: No cartridge expected";
inline constexpr char CODE_BARRE[] = "Fail: Wrong bar code informations";
inline constexpr char NB_VUES[] = "FAIL Nb Frames expected=%d, found=%d";
inline constexpr char SANS_VUE[] = "FAIL Nb Frames: no frame found";
inline constexpr char PISTES_BONNES[] = "OK: read:%d/%d/%d/%d-good:%d/%d/%d/%d";
inline constexpr char PISTES_NON_LUES[] =
    "Fail : Too much tracks not read: read:%d/%d/%d/%d-good:%d/%d/%d/%d";
inline constexpr char PISTES_MAUVAISES[] = "Fail : Too much Bad tracks:read: %d/%d/%d/%d-good:%d/%d/%d/%d";
} // namespace cartouche

// ---- film zone densities, over-exposure compensation, linearity and saturation
namespace densites
{
inline constexpr char COMPENSATION[] = "OK: Prescan Darkness Comp.:R=%d G=%d B=%d";
// Settings that leave nothing to measure, after "FAIL : ".
inline constexpr char ZONE_VIDE[] = "Empty zone (%d,%d)(%d,%d): nothing to measure";
inline constexpr char ITERATIONS[] = "MAX_ITERATION %d: at least one acquisition is needed";
inline constexpr char PHOTO_HORS[] = "FRAME_TO_ANALYSE %d: photo outside 0..%d";
inline constexpr char COMPENSATIONS[] = "MAX_COMPENSATION %d below MIN_COMPENSATION %d";
inline constexpr char CONTROLE_NON_DEMARRE[] = "FAIL : Control not started";
inline constexpr char QUANTIF_NON_DEMARREE[] = "FAIL : Quantification not started";
} // namespace densites

// ---- the save of the diagnostic and settings files
namespace sauvegarde
{
// The scanner's flash still writes (the driver's own check lets it through): nothing is erased or copied.
inline constexpr char FLASH_OCCUPEE[] = "Fail: Scanner flash busy, please save again";
} // namespace sauvegarde

} // namespace resultats

// The endings of the run itself around a procedure: what ends the test, and the result text it leaves
// (empty: none). Each leaves the test Rejected.
enum class eFinExecution
{
    ScannerPerdu,     // a start condition's carrier status cannot be read, or a command fails
    ConditionAnnulee, // the operator cancels the start condition's carrier question
    MediaAnnule,      // the operator cancels the first medium question
    NonImplemente,    // the kind has no procedure
};
struct SFinExecution
{
    eFinExecution fin;
    const char* resultat;
};
// The run's table of its endings, which the run ends its tests with.
std::span<const SFinExecution> FinsExecution();
const SFinExecution& FinExecution(eFinExecution fin);
// Whether the run checks the test's start condition before its procedure, and the question it asks while
// the carrier is not the one wanted (null outside the carrier conditions).
bool ControleConditionDepart(const CDiagnostic& test);
const char* QuestionConditionDepart(int condition);
// Whether the run itself asks the medium before the kind's acquisition.
bool DemandeMediaAvantAcquisition(int genre);

// The questions of a run whose Cancel can end its test: the start condition's carrier, the carrier a
// procedure asks for itself, and the medium ("Insert Media"), whether the run or the procedure asks it.
enum class eQuestionRun
{
    Aucune,
    ConditionDepart,
    PasseVue,
    Media,
};
// A question a kind's procedure may ask the operator, and how his Cancel there ends the test: the result
// text it leaves (a format of the kind's texts), empty for none.
struct SQuestionProcedure
{
    int nGenre;
    eQuestionRun question;
    const char* resultatAnnule;
};
// The questions each procedure asks for itself on any of its paths, by kind, as the procedures declare them
// (src/procedures/TableQuestionsProcedures.cpp); a kind may list a question twice, once per ending. The
// run's own questions are not listed: its start condition's carrier and the medium it asks before its
// kind's acquisition.
std::span<const SQuestionProcedure> QuestionsProcedures();
// Every question the test's run may ask on any path, each with its Cancel's ending: its start condition's
// carrier (the run's check), the medium the run asks before the kind's acquisition, then those its kind's
// procedure declares. None for a batch: its sub-tests ask theirs.
std::vector<SQuestionProcedure> QuestionsTest(const CDiagnostic& test);
// Whether the test's run may ask the question.
bool DemandeQuestion(const CDiagnostic& test, eQuestionRun question);

// The run's endings a test can meet: those the run's own rules lead it to (the start condition it checks),
// those its kind's procedure meets through the run (a failed command), and the medium's Cancel where a
// medium question of its run leaves no result text.
std::vector<eFinExecution> FinsExecutionTest(const CDiagnostic& test);

// The result texts a test of the kind can end with, as printf formats: its procedure's own, then those of
// the run (the lost scanner, the acquisition's failures) that its procedure may meet. A text put together
// from parts is listed whole. Empty for a batch kind and outside 1..110.
std::vector<std::string> ResultatsGenre(int genre);
// The same for one test: its kind's texts, and the lost scanner of a start condition that cannot be read.
std::vector<std::string> ResultatsTest(const CDiagnostic& test);
// The run's texts that a help page explains in a sentence of its own rather than in its kind's verdict.
const std::vector<std::string>& ResultatsCommuns();
