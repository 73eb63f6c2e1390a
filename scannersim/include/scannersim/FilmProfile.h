#pragma once

#include <scannersim/SimCarrier.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace scannersim
{

enum class FilmMedium
{
    Negative,     // colour negative with an orange mask
    Positive,     // colour reversal film
    BlackAndWhite // silver film: dense in the infrared too
};

// One film as the simulated scanner sees it. Along the film the unit is the motor step (top):
// one line of the high scan; the film's first row sits at motor position `start`. Across it
// the unit is the CCD pixel of the high resolutions, counted from the first pixel of the line;
// the carrier's window (the CCD model's, 1350 to 4450 by default) shows the pictures, and the
// carrier opens onto the film's edges where the edge codes run (64 cells of 8 pixels from each
// edge) for the pre-prescan's wider line.
// Read from a small INI file (extension ".film"), each key over the defaults of its carrier:
//
//   [Film]     Carrier (135|APS|120|SLIDE), Medium (NEGATIVE|POSITIVE|BW), Frames, Start, Leader,
//              FrameLength, Gap, Trailer, Left, Width (film across), ImageHeight (picture across),
//              HalfFrames (0|1), Missing, Faint (frame indexes "3,7"), Base ("r,g,b" densities),
//              PictureDensity, DensitySpread, LeaderDensity (over the base across the whole film
//              before the first picture: 0 for an unexposed leader), Seed, ScanDrift (tops a scan finds
//              a frame moved on since the prescan for each frame after it to the film's last)
//   [Edge]     ProductClass, Specifier, ShortCodes (0|1), FirstFrame (135 DX codes);
//              FilmId, FrameCountCode (APS film identification); DxEdge (NEAR|FAR: the film edge that
//              carries the 135 DX tracks, FAR for a film turned over; long codes only), DxInterface
//              (pixels from that edge to the interface between the data and clock tracks, 96..416),
//              Blank (0|1: an edge the reader cannot read, no code on it)
//   [Magnetic] Date ("yy-mm-dd hh:mm" of the first frame, one minute more per frame),
//              PrintFormats ("C,H,P": the print format of each frame in turn); they go on the camera
//              track the scanner's head reads, unless CameraRecords is 0 (a camera that writes no
//              magnetic data: only the optical print-format marks tell the format)
//   [Defects]  Dust, Scratches, Seed, IrShiftAcross, IrShiftAlong (where the infrared channel sees
//              the film against the colour rows, pixels and tops); ScratchPass (the film's pass
//              through the carrier that scratches it, 0 never: the scratch shows from that pass on),
//              ScratchAlong, ScratchLength (tops from the film's first row), ScratchAcross (pixels from
//              the pictures' first pixel across), ScratchWidth (pixels)
//   [Slide]    Centre (motor position of the mount window's centre), WindowLength, WindowHeight,
//              Across (pixels from the carrier's window centre to the mount window's centre across the
//              line: a slide mounted off centre)
//   [Focus]    Best (focus encoder position 0..249 of the sharpest image)
//   [Target]   Start, Length (the focus target: where it runs along the film, in tops of the film's
//              travel since it was loaded), Crosses ("l,c,r": line pixels of each cross's first line at
//              magnification 1), Pitch (pixels from one line of a cross to the next), Density and
//              LineDensity (of the film around the lines and of the lines, over the base)
//   [Sharp]    CrossDistance (every picture is the sharpness chart: bars in its first third whose edges
//              the lens blurs, two crosses this many pixels apart across the film at magnification 1,
//              an orientation mark), Period (pixels of a pair of bars), Reversed (0|1: the film loaded
//              the other way round), WhiteEdge (120: rows of mask before a white edge, -1 for none)
//   [Chart]    Crosses (every picture is a dense ground, Ground its density over the base, with small
//              clear crosses: "along,across,along,across...", tops from the picture's top as the camera
//              exposed it and pixels from its first pixel across, for each cross's centre), Arm,
//              HalfThickness; Patches (flat patches over that ground: "along,across,length,height" for
//              each, its centre as the crosses' and its size), PatchDensities ("r,g,b" over the base for
//              each patch in turn), PatchStep (density every patch gains on each later frame)
//   [Grating]  Period (tops along the film of a dense and a clear bar: every picture carries bars across
//              the film, the pattern an encoder calibration times the lines by), Density (of the dense bars
//              over the base), Across ("begin,end": pixels from the picture's first pixel across where the
//              bars run; the whole picture by default)
//   [Borders]  Frames ("3,7": frames whose pictures the camera left with an unexposed border, as a gate
//              opened too wide leaves it), Widths (the border of each of those frames in turn: tops along,
//              pixels across, inside the picture on its four sides)
//   [Perforations] Distance (APS: pixels across from the pictures' far edge to the perforation marks, which
//              then lie that far under every picture instead of by the film's far edge)
//   [LedMark]  Along (tops from the film's first row to a dense bar across the pictures' width: the mark the
//              CCD band reads), Offset (tops from it to the bars across the film's two edge zones outside the
//              pictures, negative before it: the marks the carrier's LED bands read), Length (tops of each
//              bar along), Density (over the base)
//   [Sensito]  Patterns (a sensitometric strip instead of pictures: tops from the film's first row to each
//              pattern's yellow patch centre, "12000,40000"), Orientation (0|1: 1 runs the patterns
//              against the film's travel), UpDown (0|1: the strip turned over across), YellowLength
//              (tops), Patches ("dmin,ld,hd,dmax": tops from the yellow's centre to each patch's centre),
//              PatchLength (tops), PatchHeight (pixels across, centred on the film), DMin, Ld, Hd, DMax,
//              Yellow ("r,g,b" densities over the base), Code (the number printed in the identification
//              area), Identification ("begin,end": tops from the yellow's centre), Mark (tops from the
//              yellow's centre to the up-down mark), MarkAcross (pixels from the film's centre line to
//              the mark, towards the line's end), MarkDensity, SecondYellow ("tops,share": a weaker yellow
//              patch this many tops from the yellow's centre, its densities this share of the yellow's)
struct SensitoStrip
{
    enum Patch
    {
        DMin = 0,
        Ld = 1,
        Hd = 2,
        DMax = 3,
        Yellow = 4
    };
    // Tops from the film's first row to each pattern's yellow patch centre; no strip when empty.
    std::vector<int> patterns;
    bool reversed = false;
    bool upDown = false;
    // Eight tops a prescan row: the yellow patch is 129 rows long, the patches' centres 143, 1282, 576
    // and 281 rows from its centre, the identification 209 rows ending 110 rows before it.
    int yellowLength = 1032;
    std::array<int, 4> patches{1144, 10256, 4608, 2248};
    int patchLength = 800;
    int patchHeight = 1600;
    std::array<std::array<double, 3>, 5> densities{
        {{0.10, 0.12, 0.15}, {0.55, 0.60, 0.65}, {1.25, 1.35, 1.45}, {2.10, 2.00, 2.20}, {0.05, 0.10, 1.60}}};
    int code = 1;
    int identificationBegin = -2552;
    int identificationEnd = -880;
    int mark = 3600;
    int markAcross = 1240;
    double markDensity = 1.0;
    int secondYellow = 0;
    double secondYellowShare = 0.0; // none
};

// One patch of a linearity chart: its centre (tops along from the picture's top, pixels across from its
// first pixel), its size, and its densities over the base on the film's first frame.
struct ChartPatch
{
    double along = 0.0;
    double across = 0.0;
    double length = 0.0;
    double height = 0.0;
    std::array<double, 3> density{};
};

struct FilmProfile
{
    std::string name = "135-neg-24";
    SimCarrier carrier = SimCarrier::Film135;
    FilmMedium medium = FilmMedium::Negative;

    int frames = 24;
    int start = 0;
    double leader = 2400.0;
    double frameLength = 4032.0; // 36 mm
    // With the picture, 4224 tops: the 38 mm pitch of eight perforations, two of the edge code's
    // half frames of 264 prescan rows.
    double gap = 192.0;
    double trailer = 2400.0;
    // Tops a scan finds the film moved on since its prescan, for each frame between the scanned one and
    // the film's last: a long film slips on the transport. None by default.
    double scanDrift = 0.0;
    int left = 752;
    int width = 4296;       // 35 mm
    int imageHeight = 2946; // 24 mm
    bool halfFrames = false;
    std::vector<int> missing;
    std::vector<int> faint;
    std::array<double, 3> base{0.25, 0.55, 0.75};
    double pictureDensity = 0.8;
    double densitySpread = 0.25;
    double leaderDensity = 0.0;
    std::uint32_t seed = 1;

    int productClass = 19;
    int specifier = 5;
    bool shortCodes = false;
    int firstFrame = 1;
    std::uint32_t filmId = 123456789;
    int frameCountCode = 2;
    bool dxFarEdge = false;
    int dxInterface = 112; // 14 cells of the edge code
    bool blankEdge = false;

    std::array<int, 5> date{98, 4, 15, 10, 30}; // year (two digits), month, day, hour, minute
    std::vector<int> printFormats{1, 2, 3};     // 1 C, 2 H, 3 P
    bool cameraRecords = true;

    int dust = 24;
    int scratches = 3;
    std::uint32_t defectSeed = 7;
    int irShiftAcross = 0;
    int irShiftAlong = 0;
    // The scratch the carrier makes on one pass of the film (none when scratchPass is 0): a dark line
    // along the film, opaque in every layer.
    int scratchPass = 0;
    double scratchAlong = 3000.0;
    double scratchLength = 2000.0;
    double scratchAcross = 1400.0;
    double scratchWidth = 8.0;

    int slideCentre = 8200;
    int slideWindowLength = 3808; // 34 mm
    int slideWindowHeight = 2500; // 23 mm
    int slideAcross = 0;

    int bestFocus = 120;

    // The focus target: three crosses of 9 clear lines in dense film across the line at the film
    // position (dark lines of the density picture), their infrared twins 1150 tops further. None unless
    // a [Target] section gives its start.
    bool target = false;
    int targetStart = 0;
    int targetLength = 400;
    std::array<double, 3> targetCrosses{200.0, 1300.0, 2200.0};
    double targetPitch = 2.5;
    double targetDensity = 1.2;
    double targetLineDensity = 0.4;

    // The sharpness chart in every picture, when a [Sharp] section gives its cross distance.
    bool sharpChart = false;
    double sharpCrossDistance = 1000.0;
    double sharpPeriod = 16.0;
    bool sharpReversed = false;
    int sharpWhiteEdge = -1;

    // The cross chart of a calibration film in every picture, when a [Chart] section gives its crosses:
    // each centre along (tops from the picture's top) and across (pixels from its first pixel).
    std::vector<std::pair<double, double>> chartCrosses;
    double chartGround = 1.6;
    // Each cross's arms (pixels from its centre) and half thickness: a half-resolution scan still shows
    // the default cross a few pixels thick; a chart read on scans brought down to the prescan's size
    // needs thicker lines.
    int chartArm = 40;
    int chartHalfThickness = 3;
    // The linearity chart's patches over the ground, each frame's this much denser than the one before.
    std::vector<ChartPatch> chartPatches;
    double chartPatchStep = 0.0;

    // The encoder calibration's bars in every picture, when a [Grating] section gives their period:
    // dense then clear along the film from each picture's top, over [begin, end) across (end -1: to the
    // picture's last pixel).
    double gratingPeriod = 0.0;
    double gratingDensity = 1.2;
    std::array<int, 2> gratingAcross{0, -1};

    // Pictures with an unexposed border inside their four edges: the film's frame indexes and each
    // border's width (tops along, pixels across).
    std::vector<int> borderFrames;
    std::vector<int> borderWidths;

    // APS perforation marks this many pixels across under the pictures' far edge; by the film's far edge
    // when not given.
    std::optional<int> perforationDistance;

    // The LED-CCD target, when a [LedMark] section gives its place: a bar across the pictures' width and
    // bars across both edge zones `ledOffset` tops further along, each `ledLength` tops long.
    std::optional<double> ledAlong;
    double ledOffset = 0.0;
    double ledLength = 64.0;
    double ledDensity = 1.5;

    SensitoStrip sensito;
};

// The defaults of a carrier's film: "135-neg-24" for the 135 carrier, a 25-frame film for APS (its
// leader exposed, as dense as a picture), twelve 6x6 frames for 120 and one mounted positive for
// the slide carrier.
FilmProfile DefaultFilm(SimCarrier carrier = SimCarrier::Film135);

// Reads a film profile over the defaults of the carrier it names. False with a message naming the
// file, section and key for an unreadable file or a value that does not parse; the film is then
// left unchanged. Its name is the file's stem.
bool LoadFilmProfile(const std::filesystem::path& path, FilmProfile& film, std::string& error);

} // namespace scannersim
