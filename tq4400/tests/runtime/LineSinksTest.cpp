#include "runtime/ScannerTq4400ConfigInterface.h"
#include "runtime/ScannerTq4400LogInterface.h"
#include "runtime/ScannerTq4400StatusInterface.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace
{

template <class Sink> class LineSinksTest : public ::testing::Test
{
};

using Sinks = ::testing::Types<CScannerTq4400StatusInterface, CScannerTq4400ConfigInterface,
                               CScannerTq4400LogInterface>;
TYPED_TEST_SUITE(LineSinksTest, Sinks);

// A window that shows none of a decoder's lines still hands itself as the decoder's sink.
TYPED_TEST(LineSinksTest, ASinkThatOverridesNothingTakesEveryLine)
{
    struct Muet : TypeParam
    {
    };
    static_assert(!std::is_abstract_v<Muet>);
    Muet muet;
    TypeParam& sink = muet;
    sink.AjouteLigne("Firmware version : 1.07");
    sink.AjouteLigne("");
}

} // namespace
