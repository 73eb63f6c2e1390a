// The rules of the APS FID dialog's two fields.
#include "diag/ApsChpFid.h"

#include <gtest/gtest.h>

namespace cartouchefidtest
{

TEST(CartoucheFid, TheNumberSplitsIntoItsTwoFieldsAndBack)
{
    const CApsChpFid fid(45678);
    EXPECT_EQ(fid.Donne_Premier(), 45);
    EXPECT_EQ(fid.Donne_Second(), 678);
    EXPECT_EQ(fid.Donne_Fid(), 45678);
}

struct ChangeCase
{
    int field;
    int first;
    int second;
    int keptFirst;
    int keptSecond;
    bool advances;
};

TEST(CartoucheFid, AFourthDigitIsDroppedAndAThirdMovesTheFocusOn)
{
    constexpr int kFirst = CApsChpFid::CHAMP_PREMIER;
    constexpr int kSecond = CApsChpFid::CHAMP_SECOND;
    const ChangeCase cases[] = {
        {kFirst, 12, 0, 12, 0, false},
        {kFirst, 123, 0, 123, 0, true},
        {kFirst, 1234, 5, 123, 5, true},
        // Only the field that changed is shortened.
        {kSecond, 1234, 4567, 1234, 456, true},
        {kSecond, 1, 99, 1, 99, false},
        // Digits pasted at once: the first three stay.
        {kFirst, 98765, 0, 987, 0, true},
        // The value decides, not the digits typed: "045" stays in its field.
        {kSecond, 0, 45, 0, 45, false},
    };
    for (const ChangeCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.first << " " << c.second);
        CApsChpFid fid(0);
        EXPECT_EQ(fid.Change(c.field, c.first, c.second), c.advances);
        EXPECT_EQ(fid.Donne_Premier(), c.keptFirst);
        EXPECT_EQ(fid.Donne_Second(), c.keptSecond);
    }
}

} // namespace cartouchefidtest
