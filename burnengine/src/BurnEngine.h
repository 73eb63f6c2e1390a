#pragma once

#include "DriveList.h"
#include "ImageTree.h"

#include "burnengine/BurnEngine.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace burn
{
struct burn_drive_info;
struct burn_drive;
struct burn_disc;
struct burn_write_opts;
} // namespace burn

namespace burnengine
{

// The one engine object: the selected recorder, the image being prepared,
// the burn settings and the state of a running burn. The recorder is grabbed
// by the first call that needs it and held (the tray locked) until it is
// unlocked or ejected. Every job goes through libisoburn, which emulates
// sessions on overwritable media and pseudo-drives.
class BurnEngine
{
  public:
    BurnEngine();
    ~BurnEngine();
    BurnEngine(const BurnEngine&) = delete;
    BurnEngine& operator=(const BurnEngine&) = delete;

    unsigned char deviceCount();
    void selectDevice(unsigned char index);
    const char* deviceName(unsigned char index);
    bool deviceIsBurner();
    bool deviceCan(unsigned char capability);
    unsigned char deviceMaxWriteSpeed();
    unsigned char maxWriteSpeed();
    unsigned char writeSpeed();
    void setWriteSpeed(unsigned char speed);
    bool testUnitReady();
    unsigned char discIs();
    bool writable();
    unsigned char sessionsOnDisc();
    unsigned long freeBlocks();
    unsigned long totalBlocks();
    bool lockMedium();
    bool unlockMedium();
    bool ejectMedium();

    void clearAll();
    bool importSession();
    bool createDir(const std::string& parent, const std::string& name);
    bool insertFile(const std::string& folder, const std::string& source);
    bool insertDir(const std::string& folder, const std::string& source, const std::string& mask,
                   bool recursive);
    bool prepare();
    unsigned long imageSize();
    void setVolumeId(const std::string& volume);
    void setCacheSize(int megabytes);
    void setTestWrite(bool simulate);
    bool burnProof();
    void setBurnProof(bool on);
    bool finalizeDisc();
    void setFinalizeDisc(bool on);

    bool burn(CALL_Completion completion, void* user);
    int componentState() const { return m_state; }
    unsigned long blocksWritten() const { return m_blocksWritten; }
    bool abortBurn();
    const char* lastError();

  private:
    struct DiscState
    {
        int status = 0; // libburn's disc status
        int sessions = 0;
        unsigned long covered = 0; // blocks the sessions cover
    };

    const Device* selected() const;
    void refreshDevices();
    burn::burn_drive* drive();
    bool release(bool eject);
    DiscState discState();
    bool mediumIsDvd();
    bool imageOperation(const std::function<bool(ImageTree&)>& operation);
    bool currentImage();
    bool readSession(burn::burn_drive* drive);
    burn::burn_disc* prepareDisc(burn::burn_drive* drive);
    bool makePrepared(burn::burn_drive* drive);
    void dropPrepared(burn::burn_drive* drive);
    unsigned long pseudoFreeBlocks();
    bool roomForImage();
    int speedKBps();
    bool startWrite(burn::burn_drive* drive);
    // Why the selected drive could not be grabbed, naming it.
    std::string unreachable() const;
    // Why libburn finds no way to make the write just refused, or "" when it may only be busy.
    std::string writeRefusal();
    void discardWrite(burn::burn_drive* drive);
    // drivePath: the drive's file or device, which a failure to open it names.
    void watch(CALL_Completion completion, void* user, const std::string& drivePath);
    void awaitStoppedProducer();
    int finishBurn(bool wroteWell, const std::vector<std::string>& lines);
    bool fail(std::string reason);

    mutable std::mutex m_mutex;
    std::vector<Device> m_devices;
    bool m_listed = false;
    int m_selected = -1;
    std::string m_nameBuffer;
    std::string m_lastError;
    std::string m_errorBuffer;

    burn::burn_drive_info* m_infos = nullptr;
    burn::burn_drive* m_drive = nullptr;

    ImageTree m_tree;
    // The image continues the disc's last session; its tree came from the
    // recorder grabbed at the time and is read again after a release.
    bool m_multiSession = false;
    bool m_stale = false;
    std::vector<std::function<bool(ImageTree&)>> m_journal;
    // Blocks the prepared image takes on the disc: the session, and on a pseudo-drive the gap before its
    // start.
    unsigned long m_imageSize = 0;
    // The image prepared for the burn, its producer started: the burn writes it unless the tree or the
    // settings it was made with changed since.
    burn::burn_disc* m_prepared = nullptr;
    std::string m_preparedVolume;
    int m_preparedCache = 0;

    std::string m_volume;
    int m_cacheMegabytes = 32;
    unsigned char m_writeSpeed = 0;
    bool m_testWrite = false;
    bool m_burnProof = true;
    bool m_finalize = true;

    std::thread m_watcher;
    burn::burn_disc* m_disc = nullptr;
    burn::burn_write_opts* m_writeOpts = nullptr;
    std::atomic<bool> m_burning{false};
    std::atomic<bool> m_abort{false};
    std::atomic<int> m_state{BURNENGINE_STATE_IDLE};
    std::atomic<unsigned long> m_blocksWritten{0};
    // The files of the image being written note here what they could not give whole.
    std::shared_ptr<SourceFailures> m_burnFailures;
};

} // namespace burnengine
