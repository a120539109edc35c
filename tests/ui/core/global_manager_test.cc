/*
 * Exercises GlobalManager with its DpiManager and LangManager neighbours: path rules, DPI scaling,
 * the font, colour and class tables a style file fills, and start-up from an archive, disk or
 * both. It also covers raw archive entries and the shared image cache. These are process-wide
 * singletons. So the fixture saves the current directory and resets DPI first, then shuts the
 * manager down, clears the resource path and language strings and restores the directory. Start-up
 * resolves relative roots against the current directory, so several tests move into a temporary
 * one.
 */
#include "ui/core/global_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/core/dpi_manager.h"
#include "ui/core/lang_manager.h"
#include "ui/core/window_builder.h"
#include "tests/ui/core/test_files.h"

namespace ui {
namespace {

class GlobalManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetCurrentDirectoryW(MAX_PATH, saved_directory_);
    ResetDpi();
  }
  void TearDown() override {
    GlobalManager::Shutdown();
    GlobalManager::SetResourcePath(L"");
    LangManager::GetInstance()->Clear();
    SetCurrentDirectoryW(saved_directory_);
    ResetDpi();
  }
  static void ResetDpi() {
    DpiManager::GetInstance()->SetAdaptDpi(false);
    DpiManager::GetInstance()->SetScale(100);
  }
  // Keeps the bytes alive for as long as the archive is open.
  void OpenArchive(const std::string& bytes) {
    archive_bytes_ = bytes;
    ASSERT_TRUE(GlobalManager::OpenArchive(archive_bytes_.data(), archive_bytes_.size()));
  }

  std::string archive_bytes_;
  wchar_t saved_directory_[MAX_PATH] = {};
};

// Backslashes become slashes, repeated separators collapse and "." parts drop. Each ".." removes
// the part before it, or nothing at the root, so "../../a" gives "a".
TEST_F(GlobalManagerTest, ArchivePathsAreCanonical) {
  struct Case {
    const wchar_t* path;
    const wchar_t* canonical;
  } cases[] = {
      {L"resources\\themes\\default\\basic\\..\\public\\x.png",
       L"resources/themes/default/public/x.png"},
      {L"resources\\themes\\default\\basic\\../public/CheckBox/check.png",
       L"resources/themes/default/public/CheckBox/check.png"},
      {L"a//b\\\\c", L"a/b/c"},
      {L"./a/./b/.", L"a/b"},
      {L"a/b/../../c", L"c"},
      {L"../../a", L"a"},
      // A trailing separator names a folder and stays, so it never finds a file.
      {L"a/b/c.txt/", L"a/b/c.txt/"},
      {L"a\\b\\", L"a/b/"},
      {L"a/b/..\\", L"a/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlobalManager::CanonicalizeArchivePath(c.path), c.canonical) << c.path;
  }
  // Disk paths go the other way: separators become single backslashes.
  EXPECT_EQ(GlobalManager::NormalizeDiskPath(L"res/themes//default\\\\x.png"),
            L"res\\themes\\default\\x.png");
}

// A backslash is appended only when the path ends in neither separator; an existing slash or
// backslash is kept as given.
TEST_F(GlobalManagerTest, ResourcePathEndsInASeparator) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"resources\\themes\\default", L"resources\\themes\\default\\"},
      {L"resources\\", L"resources\\"},
      {L"resources/", L"resources/"},
  };
  for (const auto& c : cases) {
    GlobalManager::SetResourcePath(c.first);
    EXPECT_EQ(GlobalManager::GetResourcePath(), c.second);
  }
}

TEST_F(GlobalManagerTest, DpiScalesIntsRectsAndFonts) {
  DpiManager* dpi = DpiManager::GetInstance();
  dpi->SetAdaptDpi(true);
  // 144 DPI against the 96 baseline gives a scale of 150. So 12 becomes 18 and the rectangle
  // 10..20 becomes 15..30.
  dpi->SetScaleFromDpi(144);
  EXPECT_EQ(dpi->GetScale(), 150u);
  EXPECT_EQ(dpi->ScaleInt(12), 18);
  RECT rect = {10, 10, 20, 20};
  dpi->ScaleRect(&rect);
  EXPECT_EQ(rect.left, 15);
  EXPECT_EQ(rect.top, 15);
  EXPECT_EQ(rect.right, 30);
  EXPECT_EQ(rect.bottom, 30);
  // Edges scaled one by one would drift: 5 -> 7.5 -> 8 and 6 -> 9, a width of 1 instead of 2.
  RECT odd = {5, 5, 6, 6};
  dpi->ScaleRect(&odd);
  EXPECT_EQ(odd.right - odd.left, 2);

  // Fonts added while scaling is on are scaled too: size 12 becomes 18. It is stored as a negative
  // LOGFONT height, which asks GDI for a character height.
  HFONT font = GlobalManager::AddFont(L"system", 12, false, false, false);
  ASSERT_NE(font, nullptr);
  LOGFONTW log_font = {};
  GetObjectW(font, sizeof(log_font), &log_font);
  EXPECT_EQ(log_font.lfHeight, -18);
  EXPECT_EQ(GlobalManager::GetFont(0)->font_size, 18);

  // Scaling off, or on at 100, returns the input unchanged.
  dpi->SetAdaptDpi(false);
  EXPECT_EQ(dpi->ScaleInt(12), 12);
  dpi->SetAdaptDpi(true);
  dpi->SetScale(100);
  EXPECT_EQ(dpi->ScaleInt(13), 13);
}

// The name "system" is replaced by the face the system reports, while named fonts keep their
// names. Indices follow the order of adding, and an index past the end returns null.
TEST_F(GlobalManagerTest, FontsReplaceTheSystemFaceAndKeepTheirOrder) {
  ASSERT_NE(GlobalManager::AddFont(L"system", 14, true, false, false), nullptr);
  ASSERT_NE(GlobalManager::AddFont(L"Tahoma", 12, false, true, true), nullptr);
  ASSERT_EQ(GlobalManager::GetFontCount(), 2u);
  EXPECT_EQ(GlobalManager::GetFont(0)->font_name, L"微软雅黑");  // Wine reports Windows 7
  EXPECT_TRUE(GlobalManager::GetFont(0)->bold);
  EXPECT_EQ(GlobalManager::GetFont(1)->font_name, L"Tahoma");
  EXPECT_TRUE(GlobalManager::GetFont(1)->underline && GlobalManager::GetFont(1)->italic);
  EXPECT_EQ(GlobalManager::GetFont(2), nullptr);

  // The bold font really is bold once selected into a device context.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GlobalManager::GetFontHandle(0));
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_GE(metrics.tmWeight, FW_BOLD);
}

// One Global element fills the tables, and Create returns no control. A font with no name is
// skipped, a size defaults to 12, and bold needs exactly "true". A repeated colour or class name
// keeps its last value, and an empty colour name or value stores nothing. &quot; in a class value
// comes back as a quote, and the default colour attributes are kept as names.
TEST_F(GlobalManagerTest, StyleFileFillsTablesAndCreatesNoControl) {
  WindowBuilder builder;
  Control* control = builder.Create(
      L"<Global disabledfontcolor=\"gray\" defaultfontcolor=\"dark\" linkfontcolor=\"x\">"
      L"<Font name=\"system\" size=\"14\" bold=\"true\" default=\"true\"/>"
      L"<Font size=\"30\"/>"
      L"<Font name=\"Tahoma\" bold=\"True\"/>"
      L"<Image name=\"x\"/>"
      L"<TextColor name=\"blue\" value=\"#ff006DD9\"/>"
      L"<TextColor name=\"shade\" value=\"#80000000\"/>"
      L"<TextColor name=\"blue\" value=\"#FF0000ff\"/>"
      L"<TextColor name=\"\" value=\"#ff111111\"/>"
      L"<TextColor name=\"empty\" value=\"\"/>"
      L"<Class name=\"btn\" value=\"width=&quot;80&quot; bkimage=&quot;file=&apos;a.png&apos;&quot;\"/>"
      L"<Class name=\"btn\" value=\"width=&quot;90&quot;\"/>"
      L"</Global>");
  EXPECT_EQ(control, nullptr);
  ASSERT_EQ(GlobalManager::GetFontCount(), 2u);  // the font without a name is not added
  EXPECT_EQ(GlobalManager::GetFont(0)->font_size, 14);
  EXPECT_TRUE(GlobalManager::GetFont(0)->bold);
  EXPECT_EQ(GlobalManager::GetFont(1)->font_size, 12);  // default size
  EXPECT_FALSE(GlobalManager::GetFont(1)->bold);         // only the exact "true" counts
  EXPECT_EQ(GlobalManager::GetTextColor(L"blue"), 0xFF0000FFu);
  EXPECT_EQ(GlobalManager::GetTextColor(L"shade"), 0x80000000u);
  EXPECT_FALSE(GlobalManager::HasTextColor(L""));
  EXPECT_FALSE(GlobalManager::HasTextColor(L"empty"));
  EXPECT_EQ(GlobalManager::GetClassAttributes(L"btn"), L"width=\"90\"");
  EXPECT_EQ(GlobalManager::GetDefaultDisabledTextColor(), L"gray");
  EXPECT_EQ(GlobalManager::GetDefaultTextColor(), L"dark");
}

// Class and colour attributes are kept whole, however long: a class can hold several image strings.
TEST_F(GlobalManagerTest, LongClassAndColourValuesAreKeptWhole) {
  std::wstring value;
  // Each of the 60 entries decodes to 58 to 60 characters, so the whole value passes 3000. The
  // 10-character tail last="yes" shows nothing was cut.
  for (int i = 0; i < 60; ++i) {
    value += L"bkimage" + std::to_wstring(i) + L"=&quot;file=&apos;public/button/btn_" +
             std::to_wstring(i) + L".png&apos; corner=&apos;4,4,4,4&apos;&quot; ";
  }
  value += L"last=&quot;yes&quot;";
  // A 600-character colour name must still find its value.
  std::wstring colour_name(600, L'c');
  WindowBuilder builder;
  builder.Create(L"<Global><Class name=\"long\" value=\"" + value + L"\"/>"
                 L"<TextColor name=\"" + colour_name + L"\" value=\"#ff123456\"/></Global>",
                 nullptr, nullptr, nullptr);
  std::wstring stored = GlobalManager::GetClassAttributes(L"long");
  EXPECT_GT(stored.size(), 3000u);
  EXPECT_EQ(stored.substr(stored.size() - 10), L"last=\"yes\"");
  EXPECT_EQ(GlobalManager::GetTextColor(colour_name), 0xFF123456u);
}

// Hex digits read in either case, and adding under the same name "c" replaces the previous value.
TEST_F(GlobalManagerTest, ColourValuesReadAsHexadecimal) {
  const std::pair<const wchar_t*, DWORD> cases[] = {
      {L"#ff006DD9", 0xFF006DD9}, {L"#FF006dd9", 0xFF006DD9}, {L"#80000000", 0x80000000},
      {L"#ff333333", 0xFF333333},
  };
  for (const auto& c : cases) {
    GlobalManager::AddTextColor(L"c", std::wstring(c.first));
    EXPECT_EQ(GlobalManager::GetTextColor(L"c"), c.second) << c.first;
  }
}

// The program's own skin archive, packed from resources/ as the build packs it.
TEST_F(GlobalManagerTest, StartupFromTheSkinArchive) {
  SetCurrentDirectoryW(test::MakeTempDir(L"archive_only").c_str());  // no skin on this disk
  OpenArchive(test::ReadFileBytes(test::BinaryPath(L"tests/ui/core/theme.zip")));
  struct Case {
    const wchar_t* theme;
    const wchar_t* language;
    const wchar_t* ok;
  } cases[] = {
      {L"themes\\default", L"lang\\zh_CN", L"\x786E\x5B9A"},
      {L"themes\\default-xhdpi", L"lang\\en_US", L"OK"},
  };
  for (const Case& c : cases) {
    // Start-up takes the resource root, then the theme and language relative to it. The resource
    // path becomes root plus theme plus a backslash.
    GlobalManager::Startup(L"resources\\", nullptr, c.theme, c.language);
    EXPECT_EQ(GlobalManager::GetResourcePath(), std::wstring(L"resources\\") + c.theme + L"\\");
    EXPECT_EQ(GlobalManager::GetFontCount(), 29u);
    EXPECT_EQ(GlobalManager::GetTextColor(L"darkcolor"), 0xFF333333u);
    EXPECT_FALSE(GlobalManager::GetClassAttributes(L"btn_global_blue_80x30").empty());
    EXPECT_EQ(GlobalManager::GetDefaultTextColor(), L"textdefaultcolor");
    // The language file lies beside the themes, not inside the theme folder.
    EXPECT_EQ(LangManager::GetInstance()->GetStringViaID(L"STRING_OK"), c.ok);
    // Fonts are cleared between cases so the next start-up's count stands alone.
    GlobalManager::RemoveAllFonts();
  }
}

TEST_F(GlobalManagerTest, StartupFromTheDisk) {
  // No archive is open here, so everything comes from the source tree's resources.
  GlobalManager::Startup(test::SourcePath(L"resources\\"), nullptr, L"themes\\default-hdpi",
                         L"lang\\en_US");
  EXPECT_EQ(GlobalManager::GetFontCount(), 29u);
  EXPECT_EQ(GlobalManager::GetTextColor(L"text_color_666"), 0xFF666666u);
  EXPECT_EQ(LangManager::GetInstance()->GetStringViaID(L"STRING_OK"), L"OK");
}

// What the archive lacks comes from the disk (relative to the current directory); what it has
// wins. A style file with a byte order mark reads from the archive as from the disk.
TEST_F(GlobalManagerTest, ArchiveFirstDiskSecond) {
  std::wstring dir = test::MakeTempDir(L"startup");
  for (const wchar_t* sub : {L"resources", L"resources\\themes", L"resources\\themes\\default",
                             L"resources\\lang", L"resources\\lang\\zh_CN"}) {
    CreateDirectoryW((dir + sub).c_str(), nullptr);
  }
  ASSERT_TRUE(test::WriteFileBytes(dir + L"resources\\themes\\default\\global.xml",
                                   "<Global><TextColor name=\"from\" value=\"#00000001\"/></Global>"));
  ASSERT_TRUE(test::WriteFileBytes(dir + L"resources\\lang\\zh_CN\\gdstrings.ini",
                                   "STRING_OK=disk"));
  SetCurrentDirectoryW(dir.c_str());

  // The first archive holds only the language file. The colour comes from the disk global.xml
  // (#00000001 reads as 1) and the string from the archive.
  OpenArchive(test::MakeStoredZip({{"resources/lang/zh_CN/gdstrings.ini", "STRING_OK=archive"}}));
  GlobalManager::Startup(L"resources\\", nullptr, L"themes\\default", L"lang\\zh_CN");
  EXPECT_EQ(GlobalManager::GetTextColor(L"from"), 1u);
  EXPECT_EQ(LangManager::GetInstance()->GetStringViaID(L"STRING_OK"), L"archive");

  // The second archive holds only global.xml, with a UTF-8 byte order mark. Its colour 2 wins, and
  // the string falls back to the disk file.
  OpenArchive(test::MakeStoredZip(
      {{"resources/themes/default/global.xml",
        "\xEF\xBB\xBF<Global><TextColor name=\"from\" value=\"#00000002\"/></Global>"}}));
  GlobalManager::Startup(L"resources\\", nullptr, L"themes\\default", L"lang\\zh_CN");
  EXPECT_EQ(GlobalManager::GetTextColor(L"from"), 2u);
  EXPECT_EQ(LangManager::GetInstance()->GetStringViaID(L"STRING_OK"), L"disk");
}

// With neither an archive nor a disk skin, start-up still returns and leaves the font and string
// tables empty.
TEST_F(GlobalManagerTest, StartupWithoutAnySkinLeavesTablesEmpty) {
  SetCurrentDirectoryW(test::MakeTempDir(L"nothing").c_str());
  GlobalManager::Startup(L"resources\\", nullptr, L"themes\\default", L"lang\\zh_CN");
  EXPECT_EQ(GlobalManager::GetFontCount(), 0u);
  EXPECT_EQ(LangManager::GetInstance()->GetStringCount(), 0u);
}

// ReadArchiveEntry canonicalises the path and matches the stored "checkbox" against "CheckBox". It
// returns a movable block of exactly the entry's size, which the caller frees. An empty entry
// still yields a block. A missing entry, a trailing separator, a 300-character name or a closed
// archive yields null, and the vector form returns false.
TEST_F(GlobalManagerTest, ArchiveEntriesAsMovableBlocks) {
  OpenArchive(test::MakeStoredZip({{"resources/themes/default/public/checkbox/check.png", "png!"},
                                   {"resources/empty.txt", ""}}));
  HGLOBAL block = GlobalManager::ReadArchiveEntry(
      L"resources\\themes\\default\\basic\\../public/CheckBox/check.png");
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 4u);
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(block)), 4), "png!");
  GlobalUnlock(block);
  GlobalFree(block);
  block = GlobalManager::ReadArchiveEntry(L"resources\\empty.txt");
  EXPECT_NE(block, nullptr);
  GlobalFree(block);
  EXPECT_EQ(GlobalManager::ReadArchiveEntry(L"resources\\missing.png"), nullptr);
  EXPECT_EQ(GlobalManager::ReadArchiveEntry(L"resources\\empty.txt\\"), nullptr);
  std::vector<unsigned char> data;
  EXPECT_FALSE(GlobalManager::ReadArchiveEntry(L"resources/empty.txt/", &data));
  EXPECT_EQ(GlobalManager::ReadArchiveEntry(std::wstring(300, L'a')), nullptr);
  GlobalManager::CloseArchive();
  EXPECT_EQ(GlobalManager::ReadArchiveEntry(L"resources\\empty.txt"), nullptr);
}

class ImageTest : public GlobalManagerTest {
 protected:
  void SetUp() override {
    GlobalManagerTest::SetUp();
    // Starts GDI+ (and nothing else: the current directory holds no skin).
    SetCurrentDirectoryW(test::MakeTempDir(L"images").c_str());
    GlobalManager::Startup(L"resources\\", nullptr, L"themes\\default", L"lang\\zh_CN");
  }
  static std::wstring Fixture(const wchar_t* name) {
    return test::BinaryPath(std::wstring(L"tests/ui/core/zip_fixtures/images/") + name);
  }
};

// Returns the first 32-bit pixel of a DIB section's bits, or 0 when GetObjectW does not fill a
// whole DIBSECTION.
DWORD FirstPixel(HBITMAP bitmap) {
  DIBSECTION section = {};
  if (GetObjectW(bitmap, sizeof(section), &section) != sizeof(section)) return 0;
  return *static_cast<const DWORD*>(section.dsBm.bmBits);
}

// The fixture image is 4 by 3 with alpha and one frame. Its first pixel has alpha byte 0x80, red
// byte 0x80, and green and blue 0.
void ExpectHalfTransparentRed(const std::shared_ptr<ImageInfo>& image) {
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 4);
  EXPECT_EQ(image->height, 3);
  EXPECT_TRUE(image->has_alpha);
  ASSERT_EQ(image->frames.size(), 1u);
  EXPECT_EQ(FirstPixel(image->frames[0]), 0x80800000u);  // premultiplied ARGB
}

// Paths that canonicalise alike return the very same object, even with a different letter case
// inside a folder that ".." removes. The stored path is the canonical one. The cache holds images
// weakly: once the last owner lets go, the object expires and a later request decodes it again. A
// GIF gives one frame per image with its delays in milliseconds, and undecodable or absent files
// give null.
TEST_F(ImageTest, ImagesFromTheArchiveAreSharedAndHeldWeakly) {
  OpenArchive(test::ReadFileBytes(test::BinaryPath(L"tests/ui/core/zip_fixtures/images.zip")));
  std::shared_ptr<ImageInfo> image = GlobalManager::GetImage(
      L"resources\\themes\\default\\basic\\..\\public\\CheckBox\\check.png");
  ExpectHalfTransparentRed(image);
  EXPECT_EQ(image->path, L"resources/themes/default/public/CheckBox/check.png");
  EXPECT_EQ(GlobalManager::GetImage(L"resources/themes/default/public/checkbox/../CheckBox/check.png"),
            image);
  std::weak_ptr<ImageInfo> weak = image;
  image.reset();
  EXPECT_TRUE(weak.expired());  // the cache did not keep it alive
  ExpectHalfTransparentRed(
      GlobalManager::GetImage(L"resources\\themes\\default\\public\\CheckBox\\check.png"));

  std::shared_ptr<ImageInfo> anim =
      GlobalManager::GetImage(L"resources\\themes\\default\\basic\\anim.gif");
  ASSERT_TRUE(anim);
  EXPECT_EQ(anim->frames.size(), 3u);
  EXPECT_EQ(anim->frame_delays_ms, (std::vector<int>{50, 20, 200}));
  EXPECT_TRUE(anim->IsAnimated());

  EXPECT_FALSE(GlobalManager::GetImage(L"resources\\themes\\default\\basic\\broken.png"));
  EXPECT_FALSE(GlobalManager::GetImage(L"resources\\themes\\default\\basic\\missing.png"));
}

TEST_F(ImageTest, ImagesFromTheDisk) {
  std::shared_ptr<ImageInfo> image = GlobalManager::GetImage(Fixture(L"alpha.png"));
  ExpectHalfTransparentRed(image);
  std::wstring doubled = Fixture(L"alpha.png");
  // Doubles the separator before the file name; the equality shows the lookup still finds the
  // cached image.
  doubled.insert(doubled.rfind(L'\\'), L"\\");
  EXPECT_EQ(GlobalManager::GetImage(doubled), image);
  EXPECT_FALSE(GlobalManager::GetImage(Fixture(L"broken.png")));

  // With the archive open, a file it lacks still comes from the disk.
  OpenArchive(test::MakeStoredZip({{"other.txt", "x"}}));
  ExpectHalfTransparentRed(GlobalManager::GetImage(Fixture(L"alpha.png")));
}

}  // namespace
}  // namespace ui
