#include <scannersim/SimScanner.h>

#include "Defaults.h"
#include "FlashStore.h"

#include <cstdio>

namespace scannersim
{

void SimScanner::TakeStoredFlash(bool atStart)
{
    FlashContent content;
    std::string reason;
    switch (flashStore_->Read(content, reason))
    {
    case FlashStore::Found::Content:
        state_.flashFiles = std::move(content.files);
        state_.flashWritten = content.written;
        state_.flashOptions = std::move(content.options);
        return;
    case FlashStore::Found::Nothing:
        return;
    case FlashStore::Found::Damaged:
        // Found later, this scanner's own flash stands and the next change writes it whole again.
        if (atStart)
        {
            reason += "; the flash starts empty";
            flashLost_ = true;
        }
        FlashFault(reason);
        return;
    }
}

void SimScanner::FollowStoredFlash()
{
    if (flashStore_ && !state_.flashOpen && flashStore_->Replaced())
        TakeStoredFlash(false);
}

void SimScanner::ChangeFlash(const std::function<void(FlashContent&)>& change)
{
    auto& s = state_;
    FlashContent content{std::move(s.flashFiles), s.flashWritten, std::move(s.flashOptions)};
    std::string reason;
    if (!flashStore_)
        change(content);
    else if (!flashStore_->Change(content, change, reason) || !reason.empty())
        FlashFault(reason);
    s.flashFiles = std::move(content.files);
    s.flashWritten = content.written;
    s.flashOptions = std::move(content.options);
}

void SimScanner::FlashFault(const std::string& reason)
{
    flashError_ = reason;
    std::fprintf(stderr, "simulated scanner %s: flash: %s\n", profile_.name.c_str(), reason.c_str());
}

std::string SimScanner::FlashFileError() const
{
    std::lock_guard lock(mutex_);
    return flashError_;
}

} // namespace scannersim
