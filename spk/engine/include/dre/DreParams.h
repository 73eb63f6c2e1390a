#pragma once
// Parameter ids and parameter records of the engine's five variants.
//
// An id's high byte selects the variant (0xF1: the fill settings shared by the
// variants that fill); bit 0x100 marks an int value, its absence a float. The
// id types below refuse, at compile time, an id of the other kind, and
// DreParam refuses a value of the wrong type, so a list handed to
// DRE_set_params always carries what each id expects.

// An id that carries an int (bit 0x100 set).
struct DreIntParam
{
    int id;
    consteval DreIntParam(int value) : id(value)
    {
        if ((value & 0x100) == 0)
            throw "an int parameter id has bit 0x100 set";
    }
};

// An id that carries a float (bit 0x100 clear); handed over as a double.
struct DreFloatParam
{
    int id;
    consteval DreFloatParam(int value) : id(value)
    {
        if ((value & 0x100) != 0)
            throw "a float parameter id has bit 0x100 clear";
    }
};

// One (id, value) pair of a parameter list.
struct DreParam
{
    int id;
    int intValue;
    double floatValue;

    constexpr DreParam(DreIntParam param, int value) : id(param.id), intValue(value), floatValue(0.0) {}
    constexpr DreParam(DreFloatParam param, double value) : id(param.id), intValue(0), floatValue(value) {}
    DreParam(DreIntParam, double) = delete;

    constexpr bool carriesInt() const { return (id & 0x100) != 0; }
};

// Dust (variant 0).
inline constexpr DreIntParam DRE_DUST_POLARITY{0x1101};
inline constexpr DreIntParam DRE_DUST_DARK_THRESHOLD{0x1102};
inline constexpr DreIntParam DRE_DUST_LIGHT_THRESHOLD{0x1103};
inline constexpr DreIntParam DRE_DUST_FILTER_SIZE{0x1104};
inline constexpr DreIntParam DRE_DUST_EROSION_SIZE{0x1108};
inline constexpr DreIntParam DRE_DUST_EROSION_PIXELS{0x1109};
inline constexpr DreIntParam DRE_DUST_DARK_ADAPTATION{0x110A};
inline constexpr DreIntParam DRE_DUST_LIGHT_ADAPTATION{0x110B};
inline constexpr DreIntParam DRE_DUST_DILATION_FACTOR{0x110C};
inline constexpr DreIntParam DRE_DUST_PRESET{0x11F0};
inline constexpr DreIntParam DRE_DUST_AVG_COUNT{0x11FF};
inline constexpr DreFloatParam DRE_DUST_AVG_RATIO{0x1205};
inline constexpr DreFloatParam DRE_DUST_DARK_STDDEV{0x1206};
inline constexpr DreFloatParam DRE_DUST_LIGHT_STDDEV{0x1207};

// Red-eye (variant 1).
inline constexpr DreIntParam DRE_EYE_RESERVED{0x2101};
inline constexpr DreIntParam DRE_EYE_COUNT{0x2103};
inline constexpr DreIntParam DRE_EYE_KEEP_ALL{0x2104};
inline constexpr DreIntParam DRE_EYE_SENSITIVITY{0x2105};
inline constexpr DreIntParam DRE_EYE_WINDOW{0x2106};
inline constexpr DreIntParam DRE_EYE_CENTRE_WEIGHT{0x2107};
inline constexpr DreIntParam DRE_EYE_PERCENTILE{0x2108};
inline constexpr DreFloatParam DRE_EYE_RATIO{0x2202};
inline constexpr DreFloatParam DRE_EYE_INNER_FACTOR{0x2209};
inline constexpr DreFloatParam DRE_EYE_EDGE_FACTOR{0x220A};

// Scratch (variant 2).
inline constexpr DreIntParam DRE_SCRATCH_TYPE{0x3101};
inline constexpr DreIntParam DRE_SCRATCH_THICKNESS{0x3103};
inline constexpr DreIntParam DRE_SCRATCH_LENGTH{0x3104};
inline constexpr DreIntParam DRE_SCRATCH_DILATION_FACTOR{0x3108};
inline constexpr DreIntParam DRE_SCRATCH_DARK_THRESHOLD{0x3109};
inline constexpr DreIntParam DRE_SCRATCH_LIGHT_THRESHOLD{0x310A};
inline constexpr DreIntParam DRE_SCRATCH_DARK_ADAPTATION{0x310B};
inline constexpr DreIntParam DRE_SCRATCH_LIGHT_ADAPTATION{0x310C};
inline constexpr DreIntParam DRE_SCRATCH_FILTER_SIZE{0x310D};
inline constexpr DreIntParam DRE_SCRATCH_FIX_MODE{0x310F};
inline constexpr DreIntParam DRE_SCRATCH_EROSION_SIZE{0x3110};
inline constexpr DreIntParam DRE_SCRATCH_EROSION_PIXELS{0x3111};
inline constexpr DreFloatParam DRE_SCRATCH_ANGLE{0x3202};
inline constexpr DreFloatParam DRE_SCRATCH_STDDEV{0x3205};
inline constexpr DreFloatParam DRE_SCRATCH_STDDEV_LO{0x3206};
inline constexpr DreFloatParam DRE_SCRATCH_STDDEV_HI{0x3207};
inline constexpr DreFloatParam DRE_SCRATCH_AVG_RATIO{0x320E};

// Hue range (variant 3).
inline constexpr DreIntParam DRE_HUE_LOW{0x4101};
inline constexpr DreIntParam DRE_LIGHT_LOW{0x4102};
inline constexpr DreIntParam DRE_SAT_LOW{0x4103};
inline constexpr DreIntParam DRE_HUE_HIGH{0x4104};
inline constexpr DreIntParam DRE_LIGHT_HIGH{0x4105};
inline constexpr DreIntParam DRE_SAT_HIGH{0x4106};
inline constexpr DreIntParam DRE_HUE_DILATION{0x4107};
inline constexpr DreIntParam DRE_HUE_FILL_WIDTH{0x4108};
inline constexpr DreIntParam DRE_HUE_FILL_HEIGHT{0x4109};
inline constexpr DreIntParam DRE_HUE_FILL_PIXELS{0x410A};
inline constexpr DreIntParam DRE_HUE_SENSITIVITY{0x410B};
inline constexpr DreIntParam DRE_HUE_PEAK_LIMIT{0x410C};
inline constexpr DreIntParam DRE_HUE_VALLEY_A{0x410E};
inline constexpr DreIntParam DRE_HUE_VALLEY_B{0x410F};
inline constexpr DreIntParam DRE_HUE_VALLEY_C{0x4110};
inline constexpr DreIntParam DRE_HUE_VALLEY_D{0x4111};
inline constexpr DreIntParam DRE_HUE_PERCENTILE{0x4112};
inline constexpr DreIntParam DRE_HUE_BORDER_PERCENT{0x4113};
inline constexpr DreIntParam DRE_HUE_MIN_BORDER{0x4114};
inline constexpr DreIntParam DRE_HUE_BORDER_PERCENTILE{0x4115};
inline constexpr DreIntParam DRE_HUE_EROSION_STEPS{0x4116};
inline constexpr DreIntParam DRE_HUE_RAMP_WIDTH{0x4117};
inline constexpr DreFloatParam DRE_HUE_PEAK_WEIGHT{0x420D};

// Band (variant 4).
inline constexpr DreIntParam DRE_BAND_MODE{0x5101};
inline constexpr DreIntParam DRE_BAND_CHANNELS{0x5102};
inline constexpr DreIntParam DRE_BAND_DIRECTION{0x5103};
inline constexpr DreIntParam DRE_BAND_WIDTH{0x5104};
inline constexpr DreIntParam DRE_BAND_LENGTH{0x5105};
inline constexpr DreIntParam DRE_BAND_SENSITIVITY{0x5106};
inline constexpr DreIntParam DRE_BAND_DILATION{0x5107};
inline constexpr DreIntParam DRE_BAND_FIX_MODE{0x5108};

// Fill settings of every variant that fills.
inline constexpr DreIntParam DRE_EROSION_WINDOW_WIDTH{0xF101};
inline constexpr DreIntParam DRE_EROSION_WINDOW_HEIGHT{0xF102};
inline constexpr DreIntParam DRE_EROSION_PIXELS{0xF103};

// Dust parameters; also what DRE_get_preset fills.
struct DreDustParams
{
    int polarity; // 0 dark, 1 light, 2 both
    int darkThreshold;
    int lightThreshold;
    int darkAdaptation; // percent of the local mean, -1 off
    int lightAdaptation;
    int filterSize;
    float avgRatio;
    float darkStdDev;
    float lightStdDev;
    int dilationFactor;
    int fillWidth;
    int fillHeight;
    int fillPixels;
    int avgCount;
};
static_assert(sizeof(DreDustParams) == 56);

struct DreEyeParams
{
    int reserved;
    float ratio;
    int blobCount;
    int keepAll;
    int sensitivity;
    int centreWeight;
    float percentile; // -1 off
    int windowSize;
    int halfSize;
    float innerFactor;
    float edgeFactor;
    int targetHalfSize;
    float level; // working red ratio level
};
static_assert(sizeof(DreEyeParams) == 52);

struct DreScratchParams
{
    int type;
    float angle; // degrees
    int thickness;
    int length;
    float stdDev;
    float stdDevLow;
    float stdDevHigh;
    int dilationFactor;
    int darkThreshold;
    int lightThreshold;
    int darkAdaptation;
    int lightAdaptation;
    int filterSize;
    float avgRatio;
    int fixMode; // 1 fill, 2 median replacement
    int fillWidth;
    int fillHeight;
    int fillPixels;
};
static_assert(sizeof(DreScratchParams) == 72);

struct DreHueParams
{
    int hueLow;   // degrees
    int lightLow; // percent
    int satLow;
    int hueHigh;
    int lightHigh;
    int satHigh;
    int dilation;
    int fillWidth;
    int fillHeight;
    int fillPixels;
    int sensitivity;
    int peakLimit;
    double peakWeight;
    int valleyA; // valley membership corners
    int valleyB;
    int valleyC;
    int valleyD;
    int percentile;
    int borderPercent;
    int minBorder;
    int borderPercentile;
    int erosionSteps;
    int rampWidth;
    int lowThreshold; // strength thresholds found by the detection
    int highThreshold;
};

struct DreBandParams
{
    int mode;
    int channels;
    int direction; // 1 rows, 2 columns, -1 by the region's shape
    int width;     // expected band width, -1 unknown
    int length;    // expected band length, -1 unknown
    int sensitivity;
    int dilation;
    int fixMode; // 1 neighbour fill, 2 directional fill
    int fillWidth;
    int fillHeight;
    int fillPixels;
    int blurWidth;
    int blurHeight;
    int startLevel;
    double decay;
    int minSmoothing;
    double profileMargin;
    double minPeak;
    double widthFromExpected;
    double widthFromLength;
    double footLevel;
    double lengthFromExpected;
    double lengthFromLine;
    double crossLevel;
};
