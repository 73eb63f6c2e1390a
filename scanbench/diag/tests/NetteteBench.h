#pragma once

#include "PositionsBench.h"

#include "diag/OutilMesure.h"

#include "toolbase/Cadrage.h"

#include "platform/profile.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

// A scanned sharpness target as the scan end finds it: a light ground, three zones of bars in the
// left third (top, middle and bottom, where the evaluation measures), two dark crosses one above the
// other, and the APS orientation mark in the right half.
struct CibleNettete
{
    int largeur = 1800;
    int hauteur = 1200;
    // Pixels over which each zone's bar edges ramp (1: a sharp edge), top, middle, bottom.
    std::array<int, 3> rampes{1, 1, 1};
    bool barres = true;
    std::vector<CPoint> croix;
    bool repereAps = true;
    // The whole picture turned round, as an APS film loaded the other way shows it.
    bool retournee = false;
};

// The bars' level at column x: period 16, dark 40 and light 200, each edge spread over `rampe`
// pixels (a box blur of that width).
inline unsigned char NiveauBarre(int x, int rampe)
{
    int clairs = 0;
    for (int k = 0; k < rampe; ++k)
        clairs += (x + 64 - k) % 16 < 8 ? 1 : 0;
    return static_cast<unsigned char>(40 + 160 * clairs / rampe);
}

inline std::unique_ptr<CDib> PeintCible(const CibleNettete& cible)
{
    std::unique_ptr<CDib> image = PlainPicture(cible.largeur, cible.hauteur, 180);
    const int l = cible.largeur;
    const int h = cible.hauteur;
    const auto pixel = [&](int x, int y, unsigned char niveau)
    {
        unsigned char* p = image->PixelPtrTopLeft(x, y);
        p[0] = p[1] = p[2] = niveau;
    };
    if (cible.barres)
        for (int zone = 0; zone < 3; ++zone)
            for (int y = zone * h / 3 + 10; y < (zone + 1) * h / 3 - 10; ++y)
                for (int x = 0; x < l / 3; ++x)
                    pixel(x, y, NiveauBarre(x, cible.rampes[std::size_t(zone)]));
    if (cible.repereAps)
        for (int y = 3 * h / 10; y < 7 * h / 10; ++y)
            for (int x = 6 * l / 10; x < 7 * l / 10; ++x)
                pixel(x, y, 60);
    for (const CPoint& centre : cible.croix)
        PaintCross(*image, centre.x, centre.y, 20);
    if (cible.retournee)
        image->Rotation_Multiple_90(e_Angle180);
    return image;
}

// The sharpness evaluations on the simulated scanner's bench: the scans put where the catches put
// them, the program's settings file and the tests' sections at hand.
class NetteteBench : public PositionsBench
{
  public:
    static constexpr int TABLE_SCAN = 3;

    // A running test with scans 0 and 1 (scan 1 gives the left third).
    CDiagnostic& Scanne(int id, const CibleNettete& scan0, const CibleNettete& scan1)
    {
        CDiagnostic& test = Running(id);
        test.SetPhoto(TABLE_SCAN, 0, PeintCible(scan0).release());
        test.SetPhoto(TABLE_SCAN, 1, PeintCible(scan1).release());
        return test;
    }
    CDiagnostic& Scanne(int id, const CibleNettete& cible) { return Scanne(id, cible, cible); }

    // The target's expected values of a topic ("135", "APS", "120") in the program's settings.
    std::string Attendue(const char* theme, const char* cle) const
    {
        const std::string file = bench.r.File("Parametres/scanbench.ini");
        platform::profile_flush(file);
        return platform::profile_read(file, std::string(theme) + "_TARGET_EXPECTED_VALUES", cle)
            .value_or("<absent>");
    }
    void Attend(const char* theme, const char* cle, double valeur) const
    {
        const std::string file = bench.r.File("Parametres/scanbench.ini");
        platform::profile_write(file, std::string(theme) + "_TARGET_EXPECTED_VALUES", cle,
                                std::to_string(valeur).c_str());
        platform::profile_flush(file);
    }
    void ConstantText(const CDiagnostic& test, const char* key, const char* value)
    {
        const std::string file = bench.Manager().Donne_FichierConstantes();
        platform::profile_write(file, test.Donne_NomSection(), key, value);
        platform::profile_flush(file);
    }
};
