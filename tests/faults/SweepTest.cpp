// Every family cut at every byte either side sends, and silenced at every step: it must never
// claim a success the device did not give, never wait past its time-outs, and never spoil the
// file a download would have replaced.
#include "tests/faults/Sweep.h"

#include <gtest/gtest.h>

#include <iostream>

namespace faults
{
namespace
{
// Long enough for a loaded machine; every silent position costs a few of them.
constexpr Timeouts kTimeouts{250, 250};

class FaultSweep : public ::testing::TestWithParam<TransferKind>
{
protected:
    void Check(const std::string& title, const std::vector<Position>& positions)
    {
        const std::unique_ptr<Transfer> transfer = GetParam().make();
        Sweep sweep(*transfer, title, kTimeouts);
        sweep.Run(positions);
        std::cout << sweep.Summary() << std::endl;
        sweep.Report();
    }
};

TEST_P(FaultSweep, HangUpAtEveryByteTheDeviceSends)
{
    Check("hang-up at tx:N", HangUpPositions(GetParam().make()->DeviceBytes(), "tx"));
}

TEST_P(FaultSweep, HangUpAtEveryByteThePcSends)
{
    Check("hang-up at rx:N", HangUpPositions(GetParam().make()->PcBytes(), "rx"));
}

TEST_P(FaultSweep, SilenceAtEveryStep)
{
    Check("silence at each step", GetParam().make()->Silences());
}

INSTANTIATE_TEST_SUITE_P(Families, FaultSweep, ::testing::ValuesIn(AllTransfers()),
                         [](const ::testing::TestParamInfo<TransferKind>& info) { return info.param.id; });
} // namespace
} // namespace faults
