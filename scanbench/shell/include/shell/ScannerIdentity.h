#pragma once

#include "shell/IdentityComponent.h"

#include <array>
#include <memory>
#include <string>

class CFichierTexte;
class CPartNumber;
class CSerialNumber;
class CVersionNumber;

// The identity of one scanner: part, serial and version numbers of its 22
// components, lens focal lengths, wedge, optical distances and safety
// results; written at the head of the diagnostic file, checked before a
// diagnostic run and printed in the report.
class CScannerIdentity
{
  public:
    // The kind of the field a failed check names.
    enum eGenreChamp
    {
        CHAMP_NUMERO_SERIE = 0,
        CHAMP_NUMERO_PIECE = 1,
        CHAMP_NUMERO_VERSION = 2,
        CHAMP_FOCALE_RGB = 3,
        CHAMP_FOCALE_CODE_BARRE = 4,
        CHAMP_COIN = 5,
        CHAMP_DISTANCE_CCD_FILM = 6,
        CHAMP_DISTANCE_CCD_OBJECTIF = 7,
    };

    static constexpr int NB_COLONNES_MAX = 50;

    CScannerIdentity();
    ~CScannerIdentity();
    CScannerIdentity(const CScannerIdentity&) = delete;
    CScannerIdentity& operator=(const CScannerIdentity& other);

    // Every component back to its default text, the values to their defaults.
    void Reinitialise();

    void Sauvegarde(CFichierTexte& file);
    void Lecture(CFichierTexte& file);
    // The text after the key's first line and one separator, up to the next ';'.
    static std::string Lecture_Valeur(CFichierTexte& file, const std::string& key);

    // "Scanner_" and the scanner's serial number; a character other than a
    // digit or '-' becomes '_', so the name stays one file name.
    std::string Donne_NomScanner();

    // Stops at the first failing field, whose message, kind, component and
    // sub-field the getters below then give.
    bool EstValide();
    const std::string& Donne_Message() const { return m_Message; }
    int Donne_GenreChampEchec() const { return m_GenreEchec; }
    int Donne_ComposantEchec() const { return m_ComposantEchec; }
    int Donne_SousChampEchec() const { return m_SousChampEchec; }

    // One printed line per call, an empty text at the end (which resets the walk).
    std::string Donne_TexteImpression();
    void ReinitialiseImpression();
    // Raises widths[i] to the length + 1 of the line's i-th ';'-separated
    // field, for the first count fields (at most NB_COLONNES_MAX).
    static void MesureColonnes(const std::string& line, int* widths, int count);

    // Null where the component has no such number.
    CPartNumber* Donne_NumeroPiece(int component) const;
    CSerialNumber* Donne_NumeroSerie(int component) const;
    CVersionNumber* Donne_NumeroVersion(int component) const;

    float m_FocaleRGB = 59.7f;
    float m_FocaleCodeBarre = 51.0f;
    float m_CoinInitial = 1.9f;
    float m_CoinActuel = 1.9f;
    float m_DistanceCcdFilm = 233.0f;
    float m_DistanceCcdObjectif = 155.0f;
    int m_ContinuiteMasse = 0;
    int m_CourantMoteurAps = 0;
    bool m_RigiditeElectrique = false;

  private:
    bool Echec(int genre, int composant, int sousChamp, std::string message);

    std::string m_Message;
    int m_GenreEchec = 0;
    int m_ComposantEchec = 0;
    int m_SousChampEchec = 0;
    std::array<std::unique_ptr<CPartNumber>, NB_COMPOSANTS_IDENTITE> m_Pieces;
    std::array<std::unique_ptr<CSerialNumber>, NB_COMPOSANTS_IDENTITE> m_Series;
    std::array<std::unique_ptr<CVersionNumber>, NB_COMPOSANTS_IDENTITE> m_Versions;
    int m_CurseurImpression = 0;
    int m_EtapeImpression = 0;
};
