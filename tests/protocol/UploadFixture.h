#pragma once

#include "protocol/LongProtocol.h"
#include "tests/support/FakeInterface.h"
#include "tests/support/ReportSink.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace upload_test
{
constexpr long kOrderTimeout = 50;
constexpr long kWriteTimeout = 70;
const char* const kLine = "Bootloader K, M, R series";
const char* const kBlock = "Bootloader QL series";
constexpr char SOH = 0x01, STX = 0x02, ETX = 0x03, EOT = 0x04, ACK = 0x06, NAK = 0x15, ETB = 0x17;

inline size_t OpenDescriptors()
{
    size_t count = 0;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir("/proc/self/fd"), closedir);
    while (dirent* entry = readdir(dir.get()))
        if (entry->d_name[0] != '.')
            ++count;
    return count;
}

// A CRC block as it should appear on the wire, composed here apart from the code under test.
inline std::string CrcBlockBytes(unsigned number, const std::string& data, size_t size, char fill)
{
    std::string payload = data;
    payload.resize(size, fill);
    const int crc = CLongProtocol::CRC16(payload.data(), static_cast<int>(size));
    std::string block;
    block += size == 128 ? SOH : STX;
    block += static_cast<char>(number & 0xFF);
    block += static_cast<char>(0xFF - (number & 0xFF));
    block += payload;
    block += static_cast<char>(crc >> 8);
    block += static_cast<char>(crc & 0xFF);
    return block;
}

// Bytes that differ from one position to the next, so that a shifted or repeated block shows.
inline std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// One upload against the fake device; the fake answers every write through Answer's rules.
class UploadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        protocol.SetInterface(&fake);
        descriptors = OpenDescriptors();
    }

    // Whatever the path: the image is closed, the interface too, and nothing was sent outside a
    // connection.
    void TearDown() override
    {
        EXPECT_EQ(descriptors, OpenDescriptors()) << "a file was left open";
        EXPECT_FALSE(fake.Connected());
        EXPECT_TRUE(fake.Faults().empty()) << fake.Faults().front();
        if (!fake.Calls().empty())
        {
            EXPECT_EQ(FakeInterface::Call::Connect, fake.Calls().front().kind);
            EXPECT_EQ(FakeInterface::Call::Disconnect, fake.Calls().back().kind);
        }
    }

    std::string MakeImage(const std::string& bytes, const std::string& name = "image.bin")
    {
        const std::string path = dir.Path() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::string Missing() const { return dir.Path() + "/missing.bin"; }

    int Upload(const wxString& memory, const std::string& path)
    {
        return protocol.upload(memory, wxString::FromUTF8(path), kOrderTimeout, kWriteTimeout);
    }

    // The device's answer to each write: normal(write) unless the write's index (from 0) has an
    // answer of its own; an empty answer is silence.
    void Answer(std::function<std::string(const std::string&)> normal,
                std::map<size_t, std::string> special = {})
    {
        fake.Respond([this, normal, special](const std::string& out) {
            const size_t index = writes++;
            const auto it = special.find(index);
            return it != special.end() ? it->second : normal(out);
        });
    }

    std::vector<int> Progress() { return owner.Reported(); }

    std::vector<FakeInterface::Call> CallsOf(FakeInterface::Call::Kind kind) const
    {
        std::vector<FakeInterface::Call> calls;
        for (const auto& call : fake.Calls())
            if (call.kind == kind)
                calls.push_back(call);
        return calls;
    }

    TempDir dir;
    FakeInterface fake;
    ProgressOwner owner;
    ReportingProtocol protocol{owner};
    size_t descriptors = 0;
    size_t writes = 0;
};
} // namespace upload_test
