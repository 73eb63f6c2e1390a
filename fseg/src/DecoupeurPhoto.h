#pragma once
// Finds the photos along a prescanned strip: one brightness value per row,
// a step convolution, edge, length and gap scores, then the best photo of
// the strip and recursively the best photo of each region left beside it.

#include "SPhotoDecoupe.h"
#include "StripImage.h"
#include "fseg/ParamDecoup.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fseg
{

// Processing flags (m_dwTypeTraitement).
constexpr uint32_t DPTT_DECADRAGE_VLS = 0x1;
constexpr uint32_t DPTT_FRAME_POSITIONS = 0x10;
constexpr uint32_t DPTT_PHOTOS_OUBLIEES = 0x100;

constexpr int MAX_FRAME_POSITIONS = 40;

enum class SearchMode
{
    Fine,
    Coarse
};

// Smallest and mean quality of the photos of one search.
struct QualityStats
{
    double fQualiteMin = 0.0;
    double fQualiteMoy = 0.0;
};

class DecoupeurPhoto
{
  public:
    DecoupeurPhoto() = default;
    virtual ~DecoupeurPhoto() = default;

    // Profile, weights, convolution and normalisers for a strip and parameter set.
    void prepare(const StripImage& strip, bool mediaAsIs, const ParamDecoup& param);
    // The main search on the prepared strip; out receives the photos in strip order.
    // False when nothing is found (out is then empty).
    bool search(const ParamDecoup& param, std::vector<SPhotoDecoupe>& out, SearchMode mode,
                int32_t nominalLength, QualityStats* stats);
    // Tries each film-size ratio with the coarse search and keeps the best mean
    // quality: the ratio's index, or -1 when none qualified. The height is only logged.
    int chooseFilmSize(const StripImage& strip, bool mediaAsIs, const ParamDecoup& param,
                       int32_t nominalLength, int32_t nominalHeight, const float* ratios);

    void setFramePositions(int count, const int32_t* rows);
    int frameCount() const { return m_APSNbFrames; }
    void setTypeTraitement(uint32_t flags) { m_dwTypeTraitement = flags; }
    uint32_t typeTraitement() const { return m_dwTypeTraitement; }
    int indexTailleFilm() const { return m_IndexTailleFilm; }

    // Clean-up passes of the fine search, on a list in strip order.
    void insertForgottenPhotos(std::vector<SPhotoDecoupe>& photos) const;
    void bringToLength(std::vector<SPhotoDecoupe>& photos, int32_t nominalLength) const;
    void reframe(std::vector<SPhotoDecoupe>& photos) const;

    // What preparation computed, for inspection.
    const std::vector<double>& profile() const { return m_Profil; }
    const std::vector<double>& weights() const { return m_Poids; }
    const std::vector<double>& convolution() const { return m_Convolution; }
    int64_t convolvedLength() const { return m_N; }
    int64_t finFilm() const { return m_FinFilm; }
    // Edge score at a convolved index, side 1 a photo begins, side 2 it ends.
    double edgeScore(int64_t index, int side) const;
    double bellScore(double value, double nominal) const;

  private:
    struct Region
    {
        int64_t begin;
        int64_t end;
        int direction; // 0 after a known photo, 1 before it
        bool operator==(const Region&) const = default;
    };

    // Best total of a search so far, with where it lies and its parts.
    struct Candidate
    {
        double total = 0.0;
        int64_t begin = 0;
        int64_t end = 0;
        double db = 0.0, gs = 0.0, lg = 0.0, df = 0.0;

        void keep(int64_t b, int64_t e, double begins, double gap, double length, double ends)
        {
            begin = b, end = e, db = begins, gs = gap, lg = length, df = ends;
        }
    };

    bool tooShort() const;
    void buildScores();
    double weightFloatThird(int64_t index) const;
    double weightDoubleThird(int64_t index) const;
    template <int64_t step> void scanFirst(Candidate& best) const;
    template <int64_t step> void scanAfter(int64_t regionBegin, int64_t regionEnd, Candidate& best) const;
    template <int64_t step> void scanBefore(int64_t regionBegin, int64_t regionEnd, Candidate& best) const;
    double firstPhoto(SearchMode mode, int64_t& begin, int64_t& end) const;
    double nextPhoto(int64_t regionBegin, int64_t regionEnd, int direction, SearchMode mode, int64_t& begin,
                     int64_t& end) const;
    void addPhotos(int64_t regionBegin, int64_t regionEnd, int direction, SearchMode mode);
    bool placeOnKnownPositions(std::vector<SPhotoDecoupe>& out, int32_t nominalLength) const;
    void logParameters() const;
    void replaceByKnownPositions(std::vector<SPhotoDecoupe>& photos) const;
    void appendPhoto(int64_t begin, int64_t end, double quality);

    StripImage m_Strip;
    bool m_bMediaTelQuel = false;
    ParamDecoup m_Param{};
    std::vector<SPhotoDecoupe> m_Photos;
    std::vector<double> m_Noyau;
    std::vector<double> m_Convolution;
    std::vector<double> m_ScoreFin;   // E
    std::vector<double> m_ScoreDebut; // B
    std::vector<double> m_ScoreLongueur;
    std::vector<double> m_ScoreInter;
    std::vector<double> m_Profil;
    std::vector<double> m_Poids;
    double m_NormFront = 0.0;
    double m_NormCloche = 0.0;
    int64_t m_N = 0;
    int64_t m_FinFilm = 0;
    int m_APSNbFrames = 0;
    std::array<int32_t, MAX_FRAME_POSITIONS> m_Positions{};
    uint32_t m_dwTypeTraitement = 0;
    int m_IndexTailleFilm = -1;

    // Derived from the current parameter set at each search.
    int64_t m_Shift = 0; // convolved index to strip row
    int64_t m_LMin = 0;
    int64_t m_LMax = 0;
    // Edge scores already clamped and weighted: the first-photo search's
    // (clamped to 0..1000, single-precision third) and the next-photo search's.
    std::vector<double> m_FinPremiere, m_DebutPremiere;
    std::vector<double> m_FinSuivante, m_DebutSuivante;
};

} // namespace fseg
