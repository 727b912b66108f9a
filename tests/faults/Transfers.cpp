/*
 * Describes six small transfers for the fault sweeps, each as a class that can prepare, run and
 * judge itself. Prepare fills the device's storage where that is needed, Run drives the protocol,
 * and Verify compares what arrived with what was sent, so they must be called in that order on one
 * object. Two base classes hold the checks shared by uploads and by downloads; the file list
 * stands apart. The piece and silence tables repeat the byte counts and steps of the contents, so
 * changing a content means changing its tables too.
 */
#include "tests/faults/Transfers.h"

#include <filesystem>

namespace faults
{
namespace
{
const char* const kLineMemory = "Bootloader K, M, R series";
const char* const kBlockMemory = "Bootloader QL series";
const char* const kDataMemory = "Data QL series";

// Gives sizes, not contents; equal sizes with different bytes are marked, as in "260 bytes where
// 260 were wanted (contents differ)".
std::string Describe(const std::string& got, const std::string& wanted)
{
    return std::to_string(got.size()) + " bytes where " + std::to_string(wanted.size()) +
           " were wanted" + (got.size() == wanted.size() ? " (contents differ)" : "");
}

// Silence at a step: the result is one of codes.
Position Silent(const std::string& step, std::set<int> codes)
{
    Position at;
    at.label = step;
    at.options = {"--silent-at", step};
    at.allowed = std::move(codes);
    return at;
}

// The step is one later than the transfer reaches, such as frame:3 when two frames are sent, so
// the silence does not come and success is the sole result allowed. A success here also shows that
// the steps listed before it go up to the last one.
Position PastTheEnd(const std::string& step)
{
    Position at = Silent(step, {kOk});
    at.fires = false;
    return at;
}

// Base of the three uploads. The source file is written once, in the constructor, and every run
// sends it again; a subclass says where the device stored the bytes and, if they differ from the
// image, what they should be.
class Upload : public Transfer
{
public:
    Upload(const char* memory, const std::string& name, std::string image)
        : m_memory(memory), m_image(std::move(image)), m_path(m_dir.Path() + "/" + name)
    {
        // Takes m_image, since the parameter image was already moved from.
        WriteFile(m_path, m_image);
    }
    void Prepare(const DevSim&, bool) override {}
    int Run(CLongProtocol& protocol, const Timeouts& timeouts) override
    {
        return protocol.upload(m_memory, wxString::FromUTF8(m_path), timeouts.order,
                               timeouts.data);
    }
    Problems Verify(int code, const DevSim& device, const Position&) const override
    {
        Problems problems;
        const std::string stored = Stored(device);
        // A failed upload may leave a part on the device, so the stored bytes are held against the
        // image only when success is claimed.
        if (code == kOk && stored != Expected())
            problems.push_back({"OK, device holds other bytes", Describe(stored, Expected())});
        return problems;
    }

protected:
    virtual std::string Stored(const DevSim& device) const = 0;
    virtual std::string Expected() const { return m_image; }

    // Members are initialised in this order and m_path is built from m_dir, so m_dir has to stay
    // ahead of it.
    TempDir m_dir;
    wxString m_memory;
    std::string m_image;
    std::string m_path;
};

// 260 bytes split into 256 and 4; with STX and ETX the frames are 258 and 6 bytes long, the
// lengths that PcBytes gives.
class EMemoryUpload : public Upload
{
public:
    // One full frame and a short one.
    EMemoryUpload() : Upload("E3", "e3.bin", Pattern(260)) {}
    std::string Name() const override { return "E-memory upload"; }
    std::string Stored(const DevSim& device) const override { return ReadFile(device.EMemoryPath(3)); }
    std::vector<Piece> DeviceBytes() const override
    {
        return {{"wake ACK", 1, {UPLOAD_SOH_ERROR}},
                {"select ACK", 1, {UPLOAD_EX_ERROR}},
                {"frame 1 ACK", 1, {UPLOAD_DATA_ERROR}},
                {"frame 2 ACK", 1, {UPLOAD_DATA_ERROR}}};
    }
    std::vector<Piece> PcBytes() const override
    {
        // Every frame was acknowledged once the closing ETB goes: the memory holds the image.
        return {{"SOH", 1, {UPLOAD_SOH_ERROR}},
                {"E3 CR", 3, {UPLOAD_EX_ERROR}},
                {"frame 1", 258, {UPLOAD_DATA_ERROR}},
                {"frame 2", 6, {UPLOAD_DATA_ERROR}},
                {"ETB", 1, {kOk}}};
    }
    std::vector<Position> Silences() const override
    {
        return {Silent("wake", {UPLOAD_SOH_ERROR}),     Silent("select", {UPLOAD_EX_ERROR}),
                Silent("frame", {UPLOAD_DATA_ERROR}),   Silent("frame:1", {UPLOAD_DATA_ERROR}),
                Silent("frame:2", {UPLOAD_DATA_ERROR}), PastTheEnd("frame:3")};
    }
    // The four matches the four replies in DeviceBytes; a reply added there needs one more wait
    // here.
    int Waits() const override { return 4 + 2; }
};

// HexImage(3) gives three data lines, and the end record is the fourth line the device answers.
// There is no wake-up or selection step, so each cut and each silence before the end leads to the
// same data error.
class LineUpload : public Upload
{
public:
    LineUpload() : Upload(kLineMemory, "fw.hex", HexImage(3)) {}
    std::string Name() const override { return "line bootloader upload"; }
    std::string Stored(const DevSim& device) const override { return ReadFile(device.LineImagePath()); }
    std::vector<Piece> DeviceBytes() const override
    {
        return {{"line 1 f1", 4, {UPLOAD_DATA_ERROR}},
                {"line 2 f1", 4, {UPLOAD_DATA_ERROR}},
                {"line 3 f1", 4, {UPLOAD_DATA_ERROR}},
                {"end record f3", 4, {UPLOAD_DATA_ERROR}}};
    }
    std::vector<Piece> PcBytes() const override
    {
        return {{"line 1", 45, {UPLOAD_DATA_ERROR}},
                {"line 2", 45, {UPLOAD_DATA_ERROR}},
                {"line 3", 45, {UPLOAD_DATA_ERROR}},
                {"end record", 13, {UPLOAD_DATA_ERROR}}};
    }
    std::vector<Position> Silences() const override
    {
        return {Silent("line", {UPLOAD_DATA_ERROR}),   Silent("line:1", {UPLOAD_DATA_ERROR}),
                Silent("line:2", {UPLOAD_DATA_ERROR}), Silent("line:3", {UPLOAD_DATA_ERROR}),
                Silent("line:4", {UPLOAD_DATA_ERROR}), PastTheEnd("line:5")};
    }
    // A line unanswered is sent three times.
    int Waits() const override { return 4 + 3 + 2; }
};

// The 100 bytes go out in one block of 133: 128 of data and 5 of framing. The header and end
// blocks have the same length.
class BlockUpload : public Upload
{
public:
    // One short block; the device is the bootloader alone, so 'C' comes as the port opens.
    BlockUpload() : Upload(kBlockMemory, "boot.bin", Pattern(100)) {}
    std::string Name() const override { return "block bootloader upload"; }
    std::vector<std::string> DeviceOptions() const override { return {"--mode", "block"}; }
    std::string Stored(const DevSim& device) const override
    {
        return ReadFile(device.BootImagePath("boot.bin"));
    }
    // The header gives no size: the last block is stored whole.
    std::string Expected() const override { return m_image + std::string(28, '\x1C'); }
    std::vector<Piece> DeviceBytes() const override
    {
        return {{"C", 1, {UPLOAD_NO_C}},
                {"header ACK C", 2, {UPLOAD_DATA_ERROR}},
                {"block 1 ACK", 1, {UPLOAD_DATA_ERROR}},
                {"EOT ACK C", 2, {UPLOAD_EOT_ERROR}},
                {"end block ACK", 1, {UPLOAD_END_ERROR}}};
    }
    // A cut in the EOT or the end block is still a failure, though the data went out before them:
    // the upload is done only with the last ACK.
    std::vector<Piece> PcBytes() const override
    {
        return {{"header block", 133, {UPLOAD_DATA_ERROR}},
                {"block 1", 133, {UPLOAD_DATA_ERROR}},
                {"EOT", 1, {UPLOAD_EOT_ERROR}},
                {"end block", 133, {UPLOAD_END_ERROR}}};
    }
    std::vector<Position> Silences() const override
    {
        return {Silent("c", {UPLOAD_NO_C}),          Silent("c:1", {UPLOAD_NO_C}),
                Silent("header", {UPLOAD_DATA_ERROR}), Silent("block", {UPLOAD_DATA_ERROR}),
                Silent("block:1", {UPLOAD_DATA_ERROR}), Silent("eot", {UPLOAD_EOT_ERROR}),
                Silent("end", {UPLOAD_END_ERROR}),     PastTheEnd("block:2")};
    }
    // The wait for 'C' is twice the write time-out.
    int Waits() const override { return 2 + 4 + 2; }
};

// Must differ from the content of each download, or Verify could not tell a kept target from a
// replaced one.
const std::string kOldTarget = "old target, kept when a download fails\n";

// Base of the two downloads that write a target file. Verify relies on what Prepare recorded about
// the target, so each run needs a Prepare of its own.
class Download : public Transfer
{
public:
    Download(const char* memory, const std::string& target, std::string content)
        : m_memory(memory), m_content(std::move(content)), m_target(m_dir.Path() + "/" + target)
    {
    }
    bool IsDownload() const override { return true; }
    void Prepare(const DevSim& device, bool targetExists) override
    {
        Store(device);
        // The same object serves many runs, so a target committed by an earlier one has to go
        // first; otherwise a failed run would be blamed for creating it. A missing file is no
        // error for remove.
        std::filesystem::remove(m_target);
        m_targetExisted = targetExists;
        if (targetExists)
            WriteFile(m_target, kOldTarget);
    }
    int Run(CLongProtocol& protocol, const Timeouts& timeouts) override
    {
        return protocol.download(m_memory, wxString::FromUTF8(m_target), timeouts.order,
                                 timeouts.data);
    }
    Problems Verify(int code, const DevSim&, const Position&) const override
    {
        Problems problems;
        const bool exists = FileExists(m_target);
        const std::string now = ReadFile(m_target);
        // Three rules: success means the exact content, a failure keeps an old target byte for
        // byte, and a failure without an old target leaves none behind, not even an empty file.
        if (code == kOk && now != m_content)
            problems.push_back({"OK, target holds other bytes", Describe(now, m_content)});
        if (code != kOk && m_targetExisted && now != kOldTarget)
            problems.push_back({"failed, old target changed", Describe(now, kOldTarget)});
        if (code != kOk && !m_targetExisted && exists)
            problems.push_back({"failed, target created", Describe(now, "")});
        return problems;
    }

protected:
    virtual void Store(const DevSim& device) const = 0;

    TempDir m_dir;
    wxString m_memory;
    std::string m_content;
    std::string m_target;
    bool m_targetExisted = false;
};

class EMemoryDownload : public Download
{
public:
    EMemoryDownload() : Download("E1", "E1.bin", Pattern(260)) {}
    std::string Name() const override { return "E-memory download"; }
    void Store(const DevSim& device) const override { WriteFile(device.EMemoryPath(1), m_content); }
    std::vector<Piece> DeviceBytes() const override
    {
        // During wake-up and selection either of two codes is accepted; from the first frame on
        // only the data error is.
        return {{"wake ACK", 1, {DOWNLOAD_ENQ_ERROR, DOWNLOAD_DATA_ERROR}},
                {"select ACK", 1, {DOWNLOAD_EX_ERROR, DOWNLOAD_DATA_ERROR}},
                {"frame 1", 258, {DOWNLOAD_DATA_ERROR}},
                {"frame 2", 6, {DOWNLOAD_DATA_ERROR}},
                {"ETB", 1, {DOWNLOAD_DATA_ERROR}}};
    }
    std::vector<Piece> PcBytes() const override
    {
        // Unlike the closing ETB of the upload, the ACK for the end still belongs to the transfer:
        // a cut there must not be reported as success.
        return {{"ENQ", 1, {DOWNLOAD_ENQ_ERROR, DOWNLOAD_DATA_ERROR}},
                {"E1 CR", 3, {DOWNLOAD_EX_ERROR, DOWNLOAD_DATA_ERROR}},
                {"ACK for frame 1", 1, {DOWNLOAD_DATA_ERROR}},
                {"ACK for frame 2", 1, {DOWNLOAD_DATA_ERROR}},
                {"ACK for the end", 1, {DOWNLOAD_DATA_ERROR}}};
    }
    std::vector<Position> Silences() const override
    {
        const std::set<int> wake = {DOWNLOAD_ENQ_ERROR, DOWNLOAD_DATA_ERROR};
        const std::set<int> select = {DOWNLOAD_EX_ERROR, DOWNLOAD_DATA_ERROR};
        const std::set<int> data = {DOWNLOAD_DATA_ERROR};
        return {Silent("wake", wake),    Silent("select", select), Silent("frame", data),
                Silent("frame:1", data), Silent("frame:2", data),  Silent("etb", data),
                PastTheEnd("frame:3")};
    }
    int Waits() const override { return 5 + 2; }
};

// Three files whose names are listed in this order.
const std::vector<std::string> kListed = {"ALPHA", "BETA", "GAMMA"};

// Has no target file, so Prepare ignores that argument and IsDownload stays false. The names Run
// collects are the outcome that Verify looks at.
class FileList : public Transfer
{
public:
    std::string Name() const override { return "file list"; }
    void Prepare(const DevSim& device, bool) override
    {
        std::filesystem::create_directories(device.Dir() + "/data");
        // Goes up to 40, 80 and 120, so each file has a seed of its own.
        unsigned char seed = 0;
        for (const std::string& name : kListed)
            WriteFile(device.DataFilePath(name), DataFile(2, seed += 40));
        // Run appends, so names left by an earlier run would be counted with the new ones.
        m_names.clear();
    }
    int Run(CLongProtocol& protocol, const Timeouts& timeouts) override
    {
        wxArrayString list;
        const int code = protocol.PobierzListePlikow(list, timeouts.order, timeouts.data);
        for (const wxString& name : list)
            m_names.push_back(CLongProtocol::ToBytes(name));
        return code;
    }
    Problems Verify(int code, const DevSim&, const Position& at) const override
    {
        Problems problems;
        std::vector<std::string> expected = kListed;
        // listed is the largest size_t unless a silence sets it, and then the full list is
        // expected. Silence at entry:3 sets it to 2, which leaves ALPHA and BETA.
        if (at.listed < expected.size())
            expected.resize(at.listed);
        if (code == kOk && m_names != expected)
        {
            std::string got;
            for (const std::string& name : m_names)
                got += (got.empty() ? "" : ",") + name;
            problems.push_back({"OK, other names listed",
                                "listed {" + got + "}, " + std::to_string(expected.size()) +
                                    " names were sent whole"});
        }
        return problems;
    }
    // A hang-up inside an entry is an error, while silence at the same entry ends the list with
    // success, so this table and Silences allow different codes.
    std::vector<Piece> DeviceBytes() const override
    {
        return {{"entry 1", 13, {DOWNLOAD_DATA_ERROR}},
                {"entry 2", 13, {DOWNLOAD_DATA_ERROR}},
                {"entry 3", 13, {DOWNLOAD_DATA_ERROR}}};
    }
    std::vector<Piece> PcBytes() const override { return {{"OSK CR LF", 5, {DOWNLOAD_DATA_ERROR}}}; }
    std::vector<Position> Silences() const override
    {
        // The device ends its list by falling silent: silence keeps the whole entries sent.
        auto upTo = [](const std::string& step, std::size_t listed) {
            Position at = Silent(step, {kOk});
            at.listed = listed;
            return at;
        };
        // Steps count from 1: silence at entry:2 means that one entry was sent whole. The step
        // past the end keeps the default of listed, so it expects three names.
        return {upTo("entry", 0), upTo("entry:1", 0), upTo("entry:2", 1), upTo("entry:3", 2),
                PastTheEnd("entry:4")};
    }
    int Waits() const override { return 3 + 3 + 2; }

private:
    std::vector<std::string> m_names;
};

// The content is five header records of 25 bytes and three measurements of 12, 161 bytes in all.
// PcBytes holds the request alone, as no record is acknowledged.
class DataDownload : public Download
{
public:
    // The target is named as the file selection names it; the device takes the ".txt" too.
    DataDownload() : Download(kDataMemory, "ALPHA.txt", DataFile(3, 0x00)) {}
    std::string Name() const override { return "data file download"; }
    void Store(const DevSim& device) const override
    {
        std::filesystem::create_directories(device.Dir() + "/data");
        WriteFile(device.DataFilePath("ALPHA"), m_content);
    }
    std::vector<Piece> DeviceBytes() const override
    {
        std::vector<Piece> pieces;
        for (const char* header : {"title", "count title", "count", "measurement title", "columns"})
            pieces.push_back({header, 25, {DOWNLOAD_DATA_ERROR}});
        for (int i = 1; i <= 3; ++i)
            pieces.push_back({"measurement " + std::to_string(i), 12, {DOWNLOAD_DATA_ERROR}});
        return pieces;
    }
    std::vector<Piece> PcBytes() const override
    {
        // 3 bytes of OKO, 9 of the file name, then CR and LF; the spaces in the label are not
        // sent.
        return {{"OKO ALPHA.txt CR LF", 14, {DOWNLOAD_DATA_ERROR}}};
    }
    std::vector<Position> Silences() const override
    {
        std::vector<Position> positions = {Silent("record", {DOWNLOAD_DATA_ERROR})};
        // Records 1 to 5 are the header and 6 to 8 the measurements, so record:9 is the first one
        // past the end.
        for (int i = 1; i <= 8; ++i)
            positions.push_back(Silent("record:" + std::to_string(i), {DOWNLOAD_DATA_ERROR}));
        positions.push_back(PastTheEnd("record:9"));
        return positions;
    }
    int Waits() const override { return 8 + 3 + 2; }
};
} // namespace

const std::vector<TransferKind>& AllTransfers()
{
    // Built on first use and kept, so the returned reference stays valid. Each call of make gives
    // a new object with a folder of its own, which keeps the tests apart. The ids become part of
    // gtest's names, so they must be unique and hold only letters, digits or underscores.
    static const std::vector<TransferKind> kinds = {
        {"EMemoryUpload", [] { return std::make_unique<EMemoryUpload>(); }},
        {"EMemoryDownload", [] { return std::make_unique<EMemoryDownload>(); }},
        {"LineBootloaderUpload", [] { return std::make_unique<LineUpload>(); }},
        {"BlockBootloaderUpload", [] { return std::make_unique<BlockUpload>(); }},
        {"FileList", [] { return std::make_unique<FileList>(); }},
        {"DataFileDownload", [] { return std::make_unique<DataDownload>(); }},
    };
    return kinds;
}
} // namespace faults
