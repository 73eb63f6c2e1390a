/*
 * Checks that the wait window, once created, is visible and frameless, carries a label reading
 * "Please WAIT" and can be grabbed as a non-empty picture.
 */
#include "pages/AttenteDial.h"

#include "viewtest/GrabToPng.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace
{

TEST(AttenteDialTest, ShowsPleaseWaitWithoutAFrame)
{
    CAttenteDial wait;
    ASSERT_TRUE(wait.Create());
    EXPECT_TRUE(wait.isVisible());
    EXPECT_TRUE(wait.windowFlags() & Qt::FramelessWindowHint);
    bool found = false;
    for (const QLabel* label : wait.findChildren<QLabel*>())
        found = found || label->text() == "Please WAIT";
    EXPECT_TRUE(found);
    EXPECT_FALSE(viewtest::grab_to_png(wait).empty());
}

} // namespace
