/*
 * Keeps the history of reference and control strips as INI sections in one folder, and derives a
 * CSV from it. A record is known by the number in its section name, and no count is stored:
 * numbering, finding the latest reference and pruning all rescan the sections. Initialise must
 * come first, since the folder and the history depth come from it. A Prepare method then gives a
 * strip or reference its number, and the save accepts it under that number alone. Saving a control
 * strip also prunes the history and rewrites the CSV.
 */
#include "sensito/SensitoFilmPersistency.h"

#include "rasterlib/Dib.h"
#include "toolbase/FonctionsChaines.h"
#include "toolbase/Ini.h"
#include "toolbase/IniLecture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

using namespace SensitoFilm;

namespace
{

constexpr const char* INCONNU = "Unknown";

// Patch 0 and channel 0 give DENSITY_DMin_R. The names come from NomPatch and NomCanal, so
// changing those would leave the densities already on file unread.
std::string CleDensite(int patch, int canal)
{
    return std::string("DENSITY_") + NomPatch(patch) + "_" + NomCanal(canal);
}

// The indexes n of the sections named prefixe + n + suffixe that hold a key.
std::vector<int> IndexSections(const std::string& fichier, const std::string& prefixe,
                               const std::string& suffixe)
{
    std::vector<int> index;
    CIniLecture ini(fichier.c_str());
    if (!ini.RechercheSections())
        return index;
    for (int s = 0; s < ini.Donne_NbSection(); ++s)
    {
        const std::string section = ini.Donne_Section(s);
        // The size test leaves at least one character for the number and keeps the two compares
        // from overlapping. REFERENCE_12_CORRECTION leaves "12", while REFERENCE_12_AIM fails on
        // the suffix.
        if (section.size() <= prefixe.size() + suffixe.size() ||
            section.compare(0, prefixe.size(), prefixe) != 0 ||
            section.compare(section.size() - suffixe.size(), suffixe.size(), suffixe) != 0)
            continue;
        const std::string chiffres =
            section.substr(prefixe.size(), section.size() - prefixe.size() - suffixe.size());
        // Nine digits at most, so std::stoi below cannot overflow an int: 999999999 still fits.
        if (chiffres.size() > 9 || chiffres.find_first_not_of("0123456789") != std::string::npos)
            continue;
        CIniLecture champs(fichier.c_str());
        if (champs.RechercheChamps(section.c_str()))
            index.push_back(std::stoi(chiffres));
    }
    return index;
}

std::vector<int> IndexControles(const std::string& fichier)
{
    return IndexSections(fichier, "CONTROL_STRIP_", "");
}

std::vector<int> IndexReferences(const std::string& fichier)
{
    return IndexSections(fichier, "REFERENCE_", "_CORRECTION");
}

// The next free number, 0 when there is none. Indexes 5, 6 and 9 give 10, so the gaps that pruning
// leaves at the low end are not filled again.
int PlusGrandPlusUn(const std::vector<int>& index)
{
    int n = 0;
    for (int i : index)
        n = std::max(n, i + 1);
    return n;
}

// The values go through text with six decimals, so a density read back is rounded to that
// precision.
void EcritDensites(CIni& ini, const Densites& densites, const std::string& section)
{
    for (int p = 0; p < NB_PATCHS; ++p)
        for (int c = 0; c < NB_CANAUX; ++c)
        {
            char texte[64];
            std::snprintf(texte, sizeof texte, "%f", densites[p][c]);
            ini.Affecte(texte, CleDensite(p, c).c_str(), section.c_str());
        }
}

// A missing key reads as 0.0, so an absent section gives all zeros and no error; callers that care
// must test for the section first.
Densites LitDensites(CIniLecture& ini, const std::string& section)
{
    Densites densites{};
    for (int p = 0; p < NB_PATCHS; ++p)
        for (int c = 0; c < NB_CANAUX; ++c)
            ini.Donne(&densites[p][c], CleDensite(p, c).c_str(), 0.0, section.c_str());
    return densites;
}

} // namespace

void CSensitoFilmPersistency::Initialise(const std::string& dossierHistorique,
                                         const std::string& fichierConstantes)
{
    m_strDossier = dossierHistorique;
    m_strFichierConstantes = fichierConstantes;
    CIniLecture ini(fichierConstantes.c_str(), "HISTORIQUE");
    // The number of control strips Elague keeps, 11 when the key is missing.
    ini.Donne(&m_nProfondeur, "PROFONDEUR", 11);
}

std::string CSensitoFilmPersistency::Donne_FichierReferences() const
{
    return (std::filesystem::path(m_strDossier) / "References.ini").string();
}

std::string CSensitoFilmPersistency::Donne_FichierControles() const
{
    return (std::filesystem::path(m_strDossier) / "Sensitos.ini").string();
}

std::string CSensitoFilmPersistency::Donne_FichierExport() const
{
    return (std::filesystem::path(m_strDossier) / "Sensito.csv").string();
}

// Despite the name, this is the next free number and not a count: once pruning has left strips 5
// to 15, it returns 16.
int CSensitoFilmPersistency::Donne_NbControles() const
{
    return PlusGrandPlusUn(IndexControles(Donne_FichierControles()));
}

// The lowest number is the oldest strip, because numbers are handed out in rising order. Returns
// -1 when there is no strip.
int CSensitoFilmPersistency::Donne_PlusAncienControle() const
{
    const std::vector<int> index = IndexControles(Donne_FichierControles());
    return index.empty() ? -1 : *std::min_element(index.begin(), index.end());
}

int CSensitoFilmPersistency::Donne_NbReferences() const
{
    return PlusGrandPlusUn(IndexReferences(Donne_FichierReferences()));
}

// Drops the picture of the previous measurement and takes the next free number. SauveReference
// compares that number again, so a reference prepared before another one was saved is refused.
void CSensitoFilmPersistency::PrepareReference(CSensitoFilmReference& reference) const
{
    reference.Affecte_ImageId(nullptr);
    reference.Affecte_Index(Donne_NbReferences());
}

void CSensitoFilmPersistency::PrepareControle(CSensitoFilmSensito& controle) const
{
    controle.Affecte_ImageId(nullptr);
    controle.Affecte_Index(Donne_NbControles());
}

// The correction section decides whether the reference exists. On false, the index has already
// been changed but the densities and corrections are still those of the previous load.
bool CSensitoFilmPersistency::ChargeReference(int index, CSensitoFilmReference& reference) const
{
    reference.Affecte_Index(index);
    const std::string fichier = Donne_FichierReferences();
    const std::string correction = FormateTexte("REFERENCE_%d_CORRECTION", index);
    CIniLecture ini(fichier.c_str());
    if (!ini.RechercheChamps(correction.c_str()))
        return false;
    const Densites corrections = LitDensites(ini, correction);
    const Densites vise = LitDensites(ini, FormateTexte("REFERENCE_%d_AIM", index));
    // The corrections must go in before the aim: Affecte_Densites subtracts 100 times the
    // correction to recover the measured value. With an aim of 120 and a correction of 0.05 it
    // stores 115; with stale corrections it would store something else.
    reference.Affecte_Corrections(corrections);
    reference.Affecte_Densites(vise);
    return true;
}

// With no reference on file the index becomes -1, which is also the return value, and the
// densities stay as they were.
int CSensitoFilmPersistency::ChargeDerniereReference(CSensitoFilmReference& reference) const
{
    const int index = Donne_NbReferences() - 1;
    reference.Affecte_Index(index);
    if (index >= 0)
        ChargeReference(index, reference);
    return index;
}

// True means that a reference was on file; it says nothing about whether its picture could be
// read.
bool CSensitoFilmPersistency::ChargeDerniereReferenceAvecImage(CSensitoFilmReference* reference) const
{
    if (!reference || Donne_NbReferences() == 0)
        return false;
    const int index = ChargeDerniereReference(*reference);
    auto image = std::make_unique<CDib>();
    image->ReadBMP(
        (std::filesystem::path(m_strDossier) / FormateTexte("Reference%d-Id.bmp", index)).string().c_str());
    reference->Affecte_ImageId(std::move(image));
    return true;
}

bool CSensitoFilmPersistency::SauveReference(const CSensitoFilmReference& reference) const
{
    const int index = reference.Donne_Index();
    // A number already on file is refused, so a saved reference is never overwritten and saving
    // the same one twice fails the second time.
    if (index != Donne_NbReferences())
        return false;
    CIni ini(Donne_FichierReferences().c_str(), eIniEcriture);
    EcritDensites(ini, reference.Donne_Corrections(), FormateTexte("REFERENCE_%d_CORRECTION", index));
    // Donne_Densites returns the aim, corrections included, which is what ChargeReference expects
    // to undo.
    EcritDensites(ini, reference.Donne_Densites(), FormateTexte("REFERENCE_%d_AIM", index));
    return true;
}

bool CSensitoFilmPersistency::ReferenceUtilisee(int index) const
{
    const std::string fichier = Donne_FichierControles();
    for (int n : IndexControles(fichier))
    {
        CIniLecture ini(fichier.c_str());
        int id = -1;
        // The default of -1 matches no saved reference, as those are numbered from 0.
        ini.Donne(&id, "REFERENCE_ID", -1, FormateTexte("CONTROL_STRIP_%d", n).c_str());
        if (id == index)
            return true;
    }
    return false;
}

bool CSensitoFilmPersistency::SauveControle(const CSensitoFilmSensito* controle) const
{
    if (!controle || controle->Donne_Index() != Donne_NbControles())
        return false;
    const std::string section = FormateTexte("CONTROL_STRIP_%d", controle->Donne_Index());
    CIni ini(Donne_FichierControles().c_str(), section.c_str(), eIniEcriture);
    ini.Affecte(controle->Donne_ReferenceId(), "REFERENCE_ID");
    ini.Affecte(controle->Donne_DateMesure().c_str(), "MEASURE_DATE");
    ini.Affecte(controle->Donne_DateTraitement().c_str(), "PROCESSING_DATE");
    ini.Affecte(controle->Donne_NouvelleChimie().c_str(), "NEW_CHEMICAL");
    ini.Affecte(controle->Donne_SurfaceTraitee(), "FILM_PRODUCTION");
    EcritDensites(ini, controle->Donne_Densites(), section);
    // Pruning comes after the new strip is written, so that the strip counts towards the depth and
    // its reference counts as used. The export comes last, to list the strips that were kept.
    Elague();
    Exporte(controle->Donne_Limites());
    return true;
}

// The names must match those MesurePatchs builds from the strip's own name and index, such as
// Sensito7-Id.bmp. Errors go to ec and are dropped, so a picture that is not there does not stop
// the pruning.
void CSensitoFilmPersistency::SupprimeImages(const char* nom, int index) const
{
    std::error_code ec;
    const std::filesystem::path dossier(m_strDossier);
    std::filesystem::remove(dossier / (nom + FormateTexte("%d-Id.bmp", index)), ec);
    std::filesystem::remove(dossier / (nom + FormateTexte("%d-ControlZones.jpg", index)), ec);
}

void CSensitoFilmPersistency::Elague() const
{
    const std::string controles = Donne_FichierControles();
    // With 13 strips and a depth of 11 this is 2, and the two lowest numbers go. At or below the
    // depth it is zero or negative, and the loop does not run.
    const int exces = static_cast<int>(IndexControles(controles).size()) - m_nProfondeur;
    for (int k = 0; k < exces; ++k)
    {
        const int plusAncien = Donne_PlusAncienControle();
        // Reached when the depth is negative: the excess is then larger than the number of strips.
        if (plusAncien < 0)
            break;
        CIni ini(controles.c_str(), eIniEcriture);
        ini.DeleteSectionComplete(FormateTexte("CONTROL_STRIP_%d", plusAncien).c_str());
        SupprimeImages("Sensito", plusAncien);
    }

    // A reference no remaining strip uses goes, with its pictures.
    const std::string references = Donne_FichierReferences();
    // Runs after the strips are pruned, so that a reference used by none but the strips just
    // removed goes in the same pass.
    for (int n : IndexReferences(references))
    {
        if (ReferenceUtilisee(n))
            continue;
        CIni ini(references.c_str(), eIniEcriture);
        ini.DeleteSectionComplete(FormateTexte("REFERENCE_%d_CORRECTION", n).c_str());
        ini.DeleteSectionComplete(FormateTexte("REFERENCE_%d_AIM", n).c_str());
        SupprimeImages("Reference", n);
    }
}

// Writes beside the real file and renames at the end, so a failed export leaves the previous CSV
// in place. The inner block closes the stream before the rename.
void CSensitoFilmPersistency::Exporte(const Limites& limites) const
{
    const std::string chemin = Donne_FichierExport();
    const std::string provisoire = chemin + ".tmp";
    {
        std::ofstream csv(provisoire, std::ios::trunc);
        if (!csv)
            return;
        char ligne[1024];
        csv << "Measurement limits\n";
        csv << "Measurement,Action,Control\n";
        for (int k = 0; k < NB_CRITERES; ++k)
        {
            std::snprintf(ligne, sizeof ligne, "%s, %d, %d\n", NomCritere(k), limites[NIVEAU_ACTION][k],
                          limites[NIVEAU_CONTROL][k]);
            csv << ligne;
        }
        csv << "Control strip,,,,,Reference,Aim,,,Correction,,,Dates,,Other\n";
        csv << ",Patch,R,G,B,Change,R,G,B,R,G,B,Measure,Processing,New Chemical,24 Exp.Equiv. Processed\n";

        const std::string controles = Donne_FichierControles();
        std::vector<int> index = IndexControles(controles);
        // Sections come in file order; sorting by number gives the rows in order of age and gives
        // the Change column its meaning.
        std::sort(index.begin(), index.end());
        std::optional<int> referencePrecedente;
        CSensitoFilmReference reference("", "");
        for (int n : index)
        {
            const std::string section = FormateTexte("CONTROL_STRIP_%d", n);
            CIniLecture ini(controles.c_str(), section.c_str());
            int referenceId = -1;
            int production = 0;
            std::string mesure, traitement, chimie;
            ini.Donne(&referenceId, "REFERENCE_ID", -1);
            ini.Donne(mesure, "MEASURE_DATE", INCONNU);
            ini.Donne(traitement, "PROCESSING_DATE", INCONNU);
            ini.Donne(chimie, "NEW_CHEMICAL", INCONNU);
            ini.Donne(&production, "FILM_PRODUCTION", 0);
            const Densites densites = LitDensites(ini, section);
            // A strip whose reference cannot be loaded gets no rows, and does not count as the
            // previous one for the Change column.
            if (!ChargeReference(referenceId, reference))
                continue;
            const Densites vise = reference.Donne_Densites();
            const Densites& corrections = reference.Donne_Corrections();
            // References 2, 2, 3 give YES, NO, YES; the first strip listed says YES because there
            // is nothing before it.
            const bool change = !referencePrecedente || *referencePrecedente != referenceId;
            referencePrecedente = referenceId;
            for (int p = 0; p < NB_PATCHS; ++p)
            {
                // A strip takes one row per patch, and the columns that hold for the whole strip
                // are filled on its first row alone. Each row still has the 16 fields of the
                // header above.
                const bool premiere = p == PATCH_DMIN;
                std::snprintf(ligne, sizeof ligne, "%s,%s,%f,%f,%f,%s,%f,%f,%f,%f,%f,%f,%s,%s,%s,%s\n",
                              premiere ? section.c_str() : "", NomPatch(p), densites[p][0], densites[p][1],
                              densites[p][2], premiere ? (change ? "YES" : "NO") : "", vise[p][0], vise[p][1],
                              vise[p][2], corrections[p][0], corrections[p][1], corrections[p][2],
                              premiere ? mesure.c_str() : "", premiere ? traitement.c_str() : "",
                              premiere ? chimie.c_str() : "",
                              premiere ? std::to_string(production).c_str() : "");
                csv << ligne;
            }
        }
        // Forces the buffered text out, so that a full disk shows in the stream's state before the
        // old file is replaced.
        csv.flush();
        if (!csv)
        {
            std::error_code ec;
            std::filesystem::remove(provisoire, ec);
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(provisoire, chemin, ec);
    if (ec)
        std::filesystem::remove(provisoire, ec);
}
