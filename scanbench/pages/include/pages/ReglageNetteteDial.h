#pragma once

#include "pages/ReglageNetteteThread.h"

#include "rasterlib/Dib.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The live sharpness view: the worker acquires lines again and again; each drawing realigns the
// three colour rows, shows 50 lines of the chosen colour through its look-up table, and measures
// the sharpness of the left, centre and right parts against the best figure seen.
class CReglageNetteteDial
{
  public:
    static constexpr unsigned IDD = 164;
    static constexpr UINT WM_ERREUR_THREAD = 0x8101;
    static constexpr std::uintptr_t ID_TIMER = 1000;
    static constexpr unsigned PERIODE_TIMER_MS = 1000;
    static constexpr int LARGEUR = 2688;
    static constexpr int HAUTEUR = 50;
    static constexpr int POSITION_MIN = 32;
    static constexpr int POSITION_MAX = 480;
    static constexpr int HAUTEUR_PROFIL = 255;
    static constexpr COLORREF FOND = 0xF0F0F0;
    enum eCouleur
    {
        ROUGE,
        VERT,
        BLEU
    };

    struct SPartie
    {
        std::unique_ptr<CDib> profil; // its graph, a third of the width x 255
        double nettete = 0;
        double meilleure = 0;
        std::string texte; // "%.2f"
        // The part of the bar filled: figure over best, 0 without a best.
        double Barre() const { return meilleure > 0 ? nettete / meilleure : 0; }
    };
    // Starts (true) or stops timer 1000 of the dialog's window.
    using Minuterie = std::function<void(bool marche)>;

    explicit CReglageNetteteDial(CScannerTq4400* scanner);
    // Stops the worker and waits for its end.
    ~CReglageNetteteDial();

    void Affecte_TimingsCCD(const TimingsCCD& timings) { m_Timings = timings; }
    void Affecte_ReglagesADC(const GainsADC& gains) { m_Gains = gains; }
    void Affecte_TaillePM(std::uint32_t nbLignes, std::uint32_t tailleLigne);
    void Affecte_Decalages(std::uint32_t debut, std::uint32_t rouge, std::uint32_t vert, std::uint32_t bleu);
    void Affecte_Minuterie(Minuterie minuterie) { m_Minuterie = std::move(minuterie); }

    // "Lancer": the worker runs with the records and warns this window.
    void OnLancer(HWND fenetre);
    void OnStopper();
    // The worker failed: idle again, its text shown here.
    void OnErreurThread();
    void OnPositions(int rouge, int vert, int bleu);
    void OnCouleur(int couleur);
    // One drawing from the worker's buffer; false when there was none to draw from.
    bool Dessine();
    // One drawing from a buffer of the acquisition's words (realigned in place).
    void DessineTampon(std::vector<std::uint8_t>& tampon);

    // Word k takes each colour field from the word its delay in lines (and the pixels at the start)
    // further on, while one of them is inside; the lines usable after it.
    static std::uint32_t Realigne(std::uint32_t* mots, std::size_t nbMots, std::uint32_t debut,
                                  const std::array<std::uint32_t, 3>& decalages, std::uint32_t tailleLigne);
    static std::vector<int> Lut(int couleur, int position);
    // The figure of a part of the display and its profile graph.
    double MesureNettete(int partie, CDib& graphe) const;

    bool m_Moyenne = false; // "Travailler sur la moyenne"
    int Donne_Couleur() const { return m_Couleur; }
    bool EstEnMarche() const { return m_Thread.EstEnMarche(); }
    const CDib& Donne_Affichage() const { return m_Affichage; }
    const std::array<SPartie, 3>& Donne_Parties() const { return m_Parties; }
    const std::array<int, 3>& Donne_Positions() const { return m_Positions; }
    CReglageNetteteThread& Donne_Thread() { return m_Thread; }

  private:
    void Affiche(std::vector<std::uint8_t>& tampon);
    void Mesure();
    void AfficheNettete(int partie, double nettete);

    CDib m_Affichage;
    bool m_LutPrete = false;
    std::uint32_t m_Debut = 0;
    std::array<std::uint32_t, 3> m_Decalages{};
    std::array<std::vector<int>, 3> m_Luts;
    std::array<int, 3> m_Positions{POSITION_MIN, POSITION_MIN, POSITION_MIN};
    int m_Couleur = VERT;
    std::uint32_t m_NbLignes = 0;
    std::uint32_t m_TailleLigne = 0;
    GainsADC m_Gains{};
    TimingsCCD m_Timings{};
    std::array<SPartie, 3> m_Parties;
    Minuterie m_Minuterie;
    CReglageNetteteThread m_Thread;
};
