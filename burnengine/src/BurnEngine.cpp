#include "BurnEngine.h"

#include "Kit.h"

#include "platform/system_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace burnengine
{
namespace
{

constexpr std::size_t kVolumeLength = 11;
constexpr auto kWatchPeriod = std::chrono::milliseconds(20);
constexpr unsigned char kNoDevice = 255;
constexpr int kStartAttempts = 20;
constexpr auto kStartRetry = std::chrono::milliseconds(100);
constexpr int kProducerPolls = 250;
constexpr auto kWorkerSettle = std::chrono::milliseconds(100);

// libburn's drive states as the callers see a running burn.
constexpr std::array<std::pair<burn::burn_drive_status, int>, 10> kComponentStates{{
    {burn::BURN_DRIVE_SPAWNING, BURNENGINE_STATE_STARTING},
    {burn::BURN_DRIVE_GRABBING, BURNENGINE_STATE_STARTING},
    {burn::BURN_DRIVE_WRITING, BURNENGINE_STATE_WRITING},
    {burn::BURN_DRIVE_WRITING_PREGAP, BURNENGINE_STATE_WRITING},
    {burn::BURN_DRIVE_WRITING_LEADIN, BURNENGINE_STATE_WRITING},
    {burn::BURN_DRIVE_WRITING_SYNC, BURNENGINE_STATE_WRITING},
    {burn::BURN_DRIVE_WRITING_LEADOUT, BURNENGINE_STATE_CLOSING},
    {burn::BURN_DRIVE_CLOSING_TRACK, BURNENGINE_STATE_CLOSING},
    {burn::BURN_DRIVE_CLOSING_SESSION, BURNENGINE_STATE_CLOSING},
    {burn::BURN_DRIVE_IDLE, BURNENGINE_STATE_IDLE},
}};

int component_state(burn::burn_drive_status status)
{
    const auto found = std::find_if(kComponentStates.begin(), kComponentStates.end(),
                                    [status](const auto& row) { return row.first == status; });
    return found == kComponentStates.end() ? BURNENGINE_STATE_IDLE : found->second;
}

unsigned char cd_speed(int kbps)
{
    return static_cast<unsigned char>(std::clamp(std::lround(kbps / kCdRate1X), 0L, 255L));
}

// libburn's word that it could not open the drive's device to write (a pseudo-drive's: its file).
constexpr int kDriveOpenFailedCode = 0x00020005;

// A message of the libraries with the system's refusal that came with it, if any ("Permission denied"). Some
// end with a full stop: the refusal continues the sentence ("write(2) returned -1: File too large").
std::string kit_text(std::string message, int osError)
{
    if (osError == 0)
        return message;
    while (!message.empty() && (message.back() == '.' || message.back() == ' '))
        message.pop_back();
    return message + ": " + platform::system_text(osError);
}

// The file or device a drive writes to: a pseudo-drive's file without its "stdio:".
std::string drive_path(const Device& device)
{
    constexpr std::string_view kPseudoPrefix = "stdio:";
    return device.pseudo && device.address.rfind(kPseudoPrefix, 0) == 0
               ? device.address.substr(kPseudoPrefix.size())
               : device.address;
}

// Why a pseudo-drive's file cannot be written, or "". libburn takes a folder or a file it may not open for a
// drive that writes once with no session left open: it would only say that it finds no way to write.
std::string unwritable_file(const std::string& path)
{
    struct stat info
    {
    };
    int error = 0;
    if (::stat(path.c_str(), &info) == 0)
        error = S_ISDIR(info.st_mode) ? EISDIR : ::access(path.c_str(), W_OK) == 0 ? 0 : errno;
    else if (errno == ENOENT)
    {
        // libburn makes the file in its folder.
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        error = ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0 ? 0 : errno;
    }
    else
        error = errno;
    return error == 0 ? std::string() : "cannot write onto \"" + path + "\": " + platform::system_text(error);
}

// libburn's reasons, one a line, as one line.
std::string one_line(std::string_view reasons)
{
    std::string line;
    for (char c : reasons)
    {
        if (c == '\n' && !line.empty() && line.back() != ' ')
            line += "; ";
        else if (c != '\n')
            line += c;
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == ';' || line.back() == ','))
        line.pop_back();
    return line;
}

// The first of the most severe messages the libraries queued since the last look, or "".
std::string kit_message()
{
    static constexpr std::array<const char*, 5> kSeverities{"SORRY", "MISHAP", "FAILURE", "FATAL", "ABORT"};
    std::string text;
    std::size_t rank = 0;
    int code = 0;
    int osError = 0;
    char message[BURN_MSGS_MESSAGE_LEN] = {};
    char severity[80] = {};
    while (burn::burn_msgs_obtain(const_cast<char*>("SORRY"), &code, message, &osError, severity) == 1)
    {
        const auto found = std::find_if(kSeverities.begin(), kSeverities.end(),
                                        [&](const char* name) { return std::string(name) == severity; });
        const std::size_t level = static_cast<std::size_t>(found - kSeverities.begin()) + 1;
        if (level > rank)
        {
            rank = level;
            text = kit_text(message, osError);
        }
    }
    return text;
}

// libburn's last word on a write that failed ("Burn run failed"), said a moment after the drive shows idle.
constexpr int kRunFailedCode = 0x0002010b;
constexpr auto kRunEndWait = std::chrono::seconds(3);

// Every message the libraries queued since the last look, from SORRY up, each once and in order, with the
// system's refusal; the one that the drive could not be opened names drive, its file. With awaitRunEnd it
// listens for the failed write's last word too, for a bounded time: once it is heard the write worker is done
// with the drive.
std::vector<std::string> kit_lines(bool awaitRunEnd, const std::string& drive)
{
    std::vector<std::string> lines;
    bool ended = !awaitRunEnd;
    const auto limit = std::chrono::steady_clock::now() + kRunEndWait;
    while (true)
    {
        int code = 0;
        int osError = 0;
        char message[BURN_MSGS_MESSAGE_LEN] = {};
        char severity[80] = {};
        while (burn::burn_msgs_obtain(const_cast<char*>("SORRY"), &code, message, &osError, severity) == 1)
        {
            ended = ended || code == kRunFailedCode;
            std::string line = message;
            if (code == kDriveOpenFailedCode && !drive.empty())
                line += " \"" + drive + "\"";
            line = kit_text(std::move(line), osError);
            if (std::find(lines.begin(), lines.end(), line) == lines.end())
                lines.push_back(std::move(line));
        }
        if (ended || std::chrono::steady_clock::now() >= limit)
            return lines;
        std::this_thread::sleep_for(kWatchPeriod);
    }
}

// The reason followed by the libraries' lines, one a line.
std::string with_lines(std::string reason, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        reason += "\n" + line;
    return reason;
}

void forget_kit_messages()
{
    int code = 0;
    int osError = 0;
    char message[BURN_MSGS_MESSAGE_LEN] = {};
    char severity[80] = {};
    burn::burn_msgs_obtain(const_cast<char*>("NEVER"), &code, message, &osError, severity);
}

bool written_session(int status)
{
    return status == burn::BURN_DISC_APPENDABLE || status == burn::BURN_DISC_FULL;
}

// Owns the image generation options of one preparation. ISO 9660 level 3 with Rock Ridge, which carries
// every name whole, and Joliet for Windows readers, its names allowed up to 103 characters and its paths
// beyond 240: a name longer still is shortened by libisofs, which keeps the names of a folder apart.
// Folders deeper than 8 levels and paths longer than 255 stay where they are in the ISO 9660 tree, as
// xorriso leaves them: relocated, they would show at the root to readers that do not follow Rock Ridge's
// relocation entries.
struct ImageOptions
{
    explicit ImageOptions(int cacheMegabytes)
    {
        if (burn::isoburn_igopt_new(&options, 0) <= 0)
            return;
        burn::isoburn_igopt_set_level(options, 3);
        burn::isoburn_igopt_set_extensions(options, isoburn_igopt_rockridge | isoburn_igopt_joliet);
        burn::isoburn_igopt_set_relaxed(
            options, isoburn_igopt_allow_deep_paths | isoburn_igopt_allow_longer_paths |
                         isoburn_igopt_joliet_longer_paths | isoburn_igopt_joliet_long_names);
        burn::isoburn_igopt_set_fifo_size(options, std::clamp(cacheMegabytes, 1, 256) * 1024 * 1024);
    }
    ~ImageOptions() { burn::isoburn_igopt_destroy(&options, 0); }
    ImageOptions(const ImageOptions&) = delete;
    ImageOptions& operator=(const ImageOptions&) = delete;

    burn::isoburn_imgen_opts* options = nullptr;
};

} // namespace

BurnEngine::BurnEngine()
{
    char message[1024] = {};
    if (burn::isoburn_initialize(message, 0) <= 0)
        std::fprintf(stderr, "burnengine: the burning libraries did not start: %s\n", message);
    // File names are UTF-8 whatever the process's locale: they go to the disc's name trees as such.
    burn::iso_set_local_charset(const_cast<char*>("UTF-8"), 0);
    // Failures are printed; from SORRY up they are also kept, to say why a job failed.
    burn::burn_msgs_set_severities(const_cast<char*>("SORRY"), const_cast<char*>("FAILURE"),
                                   const_cast<char*>("burnengine : "));
}

BurnEngine::~BurnEngine()
{
    if (m_burning)
        abortBurn();
    if (m_watcher.joinable() && m_watcher.get_id() != std::this_thread::get_id())
        m_watcher.join();
    else if (m_watcher.joinable())
        m_watcher.detach();
    {
        std::lock_guard lock(m_mutex);
        m_tree.drop();
        release(false);
    }
    burn::isoburn_finish();
}

void BurnEngine::refreshDevices()
{
    // A rescan invalidates grabbed drives: the list stays while one is held.
    if (m_drive || m_burning)
        return;
    m_devices = list_devices();
    m_listed = true;
    if (m_selected >= static_cast<int>(m_devices.size()))
        m_selected = -1;
}

const Device* BurnEngine::selected() const
{
    return m_selected < 0 ? nullptr : &m_devices[static_cast<std::size_t>(m_selected)];
}

unsigned char BurnEngine::deviceCount()
{
    std::lock_guard lock(m_mutex);
    refreshDevices();
    return static_cast<unsigned char>(std::min<std::size_t>(m_devices.size(), kNoDevice - 1));
}

void BurnEngine::selectDevice(unsigned char index)
{
    std::lock_guard lock(m_mutex);
    if (!m_listed)
        refreshDevices();
    const int wanted = index == kNoDevice || index >= m_devices.size() ? -1 : index;
    if (wanted == m_selected || m_burning)
        return;
    release(false);
    m_selected = wanted;
}

const char* BurnEngine::deviceName(unsigned char index)
{
    std::lock_guard lock(m_mutex);
    m_nameBuffer = index < m_devices.size() ? m_devices[index].name : std::string();
    return m_nameBuffer.c_str();
}

bool BurnEngine::deviceIsBurner()
{
    std::lock_guard lock(m_mutex);
    const Device* device = selected();
    return device && (device->canWriteCd || device->canWriteDvd);
}

bool BurnEngine::deviceCan(unsigned char capability)
{
    std::lock_guard lock(m_mutex);
    const Device* device = selected();
    return device && capability == BURNENGINE_CAN_WRITE_DVD && device->canWriteDvd;
}

unsigned char BurnEngine::deviceMaxWriteSpeed()
{
    std::lock_guard lock(m_mutex);
    const Device* device = selected();
    return device ? cd_speed(device->maxWriteKBps) : 0;
}

unsigned char BurnEngine::maxWriteSpeed()
{
    std::lock_guard lock(m_mutex);
    const Device* device = selected();
    if (!device || device->pseudo)
        return device ? cd_speed(device->maxWriteKBps) : 0;
    burn::burn_drive* d = drive();
    return d ? cd_speed(burn::burn_drive_get_write_speed(d)) : 0;
}

unsigned char BurnEngine::writeSpeed()
{
    std::lock_guard lock(m_mutex);
    return m_writeSpeed;
}

void BurnEngine::setWriteSpeed(unsigned char speed)
{
    std::lock_guard lock(m_mutex);
    m_writeSpeed = speed;
}

burn::burn_drive* BurnEngine::drive()
{
    const Device* device = selected();
    if (m_drive || !device)
        return m_drive;
    std::string address = device->address;
    if (burn::isoburn_drive_scan_and_grab(&m_infos, address.data(), 1) <= 0)
    {
        m_infos = nullptr;
        return nullptr;
    }
    m_drive = m_infos[0].drive;
    return m_drive;
}

bool BurnEngine::release(bool eject)
{
    if (m_burning)
        return false;
    if (!m_drive)
        return true;
    dropPrepared(m_drive);
    // An imported tree reads through the drive: it goes first and is read again later.
    if (m_multiSession && !m_stale)
    {
        m_tree.reset();
        m_stale = true;
    }
    burn::isoburn_drive_release(m_drive, eject ? 1 : 0);
    burn::burn_drive_info_free(m_infos);
    m_drive = nullptr;
    m_infos = nullptr;
    return true;
}

BurnEngine::DiscState BurnEngine::discState()
{
    DiscState state;
    burn::burn_drive* d = drive();
    if (!d)
    {
        state.status = burn::BURN_DISC_EMPTY;
        return state;
    }
    state.status = burn::isoburn_disc_get_status(d);
    if (burn::isoburn_toc_disc* toc = burn::isoburn_toc_drive_get_disc(d))
    {
        burn::isoburn_toc_disc_get_sessions(toc, &state.sessions);
        state.covered = static_cast<unsigned long>(std::max(0, burn::isoburn_toc_disc_get_sectors(toc)));
        burn::isoburn_toc_disc_free(toc);
    }
    return state;
}

bool BurnEngine::testUnitReady()
{
    std::lock_guard lock(m_mutex);
    const Device* device = selected();
    if (!device || !drive())
        return false;
    const int status = burn::isoburn_disc_get_status(m_drive);
    return device->pseudo || (status != burn::BURN_DISC_EMPTY && status != burn::BURN_DISC_UNREADY);
}

unsigned char BurnEngine::discIs()
{
    std::lock_guard lock(m_mutex);
    const Device* device = selected();
    if (!device || !drive())
        return BURNENGINE_DISC_NONE;
    if (device->pseudo)
        return device->kind.code;
    if (burn::isoburn_disc_get_status(m_drive) == burn::BURN_DISC_EMPTY)
        return BURNENGINE_DISC_NONE;
    int profile = 0;
    char name[80] = {};
    burn::burn_disc_get_profile(m_drive, &profile, name);
    return kind_of_profile(profile).code;
}

bool BurnEngine::mediumIsDvd()
{
    const Device* device = selected();
    if (!device || device->pseudo)
        return device && device->kind.dvd;
    int profile = 0;
    char name[80] = {};
    return drive() && burn::burn_disc_get_profile(m_drive, &profile, name) > 0 &&
           kind_of_profile(profile).dvd;
}

bool BurnEngine::writable()
{
    std::lock_guard lock(m_mutex);
    const Device* device = selected();
    if (!device || (device->pseudo && !device->kind.writable))
        return false;
    const DiscState state = discState();
    if (device->pseudo && state.covered >= device->blocks)
        return false;
    return state.status == burn::BURN_DISC_BLANK || state.status == burn::BURN_DISC_APPENDABLE;
}

unsigned char BurnEngine::sessionsOnDisc()
{
    std::lock_guard lock(m_mutex);
    return static_cast<unsigned char>(std::clamp(discState().sessions, 0, 255));
}

unsigned long BurnEngine::totalBlocks()
{
    std::lock_guard lock(m_mutex);
    const Device* device = selected();
    if (!device)
        return 0;
    // libburn has no capacity to give a pseudo-drive: its setting names one.
    if (device->pseudo)
        return device->blocks;
    const DiscState state = discState();
    return m_drive
               ? state.covered +
                     static_cast<unsigned long>(burn::isoburn_disc_available_space(m_drive, nullptr) / 2048)
               : 0;
}

unsigned long BurnEngine::freeBlocks()
{
    std::lock_guard lock(m_mutex);
    const Device* device = selected();
    if (!device)
        return 0;
    if (device->pseudo)
        return pseudoFreeBlocks();
    drive();
    return m_drive ? static_cast<unsigned long>(burn::isoburn_disc_available_space(m_drive, nullptr) / 2048)
                   : 0;
}

unsigned long BurnEngine::pseudoFreeBlocks()
{
    const DiscState state = discState();
    const unsigned long blocks = selected()->blocks;
    return state.covered >= blocks ? 0 : blocks - state.covered;
}

bool BurnEngine::lockMedium()
{
    std::lock_guard lock(m_mutex);
    return drive() != nullptr;
}

bool BurnEngine::unlockMedium()
{
    std::lock_guard lock(m_mutex);
    return release(false);
}

bool BurnEngine::ejectMedium()
{
    std::lock_guard lock(m_mutex);
    const Device* device = selected();
    if (!device || m_burning)
        return false;
    // A pseudo-drive has no tray: the eject only lets it go.
    if (!device->pseudo && !drive())
        return false;
    return release(!device->pseudo);
}

bool BurnEngine::fail(std::string reason)
{
    m_lastError = std::move(reason);
    return false;
}

const char* BurnEngine::lastError()
{
    std::lock_guard lock(m_mutex);
    m_errorBuffer = m_lastError;
    return m_errorBuffer.c_str();
}

bool BurnEngine::imageOperation(const std::function<bool(ImageTree&)>& operation)
{
    std::lock_guard lock(m_mutex);
    if (m_burning)
        return fail("a burn is running");
    if (!currentImage())
        return fail("the disc's last session cannot be read again");
    burn::burn_drive* d = m_drive;
    if (d)
        dropPrepared(d);
    if (!operation(m_tree))
        return fail(m_tree.error());
    m_journal.push_back(operation);
    return true;
}

bool BurnEngine::currentImage()
{
    if (!m_stale)
        return m_tree.image() != nullptr;
    burn::burn_drive* d = drive();
    if (!d || !readSession(d))
        return false;
    for (const auto& operation : m_journal)
        operation(m_tree);
    m_stale = false;
    return true;
}

bool BurnEngine::readSession(burn::burn_drive* d)
{
    if (!written_session(burn::isoburn_disc_get_status(d)))
    {
        m_tree.reset();
        return m_tree.image() != nullptr;
    }
    burn::isoburn_read_opts* options = nullptr;
    if (burn::isoburn_ropt_new(&options, 0) <= 0)
        return false;
    // The Rock Ridge tree holds every file under its whole name; a disc without one (written before Rock
    // Ridge was) gives its Joliet tree.
    burn::isoburn_ropt_set_extensions(options, isoburn_ropt_noaaip | isoburn_ropt_noacl | isoburn_ropt_noea);
    burn::IsoImage* image = nullptr;
    const int result = burn::isoburn_read_image(d, options, &image);
    burn::isoburn_ropt_destroy(&options, 0);
    if (result <= 0)
        return false;
    m_tree.reset(image);
    return true;
}

void BurnEngine::clearAll()
{
    std::lock_guard lock(m_mutex);
    if (m_burning)
        return;
    if (m_drive)
        dropPrepared(m_drive);
    m_tree.reset();
    m_journal.clear();
    m_multiSession = false;
    m_stale = false;
    m_imageSize = 0;
    m_lastError.clear();
}

bool BurnEngine::importSession()
{
    std::lock_guard lock(m_mutex);
    if (m_burning)
        return fail("a burn is running");
    burn::burn_drive* d = drive();
    if (!d)
        return fail(unreachable());
    forget_kit_messages();
    dropPrepared(d);
    if (!readSession(d))
    {
        const std::string why = kit_message();
        return fail("the disc's last session cannot be read" + (why.empty() ? std::string() : ": " + why));
    }
    m_journal.clear();
    m_multiSession = true;
    m_stale = false;
    return true;
}

bool BurnEngine::createDir(const std::string& parent, const std::string& name)
{
    return imageOperation([=](ImageTree& tree) { return tree.createDir(parent, name); });
}

bool BurnEngine::insertFile(const std::string& folder, const std::string& source)
{
    return imageOperation([=](ImageTree& tree) { return tree.insertFile(folder, source); });
}

bool BurnEngine::insertDir(const std::string& folder, const std::string& source, const std::string& mask,
                           bool recursive)
{
    return imageOperation([=](ImageTree& tree) { return tree.insertDir(folder, source, mask, recursive); });
}

burn::burn_disc* BurnEngine::prepareDisc(burn::burn_drive* d)
{
    if (!currentImage())
        return nullptr;
    burn::IsoImage* image = m_tree.image();
    const std::string volume = m_volume.substr(0, kVolumeLength);
    burn::iso_image_set_volume_id(image, volume.c_str());
    // A tree made here (or after a blank disc's import) is not the drive's yet: it takes a reference of its
    // own.
    burn::IsoImage* attached = burn::isoburn_get_attached_image(d);
    if (attached)
        burn::iso_image_unref(attached);
    if (attached != image)
    {
        burn::iso_image_ref(image);
        if (burn::isoburn_attach_image(d, image) <= 0)
        {
            burn::iso_image_unref(image);
            return nullptr;
        }
    }
    ImageOptions options(m_cacheMegabytes);
    burn::burn_disc* disc = nullptr;
    if (!options.options || burn::isoburn_prepare_disc(d, &disc, options.options) <= 0)
        return nullptr;
    m_imageSize = static_cast<unsigned long>(std::max(0, burn::burn_disc_get_sectors(disc)));
    // On a pseudo-drive the session starts at the next writable address, past the end of the last session
    // (or the emulated table of contents of a blank file): those blocks are taken from the free ones too.
    int start = 0;
    int next = 0;
    if (selected()->pseudo && burn::isoburn_disc_track_lba_nwa(d, nullptr, 0, &start, &next) > 0)
    {
        const unsigned long covered = discState().covered;
        if (static_cast<unsigned long>(next) > covered)
            m_imageSize += static_cast<unsigned long>(next) - covered;
    }
    return disc;
}

bool BurnEngine::makePrepared(burn::burn_drive* d)
{
    if (!currentImage())
        return false;
    // The producer starts reading the files at once: what it finds wrong is noted from here on.
    m_burnFailures = m_tree.failures();
    m_burnFailures->clear();
    m_prepared = prepareDisc(d);
    if (!m_prepared)
        return false;
    m_preparedVolume = m_volume;
    m_preparedCache = m_cacheMegabytes;
    return true;
}

void BurnEngine::dropPrepared(burn::burn_drive* d)
{
    if (!m_prepared)
        return;
    burn::isoburn_cancel_prepared_write(d, nullptr, 0);
    burn::burn_disc_free(m_prepared);
    m_prepared = nullptr;
}

bool BurnEngine::roomForImage()
{
    // A recorder checks its disc's room itself; libburn knows no capacity for a pseudo-drive.
    if (!selected()->pseudo)
        return true;
    const unsigned long free = pseudoFreeBlocks();
    if (m_imageSize <= free)
        return true;
    return fail("the image needs " + std::to_string(m_imageSize) + " blocks, the disc has " +
                std::to_string(free) + " free");
}

bool BurnEngine::prepare()
{
    std::lock_guard lock(m_mutex);
    if (m_burning)
        return fail("a burn is running");
    burn::burn_drive* d = drive();
    if (!d)
        return fail(unreachable());
    forget_kit_messages();
    // The image is made once: its producer starts now and the burn writes what it produces.
    dropPrepared(d);
    if (!makePrepared(d))
    {
        const std::string why = kit_message();
        return fail(why.empty() ? "the image cannot be made" : why);
    }
    return true;
}

unsigned long BurnEngine::imageSize()
{
    std::lock_guard lock(m_mutex);
    return m_imageSize;
}

void BurnEngine::setVolumeId(const std::string& volume)
{
    std::lock_guard lock(m_mutex);
    m_volume = volume.substr(0, kVolumeLength);
}

void BurnEngine::setCacheSize(int megabytes)
{
    std::lock_guard lock(m_mutex);
    m_cacheMegabytes = megabytes;
}

void BurnEngine::setTestWrite(bool simulate)
{
    std::lock_guard lock(m_mutex);
    m_testWrite = simulate;
}

bool BurnEngine::burnProof()
{
    std::lock_guard lock(m_mutex);
    return m_burnProof;
}

void BurnEngine::setBurnProof(bool on)
{
    std::lock_guard lock(m_mutex);
    m_burnProof = on;
}

bool BurnEngine::finalizeDisc()
{
    std::lock_guard lock(m_mutex);
    return m_finalize;
}

void BurnEngine::setFinalizeDisc(bool on)
{
    std::lock_guard lock(m_mutex);
    m_finalize = on;
}

int BurnEngine::speedKBps()
{
    const Device* device = selected();
    const int maximum = device->pseudo ? device->maxWriteKBps : 0;
    if (m_writeSpeed <= 1)
        return maximum;
    // The callers pass speed + 1: v asks for v - 1 times the medium's 1X.
    const double rate = mediumIsDvd() ? kDvdRate1X : kCdRate1X;
    const int wanted = static_cast<int>(std::ceil((m_writeSpeed - 1) * rate));
    return maximum > 0 ? std::min(wanted, maximum) : wanted;
}

bool BurnEngine::burn(CALL_Completion completion, void* user)
{
    std::unique_lock lock(m_mutex);
    if (m_burning || !completion ||
        (m_watcher.joinable() && m_watcher.get_id() == std::this_thread::get_id()))
        return false;
    if (m_watcher.joinable())
    {
        // The last burn's watcher may still be in its completion, which calls back here.
        lock.unlock();
        m_watcher.join();
        lock.lock();
    }
    if (selected() && selected()->pseudo)
        if (std::string refusal = unwritable_file(drive_path(*selected())); !refusal.empty())
            return fail(std::move(refusal));
    burn::burn_drive* d = drive();
    if (!d)
        return fail(unreachable());
    m_blocksWritten = 0;
    m_abort = false;
    // An image prepared with another volume name or cache is made again.
    if (m_prepared && (m_preparedVolume != m_volume || m_preparedCache != m_cacheMegabytes))
        dropPrepared(d);
    for (int attempt = 0; attempt < kStartAttempts; ++attempt)
    {
        forget_kit_messages();
        if (!m_prepared && !makePrepared(d))
        {
            const std::string why = kit_message();
            return fail(why.empty() ? "the image cannot be made" : why);
        }
        if (!roomForImage())
        {
            dropPrepared(d);
            return false;
        }
        // A file the producer could not read whole while the burn was awaited stops it before it starts.
        if (m_burnFailures->failed())
        {
            dropPrepared(d);
            return fail(m_burnFailures->text());
        }
        m_disc = m_prepared;
        m_prepared = nullptr;
        if (startWrite(d))
        {
            m_watcher = std::thread([this, completion, user, path = drive_path(*selected())]
                                    { watch(completion, user, path); });
            return true;
        }
        // A write libburn finds no way to make is refused for good: said once, not tried again.
        std::string refusal = writeRefusal();
        discardWrite(d);
        if (!refusal.empty())
            return fail(std::move(refusal));
        // libburn refuses while the worker of a stopped burn is still ending: it goes soon.
        lock.unlock();
        std::this_thread::sleep_for(kStartRetry);
        lock.lock();
    }
    return fail("the recorder did not start writing");
}

bool BurnEngine::startWrite(burn::burn_drive* d)
{
    m_writeOpts = burn::burn_write_opts_new(d);
    if (!m_writeOpts)
        return false;
    burn::burn_write_opts_set_simulate(m_writeOpts, m_testWrite ? 1 : 0);
    burn::burn_write_opts_set_underrun_proof(m_writeOpts, m_burnProof ? 1 : 0);
    // A continued session leaves the disc open for the next one.
    burn::burn_write_opts_set_multi(m_writeOpts, m_multiSession || !m_finalize ? 1 : 0);
    burn::burn_drive_set_speed(d, 0, speedKBps());
    m_state = BURNENGINE_STATE_STARTING;
    m_burning = true;
    burn::isoburn_disc_write(m_writeOpts, m_disc);
    // An accepted write leaves the drive busy from here on: the burn is under way for the callers.
    if (burn::burn_drive_get_status(d, nullptr) != burn::BURN_DRIVE_IDLE)
    {
        m_state = BURNENGINE_STATE_WRITING;
        return true;
    }
    m_burning = false;
    m_state = BURNENGINE_STATE_IDLE;
    return false;
}

std::string BurnEngine::unreachable() const
{
    const Device* device = selected();
    if (!device)
        return "no recorder is selected";
    if (device->pseudo)
        if (std::string refusal = unwritable_file(drive_path(*device)); !refusal.empty())
            return refusal;
    return "the recorder \"" + device->name + "\" cannot be reached";
}

std::string BurnEngine::writeRefusal()
{
    char reasons[BURN_REASONS_LEN] = {};
    if (!m_writeOpts || !m_disc || burn::burn_precheck_write(m_writeOpts, m_disc, reasons, 1) > 0)
        return {};
    const std::string why = one_line(reasons);
    return "the recorder \"" + selected()->name + "\" cannot write this disc" +
           (why.empty() ? "" : ": " + why);
}

void BurnEngine::discardWrite(burn::burn_drive* d)
{
    burn::isoburn_cancel_prepared_write(d, nullptr, 0);
    burn::burn_write_opts_free(m_writeOpts);
    burn::burn_disc_free(m_disc);
    m_writeOpts = nullptr;
    m_disc = nullptr;
}
void BurnEngine::watch(CALL_Completion completion, void* user, const std::string& drivePath)
{
    bool cancelled = false;
    burn::burn_progress progress{};
    burn::burn_drive_status status;
    // A caller that looks right after the start sees the burn writing, however short it is.
    std::this_thread::sleep_for(kWatchPeriod);
    while ((status = burn::burn_drive_get_status(m_drive, &progress)) == burn::BURN_DRIVE_SPAWNING)
        std::this_thread::sleep_for(kWatchPeriod);
    while (status != burn::BURN_DRIVE_IDLE)
    {
        m_state = component_state(status);
        if (m_state == BURNENGINE_STATE_WRITING && progress.sectors > 0)
            m_blocksWritten = static_cast<unsigned long>(std::max(0, progress.sector));
        // A cancel is only heard while the drive writes: asked again until it is. A file that could not be
        // read whole stops the burn too.
        if ((m_abort || m_burnFailures->failed()) && !cancelled && m_state != BURNENGINE_STATE_STARTING)
        {
            burn::burn_drive_cancel(m_drive);
            cancelled = true;
        }
        std::this_thread::sleep_for(kWatchPeriod);
        status = burn::burn_drive_get_status(m_drive, &progress);
    }
    if (cancelled)
        awaitStoppedProducer();
    // libburn shows the drive idle just before its write worker lets go of the drive's buffers, and no
    // call tells when it has: the session is activated (which writes through them) a moment later.
    std::this_thread::sleep_for(kWorkerSettle);
    // A failed write's worker ends with a line of its own: heard before the drive is let go, it is part of
    // the reason the callers get, as it is of what the libraries print.
    const bool wroteWell = burn::isoburn_drive_wrote_well(m_drive) > 0;
    const std::vector<std::string> lines = kit_lines(!wroteWell, drivePath);
    const int error = finishBurn(wroteWell, lines);
    completion(error, user);
}

void BurnEngine::awaitStoppedProducer()
{
    // After a cancel the drive is idle before the image's producer and fifo have ended.
    for (int i = 0; i < kProducerPolls; ++i)
    {
        int size = 0;
        int free = 0;
        char* text = nullptr;
        const int status = burn::isoburn_get_fifo_status(m_drive, &size, &free, &text);
        if (status < 0 || status >= 4)
            return;
        std::this_thread::sleep_for(kWatchPeriod);
    }
}

int BurnEngine::finishBurn(bool wroteWell, const std::vector<std::string>& lines)
{
    std::lock_guard lock(m_mutex);
    int error = 0;
    // A session with a file that is not whole is never made current: the disc keeps what it had.
    if (m_burnFailures->failed())
    {
        error = BURNENGINE_ERR_SOURCE;
        m_lastError = with_lines(m_burnFailures->text(), lines);
    }
    else if (m_abort)
    {
        error = BURNENGINE_ERR_ABORTED;
        m_lastError = with_lines("the burn was stopped", lines);
    }
    else if (!wroteWell)
    {
        error = BURNENGINE_ERR_WRITE;
        m_lastError = with_lines("the recorder did not write the session", lines);
    }
    else
        burn::isoburn_sync_after_write(m_drive, nullptr, 0);
    if (!error && !m_testWrite && burn::isoburn_activate_session(m_drive) <= 0)
    {
        error = BURNENGINE_ERR_ACTIVATE;
        const std::string why = kit_message();
        m_lastError =
            "the session was written but cannot be made current" + (why.empty() ? std::string() : ": " + why);
    }
    if (!error)
        m_blocksWritten = m_imageSize;
    discardWrite(m_drive);
    m_burning = false;
    m_state = BURNENGINE_STATE_FINISHED;
    // The recorder's view of the disc is that of before the burn: it is grabbed afresh when next needed.
    release(false);
    return error;
}

bool BurnEngine::abortBurn()
{
    std::lock_guard lock(m_mutex);
    if (!m_burning)
        return false;
    m_abort = true;
    if (component_state(burn::burn_drive_get_status(m_drive, nullptr)) != BURNENGINE_STATE_STARTING)
        burn::burn_drive_cancel(m_drive);
    return true;
}

} // namespace burnengine
