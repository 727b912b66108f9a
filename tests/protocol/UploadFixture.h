#pragma once

#include "protocol/LongProtocol.h"
#include "tests/support/FakeInterface.h"
#include "tests/support/Images.h"
#include "tests/support/ReportSink.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WireFrames.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace upload_test
{
constexpr long kOrderTimeout = 50;
constexpr long kWriteTimeout = 70;
const char* const kLine = "Bootloader K, M, R series";
const char* const kBlock = "Bootloader QL series";
using namespace wire;
using Responder = std::function<std::string(const std::string&)>;

// The device's answer to each write: normal(write) unless the write's index (from 0) has an
// answer of its own; an empty answer is silence.
inline Responder Answers(Responder normal, std::map<size_t, std::string> special)
{
    auto index = std::make_shared<size_t>(0);
    return [=](const std::string& out) {
        const auto it = special.find((*index)++);
        return it != special.end() ? it->second : normal(out);
    };
}

// The same answer to every write but the special ones.
inline Responder Answers(const std::string& normal, std::map<size_t, std::string> special)
{
    return Answers([normal](const std::string&) { return normal; }, std::move(special));
}

// One upload against the fake device; the fake answers every write through Answer's rules.
class UploadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        protocol.SetInterface(&fake);
        descriptors = OpenDescriptorCount();
    }

    // Whatever the path: the image is closed, the interface too, and nothing was sent outside a
    // connection.
    void TearDown() override
    {
        EXPECT_EQ(descriptors, OpenDescriptorCount()) << "a file was left open";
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
        WriteFile(path, bytes);
        return path;
    }

    std::string Missing() const { return dir.Path() + "/missing.bin"; }

    int Upload(const wxString& memory, const std::string& path)
    {
        return protocol.upload(memory, wxString::FromUTF8(path), kOrderTimeout, kWriteTimeout);
    }

    void Answer(Responder normal, std::map<size_t, std::string> special = {})
    {
        fake.Respond(Answers(std::move(normal), std::move(special)));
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
};
} // namespace upload_test
