#pragma once

#include "rasterlib/Dib.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace fxtest
{

struct Bgr
{
    int b;
    int g;
    int r;
    friend bool operator==(const Bgr&, const Bgr&) = default;
};

// A 24-bit bitmap whose pixel (x, y) (memory rows) is given by colour.
CDib bitmap24(int width, int height, const std::function<Bgr(int x, int y)>& colour);
CDib uni24(int width, int height, Bgr colour);
// Deterministic pseudo-random texture, the same for a given seed.
CDib bruit24(int width, int height, std::uint32_t seed);

Bgr pixel(const CDib& dib, int x, int y);
void affecte(CDib& dib, int x, int y, Bgr colour);
bool memesPixels(const CDib& a, const CDib& b);

// A fresh folder under the system temp folder, removed with its content at the end.
class DossierTemp
{
  public:
    DossierTemp();
    ~DossierTemp();
    DossierTemp(const DossierTemp&) = delete;
    DossierTemp& operator=(const DossierTemp&) = delete;

    const std::filesystem::path& chemin() const { return m_Chemin; }
    std::string fichier(const std::string& nom) const { return (m_Chemin / nom).string(); }
    // Writes text to nom (folders created as needed) and returns the full path.
    std::string ecrit(const std::string& nom, const std::string& texte) const;

  private:
    std::filesystem::path m_Chemin;
};

// Sets an environment variable for the scope, restoring the previous value after.
class VariableEnv
{
  public:
    VariableEnv(const char* nom, const std::string& valeur);
    ~VariableEnv();
    VariableEnv(const VariableEnv&) = delete;
    VariableEnv& operator=(const VariableEnv&) = delete;

  private:
    std::string m_Nom;
    bool m_Avait = false;
    std::string m_Ancienne;
};

} // namespace fxtest
