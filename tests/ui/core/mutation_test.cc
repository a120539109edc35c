// Seeded mutation runs over real skin files, language files and archives: every mutated input
// must give a clean result from the markup parser, the archive reader and the language table,
// without crash, hang, read past its buffer or unbounded memory. Each iteration's seed is the
// run's seed plus its number, so a failure names the seed that reproduces it.

#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "base/string_util.h"
#include "ui/core/global_manager.h"
#include "ui/core/lang_manager.h"
#include "ui/core/markup.h"
#include "ui/core/window_builder.h"
#include "ui/core/zip_archive.h"
#include "tests/ui/core/test_files.h"

namespace ui {
namespace {

constexpr uint32_t kRunSeed = 20261212;
// Enough for CI (a few seconds under Wine); KESTROVA_MUTATION_ITERATIONS asks for longer hunts.
constexpr int kDefaultIterations = 6000;

int Iterations() {
  const char* text = getenv("KESTROVA_MUTATION_ITERATIONS");
  int iterations = text != nullptr ? atoi(text) : 0;
  return iterations > 0 ? iterations : kDefaultIterations;
}

// The input at the very end of a committed page, followed by an inaccessible page: reading one
// byte past it faults at once instead of going unnoticed.
class GuardedBuffer {
 public:
  explicit GuardedBuffer(const std::string& bytes) {
    const size_t page = 4096;
    size_t pages = (bytes.size() + page - 1) / page + 1;
    base_ = static_cast<unsigned char*>(
        VirtualAlloc(nullptr, (pages + 1) * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    VirtualProtect(base_ + pages * page, page, PAGE_NOACCESS, &old);
    data_ = base_ + pages * page - bytes.size();
    if (!bytes.empty()) memcpy(data_, bytes.data(), bytes.size());
    size_ = bytes.size();
  }
  ~GuardedBuffer() { VirtualFree(base_, 0, MEM_RELEASE); }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;
  const unsigned char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  unsigned char* base_ = nullptr;
  unsigned char* data_ = nullptr;
  size_t size_ = 0;
};

// One to eight edits: bit flips, random or boundary bytes written, ranges inserted, deleted or
// duplicated, 32-bit fields set to 0 or 0xFFFFFFFF (sizes and offsets of archives).
std::string Mutate(std::string bytes, uint32_t seed) {
  std::mt19937 random(seed);
  auto pick = [&](size_t limit) { return limit == 0 ? 0 : random() % limit; };
  int edits = 1 + static_cast<int>(random() % 8);
  for (int i = 0; i < edits; ++i) {
    size_t at = pick(bytes.size() + 1);
    switch (random() % 7) {
      case 0:
        if (at < bytes.size()) bytes[at] ^= static_cast<char>(1 << (random() % 8));
        break;
      case 1:
        if (at < bytes.size()) bytes[at] = "\x00\xFF<>\"&=/"[random() % 8];
        break;
      case 2:
        bytes.insert(at, std::string(1 + pick(16), static_cast<char>(random())));
        break;
      case 3:
        bytes.erase(at, 1 + pick(64));
        break;
      case 4:
        bytes.insert(at, bytes.substr(pick(bytes.size()), 1 + pick(256)));
        break;
      case 5:
        if (at + 4 <= bytes.size()) bytes.replace(at, 4, random() % 2 ? "\xFF\xFF\xFF\xFF" : std::string(4, '\0'));
        break;
      default:
        bytes.resize(pick(bytes.size() + 1));
        break;
    }
  }
  return bytes;
}

void WalkTree(MarkupNode node, int* elements) {
  for (; node.IsValid(); node = node.GetSibling()) {
    ++*elements;
    std::wstring value;
    for (int i = 0; i < node.GetAttributeCount(); ++i) {
      node.GetAttributeValue(node.GetAttributeName(i), &value);
      wcslen(node.GetAttributeValue(i));
    }
    WalkTree(node.GetChild(), elements);
  }
}

void FeedMarkup(const std::string& bytes) {
  GuardedBuffer buffer(bytes);
  Markup markup;
  if (markup.LoadFromUtf8(reinterpret_cast<const char*>(buffer.data()), buffer.size())) {
    int elements = 0;
    WalkTree(markup.GetRoot(), &elements);
    EXPECT_LE(static_cast<uint32_t>(elements), markup.GetElementCount());
  } else {
    EXPECT_FALSE(markup.GetRoot().IsValid());
    EXPECT_LT(wcslen(markup.GetLastErrorMessage()), 100u);
    EXPECT_LT(wcslen(markup.GetLastErrorLocation()), 50u);
  }
  // The style reader on the same text: whatever it makes of it goes into the tables.
  WindowBuilder builder;
  builder.Create(L"<" + nbase::Utf8ToWide(bytes));
  GlobalManager::RemoveAllFonts();
}

void FeedArchive(const std::string& bytes) {
  GuardedBuffer buffer(bytes);
  ZipArchive archive;
  if (!archive.Open(buffer.data(), buffer.size())) return;
  std::vector<unsigned char> data;
  for (size_t i = 0; i < archive.entries().size(); ++i) {
    if (archive.ReadEntry(static_cast<int>(i), &data)) {
      EXPECT_EQ(data.size(), archive.entries()[i].uncompressed_size);
    }
    archive.FindEntry(archive.entries()[i].name);
  }
}

void FeedLanguage(const std::string& bytes) {
  GuardedBuffer buffer(bytes);
  LangManager* lang = LangManager::GetInstance();
  lang->LoadFromMemory(buffer.data(), buffer.size());
  lang->GetStringViaID(L"STRING_OK");
  EXPECT_LE(lang->GetStringCount(), bytes.size());
}

struct Corpus {
  const wchar_t* file;
  void (*feed)(const std::string& bytes);
};

void RunMutations(const Corpus& corpus) {
  std::string original = test::ReadFileBytes(corpus.file);
  ASSERT_FALSE(original.empty()) << nbase::WideToUtf8(corpus.file);
  corpus.feed(original);
  const int iterations = Iterations();
  for (int i = 0; i < iterations; ++i) {
    uint32_t seed = kRunSeed + static_cast<uint32_t>(i);
    SCOPED_TRACE("seed " + std::to_string(seed));
    corpus.feed(Mutate(original, seed));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

SIZE_T PeakWorkingSet() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return counters.PeakWorkingSetSize;
}

class MutationTest : public ::testing::Test {
 protected:
  void TearDown() override {
    GlobalManager::Shutdown();
    LangManager::GetInstance()->Clear();
    // Every input here is below a few hundred KiB; nothing may grow far beyond that.
    EXPECT_LT(PeakWorkingSet(), SIZE_T{256} * 1024 * 1024);
  }
};

TEST_F(MutationTest, SkinMarkup) {
  RunMutations({test::SourcePath(L"resources/themes/default/global.xml").c_str(), FeedMarkup});
  RunMutations({test::BinaryPath(L"tests/ui/core/zip_fixtures/tree/skin/layout.xml").c_str(),
                FeedMarkup});
}

TEST_F(MutationTest, Archives) {
  for (const wchar_t* name : {L"theme.zip", L"zip_fixtures/infozip_deflate.zip",
                              L"zip_fixtures/python_stream.zip", L"zip_fixtures/7z_deflate.zip"}) {
    RunMutations({test::BinaryPath(std::wstring(L"tests/ui/core/") + name).c_str(), FeedArchive});
  }
}

TEST_F(MutationTest, LanguageFiles) {
  RunMutations({test::SourcePath(L"resources/lang/zh_CN/gdstrings.ini").c_str(), FeedLanguage});
  RunMutations({test::SourcePath(L"resources/lang/en_US/gdstrings.ini").c_str(), FeedLanguage});
}

}  // namespace
}  // namespace ui
