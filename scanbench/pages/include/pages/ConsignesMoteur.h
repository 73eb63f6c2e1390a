#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A motor setpoint: the gains and start of integration that drive the film
// motor at one speed of one scan configuration.
struct SConsigneMoteur
{
    std::int32_t resolution = -1; // resolution code, -1 for none
    std::int32_t consigne = -1;   // speed, -1 for none
    std::int32_t pwmInitial = 0;
    std::int32_t ki = 0;
    std::int32_t kp = 0;
    std::int32_t kd = 0;
    std::int32_t debutIntegration = 0;

    bool operator==(const SConsigneMoteur&) const = default;
};

// The motor page's setpoints, one key a record in one section of the
// settings file ("SCANHR_0250" = "PWM=40;KI=2000;KP=20;KD=300;DEBUTIT=12").
class CConsignesMoteur
{
  public:
    // The configurations' names by resolution code (1, 2, 4, 8); empty for another code.
    static std::string NomResolution(int resolution);

    void Affecte_Fichier(std::string section, std::string fichier);
    // The section's readable keys in file order; a key that cannot be read is skipped.
    void Lecture_INI();
    // The section rewritten with every record in table order.
    void Sauvegarde_INI() const;

    // The first record with both, or the empty record.
    SConsigneMoteur Donne_Consigne(int resolution, int consigne) const;
    int Donne_Index(int resolution, int consigne) const;
    void Remplace(int index, const SConsigneMoteur& consigne);
    void Ajoute(const SConsigneMoteur& consigne);
    // Removes the first match.
    void Supprime(int resolution, int consigne);
    std::vector<SConsigneMoteur> Donne_Consignes(int resolution) const;
    const std::vector<SConsigneMoteur>& Donne_Table() const { return m_Table; }
    void Vide() { m_Table.clear(); }

    // One key and its value; false when the key is not one of a record.
    static bool Lit(const std::string& cle, const std::string& valeur, SConsigneMoteur& consigne);
    static std::string Cle(const SConsigneMoteur& consigne);
    static std::string Valeur(const SConsigneMoteur& consigne);

  private:
    std::string m_Section;
    std::string m_Fichier;
    std::vector<SConsigneMoteur> m_Table;
};
