#pragma once

#include "burnengine/BurnEngine.h"
#include "burntest/DiscImage.h"

#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// One pseudo-drive on an image file of the test's folder, selected, with the
// engine's settings put back afterwards (the engine lives as long as the process).
class PseudoDriveTest : public ::testing::Test
{
  protected:
    void useDrive(const std::string& options = {})
    {
        testsupport::write_file(image, "");
        setting = std::make_unique<testsupport::ScopedEnv>("TQ4400_BURN_DRIVES",
                                                           burntest::pseudo_drive_setting(image, options));
        ASSERT_EQ(CALL_GetDeviceCount(), 1);
        CALL_SelectDevice(0);
    }

    void TearDown() override
    {
        CALL_UnlockMedium();
        CALL_SelectDevice(255);
        CALL_ClearAll();
        CALL_SetTestWrite(0);
        CALL_SetWriteSpeed(0);
        CALL_SetVolumeID("");
    }

    // Burns the image prepared and waits for its end; the completion's code.
    int burnAndWait(burntest::Completion& completion)
    {
        if (CALL_Burn(&burntest::Completion::call, &completion) == 0)
            return -1;
        EXPECT_TRUE(completion.wait());
        return completion.code();
    }

    testsupport::TempFolder folder{"burn"};
    std::string image = folder.file("disc.iso");
    std::unique_ptr<testsupport::ScopedEnv> setting;
};
