/*
 * Surveys the sixteen COM ports and checks the number, device, source text and open result
 * reported for them. Environment variables steer two ports to known outcomes, so the results do
 * not depend on the machine's hardware.
 */
#include "link/PortSurvey.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

// Each COM says the device it stands for, where that came from, and whether it opened.
TEST(PortSurvey, EachPortWithItsDeviceItsSourceAndHowItOpened)
{
    TempHome home;
    const ScopedEnv clean{NoComVariables()};
    PtyPair pty;
    const ScopedEnv env(EnvValues{{"MIROLAN_COM3", pty.SlavePath()}, {"MIROLAN_COM4", "/nonexistent/tty9"}});
    const std::vector<ComPortState> states = SurveyComPorts();
    ASSERT_EQ(states.size(), 16u);
    EXPECT_EQ(states[0].number, 1);
    EXPECT_EQ(states[0].device, "/dev/ttyS0");
    // Whether COM1 opened is not checked, as that depends on the machine having the device.
    EXPECT_EQ(states[0].source, "default");
    EXPECT_EQ(states[2].device, pty.SlavePath());
    EXPECT_EQ(states[2].source, "MIROLAN_COM3");
    EXPECT_EQ(states[2].error, ctb::OpenError::None);
    EXPECT_EQ(states[3].device, "/nonexistent/tty9");
    EXPECT_EQ(states[3].error, ctb::OpenError::Absent);
}

TEST(PortSurvey, ComNamesInTheOrderGiven)
{
    EXPECT_EQ(ComNames({}), "");
    EXPECT_EQ(ComNames({5}), "COM5");
    // The order is kept, not sorted by number.
    EXPECT_EQ(ComNames({12, 3}), "COM12, COM3");
}
