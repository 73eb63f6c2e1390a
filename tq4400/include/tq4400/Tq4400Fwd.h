#pragma once
// Forward declarations of the driver's classes and records, for code that only passes them around by
// pointer or reference and so need not see their headers.

#include <cstdint>

// Runtime: tracer, version record, allocation tracker, loop thread, log and status decoders.
class CAllocationTracker;
class CBoucleThread;
class CScannerTq4400Log;
class CScannerTq4400Status;
class CSmartVersion;
class CTracer;

// Device link and low-level command set.
class CScannerAbstrait;
class CScannerTq4400BasNiveau;
class CTQScsiEmbarque;
class TrafficRecorder;
enum class eCommande : std::uint8_t;
enum class eSens : std::uint8_t;
struct SCommande;
struct SDeviceRecord;
struct SErreurPosition;
struct SErreurScanner;
struct SFenetreSumG;
struct SRegistreAdc;
struct SRegistreSpi;
struct SScannerModel;
struct STailleDib;
struct TimingsCCD;

// Scanner object: lamp, parameter set.
class CGestionDonnees;
class CLamp;
struct SStatusLampe;

// Film carriers.
class CPasseVue;
class CParamPasseVue;

// Driver interface.
struct ZSCANScannerInfo;
