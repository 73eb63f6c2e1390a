/*
 * Holds the help shown for each kind of diagnostic test: what the procedure does and how its
 * verdict comes about, in English and in French. One read-only table carries a row per kind,
 * numbered from 1, and texts that serve several kinds are named constants defined ahead of it. The
 * number of a kind, less one, is its index in the table, and a check at compile time stops the
 * build if a row is missing or out of order. Callers reach the table through two global functions,
 * one giving a view of the whole and one giving a single row or null. Everything is constant, so
 * there is no set-up call to make first and no state that could change between two reads.
 */
#include "diag/AideProcedures.h"

#include "diag/TablesDiagnostic.h"

#include <array>

namespace aide_procedures
{
namespace
{

using S = eSourceVerdict;

// Verdict text of the rows that have nothing to add to their verdict source. In the table it goes
// with kinds run as sub-tests (1, 2), judged by the operator (31, 43, 59, 80), stopped by the
// operator (92), accepted without judgement (74, 76, 77, 78) or left without a procedure (65, 70,
// 79, 97). The rows whose source is Limites, Controles, Mesure or JamaisEchec all spell out a
// verdict, so a new row of those sources should bring its own text. It stands only in the fourth
// column: each row has a purpose, even those without a procedure.
constexpr STexteAide AUCUN = {"", ""};

// Shared by kinds 1 and 2. The first string is the English text and the second the French one, an
// order that the other texts here keep too. The comma between them matters: without it the
// compiler would join the two literals into one long English entry and leave the second without a
// text of its own. The sentence points to a list "below", so it only reads right where the
// sub-tests are displayed after it. Such a batch has no verdict text, since its source is its
// sub-tests.
constexpr STexteAide BUT_BATCH = {
    "Runs its sub-tests one after the other, in the order listed below.",
    "Enchaîne ses sous-tests l'un après l'autre, dans l'ordre de la liste ci-dessous."};

// Shared by kinds 14 to 17. It says "the given colour" and names none, which is what lets one text
// serve four rows; a detail true of one channel only would have to go into a text of its own. Kind
// 20, the infrared line, has a separate purpose because this one speaks of a colour seen through
// the 120 filter, yet it is judged by the same verdict text. The literals are joined end to end
// with nothing added, so each piece keeps its trailing space: "band, " followed by "its average".
constexpr STexteAide BUT_CCD_COULEUR = {
    "Measures the CCD line in the given colour through the 120 filter: its profile against the ideal band, "
    "its average, minimum, maximum, dynamic, noise, dust and waves.",
    "Mesure la ligne CCD dans la couleur donnée à travers le filtre 120 : son profil face à la bande "
    "idéale, sa moyenne, son minimum, son maximum, sa dynamique, son bruit, ses poussières et ses "
    "ondulations."};
// Used by the four colour kinds 14 to 17 and by the infrared kind 20. One bad criterion is enough:
// if the dust fails while the profile, average and noise pass, the log shows "FAIL" on the dust,
// "OK" on the others, and the test ends with "Fail". The trend is the exception, as it is logged
// but cannot reject. "Aborted" is a third ending, distinct from "Fail", for a measurement that was
// cut short and so not judged. The result words stay in English inside the French text as well, so
// that a reader finds the same words in either language.
constexpr STexteAide VERDICT_CCD = {
    "Every criterion of the list must pass; the trend is logged only. The log gives each criterion "
    "with \"OK\" or \"FAIL\"; the result is \"OK\" when all pass, else \"Fail\". The operator's Abort "
    "during the measurement ends it Rejected (\"Aborted\").",
    "Chaque critère de la liste doit passer ; la tendance est seulement notée. Le journal donne chaque "
    "critère avec « OK » ou « FAIL » ; le résultat est « OK » quand tous passent, sinon « Fail ». "
    "L'interruption par l'opérateur pendant la mesure le finit Rejeté (« Aborted »)."};

// Shared by kinds 18 and 19. The condition at the end of the sentence matters: this test leans on
// another one, and when CCD RED has passed there is no log value to check. Whoever changes that
// shortcut has to edit the verdict text that follows too, because it opens with the same condition
// and quotes the result it gives.
constexpr STexteAide BUT_LOG_ROUGE = {
    "Simulates a calibration for the film and checks the red channel's log values, unless the CCD RED "
    "test has passed.",
    "Simule une calibration pour le film et vérifie les valeurs log du canal rouge, sauf si le test "
    "« CCD RED » est passé."};
// The cases are told in the order they are decided. An Accepted CCD RED settles the test at once,
// so neither of the failures can then occur. Otherwise the calibration must succeed before there
// are values to compare, and the limit is strict: 41 passes while 40 does not, and with two values
// such as 55 in middle and 40 in high resolution the test is Rejected, as one low value is enough.
// The remark on films calibrated in middle resolution only tells the reader why just one value may
// appear, which is no failure in itself.
constexpr STexteAide VERDICT_LOG_ROUGE = {
    "Accepted at once (\"OK : the CCD Red test has passed so there's no derogation needs\") when the "
    "CCD RED test is Accepted. Otherwise Accepted (\"OK : Log Red big enough\") when the log values "
    "are above 40 (a film this scanner calibrates in middle resolution only has no high resolution "
    "value); Rejected (\"FAIL: Log Red too small\") when one is not, or (\"FAIL: Calibration error\") "
    "when the calibration fails.",
    "Accepté d'emblée (« OK : the CCD Red test has passed so there's no derogation needs ») quand le "
    "test « CCD RED » est Accepté. Sinon Accepté (« OK : Log Red big enough ») quand les valeurs log "
    "dépassent 40 (un film que ce scanner calibre en résolution moyenne seulement n'a pas de valeur en "
    "haute résolution) ; Rejeté (« FAIL: Log Red too small ») quand l'une ne les dépasse pas, ou "
    "(« FAIL: Calibration error ») quand la calibration échoue."};

// Shared by kinds 23 and 24. Both directions are named with the CW and CCW marks because the
// verdict text uses them to say which one gave no sample. The three quantities listed here,
// average, spread and peaks, are the ones behind the failure lines of the verdict, so the two
// texts should change together. Kinds 106 to 109 also run this motor, but plot its current without
// judging it and have texts of their own.
constexpr STexteAide BUT_INTENSITE_MOTEUR = {
    "Runs the film motor forward (CW), then backward (CCW), and judges its current in each direction: "
    "average, spread around the average and peaks.",
    "Fait tourner le moteur du film en avant (CW), puis en arrière (CCW), et juge son courant dans chaque "
    "sens : moyenne, écart autour de la moyenne et pics."};
// The result holds a single line, so when two checks fail only the later one can be read there; a
// maintainer should not take the quoted line for the full list of faults. The peak average limit
// is strict: 3.9 passes, 4 fails. Three endings stand apart from the limits: a direction without
// samples is a failure rather than a pass, an overtorque ends the test at once instead of waiting
// for the second direction, and an abort carries no "Fail: " prefix. In the quoted messages "…"
// marks a value filled in at run time, as it does in the other texts of the table.
constexpr STexteAide VERDICT_INTENSITE_MOTEUR = {
    "Each direction is judged; the result is \"OK\" when both pass. A failing check rejects the test "
    "with \"Fail: \" and its line, the last one failing: \"Fail: Mini: … (<…) too far from average\", "
    "\"Fail: Maxi: … (>…) too far from average\", \"Fail: Avge: … out of range (…-…)\", \"Fail: Avg "
    "for Peak detection: … (ok if <4)\" or \"Fail: Peak: … (ok if <… with threshold=…)\"; \"Fail: no "
    "motor current sample read (…)\" when a direction (CW or CCW) gave no sample. An overtorque the "
    "scanner reports rejects the test at once (\"Fail: Overtorque during forward\"); the operator's "
    "Abort gives \"Aborted by user\".",
    "Chaque sens est jugé ; le résultat est « OK » quand les deux passent. Un contrôle en échec "
    "rejette le test avec « Fail: » et sa ligne, le dernier en échec : « Fail: Mini: … (<…) too far "
    "from average », « Fail: Maxi: … (>…) too far from average », « Fail: Avge: … out of range "
    "(…-…) », « Fail: Avg for Peak detection: … (ok if <4) » ou « Fail: Peak: … (ok if <… with "
    "threshold=…) » ; « Fail: no motor current sample read (…) » quand un sens (CW ou CCW) n'a donné "
    "aucun échantillon. Un surcouple signalé par le scanner rejette le test aussitôt (« Fail: "
    "Overtorque during forward ») ; l'interruption par l'opérateur donne « Aborted by user »."};

// Purpose of kind 26 alone, named because its verdict is long and is kept next to it. One kind
// covers several tests, and the sentence separates them by what becomes of the stored threshold: a
// calibration replaces it, the others leave it as it was. Kind 73 measures the same threshold but
// only compares, with the single margin of 2, and kind 74 only plots the readings, so both have
// their own wording. A change in how the threshold is stored touches all three rows.
constexpr STexteAide BUT_SEUIL_LED = {
    "Measures the carrier's film detection LED threshold: a calibration stores it, the other tests "
    "compare it with the stored one and keep that one.",
    "Mesure le seuil de la diode de détection du film du passe-vue : une calibration l'enregistre, les "
    "autres tests le comparent au seuil enregistré et gardent celui-ci."};
// Two different rules share this text. A calibration looks only at the new value: 21 is accepted
// and stored, 20 is refused because the limit is strict. The other tests look at the distance from
// the stored value. With 50 stored and 54 measured, the ordinary margin of 2 allows 48 to 52 and
// rejects it, while a check (45 to 55) and a validation (40 to 60) accept it. Messages are quoted
// with the same letter case and spacing in both languages. The figures are plain text, computed
// from nothing, so a margin altered in a procedure has to be altered here by hand.
constexpr STexteAide VERDICT_SEUIL_LED = {
    "A calibration is Accepted (\"OK : Threshold Set (…)\") when the threshold is above 20, and it "
    "becomes the carrier's; Rejected (\"FAIL : Minimum Threshold not reached (…<…)\") otherwise. The "
    "other tests are Accepted (\"Ok : Threshold unchanged (old=… new=…)\") when the new threshold lies "
    "within the stored one ± 2 (± 5 for a check, ± 10 for a validation), Rejected (\"Fail : Threshold "
    "changed (old=… new=…)\") otherwise. A carrier other than 135, APS or 120 is Rejected (\"Fail: "
    "wrong film carrier detected\").",
    "Une calibration est Acceptée (« OK : Threshold Set (…) ») quand le seuil dépasse 20, et il "
    "devient celui du passe-vue ; Rejetée (« FAIL : Minimum Threshold not reached (…<…) ») sinon. Les "
    "autres tests sont Acceptés (« Ok : Threshold unchanged (old=… new=…) ») quand le nouveau seuil "
    "est dans le seuil enregistré ± 2 (± 5 pour une vérification, ± 10 pour une validation), Rejetés "
    "(« Fail : Threshold changed (old=… new=…) ») sinon. Un passe-vue autre que 135, APS ou 120 est "
    "Rejeté (« Fail: wrong film carrier detected »)."};

// Shared by kinds 38 and 41, which do the same work but are judged differently, so each row writes
// its own verdict in place. Kind 38 weighs the best position and the CoeffG against the tolerance,
// plus the sharpness reached. Kind 41 asks only that the current CoeffG be strictly within 10 of
// the best sharpness position: with the best at 100, 109 is accepted and 110 is rejected. Both
// measure until the operator's Abort, which here ends the measuring and starts the judging, unless
// the pattern has not been found yet.
constexpr STexteAide BUT_FOCUS = {
    "On the 135 focus film, measures the CoeffG (distance between the target's crosses) and the centre "
    "sharpness again and again while the operator turns the lens, then advises the wedge and the screw "
    "turns.",
    "Sur le film de mise au point 135, mesure encore et encore le CoeffG (distance entre les croix de la "
    "mire) et la netteté du centre pendant que l'opérateur tourne l'objectif, puis conseille la cale et "
    "les tours de vis."};

// Purpose of kinds 65, 70 and 97, which have the source NonImplemente and no verdict text. Their
// rows must stay even though nothing runs behind them: the table is indexed by kind, and removing
// 65 would put the row of 66 in its place and fail the order check. Kind 79 has no procedure
// either, but keeps a text of its own that tells what it was meant to check. If one of these kinds
// gains a procedure, its source, purpose and verdict all have to be replaced together.
constexpr STexteAide BUT_INTERROMPU = {"A kind without a procedure.", "Un genre sans procédure."};

// Shared by kinds 81 to 83, one text for the three because it leaves the channel unnamed. What
// sets it apart from the next text is the light: here the lamp is set to infrared, there it is off
// and the filter closed. Nothing in it speaks of limits, in keeping with the verdict these kinds
// share, which ends the test once the profile is drawn.
constexpr STexteAide BUT_NOIR_IR = {
    "Acquires the CCD line in the given channel with the lamp in infrared (Black IR) and draws its "
    "profile.",
    "Acquiert la ligne CCD dans le canal donné, la lampe en infrarouge (« Black IR »), et trace son profil."};
// Shared by kinds 84 to 86. The two conditions in brackets are part of the meaning, since a
// profile is only a dark one with the lamp off and the filter closed as well. It goes with the
// same verdict text as the infrared kinds before it, so any criterion added to the dark tests
// would call for a separate verdict constant rather than a change to the shared one.
constexpr STexteAide BUT_NOIR = {
    "Acquires the CCD line in the given channel in the dark (lamp off, closed filter) and draws its "
    "profile.",
    "Acquiert la ligne CCD dans le canal donné dans le noir (lampe éteinte, filtre fermé) et trace son "
    "profil."};
// Purpose of kind 87 alone. The long aside in brackets is a warning about order: the test sets
// neither lamp nor filter, so its profile depends on what ran before it. Run after a "Black IR"
// test it starts from that test's lamp setting; run after a dark one it starts from a lamp that is
// off. It also changes the state it leaves behind, as the lamp is switched off after the
// acquisition, so running it twice in a row does not give the second run the light of the first.
constexpr STexteAide BUT_NOIR_IR_SEUL = {
    "Acquires the infrared CCD line with the dark tests' short integration, without setting the lamp "
    "or moving the filter (both stay as the test before left them), and draws its profile; the lamp is "
    "switched off after the acquisition.",
    "Acquiert la ligne CCD infrarouge avec l'intégration courte des tests dans le noir, sans régler la "
    "lampe ni déplacer le filtre (ils restent comme le test précédent les a laissés), et trace son "
    "profil ; la lampe est éteinte après l'acquisition."};
// Shared by kinds 81 to 87. Their source is ToujoursAccepte, yet the text still names one Rejected
// ending, the abort during the drawing. That source therefore means that no measured value can
// reject the test, not that Rejected cannot occur; kind 42 shows the same, with its cancelled
// questions and failed calibration. An "OK" from these kinds says only that a profile was drawn,
// however poor the line, and the technician has to look at the curve.
constexpr STexteAide VERDICT_SANS_ANALYSE = {
    "No analysis: it ends Accepted (\"OK\") as soon as the profile is drawn; an Abort while it is "
    "drawn ends it Rejected (\"Aborted\").",
    "Aucune analyse : il finit Accepté (« OK ») dès que le profil est tracé ; une interruption pendant "
    "le tracé le finit Rejeté (« Aborted »)."};
// Shared by kinds 88 to 91, again with the channel left unnamed. It differs from the colour CCD
// tests by the missing lamp set-up: the line is taken in whatever light there is when the test
// starts. It differs from the dark kinds by the analysis, which is carried out as for the CCD
// tests. Both facts prepare the verdict: the criteria are worked out, but they do not decide
// anything.
constexpr STexteAide BUT_LIBRE = {
    "Acquires the CCD line in the given channel without setting the lamp up, and analyses its profile as "
    "the CCD tests do.",
    "Acquiert la ligne CCD dans le canal donné sans préparer la lampe, et analyse son profil comme les "
    "tests CCD."};
// Used by kinds 88 to 91 with the source JamaisEchec, which appears in no other row. The blank
// status is worth explaining to the reader because the log lists the same criteria as the CCD
// tests and an empty column could be taken for a lost result. A dust value that would give "FAIL"
// and a rejected test in kinds 14 to 17 leaves this one Accepted with "OK". Only an abort during
// the measurement ends it otherwise, so the figures have to be read in the log, not deduced from
// the result.
constexpr STexteAide VERDICT_LIBRE = {
    "Its criteria are logged with a blank status instead of \"OK\" or \"FAIL\": it ends Accepted "
    "(\"OK\"), or Rejected (\"Aborted\") by an Abort during the measurement.",
    "Ses critères sont notés au journal avec un état vide au lieu de « OK » ou « FAIL » : il finit "
    "Accepté (« OK »), ou Rejeté (« Aborted ») par une interruption pendant la mesure."};

// Shared by kinds 99 to 102. The limit follows the carrier and is a share of the half width or
// half height, not of the full size: for a half width of 1000 pixels it comes to 25 pixels on APS
// and 5 on 120. The edges are placed by the operator, and the program only compares them. Kind 98
// also deals with black edges but searches the photos itself and allows 1.5 %, hence its separate
// text. The French version writes the same figures with a decimal comma, so a new limit has to be
// entered in both forms.
constexpr STexteAide BUT_BORDS_NOIRS = {
    "Scans a frame and lets the operator place its four black edges in the measurement sheet; each edge "
    "is checked against a limit (2.5 % of the half width or height on the APS carrier, 0.5 % on the 120 "
    "carrier).",
    "Numérise une vue et laisse l'opérateur placer ses quatre bords noirs dans la feuille de mesures ; "
    "chaque bord est comparé à une limite (2,5 % de la demi-largeur ou demi-hauteur sur le passe-vue "
    "APS, 0,5 % sur le passe-vue 120)."};
// Each edge is compared with its own limit, so a single one beyond it rejects the test even if the
// other three are at zero; the message does not say which edge it was. The last case comes from an
// earlier step: with no picture there is nothing to place the edges on, and the test ends before
// any comparison. Kind 98 quotes the same two failure messages, so the message alone does not tell
// which of these kinds produced it.
constexpr STexteAide VERDICT_BORDS_NOIRS = {
    "Accepted (\"OK\") when every edge is within its limit; Rejected (\"Fail: Black Edge(s) "
    "detected\") otherwise, or (\"Fail: unable to catch dib\") when the scan gives no picture.",
    "Accepté (« OK ») quand chaque bord est dans sa limite ; Rejeté (« Fail: Black Edge(s) detected ») "
    "sinon, ou (« Fail: unable to catch dib ») quand la numérisation ne donne pas d'image."};

// Shared by kinds 106 to 109. The wording gives the count that the verdict relies on: four
// resolutions, then one more run at middle resolution with the fixed set-points, which makes five.
// Middle resolution may thus appear twice in the plots, once with the carrier's set-points and
// once with the fixed ones, so the two curves can be compared. If a run is added or dropped, this
// sentence and the "five runs" of the verdict must both be corrected.
constexpr STexteAide BUT_INTENSITE_RESOLUTIONS = {
    "Runs the film motor at each of the carrier's four resolutions, then at middle resolution with the "
    "fixed set-points, and plots the motor current of each run.",
    "Fait tourner le moteur du film à chacune des quatre résolutions du passe-vue, puis en résolution "
    "moyenne avec les consignes fixes, et trace le courant du moteur de chaque marche."};
// The source of these rows is Mesure: the curves are recorded for someone to read, and no current
// value, however high, rejects the test through a limit. The rejections listed are all reasons why
// a run could not be completed: no set-point for that resolution, no sample read, or the
// operator's abort. That is the difference from kinds 23 and 24, which drive the same motor and
// compare its current with limits. "Accepted" here means that the five plots exist, not that the
// motor is good.
constexpr STexteAide VERDICT_INTENSITE_RESOLUTIONS = {
    "No limit: Accepted (\"OK\") once the five runs are plotted. Rejected when a resolution has no "
    "motor set-point (\"Fail: no motor set-point for … at resolution …\"), no current sample was read "
    "(\"Fail: no motor current sample read (Res…)\"), or the operator aborted (\"Aborted by user\").",
    "Aucune limite : Accepté (« OK ») une fois les cinq marches tracées. Rejeté quand une résolution "
    "n'a pas de consigne moteur (« Fail: no motor set-point for … at resolution … »), qu'aucun "
    "échantillon de courant n'a été lu (« Fail: no motor current sample read (Res…) »), ou que "
    "l'opérateur a interrompu (« Aborted by user »)."};

// One row per kind: its number, the source of its verdict, its purpose, then its verdict text, the
// last two as English and French pairs. Texts used by a single kind are mostly written in place,
// the shared ones by name; those must be defined above, as the table is built at compile time. The
// outer braces belong to std::array and the inner ones to the array it wraps. One row too many
// does not compile. A missing last row would be filled from empty braces and fail the number check
// below, so NB_GENRES is 110 here. Limits quoted in the rows are text only.
constexpr std::array<SAideProcedure, NB_GENRES> AIDES = {{
    {1, S::SousTests, BUT_BATCH, AUCUN},
    {2, S::SousTests, BUT_BATCH, AUCUN},
    {3,
     S::Controles,
     {"Writes the scanner's model and the options of that model into the scanner's flash; they decide "
      "the carriers, resolutions and tests it offers.",
      "Écrit le modèle du scanner et les options de ce modèle dans la mémoire flash du scanner ; ils "
      "décident des passe-vues, des résolutions et des tests qu'il offre."},
     {"Accepted (\"OK\") when the options are written, or when this scanner has no model to set. "
      "Rejected with \"FAILED: Unknown model …\", \"FAILED: Unknown option …\" or \"FAILED: Unknown "
      "value … for option …\" when the model or an option is unknown, with \"FAILED : cancelled by "
      "User\" when the operator cancels the model dialog, and with \"FAILED: write error\", \"FAILED: "
      "write error (comm)\", \"FAILED: write error (timeout)\" or \"FAILED: write error …\" (the flash's "
      "state) when the flash write fails.",
      "Accepté (« OK ») quand les options sont écrites, ou quand ce scanner n'a pas de modèle à fixer. "
      "Rejeté avec « FAILED: Unknown model … », « FAILED: Unknown option … » ou « FAILED: Unknown value "
      "… for option … » quand le modèle ou une option est inconnu, avec « FAILED : cancelled by User » "
      "quand l'opérateur annule le dialogue du modèle, et avec « FAILED: write error », « FAILED: write "
      "error (comm) », « FAILED: write error (timeout) » ou « FAILED: write error … » (l'état de la "
      "flash) quand l'écriture en flash échoue."}},
    {4,
     S::Controles,
     {"Programs the module's controller with its firmware file (HEX).",
      "Programme le contrôleur du module avec son fichier de micrologiciel (HEX)."},
     {"Accepted (\"OK\") when the loader has programmed the module; Rejected (\"FAILED\") when the "
      "loader reports an error, or (\"FAILED : Diagnostic cancelled by User\") when the operator cancels "
      "the carrier question.",
      "Accepté (« OK ») quand le chargeur a programmé le module ; Rejeté (« FAILED ») quand le chargeur "
      "signale une erreur, ou (« FAILED : Diagnostic cancelled by User ») quand l'opérateur annule la "
      "question du passe-vue."}},
    {5,
     S::Controles,
     {"Reads the firmware versions of the scanner's modules, or of the carrier, and compares them with the "
      "expected ones.",
      "Lit les versions des micrologiciels des modules du scanner, ou du passe-vue, et les compare aux "
      "versions attendues."},
     {"Accepted (\"OK\") when every version equals the expected one (the MAX module may be newer; a "
      "carrier never programmed, 0-0-0, passes). Rejected at the first version that differs, with the "
      "advice to update it: \"FAIL : TQ44RAM Version Expected (…) != Returned (…)\", \"FAIL : MAX "
      "Version Expected (…) != Returned (…)\", \"FAIL : Motor Version Expected (…) != Returned (…)\" or "
      "\"FAIL : Light Source Version Expected (…) != Returned (…)\" for the scanner's modules; \"FAIL : "
      "FC 135 Version Expected (…) != Returned (…)\", \"FAIL : FC APS Version Expected (…) != Returned "
      "(…)\", \"FAIL : FC 120 Version Expected (…) != Returned (…)\" or \"FAIL : FC Slide Version "
      "Expected (…) != Returned (…)\" for a carrier.",
      "Accepté (« OK ») quand chaque version est celle attendue (le module MAX peut être plus récent ; "
      "un passe-vue jamais programmé, 0-0-0, passe). Rejeté à la première version qui diffère, avec le "
      "conseil de la mettre à jour : « FAIL : TQ44RAM Version Expected (…) != Returned (…) », « FAIL : "
      "MAX Version Expected (…) != Returned (…) », « FAIL : Motor Version Expected (…) != Returned (…) » "
      "ou « FAIL : Light Source Version Expected (…) != Returned (…) » pour les modules du scanner ; "
      "« FAIL : FC 135 Version Expected (…) != Returned (…) », « FAIL : FC APS Version Expected (…) != "
      "Returned (…) », « FAIL : FC 120 Version Expected (…) != Returned (…) » ou « FAIL : FC Slide "
      "Version Expected (…) != Returned (…) » pour un passe-vue."}},
    {6,
     S::Limites,
     {"Measures the power supply's 5 V, 8 V, 17 V and 24 V outputs.",
      "Mesure les sorties 5 V, 8 V, 17 V et 24 V de l'alimentation."},
     {"Each output's raw reading must lie within 95 % - 105 % of its nominal value: \"OK\" when all do; "
      "otherwise Rejected with \"FAIL : …too high\" or \"FAIL : …too low\", … being the output's label "
      "(5v, 8v, 17v or 24v).",
      "La lecture brute de chaque sortie doit être entre 95 % et 105 % de sa valeur nominale : « OK » "
      "quand toutes le sont ; sinon Rejeté avec « FAIL : …too high » ou « FAIL : …too low », … étant le "
      "libellé de la sortie (5v, 8v, 17v ou 24v)."}},
    {7,
     S::Limites,
     {"Checks the electric safety values entered in the scanner's identity: ground continuity and "
      "electric rigidity. The scanner measures nothing.",
      "Vérifie les valeurs de sécurité électrique saisies dans l'identité du scanner : continuité de la "
      "terre et rigidité diélectrique. Le scanner ne mesure rien."},
     {"Accepted (\"Ok\") when the ground continuity is at most 100 mOhms and the electric rigidity is "
      "OK; Rejected with \"Not OK (… > …)\" when the continuity is higher, or \"Not Ok : rigidity = …\" "
      "when the rigidity is not OK.",
      "Accepté (« Ok ») quand la continuité de la terre vaut au plus 100 mOhms et que la rigidité "
      "diélectrique est bonne ; Rejeté avec « Not OK (… > …) » quand la continuité est plus forte, ou "
      "« Not Ok : rigidity = … » quand la rigidité n'est pas bonne."}},
    {8,
     S::Controles,
     {"Checks the SCSI address switch: the operator turns it to position 2, then to position 5, and the "
      "scanner must read each.",
      "Vérifie le commutateur d'adresse SCSI : l'opérateur le tourne en position 2, puis en position 5, et "
      "le scanner doit lire chacune."},
     {"Accepted (\"OK\") once the scanner has read position 2, then position 5; Rejected when the operator "
      "cancels a question.",
      "Accepté (« OK ») une fois que le scanner a lu la position 2, puis la position 5 ; Rejeté quand "
      "l'opérateur annule une question."}},
    {9,
     S::Operateur,
     {"Lights the front LEDs in a fixed sequence (interface LED green, amber, red; power LED green, amber, "
      "red); the operator watches them.",
      "Allume les voyants de la face avant dans un ordre fixe (voyant d'interface vert, orange, rouge ; "
      "voyant d'alimentation vert, orange, rouge) ; l'opérateur les regarde."},
     {"The procedure ends with \"Done.\" and the advice to accept if the LEDs are right: accept when "
      "every LED lit in each of its colours.",
      "La procédure finit avec « Done. » et le conseil d'accepter si les voyants vont bien : accepter "
      "quand chaque voyant s'est allumé dans chacune de ses couleurs."}},
    {10,
     S::Limites,
     {"Drives the lamp from 0 V to 20 V and compares the voltage it reaches at each set-point with its "
      "pattern.",
      "Commande la lampe de 0 V à 20 V et compare à son gabarit la tension qu'elle atteint à chaque "
      "consigne."},
     {"The curve must stay between the two pattern curves of the list, and the light source must report "
      "no lamp failure: \"OK\" then; otherwise Rejected with \"Fail: Lamp under pattern\", \"Fail: Lamp "
      "above pattern\" or \"Fail: LIGHT HOUSE detetect Lamp Failure\".",
      "La courbe doit rester entre les deux courbes du gabarit de la liste, et la source de lumière ne "
      "doit signaler aucune panne de lampe : « OK » alors ; sinon Rejeté avec « Fail: Lamp under "
      "pattern », « Fail: Lamp above pattern » ou « Fail: LIGHT HOUSE detetect Lamp Failure »."}},
    {11,
     S::Limites,
     {"Measures the light through the four positions of the filter disk and recognises the filter from "
      "their ratios.",
      "Mesure la lumière à travers les quatre positions du disque de filtres et reconnaît le filtre d'après "
      "leurs rapports."},
     {"Accepted, with no result text, when every check passes. Rejected with the first failing check's "
      "line: \"CLOSED minimum  BAD: … (must be >29)\", \"NEGATIVE = CLOSED: …, no ratio\", "
      "\"NEGATIVE/120    BAD: … (must be >0.5 <1.2)\" or \"NEGATIVE/CHROME BAD: … (must be >0.7 <1.5)\". "
      "A perforated (grid) light source is refused (\"Light source with grid no more supported\", or its "
      "failing check, \"NEGATIVE/CHROME BAD: … (must be >1.2 <2.2)\"): only the 120 filter is supported.",
      "Accepté, sans texte de résultat, quand chaque contrôle passe. Rejeté avec la ligne du premier "
      "contrôle en échec : « CLOSED minimum  BAD: … (must be >29) », « NEGATIVE = CLOSED: …, no ratio », "
      "« NEGATIVE/120    BAD: … (must be >0.5 <1.2) » ou « NEGATIVE/CHROME BAD: … (must be >0.7 <1.5) ». "
      "Une source de lumière perforée (à grille) est refusée (« Light source with grid no more "
      "supported », ou son contrôle en échec, « NEGATIVE/CHROME BAD: … (must be >1.2 <2.2) ») : seul le "
      "filtre 120 est pris en charge."}},
    {12,
     S::ArretOperateur,
     {"Measures the infrared CCD line again and again while the operator adjusts the POC support for the "
      "best average; a beep marks each new best.",
      "Mesure la ligne CCD en infrarouge, encore et encore, pendant que l'opérateur règle le support POC "
      "sur la meilleure moyenne ; un bip marque chaque nouveau meilleur."},
     {"Each average is logged against the band of the list for guidance only. Cancel in the question "
      "ends the test Rejected (\"Fail\") as Abort does (\"Aborted\"); the operator accepts it on the page "
      "once the best average was reached.",
      "Chaque moyenne est notée face à la bande de la liste, pour guider seulement. « Cancel » dans la "
      "question finit le test Rejeté (« Fail ») comme l'interruption (« Aborted ») ; l'opérateur "
      "l'accepte sur la page une fois la meilleure moyenne atteinte."}},
    {13,
     S::ToujoursAccepte,
     {"Acquires the CCD line in red, green and blue and draws the three profiles, each scaled to the "
      "ideal's mean, beside the ideal curve, for the technician to compare.",
      "Acquiert la ligne CCD en rouge, vert et bleu et trace les trois profils, chacun ramené à la moyenne "
      "de la courbe idéale, à côté de celle-ci, pour que le technicien les compare."},
     {"No analysis: it ends Accepted (\"OK\") as soon as the profiles are drawn.",
      "Aucune analyse : il finit Accepté (« OK ») dès que les profils sont tracés."}},
    {14, S::Limites, BUT_CCD_COULEUR, VERDICT_CCD},
    {15, S::Limites, BUT_CCD_COULEUR, VERDICT_CCD},
    {16, S::Limites, BUT_CCD_COULEUR, VERDICT_CCD},
    {17, S::Limites, BUT_CCD_COULEUR, VERDICT_CCD},
    {18, S::Limites, BUT_LOG_ROUGE, VERDICT_LOG_ROUGE},
    {19, S::Limites, BUT_LOG_ROUGE, VERDICT_LOG_ROUGE},
    {20,
     S::Limites,
     {"Measures the CCD line in infrared: its profile against the ideal band, its average, minimum, "
      "maximum, dynamic, noise, dust and waves.",
      "Mesure la ligne CCD en infrarouge : son profil face à la bande idéale, sa moyenne, son minimum, son "
      "maximum, sa dynamique, son bruit, ses poussières et ses ondulations."},
     VERDICT_CCD},
    {21,
     S::Mesure,
     {"Sweeps the CCD's black offsets from code 0 to 255 in the dark and writes the mean red, green and "
      "blue levels of each code to a file of the results folder (\"CANOffset_r4_p….txt\"). It sets "
      "nothing.",
      "Parcourt les décalages du noir du CCD du code 0 au code 255 dans le noir et écrit les niveaux "
      "moyens rouge, vert et bleu de chaque code dans un fichier du dossier des résultats "
      "(« CANOffset_r4_p….txt »). Il ne règle rien."},
     {"Accepted (\"OK\") once the 256 codes are written; Rejected (\"FAIL: cannot write …\", the file's "
      "path) when the file cannot be written.",
      "Accepté (« OK ») une fois les 256 codes écrits ; Rejeté (« FAIL: cannot write … », le chemin du "
      "fichier) quand le fichier ne peut être écrit."}},
    {22,
     S::Controles,
     {"Drives the carrier's motor one way, then the other, and checks from its step count that it turns "
      "in the direction commanded.",
      "Fait tourner le moteur du passe-vue dans un sens, puis dans l'autre, et vérifie d'après son compte "
      "de pas qu'il tourne dans le sens commandé."},
     {"Accepted (\"OK\") when the count moves the expected way in both passes; Rejected (\"Fail\") "
      "otherwise.",
      "Accepté (« OK ») quand le compte évolue dans le sens attendu aux deux passes ; Rejeté (« Fail ») "
      "sinon."}},
    {23, S::Limites, BUT_INTENSITE_MOTEUR, VERDICT_INTENSITE_MOTEUR},
    {24, S::Limites, BUT_INTENSITE_MOTEUR, VERDICT_INTENSITE_MOTEUR},
    {25,
     S::Controles,
     {"Lights the carrier's two barcode LEDs and checks, in their windows of the CCD line, that each "
      "lights and has the right colour.",
      "Allume les deux diodes de code-barres du passe-vue et vérifie, dans leurs fenêtres de la ligne CCD, "
      "que chacune s'allume et a la bonne couleur."},
     {"Accepted (\"OK\") when both LEDs light and the bottom LED is not red (on the APS carrier the top "
      "LED must not be green either). Rejected with \"Fail: Red Bottom Led in film carrier !\", \"Fail: "
      "Green Top Led in film carrier !\" or \"Fail: Top Led … … and Bottom Led … …\" (each LED's colour, "
      "then ON or OFF), or with \"Fail: Film carrier missing!\" without a carrier.",
      "Accepté (« OK ») quand les deux diodes s'allument et que la diode du bas n'est pas rouge (sur le "
      "passe-vue APS, la diode du haut ne doit pas non plus être verte). Rejeté avec « Fail: Red Bottom "
      "Led in film carrier ! », « Fail: Green Top Led in film carrier ! » ou « Fail: Top Led … … and "
      "Bottom Led … … » (la couleur de chaque diode, puis ON ou OFF), ou avec « Fail: Film carrier "
      "missing! » sans passe-vue."}},
    {26, S::Controles, BUT_SEUIL_LED, VERDICT_SEUIL_LED},
    {27,
     S::Controles,
     {"Drives the film forward, then back, and judges the encoder's records: direction, sample count, "
      "activity, mean period and its drift.",
      "Fait avancer puis reculer le film et juge les relevés du codeur : sens, nombre d'échantillons, "
      "activité, période moyenne et sa dérive."},
     {"Accepted (\"OK\") when in both directions the counts follow the direction, exactly 3000 samples "
      "are kept, the count varies, the mean period lies within 1000 - 1500 and its slope (× 1000) within "
      "± 3. On the slide carrier the slide encoder test runs instead: 700 samples, period 2000 - 3000, "
      "slope (× 100) within ± 4. Rejected otherwise with the last check's line, the slope's (\"Timings "
      "Slope   : … (…)\") whichever check failed, or \"Encoder Samples : … records, too few to judge (… "
      "needed)\" when too few records came; on the slide carrier with \"Fail : Mechanical problem\" when "
      "the scanner reports an error after a move.",
      "Accepté (« OK ») quand, dans les deux sens, les comptes suivent le sens, exactement 3000 "
      "échantillons sont gardés, le compte varie, la période moyenne est entre 1000 et 1500 et sa pente "
      "(× 1000) dans ± 3. Sur le passe-vue diapositive, le test du codeur des diapositives le remplace : "
      "700 échantillons, période de 2000 à 3000, pente (× 100) dans ± 4. Rejeté sinon avec la ligne du "
      "dernier contrôle, celle de la pente (« Timings Slope   : … (…) ») quel que soit le contrôle en "
      "échec, ou « Encoder Samples : … records, too few to judge (… needed) » quand trop peu de relevés "
      "sont venus ; sur le passe-vue diapositive avec « Fail : Mechanical problem » quand le scanner "
      "signale une erreur après un déplacement."}},
    {28,
     S::Controles,
     {"Drives the film forward and back 25 times and measures the transmission play between the motor and "
      "the carrier from their two encoders: a calibration stores it, the other tests compare it with the "
      "stored one.",
      "Fait avancer et reculer le film 25 fois et mesure le jeu de transmission entre le moteur et le "
      "passe-vue d'après leurs deux codeurs : une calibration l'enregistre, les autres tests le comparent "
      "au jeu enregistré."},
     {"Rejected at once when a cycle's play cannot be computed (\"FAIL: no enough data to compute "
      "play\") or lies below 0 (\"FAIL: Transmission play (…) is too low (<…)\") or above 80 (\"FAIL: "
      "Transmission play (…) is too high (>…)\"). The play is then the largest of the 25: it must be "
      "neither 0 nor 80 or more; a check must also lie within 8 of the stored play (20 for a "
      "validation). A calibration ends with \"OK: … calibration play done ( play=… )\" or \"FAIL: … "
      "calibration play too big or null ( play=… )\"; a check with \"OK: … calibration play done (new=… "
      "old=…)\", \"FAIL: … calibration play too big or null (new=… old=…)\" or \"FAIL: … calibration "
      "play changed!! (new=… old=… |diff|>…)\", the first … naming the carrier (135, 120 or slide).",
      "Rejeté aussitôt quand le jeu d'un cycle ne peut être calculé (« FAIL: no enough data to compute "
      "play ») ou est sous 0 (« FAIL: Transmission play (…) is too low (<…) ») ou au-dessus de 80 "
      "(« FAIL: Transmission play (…) is too high (>…) »). Le jeu est alors le plus grand des 25 : il ne "
      "doit valoir ni 0 ni 80 ou plus ; une vérification doit aussi rester à 8 du jeu enregistré (20 "
      "pour une validation). Une calibration finit avec « OK: … calibration play done ( play=… ) » ou "
      "« FAIL: … calibration play too big or null ( play=… ) » ; une vérification avec « OK: … "
      "calibration play done (new=… old=…) », « FAIL: … calibration play too big or null (new=… old=…) » "
      "ou « FAIL: … calibration play changed!! (new=… old=… |diff|>…) », le premier … nommant le "
      "passe-vue (135, 120 ou slide)."}},
    {29,
     S::Controles,
     {"Checks the carrier's jam sensor: the operator holds it open, then releases it.",
      "Vérifie le capteur de bourrage du passe-vue : l'opérateur le tient ouvert, puis le relâche."},
     {"Accepted (\"OK\") when the scanner reads it open, then closed; Rejected (\"Fail: ( open=… & "
      "close=… )\", the two readings) otherwise.",
      "Accepté (« OK ») quand le scanner le lit ouvert, puis fermé ; Rejeté (« Fail: ( open=… & close=… "
      ") », les deux lectures) sinon."}},
    {30,
     S::Controles,
     {"Scans the sharpness target and measures the sharpness of its top, middle and bottom zones, shown "
      "in the measurement sheet and on the lens series, for the first lens adjustment.",
      "Numérise la mire de netteté et mesure la netteté de ses zones du haut, du milieu et du bas, "
      "montrées dans la feuille de mesures et sur la série de l'objectif, pour le premier réglage de "
      "l'objectif."},
     {"Accepted (\"Middle Sharp OK (…>…)\") when the middle zone's sharpness is above 0.75 × Sharp Max; "
      "Rejected (\"Middle Sharp BAD (…<…)\") otherwise. Sharp Max is the target's expected sharpness, "
      "EXPECTED_SHARPMAX of the section \"135_TARGET_EXPECTED_VALUES\" (\"APS_…\", \"120_…\" for the "
      "other carriers) of the settings file Parametres/scanbench.ini. The measurement sheet shows it; "
      "the value it holds when the sheet closes is the one judged against, and is written back. While it "
      "is 0, as on a first run, the test is Rejected with \"Null value for Sharp Max\". A scan that "
      "gives no picture ends it Rejected (\"Fail: unable to catch dib\").",
      "Accepté (« Middle Sharp OK (…>…) ») quand la netteté de la zone du milieu dépasse 0,75 × « Sharp "
      "Max » ; Rejeté (« Middle Sharp BAD (…<…) ») sinon. « Sharp Max » est la netteté attendue de la "
      "mire, EXPECTED_SHARPMAX de la section « 135_TARGET_EXPECTED_VALUES » (« APS_… », « 120_… » pour "
      "les autres passe-vues) du fichier de réglages Parametres/scanbench.ini. La feuille de mesures la "
      "montre ; la valeur qu'elle porte à sa fermeture est celle qui juge, et elle est réécrite. Tant "
      "qu'elle vaut 0, comme à une première exécution, le test est Rejeté avec « Null value for Sharp "
      "Max ». Une numérisation qui ne donne pas d'image le finit Rejeté (« Fail: unable to catch dib »)."}},
    {31,
     S::Operateur,
     {"Prescans the film in infrared and shows the stretched infrared picture; the operator looks at it.",
      "Fait une prénumérisation du film en infrarouge et montre l'image infrarouge étirée ; l'opérateur la "
      "regarde."},
     AUCUN},
    {32,
     S::Controles,
     {"Scans the two-cross target and compares the distance between its crosses in the colour and in the "
      "infrared image (CoeffG IR/RGB).",
      "Numérise la mire à deux croix et compare la distance entre ses croix dans l'image couleur et dans "
      "l'image infrarouge (CoeffG IR/RGB)."},
     {"Accepted (\"OK\") when the ratio lies strictly between 0.999 and 1.001; Rejected otherwise, with "
      "the advice to screw (\"RGB<IR (…) :  Screw\", above 1) or unscrew (\"RGB>IR (…) : Unscrew\", "
      "below 1), or with \"Unable to compute RGB/IR CoeffG\" when a cross is missing. A cross the search "
      "misses is placed by the operator. A scan without its pictures ends it Rejected (\"Fail: unable to "
      "catch dib\").",
      "Accepté (« OK ») quand le rapport est strictement entre 0,999 et 1,001 ; Rejeté sinon, avec le "
      "conseil de visser (« RGB<IR (…) :  Screw », au-dessus de 1) ou de dévisser (« RGB>IR (…) : "
      "Unscrew », en dessous de 1), ou avec « Unable to compute RGB/IR CoeffG » quand une croix manque. "
      "Une croix que la recherche manque est placée par l'opérateur. Une numérisation sans ses images le "
      "finit Rejeté (« Fail: unable to catch dib »)."}},
    {33,
     S::ArretOperateur,
     {"On the 135 focus film, finds the two crosses in a colour line and in an infrared line and logs the "
      "ratio of their distances again and again, while the operator adjusts.",
      "Sur le film de mise au point 135, trouve les deux croix dans une ligne couleur et dans une ligne "
      "infrarouge et note encore et encore le rapport de leurs distances, pendant que l'opérateur règle."},
     {"The ratio is drawn against the band of the list (green inside, red outside) for guidance only: "
      "nothing judges it. A calibration failure rejects the test too (\"FAIL: Calibration error\"), and "
      "an Abort while the crosses are still searched gives \"Aborted\".",
      "Le rapport est tracé face à la bande de la liste (vert dedans, rouge dehors) pour guider "
      "seulement : rien ne le juge. Un échec de la calibration rejette aussi le test (« FAIL: "
      "Calibration error »), et l'interruption pendant la recherche des croix donne « Aborted »."}},
    {34,
     S::Controles,
     {"Asks for the CoeffG distance written on the target film, scans the sharpness target and measures "
      "its sharpness zones and its CoeffG (distance between its two crosses against the expected one), "
      "for the lens adjustment.",
      "Demande la distance CoeffG écrite sur le film de la mire, numérise la mire de netteté et mesure ses "
      "zones de netteté et son CoeffG (distance entre ses deux croix face à celle attendue), pour le "
      "réglage de l'objectif."},
     {"Rejected (\"Middle Sharp BAD (…<…)\", or \"Null value for Sharp Max\" while Sharp Max is 0) when "
      "the middle sharpness is not above 0.85 × Sharp Max (EXPECTED_SHARPMAX, as for Pre-Sharp). "
      "Otherwise Accepted (\"Middle Sharp OK (…>…)\"), with the screw advice as result when the CoeffG "
      "ratio lies outside IMAGE_MIN_POURCENT - IMAGE_MAX_POURCENT: \"CoeffG too large (…>…), please "
      "screw the lens\" or \"CoeffG too small (…<…), please unscrew the lens\". A good lens (both in) "
      "marks the Lens and Wedge Adjust and the Sharpness-CoeffG tests Useless; otherwise they are set "
      "Rejected. Cancelling the distance question gives \"Aborted\"; a scan without its picture \"Fail: "
      "unable to catch dib\".",
      "Rejeté (« Middle Sharp BAD (…<…) », ou « Null value for Sharp Max » tant que « Sharp Max » vaut "
      "0) quand la netteté du milieu ne dépasse pas 0,85 × « Sharp Max » (EXPECTED_SHARPMAX, comme pour "
      "« Pre-Sharp »). Sinon Accepté (« Middle Sharp OK (…>…) »), avec le conseil de vissage pour "
      "résultat quand le rapport CoeffG sort de IMAGE_MIN_POURCENT - IMAGE_MAX_POURCENT : « CoeffG too "
      "large (…>…), please screw the lens » ou « CoeffG too small (…<…), please unscrew the lens ». Un "
      "bon objectif (les deux dedans) marque les tests « Lens and Wedge Adjust » et « Sharpness-CoeffG » "
      "Inutiles ; sinon ils sont mis Rejetés. Annuler la question de la distance donne « Aborted » ; une "
      "numérisation sans son image « Fail: unable to catch dib »."}},
    {35,
     S::Mesure,
     {"Computes, from the CoeffG that the Sharpness CoeffG Adjust test measured, the lens screw turns and "
      "the wedge to fit, and shows them.",
      "Calcule, d'après le CoeffG mesuré par le test « Sharpness CoeffG Adjust », les tours de vis de "
      "l'objectif et la cale à poser, et les montre."},
     {"Accepted (\"OK (Run again to get actions)\") once computed; Rejected when the scanner identity "
      "is missing (\"Fail: Please Edit Scanner Identity\") or the Sharpness CoeffG Adjust test has never "
      "run (\"Fail: Please Launch …\", with its name).",
      "Accepté (« OK (Run again to get actions) ») une fois le calcul fait ; Rejeté quand l'identité du "
      "scanner manque (« Fail: Please Edit Scanner Identity ») ou que le test « Sharpness CoeffG "
      "Adjust » n'a jamais été exécuté (« Fail: Please Launch … », avec son nom)."}},
    {36,
     S::Controles,
     {"Scans the sharpness target and measures its sharpness zones and its CoeffG (distance between its "
      "two crosses against the expected one).",
      "Numérise la mire de netteté et mesure ses zones de netteté et son CoeffG (distance entre ses deux "
      "croix face à celle attendue)."},
     {"Accepted (\"Sharp and CoeffG are OK\") when the middle sharpness is above 0.85 × Sharp Max "
      "(EXPECTED_SHARPMAX, as for Pre-Sharp) and the CoeffG ratio lies within IMAGE_MIN_POURCENT - "
      "IMAGE_MAX_POURCENT. Rejected otherwise: with \"Middle Sharp BAD (…<…)\" (or \"Null value for "
      "Sharp Max\") when the sharpness fails, else with the CoeffG's advice, \"CoeffG too large (…>…)\" "
      "or \"CoeffG too small (…<…)\", which on the 135 test names the lens to turn (\"CoeffG too large "
      "(…>…), please screw the lens\", \"CoeffG too small (…<…), please unscrew the lens\") and on the "
      "APS and 120 tests their screws (\"CoeffG too large (…>…), please adjust top and bottom screw\", "
      "\"CoeffG too small (…<…), please adjust top and bottom screw\"). Cancelling the distance question "
      "gives \"Aborted\"; a scan without its picture \"Fail: unable to catch dib\".",
      "Accepté (« Sharp and CoeffG are OK ») quand la netteté du milieu dépasse 0,85 × « Sharp Max » "
      "(EXPECTED_SHARPMAX, comme pour « Pre-Sharp ») et que le rapport CoeffG est dans "
      "IMAGE_MIN_POURCENT - IMAGE_MAX_POURCENT. Rejeté sinon : avec « Middle Sharp BAD (…<…) » (ou "
      "« Null value for Sharp Max ») quand la netteté échoue, sinon avec le conseil du CoeffG, « CoeffG "
      "too large (…>…) » ou « CoeffG too small (…<…) », qui nomme l'objectif à tourner sur le test 135 "
      "(« CoeffG too large (…>…), please screw the lens », « CoeffG too small (…<…), please unscrew the "
      "lens ») et leurs vis sur les tests APS et 120 (« CoeffG too large (…>…), please adjust top and "
      "bottom screw », « CoeffG too small (…<…), please adjust top and bottom screw »). Annuler la "
      "question de la distance donne « Aborted » ; une numérisation sans son image « Fail: unable to "
      "catch dib »."}},
    {37,
     S::Controles,
     {"Scans the sharpness target and compares the sharpness of its top and bottom zones.",
      "Numérise la mire de netteté et compare la netteté de ses zones du haut et du bas."},
     {"Accepted (\"Top and Bottom Sharpness are ok\") when their difference is below "
      "SHARP_DIFF_MAX_ACCEPTED (default 0.04) times the larger; Rejected otherwise, naming the screw to "
      "adjust: \"Top is more sharp than Bottom, please adjust the bottom screw\" or \"Bottom is more "
      "sharp than Top, please adjust the top screw\". A scan without its picture ends it Rejected "
      "(\"Fail: unable to catch dib\").",
      "Accepté (« Top and Bottom Sharpness are ok ») quand leur écart est sous SHARP_DIFF_MAX_ACCEPTED "
      "(0,04 par défaut) fois la plus grande ; Rejeté sinon, en nommant la vis à régler : « Top is more "
      "sharp than Bottom, please adjust the bottom screw » ou « Bottom is more sharp than Top, please "
      "adjust the top screw ». Une numérisation sans son image le finit Rejeté (« Fail: unable to catch "
      "dib »)."}},
    {38,
     S::Controles,
     BUT_FOCUS,
     {"The measurement runs until the operator's Abort. Then Accepted (\"Accepted\") when the best "
      "sharpness position and the current CoeffG lie within the CoeffG tolerance and the sharpness is "
      "above the expected sharpness × SHARP_ACCEPTATION_VALUE %; Rejected otherwise, naming the "
      "adjustment needed: \"Aborted, Sharpness value is not high enough\", \"Aborted, need CoeffG "
      "adjustment\", \"Aborted, need Sharpness adjustment\" or \"Aborted, need CoeffG and Sharpness "
      "adjustment\". Cancelling a question of the expected values gives \"Aborted\", as does an Abort "
      "before the pattern is found; an expected distance of 0 gives \"FAIL: Expected CoeffG distance "
      "must be above 0\", a failed calibration \"FAIL: Calibration error\".",
      "La mesure dure jusqu'à l'interruption par l'opérateur. Puis Accepté (« Accepted ») quand la "
      "position de meilleure netteté et le CoeffG courant sont dans la tolérance du CoeffG et que la "
      "netteté dépasse la netteté attendue × SHARP_ACCEPTATION_VALUE % ; Rejeté sinon, en nommant le "
      "réglage à faire : « Aborted, Sharpness value is not high enough », « Aborted, need CoeffG "
      "adjustment », « Aborted, need Sharpness adjustment » ou « Aborted, need CoeffG and Sharpness "
      "adjustment ». Annuler une question des valeurs attendues donne « Aborted », comme l'interruption "
      "avant que le motif soit trouvé ; une distance attendue de 0 donne « FAIL: Expected CoeffG "
      "distance must be above 0 », une calibration en échec « FAIL: Calibration error »."}},
    {39,
     S::Controles,
     {"On the 135 focus film, measures the CoeffG and the centre sharpness over four cycles.",
      "Sur le film de mise au point 135, mesure le CoeffG et la netteté du centre sur quatre cycles."},
     {"Accepted (\"Accepted\") when the average sharpness is above the expected sharpness × "
      "SHARP_ACCEPTATION_VALUE % and the CoeffG lies within its tolerance; Rejected naming what is out: "
      "\"Aborted, CoeffG is NOK\", \"Aborted, Sharpness is NOK\" or \"Aborted, Sharpness and CoeffG are "
      "NOK\". Cancelling a question of the expected values gives \"Aborted\", as does an Abort before "
      "the pattern is found; an expected distance of 0 gives \"FAIL: Expected CoeffG distance must be "
      "above 0\", a failed calibration \"FAIL: Calibration error\".",
      "Accepté (« Accepted ») quand la netteté moyenne dépasse la netteté attendue × "
      "SHARP_ACCEPTATION_VALUE % et que le CoeffG est dans sa tolérance ; Rejeté en nommant ce qui sort "
      ": « Aborted, CoeffG is NOK », « Aborted, Sharpness is NOK » ou « Aborted, Sharpness and CoeffG "
      "are NOK ». Annuler une question des valeurs attendues donne « Aborted », comme l'interruption "
      "avant que le motif soit trouvé ; une distance attendue de 0 donne « FAIL: Expected CoeffG "
      "distance must be above 0 », une calibration en échec « FAIL: Calibration error »."}},
    {40,
     S::Controles,
     {"On the 135 focus film, measures the sharpness at the top, centre and bottom crosses again and again "
      "while the operator turns the carrier's screws, then advises the turns.",
      "Sur le film de mise au point 135, mesure encore et encore la netteté aux croix du haut, du centre et "
      "du bas pendant que l'opérateur tourne les vis du passe-vue, puis conseille les tours."},
     {"After the operator's Abort: Accepted (\"Accepted, Focus Top / Bottom is ok\") when the three "
      "best positions lie within 12 of each other and the current CoeffG within 2 of their common best, "
      "away from the tolerance's bounds; Rejected with the screw turns otherwise: \"Aborted, need "
      "sharpness adjustment\" when the best positions lie too far apart, \"Aborted, need coeffG "
      "adjustment\" near a bound of the tolerance, \"Aborted, CoeffG position is too far from optimal "
      "position\" when the current CoeffG is too far from their best. Cancelling a question of the "
      "expected values gives \"Aborted\", as does an Abort before the pattern is found; an expected "
      "distance of 0 gives \"FAIL: Expected CoeffG distance must be above 0\", a failed calibration "
      "\"FAIL: Calibration error\".",
      "Après l'interruption par l'opérateur : Accepté (« Accepted, Focus Top / Bottom is ok ») quand les "
      "trois meilleures positions sont à moins de 12 l'une de l'autre et le CoeffG courant à moins de 2 "
      "de leur meilleure commune, loin des bornes de la tolérance ; Rejeté sinon, avec les tours de vis "
      ": « Aborted, need sharpness adjustment » quand les meilleures positions sont trop éloignées, "
      "« Aborted, need coeffG adjustment » près d'une borne de la tolérance, « Aborted, CoeffG position "
      "is too far from optimal position » quand le CoeffG courant est trop loin de leur meilleure. "
      "Annuler une question des valeurs attendues donne « Aborted », comme l'interruption avant que le "
      "motif soit trouvé ; une distance attendue de 0 donne « FAIL: Expected CoeffG distance must be "
      "above 0 », une calibration en échec « FAIL: Calibration error »."}},
    {41,
     S::Controles,
     BUT_FOCUS,
     {"After the operator's Abort: Accepted (\"Accepted\") when the current CoeffG lies strictly within "
      "10 of the best sharpness position; Rejected (\"Rejected, need Sharpness adjustment\") otherwise. "
      "Cancelling a question of the expected values gives \"Aborted\", as does an Abort before the "
      "pattern is found; an expected distance of 0 gives \"FAIL: Expected CoeffG distance must be above "
      "0\", a failed calibration \"FAIL: Calibration error\".",
      "Après l'interruption par l'opérateur : Accepté (« Accepted ») quand le CoeffG courant est à "
      "strictement moins de 10 de la position de meilleure netteté ; Rejeté (« Rejected, need Sharpness "
      "adjustment ») sinon. Annuler une question des valeurs attendues donne « Aborted », comme "
      "l'interruption avant que le motif soit trouvé ; une distance attendue de 0 donne « FAIL: Expected "
      "CoeffG distance must be above 0 », une calibration en échec « FAIL: Calibration error »."}},
    {42,
     S::ToujoursAccepte,
     {"On the 135 focus film, measures the CoeffG and the centre sharpness again and again, then "
      "calculates the camera spacer (wedge) and the screw turns that bring the lens to its range.",
      "Sur le film de mise au point 135, mesure encore et encore le CoeffG et la netteté du centre, puis "
      "calcule la cale de caméra et les tours de vis qui ramènent l'objectif dans sa plage."},
     {"It ends Accepted (\"Accepted\") once the operator stops the measurement with Abort; the actions "
      "are in the log. Cancelling a question of the expected values gives \"Aborted\", as does an Abort "
      "before the pattern is found; an expected distance of 0 gives \"FAIL: Expected CoeffG distance "
      "must be above 0\", a failed calibration \"FAIL: Calibration error\".",
      "Il finit Accepté (« Accepted ») une fois que l'opérateur arrête la mesure par l'interruption ; "
      "les actions sont au journal. Annuler une question des valeurs attendues donne « Aborted », comme "
      "l'interruption avant que le motif soit trouvé ; une distance attendue de 0 donne « FAIL: Expected "
      "CoeffG distance must be above 0 », une calibration en échec « FAIL: Calibration error »."}},
    {43,
     S::Operateur,
     {"Scans the film in infrared and shows the stretched infrared picture; the operator looks at it.",
      "Numérise le film en infrarouge et montre l'image infrarouge étirée ; l'opérateur la regarde."},
     AUCUN},
    {44,
     S::Controles,
     {"Measures the vertical offset of the film window on the slide carrier from the correction the "
      "scanner measures on a scan: a calibration stores it, the other tests compare.",
      "Mesure le décalage vertical de la fenêtre du film sur le passe-vue diapositive d'après la correction "
      "que le scanner mesure sur une numérisation : une calibration l'enregistre, les autres tests "
      "comparent."},
     {"Accepted (\"OK: Voffset accepted (…)\") when the correction is at most TOLERANCE (default 0), "
      "and the new offset is stored. Otherwise a calibration scans again with the new offset up to "
      "MAX_ITERATIONS times (default 2), then is Rejected (\"Fail: The Voffset calibration is unstable "
      "\") with the former offset restored; a check or validation is Rejected (\"Fail: The Voffset has "
      "changed\"). Without the carrier: \"Fail: Film carrier missing!\".",
      "Accepté (« OK: Voffset accepted (…) ») quand la correction vaut au plus TOLERANCE (0 par défaut), "
      "et le nouveau décalage est enregistré. Sinon une calibration numérise de nouveau avec le nouveau "
      "décalage jusqu'à MAX_ITERATIONS fois (2 par défaut), puis est Rejetée (« Fail: The Voffset "
      "calibration is unstable  ») avec l'ancien décalage rétabli ; une vérification ou une validation "
      "est Rejetée (« Fail: The Voffset has changed »). Sans le passe-vue : « Fail: Film carrier "
      "missing! »."}},
    {45,
     S::Controles,
     {"Reads the DX barcode tracks on two targets and lets the operator measure where both tracks fall, "
      "to position the barcode lens.",
      "Lit les pistes du code-barres DX sur deux mires et laisse l'opérateur mesurer où tombent les deux "
      "pistes, pour placer la lentille du code-barres."},
     {"Accepted (\"OK\") when the top and the bottom DX offsets both lie in the window 33 - 41, scaled "
      "by the measured DX height (2 wider for a check); Rejected (\"Fail: Modify cod bar lens "
      "position\") otherwise, (\"Fail: unable to catch preprescan\") when a pass gives no picture, or "
      "(\"Fail: user aborted\") when the operator cancels the change of target.",
      "Accepté (« OK ») quand les décalages DX du haut et du bas sont tous deux dans la fenêtre 33 - 41, "
      "mise à l'échelle de la hauteur DX mesurée (2 de plus pour une vérification) ; Rejeté (« Fail: "
      "Modify cod bar lens position ») sinon, (« Fail: unable to catch preprescan ») quand un passage ne "
      "donne pas d'image, ou (« Fail: user aborted ») quand l'opérateur annule le changement de mire."}},
    {46,
     S::Limites,
     {"Acquires the green CCD line on the 135 carrier and checks that the gate window is wider than the "
      "scanned width and that the anti-flare mask narrows it to its expected size.",
      "Acquiert la ligne CCD verte sur le passe-vue 135 et vérifie que la fenêtre du couloir est plus large "
      "que la largeur numérisée et que le masque anti-reflets la ramène à sa taille attendue."},
     {"Accepted (\"OK: Test passed, AntiFlare present and well positioned\") when the gate window is at "
      "least the scan width and at most the window the anti-flare mask leaves, THEORIC_SIZE / 2 + 5 % "
      "(both in the limits below); Rejected with \"Fail: Gate window (…) < scan width (…)\" when it is "
      "narrower than the scan width, with \"Fail: Antiflare not detected\" when it is wider than the "
      "mask's window.",
      "Accepté (« OK: Test passed, AntiFlare present and well positioned ») quand la fenêtre du couloir "
      "vaut au moins la largeur numérisée et au plus la fenêtre que laisse le masque anti-reflets, "
      "THEORIC_SIZE / 2 + 5 % (toutes deux dans les limites ci-dessous) ; Rejeté avec « Fail: Gate "
      "window (…) < scan width (…) » quand elle est plus étroite que la largeur numérisée, avec « Fail: "
      "Antiflare not detected » quand elle est plus large que la fenêtre du masque."}},
    {47,
     S::Controles,
     {"Prescans two DX test targets four times each and reads the film's DX code at each prescan.",
      "Fait quatre prénumérisations de chacune de deux mires DX et lit le code DX du film à chacune."},
     {"Accepted (\"OK: Dx Codes are all the same !\") when the eight codes are the same and were read. "
      "Rejected at the first that differs (\"Fail: Dx Code … differs from …\"), when the eight reads are "
      "all empty (\"Fail: no DX code read\": the reader read nothing), or when the operator cancels the "
      "change of target (\"Fail: user aborted\").",
      "Accepté (« OK: Dx Codes are all the same ! ») quand les huit codes sont identiques et ont été "
      "lus. Rejeté au premier qui diffère (« Fail: Dx Code … differs from … »), quand les huit lectures "
      "sont toutes vides (« Fail: no DX code read » : le lecteur n'a rien lu), ou quand l'opérateur "
      "annule le changement de mire (« Fail: user aborted »)."}},
    {48,
     S::Controles,
     {"Finds the cross of the 135 target on the prescan and on the scan of the same frame and calibrates "
      "the frames' horizontal scan offsets.",
      "Trouve la croix de la mire 135 sur la prénumérisation et sur la numérisation de la même vue et "
      "calibre les décalages horizontaux de numérisation des vues."},
     {"Accepted when the offset found is at most 32 (\"OK: Frame0=…  Frame18=…  Frame35=…\", the frame "
      "table's offsets); Rejected above 32 (\"TRY AGAIN: Frame0=…  Frame18=…  Frame35=…\") or on a "
      "negative value (\"Error : Negative value Frame0=…  Frame18=…  Frame35=…\"). Rejected before any "
      "offset when a cross is found neither by the search nor by the operator (\"Fail: cross not "
      "found\"), when the prescan or the scan gives no picture (\"Fail: unable to catch dib\"), or when "
      "the target's prescan holds too few photos (\"FAIL : Target must have … photo at minimum\") or "
      "gives none (\"FAIL : Unable to catch prescan image\").",
      "Accepté quand le décalage trouvé vaut au plus 32 (« OK: Frame0=…  Frame18=…  Frame35=… », les "
      "décalages de la table des vues) ; Rejeté au-delà de 32 (« TRY AGAIN: Frame0=…  Frame18=…  "
      "Frame35=… ») ou sur une valeur négative (« Error : Negative value Frame0=…  Frame18=…  "
      "Frame35=… »). Rejeté avant tout décalage quand une croix n'est trouvée ni par la recherche ni par "
      "l'opérateur (« Fail: cross not found »), quand la prénumérisation ou la numérisation ne donne pas "
      "d'image (« Fail: unable to catch dib »), ou quand la prénumérisation de la mire a trop peu de "
      "photos (« FAIL : Target must have … photo at minimum ») ou n'en donne aucune (« FAIL : Unable to "
      "catch prescan image »)."}},
    {49,
     S::Controles,
     {"Runs the driver's encoder calibration on a scan and checks the carrier's encoder file: its "
      "structure, peaks and waves. On the slide carrier ten calibrations are merged.",
      "Lance la calibration du codeur du pilote sur une numérisation et vérifie le fichier du codeur du "
      "passe-vue : sa structure, ses pics et ses ondulations. Sur le passe-vue diapositive, dix "
      "calibrations sont fusionnées."},
     {"Accepted with the calibration's text (\"Encoder Calibration Succeeded.\") when the calibration "
      "succeeds, the file holds every value and its peaks and waves stay within the carrier's limits. "
      "Rejected with the calibration's failure (\"Encoder Calibration Failed.\", or \"Error: …\" and its "
      "cause), with \"Value … of … is not defined\" for a value missing in the file, with \"Too much "
      "peaks and waves\", \"Too much peaks\" or \"Too much waves\", or on the slide carrier with "
      "\"Cannot write the merged calibrations into …\" when the ten merged calibrations cannot be "
      "written.",
      "Accepté avec le texte de la calibration (« Encoder Calibration Succeeded. ») quand la calibration "
      "réussit, que le fichier a toutes ses valeurs et que ses pics et ondulations restent dans les "
      "limites du passe-vue. Rejeté avec l'échec de la calibration (« Encoder Calibration Failed. », ou "
      "« Error: … » et sa cause), avec « Value … of … is not defined » pour une valeur absente du "
      "fichier, avec « Too much peaks and waves », « Too much peaks » ou « Too much waves », ou sur le "
      "passe-vue diapositive avec « Cannot write the merged calibrations into … » quand les dix "
      "calibrations fusionnées ne peuvent être écrites."}},
    {50,
     S::Controles,
     {"Measures the offsets between the colour and the infrared images of a cross target, along and "
      "across the film (fast and slow scan).",
      "Mesure les décalages entre l'image couleur et l'image infrarouge d'une mire à croix, le long du film "
      "et en travers (balayage rapide et lent)."},
     {"Accepted (\"Succeeded: FastScan= …, SlowScan= …\") when the calibration succeeds and the "
      "slow-scan offset lies within -20 .. 20; Rejected (\"Failed: FastScan= …, SlowScan= …\") "
      "otherwise, with the calibration's failure (\"RGB/IR Calibration Failed: …\" and its cause) when "
      "it fails, or with \"Cannot find Scanned Images\" without a scanned photo. The fast-scan offset is "
      "recorded, not limited.",
      "Accepté (« Succeeded: FastScan= …, SlowScan= … ») quand la calibration réussit et que le décalage "
      "du balayage lent est entre -20 et 20 ; Rejeté (« Failed: FastScan= …, SlowScan= … ») sinon, avec "
      "l'échec de la calibration (« RGB/IR Calibration Failed: … » et sa cause) quand elle échoue, ou "
      "avec « Cannot find Scanned Images » sans photo numérisée. Le décalage du balayage rapide est "
      "noté, sans limite."}},
    {51,
     S::Controles,
     {"Passes the test film through the carrier again and again (NB_ITERATIONS, default 2) and searches "
      "every photo's infrared image for a scratch across the photo.",
      "Fait passer le film de test dans le passe-vue encore et encore (NB_ITERATIONS, 2 par défaut) et "
      "cherche dans l'image infrarouge de chaque photo une rayure qui la traverse."},
     {"Accepted (\"OK: No new scratch\") when no pass shows a scratch; Rejected at the first photo with "
      "one (\"FAIL: There's a scratch on the photo …\"), or (\"Aborted\") when the operator aborts "
      "between two passes.",
      "Accepté (« OK: No new scratch ») quand aucun passage ne montre de rayure ; Rejeté à la première "
      "photo qui en a une (« FAIL: There's a scratch on the photo … »), ou (« Aborted ») quand "
      "l'opérateur interrompt entre deux passages."}},
    {52,
     S::ToujoursAccepte,
     {"Scans photo 0 with defect removal and shows the views before and after, infrared and differences, "
      "for the operator to judge the removal.",
      "Numérise la photo 0 avec la correction des défauts et montre les vues avant et après, infrarouge "
      "et différences, pour que l'opérateur juge la correction."},
     {"The test is set Accepted when the views are shown.",
      "Le test est mis Accepté quand les vues sont montrées."}},
    {53,
     S::Operateur,
     {"Scans the film again and again until the end time chosen in the endurance dialog.",
      "Numérise le film encore et encore jusqu'à l'heure de fin choisie dans le dialogue d'endurance."},
     {"At the end time the test waits for the operator's verdict. Cancelling the end-time dialog ends "
      "it Rejected (\"Aborted\").",
      "À l'heure de fin, le test attend le jugement de l'opérateur. Annuler le dialogue de l'heure de "
      "fin le finit Rejeté (« Aborted »)."}},
    {54,
     S::Controles,
     {"Checks the APS gear motor's direct current value entered in the scanner's identity.",
      "Vérifie la valeur du courant continu du motoréducteur APS saisie dans l'identité du scanner."},
     {"Accepted (\"OK (… <= … <= …)\") when it lies within 42 - 75; Rejected with \"Not OK (… < …)\" "
      "below, \"Not OK (… > …)\" above.",
      "Accepté (« OK (… <= … <= …) ») quand elle est entre 42 et 75 ; Rejeté avec « Not OK (… < …) » en "
      "dessous, « Not OK (… > …) » au-dessus."}},
    {55,
     S::Controles,
     {"Checks the APS cartridge and door sensors: with a cartridge in, then once the operator has removed "
      "it.",
      "Vérifie les capteurs de cartouche et de porte APS : avec une cartouche, puis une fois que "
      "l'opérateur l'a retirée."},
     {"Accepted (\"OK\") when both sensors read set with the cartridge in and clear once it is out; "
      "Rejected (\"Fail: aps_out=…  aps_in=…  door_close=…  door_open=… )\", the four readings) "
      "otherwise.",
      "Accepté (« OK ») quand les deux capteurs sont actifs avec la cartouche et inactifs une fois "
      "qu'elle est retirée ; Rejeté (« Fail: aps_out=…  aps_in=…  door_close=…  door_open=… ) », les "
      "quatre lectures) sinon."}},
    {56,
     S::Controles,
     {"Shows the APS prescan's LED mark for the operator to measure the offset between the LED and the "
      "CCD; a calibration stores the corrected offset in the APS carrier.",
      "Montre la marque de la diode sur la prénumérisation APS pour que l'opérateur mesure le décalage "
      "entre la diode et le CCD ; une calibration enregistre le décalage corrigé dans le passe-vue APS."},
     {"Accepted (\"OK\") when the measured offset is at most ECART_MAX_TOLERE (default 1); Rejected "
      "(\"FAIL\") otherwise, (\"FAILFilm Carrier Missing!\") without the carrier, or (\"Fail: unable to "
      "catch dib\") when the prescan gives no picture.",
      "Accepté (« OK ») quand le décalage mesuré vaut au plus ECART_MAX_TOLERE (1 par défaut) ; Rejeté "
      "(« FAIL ») sinon, (« FAILFilm Carrier Missing! ») sans le passe-vue, ou (« Fail: unable to catch "
      "dib ») quand la prénumérisation ne donne pas d'image."}},
    {57,
     S::Controles,
     {"Shows the APS prescan for the operator to measure the distance between a frame edge and its "
      "perforation.",
      "Montre la prénumérisation APS pour que l'opérateur mesure la distance entre le bord d'une vue et sa "
      "perforation."},
     {"Accepted (\"OK : … <= Distance frame <= … \") when it lies within 22 - 42; Rejected (\"Fail: "
      "Please Run 135 CodBar Lens\") otherwise, or (\"Fail: unable to catch dib\") when the prescan "
      "gives no picture.",
      "Accepté (« OK : … <= Distance frame <= …  ») quand elle est entre 22 et 42 ; Rejeté (« Fail: "
      "Please Run 135 CodBar Lens ») sinon, ou (« Fail: unable to catch dib ») quand la prénumérisation "
      "ne donne pas d'image."}},
    {58,
     S::Limites,
     {"Prescans the APS film and counts its frames by the number of magnetic tracks read, and read good.",
      "Fait une prénumérisation du film APS et compte ses vues selon le nombre de pistes magnétiques lues, "
      "et lues bonnes."},
     {"Accepted (\"OK: read:…/…/…/…-good:…/…/…/…\", the counts of frames with 3, 2, 1 and no track "
      "read, then good) when both counts lie within their limits; Rejected naming the tracks not read "
      "(\"Fail : Too much tracks not read: read:…/…/…/…-good:…/…/…/…\") or the bad tracks (\"Fail : Too "
      "much Bad tracks:read: …/…/…/…-good:…/…/…/…\").",
      "Accepté (« OK: read:…/…/…/…-good:…/…/…/… », les nombres de vues à 3, 2, 1 et aucune piste lue, "
      "puis bonne) quand les deux comptes sont dans leurs limites ; Rejeté en nommant les pistes non "
      "lues (« Fail : Too much tracks not read: read:…/…/…/…-good:…/…/…/… ») ou les pistes mauvaises "
      "(« Fail : Too much Bad tracks:read: …/…/…/…-good:…/…/…/… »)."}},
    {59,
     S::Operateur,
     {"Prescans the APS film and shows its DX code (film identity and frame count); the operator compares "
      "it with the film.",
      "Fait une prénumérisation du film APS et montre son code DX (identité du film et nombre de vues) ; "
      "l'opérateur le compare au film."},
     AUCUN},
    {60,
     S::Controles,
     {"Prescans the reference APS cartridges one after the other and compares each one's film identity "
      "(FID), frame count and print formats (CHP) with the expected ones.",
      "Fait une prénumérisation des cartouches APS de référence l'une après l'autre et compare l'identité "
      "du film (FID), le nombre de vues et les formats d'impression (CHP) de chacune à ceux attendus."},
     {"Accepted (\"OK\") when the prescan errors, the FID errors and the rate of wrong print formats "
      "all stay below MAX_ERR_PRESCAN, MAX_WRONG_FID and WRONG_CHP_RATE; Rejected (\"FAIL\") otherwise, "
      "or at once on a wrong frame count (\"FAIL Nb Frames expected=…, found=…\", \"FAIL Nb Frames: no "
      "frame found\") or an unreadable barcode (\"Fail: Wrong bar code informations\"); \"FAIL : No "
      "cartridge\" when the operator cancels a cartridge's question, \"Fail: No cartridge expected\" for "
      "a prescan past the list. Cancelling the FID dialog leaves the test Unknown.",
      "Accepté (« OK ») quand les erreurs de prénumérisation, les erreurs de FID et le taux de formats "
      "d'impression faux restent sous MAX_ERR_PRESCAN, MAX_WRONG_FID et WRONG_CHP_RATE ; Rejeté "
      "(« FAIL ») sinon, ou aussitôt sur un nombre de vues faux (« FAIL Nb Frames expected=…, found=… », "
      "« FAIL Nb Frames: no frame found ») ou un code-barres illisible (« Fail: Wrong bar code "
      "informations ») ; « FAIL : No cartridge » quand l'opérateur annule la question d'une cartouche, "
      "« Fail: No cartridge expected » pour une prénumérisation au-delà de la liste. Annuler le dialogue "
      "du FID laisse le test Inconnu."}},
    {61,
     S::Controles,
     {"Looks for the zero of the slide carrier's autofocus encoder.",
      "Cherche le zéro du codeur de l'autofocus du passe-vue diapositive."},
     {"Accepted (\"OK\") when the zero is found in time; Rejected (\"Fail\") otherwise, or (\"Fail: "
      "Cancel by user\") when the slide carrier question is cancelled, the scanner's carrier status cannot "
      "be read or no slide carrier is set up.",
      "Accepté (« OK ») quand le zéro est trouvé à temps ; Rejeté (« Fail ») sinon, ou (« Fail: Cancel "
      "by user ») quand la question du passe-vue diapositive est annulée, que l'état du passe-vue ne peut "
      "être lu au scanner ou qu'aucun passe-vue diapositive n'est prêt."}},
    {62,
     S::Controles,
     {"Moves the slide autofocus from its zero to its limit position (249).",
      "Déplace l'autofocus des diapositives de son zéro à sa position limite (249)."},
     {"Accepted (\"OK\") when the limit position is reached; Rejected (\"Fail: Autofocus encoder is "
      "defective\") otherwise, or (\"Fail: Cancel by user\") when the slide carrier question is "
      "cancelled, the scanner's carrier status cannot be read or no slide carrier is set up.",
      "Accepté (« OK ») quand la position limite est atteinte ; Rejeté (« Fail: Autofocus encoder is "
      "defective ») sinon, ou (« Fail: Cancel by user ») quand la question du passe-vue diapositive est "
      "annulée, que l'état du passe-vue ne peut être lu au scanner ou qu'aucun passe-vue diapositive n'est "
      "prêt."}},
    {63,
     S::Controles,
     {"Checks the slide carriage's zero switch: the operator moves the carriage to an intermediate "
      "position, then the carriage searches its zero.",
      "Vérifie le contact du zéro du chariot des diapositives : l'opérateur place le chariot dans une "
      "position intermédiaire, puis le chariot cherche son zéro."},
     {"Accepted (\"OK\") when the zero is reached; Rejected when it is not found (\"Fail : \"Zero "
      "chariot\" not found\"), when the carriage already stood on it (\"Fail : Film Carrier already in "
      "start position\"), or when the slide carrier question is cancelled, the scanner's carrier status "
      "cannot be read or no slide carrier is set up (\"Fail: Cancel by user\").",
      "Accepté (« OK ») quand le zéro est atteint ; Rejeté quand il n'est pas trouvé (« Fail : \"Zero "
      "chariot\" not found »), quand le chariot y était déjà (« Fail : Film Carrier already in start "
      "position »), ou quand la question du passe-vue diapositive est annulée, que l'état du passe-vue ne "
      "peut être lu au scanner ou qu'aucun passe-vue diapositive n'est prêt (« Fail: Cancel by user »)."}},
    {64,
     S::Controles,
     {"Measures the inertia of the slide autofocus motor: a calibration stores it, a check or validation "
      "compares it with the stored value.",
      "Mesure l'inertie du moteur de l'autofocus des diapositives : une calibration l'enregistre, une "
      "vérification ou une validation la compare à la valeur enregistrée."},
     {"Rejected (\"Fail : Inertia NOK\") when the measurement fails. Otherwise a calibration is "
      "Accepted (\"OK\") with the new inertia; a check is Accepted (\"OK\") within 10 % of the stored "
      "inertia, a validation within 20 %, and Rejected (\"Fail\") beyond.",
      "Rejeté (« Fail : Inertia NOK ») quand la mesure échoue. Sinon une calibration est Acceptée "
      "(« OK ») avec la nouvelle inertie ; une vérification est Acceptée (« OK ») à 10 % de l'inertie "
      "enregistrée, une validation à 20 %, et Rejetée (« Fail ») au-delà."}},
    {65, S::NonImplemente, BUT_INTERROMPU, AUCUN},
    {66,
     S::Controles,
     {"Writes the serial numbers into the driver's settings and saves the diagnostic file and the settings "
      "files into the scanner's flash, or onto an empty disk when the flash cannot be written.",
      "Écrit les numéros de série dans les réglages du pilote et sauvegarde le fichier du diagnostic et les "
      "fichiers de réglages dans la mémoire flash du scanner, ou sur une disquette vide quand la flash ne "
      "peut être écrite."},
     {"Accepted when every file is saved; Rejected when the scanner identity is missing (\"Fail: Please "
      "Edit Scanner Identity\"), the scanner's flash is still busy writing (\"Fail: Scanner flash busy, "
      "please save again\"), the disk is refused, or a file cannot be copied.",
      "Accepté quand chaque fichier est sauvegardé ; Rejeté quand l'identité du scanner manque (« Fail: "
      "Please Edit Scanner Identity »), que la mémoire flash du scanner écrit encore (« Fail: Scanner flash "
      "busy, please save again »), que la disquette est refusée, ou qu'un fichier ne peut être copié."}},
    {67,
     S::Mesure,
     {"Sweeps the prescan's over-exposure compensation from MIN_COMPENSATION to MAX_COMPENSATION, "
      "MAX_ITERATION scans each, and keeps per channel the value for which prescan and scan agree best.",
      "Parcourt la compensation de surexposition de la prénumérisation de MIN_COMPENSATION à "
      "MAX_COMPENSATION, MAX_ITERATION numérisations chacune, et garde par canal la valeur pour laquelle "
      "prénumérisation et numérisation s'accordent le mieux."},
     {"Accepted with the values chosen (\"OK: Prescan Darkness Comp.:R=… G=… B=…\") at the end of the "
      "sweep. Settings that leave nothing to measure reject it before the sweep and at each of its "
      "steps: \"FAIL : Empty zone (…,…)(…,…): nothing to measure\", \"FAIL : MAX_ITERATION …: at least "
      "one acquisition is needed\", \"FAIL : FRAME_TO_ANALYSE …: photo outside 0..…\" or \"FAIL : "
      "MAX_COMPENSATION … below MIN_COMPENSATION …\"; a prescan without its picture gives \"FAIL : "
      "Unable to catch prescan image\".",
      "Accepté avec les valeurs choisies (« OK: Prescan Darkness Comp.:R=… G=… B=… ») à la fin du "
      "parcours. Des réglages qui ne laissent rien à mesurer le rejettent avant le parcours et à chacune "
      "de ses étapes : « FAIL : Empty zone (…,…)(…,…): nothing to measure », « FAIL : MAX_ITERATION …: "
      "at least one acquisition is needed », « FAIL : FRAME_TO_ANALYSE …: photo outside 0..… » ou « FAIL "
      ": MAX_COMPENSATION … below MIN_COMPENSATION … » ; une prénumérisation sans son image donne « FAIL "
      ": Unable to catch prescan image »."}},
    {68,
     S::Mesure,
     {"Scans the reference film and measures its densities for the linearity and saturation "
      "quantification.",
      "Numérise le film de référence et mesure ses densités pour la quantification de linéarité et de "
      "saturation."},
     {"Accepted (\"OK\") once its scans are measured. Rejected (\"FAIL : Quantification not started\") "
      "when the measurement does not start (no twin set chosen, or its settings refused), (\"FAIL : "
      "Unable to catch prescan image\") when a prescan gives no picture.",
      "Accepté (« OK ») une fois ses numérisations mesurées. Rejeté (« FAIL : Quantification not "
      "started ») quand la mesure ne démarre pas (aucun jeu de mires choisi, ou ses réglages refusés), "
      "(« FAIL : Unable to catch prescan image ») quand une prénumérisation ne donne pas d'image."}},
    {69,
     S::Controles,
     {"Scans the reference film and checks the scanner's colour rendering (linearity and saturation "
      "control).",
      "Numérise le film de référence et contrôle le rendu des couleurs du scanner (contrôle de linéarité "
      "et de saturation)."},
     {"Accepted (\"OK\") when the control passes; Rejected (\"FAIL\") otherwise, (\"FAIL : Control not "
      "started\") when the control does not start, (\"FAIL : Unable to catch prescan image\") when a "
      "prescan gives no picture.",
      "Accepté (« OK ») quand le contrôle passe ; Rejeté (« FAIL ») sinon, (« FAIL : Control not "
      "started ») quand le contrôle ne démarre pas, (« FAIL : Unable to catch prescan image ») quand une "
      "prénumérisation ne donne pas d'image."}},
    {70, S::NonImplemente, BUT_INTERROMPU, AUCUN},
    {71,
     S::ToujoursAccepte,
     {"Shows scanned pictures in the measurement sheet for the technician to look at.",
      "Montre des images numérisées dans la feuille de mesures pour que le technicien les regarde."},
     {"Accepted, with no result text, once the sheet is closed; the log says \"Done\".",
      "Accepté, sans texte de résultat, une fois la feuille fermée ; le journal dit « Done »."}},
    {72,
     S::Mesure,
     {"Moves the APS film drive over 50000 steps and, at each of 250 stops, locates the bright band on the "
      "CCD line, so that the technician sees whether the belt runs straight.",
      "Déplace l'entraînement du film APS sur 50000 pas et, à chacun des 250 arrêts, situe la bande claire "
      "sur la ligne CCD, pour que le technicien voie si la courroie tourne droit."},
     {"No limit: Accepted once the 250 stops are plotted.",
      "Aucune limite : Accepté une fois les 250 arrêts tracés."}},
    {73,
     S::Controles,
     {"Measures the film detection LED threshold of the inserted carrier and compares it with the stored "
      "one, which it keeps.",
      "Mesure le seuil de la diode de détection du film du passe-vue en place et le compare au seuil "
      "enregistré, qu'il garde."},
     {"Accepted (\"Ok : Threshold unchanged (old=… new=…)\") when the new threshold lies within the "
      "stored one ± 2; Rejected (\"Fail : Threshold changed (old=… new=…)\") otherwise, or (\"Fail: "
      "wrong film carrier detected\") with a carrier other than 135, APS or 120.",
      "Accepté (« Ok : Threshold unchanged (old=… new=…) ») quand le nouveau seuil est dans le seuil "
      "enregistré ± 2 ; Rejeté (« Fail : Threshold changed (old=… new=…) ») sinon, ou (« Fail: wrong "
      "film carrier detected ») avec un passe-vue autre que 135, APS ou 120."}},
    {74,
     S::ToujoursAccepte,
     {"Reads the inserted carrier's film detection LED level again and again (NB_READINGS_LED_POLLING, "
      "default 99) and plots the readings; the stored threshold is left as it was.",
      "Lit encore et encore le niveau de la diode de détection du film du passe-vue en place "
      "(NB_READINGS_LED_POLLING, 99 par défaut) et trace les lectures ; le seuil enregistré reste tel "
      "quel."},
     AUCUN},
    {75,
     S::Controles,
     {"Checks every encoder file (Cod135, CodAPS, Cod120, CodMountedSlide, in any letter case) in the data "
      "root, the folder that holds Constantes, Parametres and Logs, and in every folder below it: their "
      "structure, peaks and waves.",
      "Vérifie chaque fichier de codeur (Cod135, CodAPS, Cod120, CodMountedSlide, en majuscules ou en "
      "minuscules) de la racine des données, le dossier qui contient Constantes, Parametres et Logs, et de "
      "chaque dossier en dessous : sa structure, ses pics et ses ondulations."},
     {"Accepted (\"Done\") when every file passes; Rejected at the first that fails: \"Value … of … is "
      "not defined\" for a value missing, \"Too much peaks and waves\", \"Too much peaks\" or \"Too much "
      "waves\".",
      "Accepté (« Done ») quand chaque fichier passe ; Rejeté au premier qui échoue : « Value … of … is "
      "not defined » pour une valeur absente, « Too much peaks and waves », « Too much peaks » ou « Too "
      "much waves »."}},
    {76,
     S::ToujoursAccepte,
     {"Dumps the scanner's film level record and plots it.",
      "Relève l'enregistrement du niveau du film du scanner et le trace."},
     AUCUN},
    {77,
     S::ToujoursAccepte,
     {"Reads the scanner's FIFO of motor current words, plots them and writes them to a file "
      "(\"INTENSTY_….TXT\").",
      "Lit la file des mots de courant du moteur du scanner, les trace et les écrit dans un fichier "
      "(« INTENSTY_….TXT »)."},
     AUCUN},
    {78,
     S::ToujoursAccepte,
     {"Dumps the scanner's datagram record and plots it.",
      "Relève l'enregistrement des datagrammes du scanner et le trace."},
     AUCUN},
    {79,
     S::NonImplemente,
     {"Meant to check the filter wheel's stability; this kind has no procedure.",
      "Prévu pour vérifier la stabilité de la roue à filtres ; ce genre n'a pas de procédure."},
     AUCUN},
    {80,
     S::Operateur,
     {"Sweeps the filter disk through 106 positions, acquiring the CCD line at each, and shows per channel "
      "how the light profile changes with the position, for the technician to choose the disk offsets.",
      "Fait passer le disque de filtres par 106 positions, en acquérant la ligne CCD à chacune, et montre "
      "par canal comment le profil de la lumière change avec la position, pour que le technicien choisisse "
      "les décalages du disque."},
     AUCUN},
    {81, S::ToujoursAccepte, BUT_NOIR_IR, VERDICT_SANS_ANALYSE},
    {82, S::ToujoursAccepte, BUT_NOIR_IR, VERDICT_SANS_ANALYSE},
    {83, S::ToujoursAccepte, BUT_NOIR_IR, VERDICT_SANS_ANALYSE},
    {84, S::ToujoursAccepte, BUT_NOIR, VERDICT_SANS_ANALYSE},
    {85, S::ToujoursAccepte, BUT_NOIR, VERDICT_SANS_ANALYSE},
    {86, S::ToujoursAccepte, BUT_NOIR, VERDICT_SANS_ANALYSE},
    {87, S::ToujoursAccepte, BUT_NOIR_IR_SEUL, VERDICT_SANS_ANALYSE},
    {88, S::JamaisEchec, BUT_LIBRE, VERDICT_LIBRE},
    {89, S::JamaisEchec, BUT_LIBRE, VERDICT_LIBRE},
    {90, S::JamaisEchec, BUT_LIBRE, VERDICT_LIBRE},
    {91, S::JamaisEchec, BUT_LIBRE, VERDICT_LIBRE},
    {92,
     S::ArretOperateur,
     {"Prescans and scans the film again and again, without stopping between frames (the driver's direct "
      "scan).",
      "Fait prénumériser et numériser le film encore et encore, sans s'arrêter entre les vues (la "
      "numérisation directe du pilote)."},
     AUCUN},
    {93,
     S::Controles,
     {"Measures the slide autofocus position on a prescan and calibrates it.",
      "Mesure la position de l'autofocus des diapositives sur une prénumérisation et la calibre."},
     {"Accepted (\"OK: New autofocus position calibrated with success (…)\") with the new position "
      "stored when it lies within MIN_AUTOFOCUS_POSITION - MAX_AUTOFOCUS_POSITION (defaults 7000 - "
      "9000); otherwise Rejected (\"Fail: value out of range (…<=…<=…) : restoring default (…)\"), and "
      "DEFAULT_RESTORED_AUTOFOCUS_POSITION (8200) is stored. Without the slide carrier: \"FAILFilm "
      "Carrier Missing!\".",
      "Accepté (« OK: New autofocus position calibrated with success (…) »), la nouvelle position "
      "enregistrée, quand elle est dans MIN_AUTOFOCUS_POSITION - MAX_AUTOFOCUS_POSITION (7000 - 9000 par "
      "défaut) ; sinon Rejeté (« Fail: value out of range (…<=…<=…) : restoring default (…) »), et "
      "DEFAULT_RESTORED_AUTOFOCUS_POSITION (8200) est enregistrée. Sans le passe-vue diapositive : "
      "« FAILFilm Carrier Missing! »."}},
    {94,
     S::Controles,
     {"Checks the slide autofocus position measured on a prescan against the calibrated one; the debug "
      "test instead scans at five autofocus positions around it and shows the pictures.",
      "Vérifie la position de l'autofocus des diapositives mesurée sur une prénumérisation face à la "
      "position calibrée ; le test de mise au point numérise plutôt à cinq positions de l'autofocus autour "
      "d'elle et montre les images."},
     {"Accepted (\"OK: Offset accepted (…<…)\") when the offset is at most 10 (20 for a validation); "
      "Rejected (\"Fail: Offset too large (…>…)\") otherwise. The debug test is Accepted once its five "
      "scans are shown, its result the last picture's name (\"jpeg name : …\"); a scan without its "
      "picture rejects it (\"Fail: unable to catch preprescan\"). Without the slide carrier: \"FAILFilm "
      "Carrier Missing!\".",
      "Accepté (« OK: Offset accepted (…<…) ») quand le décalage vaut au plus 10 (20 pour une "
      "validation) ; Rejeté (« Fail: Offset too large (…>…) ») sinon. Le test de mise au point est "
      "Accepté une fois ses cinq numérisations montrées, son résultat le nom de la dernière image "
      "(« jpeg name : … ») ; une numérisation sans son image le rejette (« Fail: unable to catch "
      "preprescan »). Sans le passe-vue diapositive : « FAILFilm Carrier Missing! »."}},
    {95,
     S::Mesure,
     {"Prescans and scans the photos chosen in the section MEAN_FILM_ZONE of Parametres/scanbench.ini "
      "several times and records the mean level of a film zone at each stage: raw and rendered prescan, "
      "raw and rendered scan.",
      "Fait prénumériser et numériser plusieurs fois les photos choisies dans la section MEAN_FILM_ZONE de "
      "Parametres/scanbench.ini et note le niveau moyen d'une zone du film à chaque étape : "
      "prénumérisation brute et rendue, numérisation brute et rendue."},
     {"Accepted (\"OK\") after MAX_ITERATION acquisitions (default 4). Settings that leave nothing to "
      "measure reject it: \"FAIL : Empty zone (…,…)(…,…): nothing to measure\" or \"FAIL : MAX_ITERATION "
      "…: at least one acquisition is needed\"; a prescan without its picture gives \"FAIL : Unable to "
      "catch prescan image\".",
      "Accepté (« OK ») après MAX_ITERATION acquisitions (4 par défaut). Des réglages qui ne laissent "
      "rien à mesurer le rejettent : « FAIL : Empty zone (…,…)(…,…): nothing to measure » ou « FAIL : "
      "MAX_ITERATION …: at least one acquisition is needed » ; une prénumérisation sans son image donne "
      "« FAIL : Unable to catch prescan image »."}},
    {96,
     S::Controles,
     {"Scans the 120 target, measures its sharpness zones and lets the operator place its white edge in "
      "the measurement sheet.",
      "Numérise la mire 120, mesure ses zones de netteté et laisse l'opérateur placer son bord blanc dans "
      "la feuille de mesures."},
     {"Accepted when the white edge's offset is 0; Rejected otherwise. The log gives the offset; the "
      "result text stays empty. A scan without its picture ends it Rejected (\"Fail: unable to catch "
      "dib\").",
      "Accepté quand le décalage du bord blanc vaut 0 ; Rejeté sinon. Le journal donne le décalage ; le "
      "texte de résultat reste vide. Une numérisation sans son image le finit Rejeté (« Fail: unable to "
      "catch dib »)."}},
    {97, S::NonImplemente, BUT_INTERROMPU, AUCUN},
    {98,
     S::Controles,
     {"Scans the 36-exposure target, measures the black level on photo 34 and searches every other photo "
      "for black edges; the operator reviews the photos with edges.",
      "Numérise la mire de 36 vues, mesure le niveau du noir sur la photo 34 et cherche des bords noirs "
      "dans chaque autre photo ; l'opérateur revoit les photos à bords."},
     {"Accepted (\"OK\") when no photo has an edge beyond 1.5 % of its half width or half height (or no "
      "photo has edges); Rejected (\"Fail: Black Edge(s) detected\") otherwise, or (\"Fail: unable to "
      "catch dib\") when a photo is missing.",
      "Accepté (« OK ») quand aucune photo n'a de bord au-delà de 1,5 % de sa demi-largeur ou "
      "demi-hauteur (ou qu'aucune photo n'a de bords) ; Rejeté (« Fail: Black Edge(s) detected ») sinon, "
      "ou (« Fail: unable to catch dib ») quand une photo manque."}},
    {99, S::Controles, BUT_BORDS_NOIRS, VERDICT_BORDS_NOIRS},
    {100, S::Controles, BUT_BORDS_NOIRS, VERDICT_BORDS_NOIRS},
    {101, S::Controles, BUT_BORDS_NOIRS, VERDICT_BORDS_NOIRS},
    {102, S::Controles, BUT_BORDS_NOIRS, VERDICT_BORDS_NOIRS},
    {103,
     S::ToujoursAccepte,
     {"The developers' test: nothing to measure.", "Le test des développeurs : rien à mesurer."},
     {"Accepted at once.", "Accepté d'emblée."}},
    {104,
     S::ArretOperateur,
     {"Moves the filter disk endlessly between its reference and its three filter positions.",
      "Déplace le disque de filtres sans fin entre sa référence et ses trois positions de filtre."},
     {"The operator's Abort ends it Rejected (\"Aborted\").",
      "L'interruption par l'opérateur le finit Rejeté (« Aborted »)."}},
    {105,
     S::ArretOperateur,
     {"Runs the film motor forward and backward endlessly and appends each run's current (minimum, mean, "
      "maximum) to the files 135IntensityCW.txt and 135IntensityCCW.txt.",
      "Fait tourner le moteur du film en avant et en arrière sans fin et ajoute le courant de chaque "
      "marche (minimum, moyenne, maximum) aux fichiers 135IntensityCW.txt et 135IntensityCCW.txt."},
     {"It is never Accepted: the operator's Abort ends it (\"Aborted\"); an overtorque the scanner "
      "reports rejects it too (\"Fail: Overtorque during forward\").",
      "Il n'est jamais Accepté : l'interruption par l'opérateur le finit (« Aborted ») ; un surcouple "
      "signalé par le scanner le rejette aussi (« Fail: Overtorque during forward »)."}},
    {106, S::Mesure, BUT_INTENSITE_RESOLUTIONS, VERDICT_INTENSITE_RESOLUTIONS},
    {107, S::Mesure, BUT_INTENSITE_RESOLUTIONS, VERDICT_INTENSITE_RESOLUTIONS},
    {108, S::Mesure, BUT_INTENSITE_RESOLUTIONS, VERDICT_INTENSITE_RESOLUTIONS},
    {109, S::Mesure, BUT_INTENSITE_RESOLUTIONS, VERDICT_INTENSITE_RESOLUTIONS},
    {110,
     S::Mesure,
     {"Calibrates, acquires 145 lines of the 120 film at a fixed position and plots each pixel's mean, "
      "minimum and maximum over the lines: the CCD's noise.",
      "Calibre, acquiert 145 lignes du film 120 à une position fixe et trace la moyenne, le minimum et le "
      "maximum de chaque pixel sur les lignes : le bruit du CCD."},
     {"Accepted (\"Ok\") once plotted; Rejected (\"FAIL: Calibration error\") when the calibration "
      "fails.",
      "Accepté (« Ok ») une fois tracé ; Rejeté (« FAIL: Calibration error ») quand la calibration "
      "échoue."}},
}};

// Tells whether the position of each row agrees with the number written in it. The lookup by kind
// goes straight to an index and does not compare nGenre, so this agreement is what makes its
// answer right. Being constexpr, it can be evaluated by the compiler in the static_assert that
// follows, and a wrong table is found before the program exists. It looks at the numbers only: a
// row with the right number and the text of another kind would pass.
constexpr bool EnOrdre()
{
    // Kinds count from 1 and indexes from 0, hence the + 1: row 0 must hold kind 1 and row 109
    // kind 110. The cast turns the unsigned index into an int before the comparison with nGenre,
    // which avoids mixing signed and unsigned values. The first mismatch is enough to answer
    // false. A duplicated, skipped or swapped number is caught alike: with 14 and 15 exchanged,
    // the test at i = 13 finds 15 instead of 14 and stops there.
    for (std::size_t i = 0; i < AIDES.size(); ++i)
        if (AIDES[i].nGenre != static_cast<int>(i) + 1)
            return false;
    // Reached only after the whole table has been walked without a mismatch, so true means that
    // the numbers run from 1 to the table's size with no gap and no repeat.
    return true;
}
// Turns the order rule into a condition for building. Someone who adds a kind must raise NB_GENRES
// and append the row with the next number; doing only one of the two does not compile. Without
// this line a row inserted in the wrong place would go unnoticed and shift the help of the kinds
// after it by one, each test then showing the text of its neighbour.
static_assert(EnOrdre(), "one row per kind, in order");

} // namespace
} // namespace aide_procedures

// Gives a view of the whole table for callers that go through all the kinds. The span copies no
// row: it refers to the constant array, which lives as long as the program, so it can be kept, and
// its const elements cannot be changed through it. The rows come in order of kind, and the element
// at index i describes kind i + 1. Kinds without a procedure are included, so a caller that wants
// only the runnable ones has to filter on the verdict source.
std::span<const SAideProcedure> AideProcedures()
{
    // The array converts to a span that takes its length from the array type, so no separate count
    // can fall out of step with the table. The name has to be qualified because this function
    // stands outside the namespace; the unnamed namespace within is looked through automatically
    // in this source file, and no other file can reach AIDES by that name.
    return aide_procedures::AIDES;
}

// Finds the help of one kind in constant time, by index instead of a search. The caller must test
// for null, which is the answer to a number outside the table. A kind without a procedure is not
// such a case: 65, for example, gives a real row whose source is NonImplemente, so a non-null
// pointer does not mean that the test can be run. The pointer leads into the constant table, stays
// valid for the whole run, and must not be freed by the caller.
const SAideProcedure* AideProcedure(int genre)
{
    // Both ends are valid: 1 gives the first row and NB_GENRES the last, while 0, a negative
    // number or NB_GENRES + 1 gives null. The check must come before the index is formed. For 0
    // the subtraction below would give -1, which becomes a huge value once converted to
    // std::size_t, and operator[] of std::array is not required to check its argument.
    if (genre < 1 || genre > NB_GENRES)
        return nullptr;
    // The subtraction is done as an int, on a value already known to be at least 1, and only then
    // converted, so the index lies between 0 and NB_GENRES - 1. Kind 26, for instance, gives index
    // 25, the row numbered 26, as the compile-time check has established. It returns the address
    // of the row itself rather than of a copy, so two calls with the same kind give the same
    // pointer.
    return &aide_procedures::AIDES[static_cast<std::size_t>(genre - 1)];
}
