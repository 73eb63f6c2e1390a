#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The engine's state: its image buffers, the open order and strip, and the images
// appended to the strip. One engine per loaded library; every call locks it.
class MoteurEyeTech
{
  public:
    static MoteurEyeTech& instance();

    int initialise();
    int termine();
    int configureDossier(const char* folder);
    int creeTampon(int width, int height, int* lineLength, int* linesPerBlock, int* blockCount);
    int blocs(int buffer, unsigned short** blocks);
    int libereTampon(int buffer);
    int ouvreOrdre(int kind);
    int fermeOrdre();
    int ouvreBande();
    int fermeBande();
    int ajouteImage(int buffer);
    int verifieImage(int number, int* status);
    int rendu(int portrait, int buffer, int number, unsigned char* bits);

  private:
    struct Tampon
    {
        int largeur = 0;
        int hauteur = 0;
        int longueurLigne = 0;
        int lignesParBloc = 0;
        std::vector<std::vector<unsigned short>> blocs;
        int numero = 0; // non-zero once appended: the engine owns it

        unsigned short valeur(int plane, int x, int y) const;
    };

    Tampon* tampon(int buffer);
    void oublieImages();

    std::mutex m_Verrou;
    bool m_bInitialise = false;
    std::string m_Dossier;
    bool m_bOrdre = false;
    bool m_bBande = false;
    std::map<int, std::unique_ptr<Tampon>> m_Tampons;
    // Image number -> buffer of the images of the current strip.
    std::map<int, int> m_Images;
    int m_DernierTampon = 0;
    int m_DernierNumero = 0;
};
