#pragma once

#include "protocol/LongProtocol.h"
#include "tests/support/DevSim.h"
#include "tests/support/DeviceRecords.h"
#include "tests/support/Images.h"
#include "tests/support/SameBytes.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

// One small transfer of each family, described well enough to cut it anywhere: what each side
// sends, in order, and what the PC may answer with when the line breaks there.
namespace faults
{
struct Timeouts
{
    long order;
    long data; // read time-out of a download, write time-out of an upload
};

// A stretch of what one side sends, and the results allowed when the line is cut inside it.
struct Piece
{
    std::string what;
    std::size_t length;
    std::set<int> cut;
};

// A misbehaviour of the device, and what the transfer may end with.
struct Position
{
    std::string label;                // "tx:17", "frame:2"
    std::vector<std::string> options; // for mirolan-devsim
    std::set<int> allowed;
    bool fires = true;   // false: the fault lies past the end of the transfer
    bool hangUp = false; // the device goes away there
    // File list: the whole entries sent before the fault, all the PC may list on success.
    std::size_t listed = static_cast<std::size_t>(-1);
};

// Something wrong with an outcome: a short kind (for grouping) and the details.
using Problems = std::vector<std::pair<std::string, std::string>>;

class Transfer
{
public:
    virtual ~Transfer() = default;
    virtual std::string Name() const = 0;
    virtual std::vector<std::string> DeviceOptions() const { return {}; }
    // Fills the device's storage; a download also sets up its target, present or not.
    virtual void Prepare(const DevSim& device, bool targetExists) = 0;
    virtual int Run(CLongProtocol& protocol, const Timeouts& timeouts) = 0;
    // What is wrong with the data after Run ended with code.
    virtual Problems Verify(int code, const DevSim& device, const Position& at) const = 0;
    virtual std::vector<Piece> DeviceBytes() const = 0;
    virtual std::vector<Piece> PcBytes() const = 0;
    // Silence at every step of the transfer, and one step past its end. Steps that come once a
    // session carry no number on the device ("wake", not "wake:1").
    virtual std::vector<Position> Silences() const = 0;
    // At most how many waits one run has, each as long as the longer time-out.
    virtual int Waits() const = 0;
    virtual bool IsDownload() const { return false; }
};

struct TransferKind
{
    std::string id; // for test names
    std::function<std::unique_ptr<Transfer>()> make;
};
const std::vector<TransferKind>& AllTransfers();
// For gtest's messages.
inline void PrintTo(const TransferKind& kind, std::ostream* out)
{
    *out << kind.id;
}

constexpr int kOk = 0;
} // namespace faults
