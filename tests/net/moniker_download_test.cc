#include "net/moniker_download.h"

#include <windows.h>

#include <string>

#include "base/base64.h"
#include "gtest/gtest.h"
#include "tests/support/standin_client.h"
#include "tests/ui/core/test_files.h"

namespace {

// Widens byte by byte, so it is only right for ASCII text such as the loopback URLs.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// If GetProcessHandleCount fails, count stays 0.
DWORD HandleCount() {
  DWORD count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &count);
  return count;
}

class MonikerDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(standin_.port(), 0);
    ASSERT_TRUE(standin_.Reset());
    body_.resize(300000);
    // A non-repeating-looking pattern, so a shifted, truncated or zero-filled copy fails the byte
    // comparison.
    for (size_t i = 0; i < body_.size(); ++i) body_[i] = static_cast<char>(i * 7 + i / 251);
    ASSERT_TRUE(standin_.AddFaults("{\"path\": \"/moniker/good.bin\", \"mode\": \"respond\", "
                                   "\"count\": 100, \"body_b64\": \"" +
                                   nbase::Base64Encode(body_) + "\"}"));
    path_ = ui::test::MakeTempDir(L"moniker") + L"download.bin";
  }
  void TearDown() override { DeleteFileW(path_.c_str()); }

  int32_t Download(const std::string& path, int wait_seconds = 600) {
    // The counters are shared by the whole process; without the reset, an earlier download in the
    // same test would add to them.
    net::ProcessDownloadCounters().Reset();
    return net::DownloadWithMoniker(Wide(standin_.Url(path)), path_, &callback_, wait_seconds);
  }

  StandinClient standin_;
  std::string body_;
  std::wstring path_;
  // One callback object serves every Download in a test.
  net::CBSCallbackImpl callback_{&net::OnDownloadProgress};
};

TEST_F(MonikerDownloadTest, DownloadsTheFileAndCountsProgress) {
  EXPECT_EQ(Download("/moniker/good.bin"), 0);
  EXPECT_EQ(ui::test::ReadFileBytes(path_), body_);
  EXPECT_EQ(net::ProcessDownloadCounters().max.load(), static_cast<int32_t>(body_.size()));
  EXPECT_EQ(net::ProcessDownloadCounters().progress.load(), 900);
}

// A server that sends nothing is given up after 15 s; the stopped transfer leaves no handle
// and no lock behind, so the next download works.
TEST_F(MonikerDownloadTest, StallWithoutProgressIsAbandonedAndTheNextDownloadWorks) {
  ASSERT_TRUE(standin_.AddFaults("{\"path\": \"/moniker/stall.bin\", \"mode\": \"stall\", "
                                 "\"seconds\": 40, \"after_bytes\": -1}"));
  EXPECT_EQ(Download("/moniker/good.bin"), 0);  // the system's download code is warm
  // The baseline is taken after a warm-up download, so handles the system keeps from its first use
  // are not counted as leaked.
  DWORD handles = HandleCount();
  DWORD started = GetTickCount();
  EXPECT_EQ(Download("/moniker/stall.bin"), -1);
  // Unsigned subtraction stays correct even if the tick count wraps between the two reads.
  DWORD took = GetTickCount() - started;
  // Brackets the 15 s no-progress limit: at least 14 s shows it waited, and under 25 s shows it
  // did not wait for the 40 s stall.
  EXPECT_GE(took, 14000u);
  EXPECT_LT(took, 25000u);
  EXPECT_EQ(Download("/moniker/good.bin"), 0);
  EXPECT_EQ(ui::test::ReadFileBytes(path_), body_);
  EXPECT_LE(HandleCount(), handles + 2) << "the abandoned attempt's handles are closed";
}

// A transfer that started but does not finish in time is abandoned at the deadline.
TEST_F(MonikerDownloadTest, StartedTransferThatOverrunsItsTimeIsAbandoned) {
  ASSERT_TRUE(standin_.AddFaults("{\"path\": \"/moniker/slow.bin\", \"mode\": \"stall\", "
                                 "\"seconds\": 40, \"after_bytes\": 4096, \"length\": 300000, "
                                 "\"body_b64\": \"" + nbase::Base64Encode(body_) + "\"}"));
  DWORD started = GetTickCount();
  // 4096 bytes arrive, then nothing; with a 3 s limit, finishing under 20 s shows the deadline
  // ended it, not the 40 s server stall.
  EXPECT_EQ(Download("/moniker/slow.bin", 3), -1);
  EXPECT_LT(GetTickCount() - started, 20000u);
}

}  // namespace
