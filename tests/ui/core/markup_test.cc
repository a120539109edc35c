/*
 * Tests the markup parser. Load turns a wide-character document into an element table read through
 * MarkupNode handles: name, indexed or named attributes, first child, next sibling and parent. On
 * failure the parser keeps an error message and the text where it stopped, and drops the tree.
 * Dump renders a sibling chain as one string so each case compares a single line. LoadFromFile
 * adds size, empty-file and open errors and resolves relative paths against the global resource
 * path, which the file fixture resets after each test.
 */
#include "ui/core/markup.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/core/global_manager.h"
#include "tests/ui/core/test_files.h"

namespace ui {
namespace {

// name[attr=value,...](children...) for an element and its siblings, in document order.
std::wstring Dump(MarkupNode node) {
  std::wstring out;
  // Every sibling is visited in order, and a comma separates each one from the one before.
  for (; node.IsValid(); node = node.GetSibling()) {
    if (!out.empty()) out += L",";
    out += node.GetName();
    out += L"[";
    // Attributes are listed by index, in the order the parser stored them.
    for (int i = 0; i < node.GetAttributeCount(); ++i) {
      if (i > 0) out += L",";
      out += std::wstring(node.GetAttributeName(i)) + L"=" + node.GetAttributeValue(i);
    }
    out += L"]";
    // Recursion happens only when there are children. Text content never appears, so <a>text</a>
    // dumps as a[].
    if (node.HasChildren()) out += L"(" + Dump(node.GetChild()) + L")";
  }
  return out;
}

struct ParseCase {
  const wchar_t* source;
  const wchar_t* tree;
};

// From these cases, text before the first child, comments, processing instructions and the XML
// declaration are dropped. &quot;, &amp;, &lt;, &gt; and &apos; are decoded, while &nbsp; and a
// lone & are kept as written. Several top-level elements become root siblings, and empty or
// whitespace-only input loads with no root, so Dump gives "".
TEST(MarkupTest, ParsesDocumentsIntoTrees) {
  const ParseCase cases[] = {
      {L"<a x=\"1\"/>", L"a[x=1]"},
      {L"<a/>", L"a[]"},
      {L"<a />", L"a[]"},
      {L"<a></a>", L"a[]"},
      {L"<a>text</a >", L"a[]"},
      {L"<a x = \"1\"\n\ty=\"2\" ></a>", L"a[x=1,y=2]"},
      // The document may end inside its root or inside a direct child of the root.
      {L"<Window><Box>", L"Window[](Box[])"},
      {L"<Window size=\"1,2\">", L"Window[size=1,2]"},
      {L"<a v=\"a &quot;b&quot; &amp;c &nbsp;\"/>", L"a[v=a \"b\" &c &nbsp;]"},
      {L"<a v=\"&lt;&gt;&apos;&amp;\" w=\"&\"/>", L"a[v=<>'&,w=&]"},
      {L"<r><a/><!-- between --><b/></r>", L"r[](a[],b[])"},
      {L"<?xml version=\"1.0\" encoding=\"GBK\"?>\n<r><?pi x?><a/></r>", L"r[](a[])"},
      {L"<!-- lead --><a/><b/>", L"a[],b[]"},
      {L"<r><a><b/><c/></a><d/></r>", L"r[](a[](b[],c[]),d[])"},
      {L"<控件 名=\"值\"/>", L"控件[名=值]"},
      {L"<a v=\"\U0001F600x\"/>", L"a[v=\U0001F600x]"},
      {L"<a:b c_d=\"\"/>", L"a:b[c_d=]"},
      {L"", L""},
      {L"  \r\n ", L""},
  };
  for (const ParseCase& c : cases) {
    Markup markup;
    // The error message is streamed only when loading fails, showing why the case broke.
    ASSERT_TRUE(markup.Load(c.source)) << c.source << ": " << markup.GetLastErrorMessage();
    EXPECT_EQ(Dump(markup.GetRoot()), c.tree) << c.source;
  }
}

struct ErrorCase {
  const wchar_t* source;
  const wchar_t* message;
  const wchar_t* location;
};

// The location is the rest of the input from where parsing stopped, and it is empty when the input
// ran out. A wide BOM is not skipped, single-quoted values are refused, text after a child element
// fails at that text, and three unclosed levels fail where two were accepted.
TEST(MarkupTest, RejectsBrokenDocumentsWithMessageAndLocation) {
  const ErrorCase cases[] = {
      {L"\xFEFF<a/>", L"Expected start tag", L"\xFEFF<a/>"},
      {L"text", L"Expected start tag", L"text"},
      {L"<a></a>junk", L"Expected start tag", L"junk"},
      {L"<a>x<b/>y</a>", L"Expected start tag", L"y</a>"},
      {L"<a", L"Error parsing element name", L""},
      {L"<a x='1'>", L"Expected attribute value", L"'1'>"},
      {L"<a x>", L"Error while parsing attributes", L">"},
      {L"<a x=\"1\" y>", L"Error while parsing attributes", L">"},
      {L"<a x=\"1", L"Error while parsing attribute string", L""},
      {L"<a x=\"1\"", L"Expected start-tag closing", L""},
      {L"<a x=\"1\" / >", L"Expected start-tag closing", L"/ >"},
      {L"<a><b><c>", L"Expected end-tag start", L""},
      {L"<a><b></a>", L"Unmatched closing tag", L"a>"},
      {L"<a></b>", L"Unmatched closing tag", L"b>"},
      {L"<a></a b>", L"Unmatched closing tag", L"b>"},
      {L"<a><b></b></a", L"Unmatched closing tag", L""},
  };
  for (const ErrorCase& c : cases) {
    Markup markup;
    EXPECT_FALSE(markup.Load(c.source)) << c.source;
    EXPECT_STREQ(markup.GetLastErrorMessage(), c.message) << c.source;
    EXPECT_STREQ(markup.GetLastErrorLocation(), c.location) << c.source;
    // A failed document is released: no root, and the node answers with nothing.
    EXPECT_FALSE(markup.GetRoot().IsValid()) << c.source;
    EXPECT_STREQ(markup.GetRoot().GetName(), L"") << c.source;
  }
}

TEST(MarkupTest, ErrorLocationIsCutTo49Characters) {
  // The 200 characters after the complete root are what parsing stops at. The location keeps only
  // the first 49 of them.
  std::wstring source = L"<r></r>" + std::wstring(200, L'y');
  Markup markup;
  ASSERT_FALSE(markup.Load(source.c_str()));
  EXPECT_EQ(std::wstring(markup.GetLastErrorLocation()), std::wstring(49, L'y'));
}

// Builds depth nested <b> elements, all opened first and then all closed, so the nesting depth
// equals depth.
std::wstring Nested(int depth) {
  std::wstring text;
  for (int i = 0; i < depth; ++i) text += L"<b>";
  for (int i = 0; i < depth; ++i) text += L"</b>";
  return text;
}

// The parser recurses once per level; without a bound a deep document overflows the stack.
TEST(MarkupTest, DeepNestingIsRefusedCleanly) {
  Markup deep;
  EXPECT_FALSE(deep.Load(Nested(100000).c_str()));
  EXPECT_STREQ(deep.GetLastErrorMessage(), L"Nesting too deep");
  EXPECT_FALSE(deep.GetRoot().IsValid());

  Markup deep_unclosed;
  std::wstring opened;
  // Opening tags that carry an attribute and are never closed hit the same bound, so the limit
  // applies while descending, not only when closing.
  for (int i = 0; i < 100000; ++i) opened += L"<b x=\"1\">";
  EXPECT_FALSE(deep_unclosed.Load(opened.c_str()));
  EXPECT_STREQ(deep_unclosed.GetLastErrorMessage(), L"Nesting too deep");

  Markup at_limit;
  ASSERT_TRUE(at_limit.Load(Nested(Markup::kMaxDepth).c_str()));
  int levels = 0;
  // Levels are counted by following the first child down from the root. A chain of exactly
  // kMaxDepth shows that the limit itself is accepted.
  for (MarkupNode node = at_limit.GetRoot(); node.IsValid(); node = node.GetChild()) ++levels;
  EXPECT_EQ(levels, Markup::kMaxDepth);
  Markup past_limit;
  // One level past the limit is refused.
  EXPECT_FALSE(past_limit.Load(Nested(Markup::kMaxDepth + 1).c_str()));
}

// Of 70 attributes only the first 64 are kept. The named lookup of an attribute that was dropped
// fails and leaves the output string as it was. Indexed access outside 0..63, including −1, gives
// an empty string.
TEST(MarkupTest, AttributeMapHoldsAtMost64) {
  std::wstring source = L"<a";
  for (int i = 1; i <= 70; ++i) source += L" k" + std::to_wstring(i) + L"=\"v" + std::to_wstring(i) + L"\"";
  source += L"/>";
  Markup markup;
  ASSERT_TRUE(markup.Load(source.c_str()));
  MarkupNode root = markup.GetRoot();
  EXPECT_EQ(root.GetAttributeCount(), 64);
  std::wstring value;
  EXPECT_TRUE(root.GetAttributeValue(L"k64", &value));
  EXPECT_EQ(value, L"v64");
  value = L"untouched";
  EXPECT_FALSE(root.GetAttributeValue(L"k65", &value));
  EXPECT_EQ(value, L"untouched");
  EXPECT_STREQ(root.GetAttributeName(63), L"k64");
  EXPECT_STREQ(root.GetAttributeName(64), L"");
  EXPECT_STREQ(root.GetAttributeValue(-1), L"");
}

// The named lookup is case-sensitive ("name" does not find "Name") and returns the first of two
// duplicate x attributes. It copies at most kMaxAttributeValueLength characters. The duplicates
// are both stored, so long sits at index 3 (Name, x, x, long), and the indexed accessor returns
// its full 600 characters.
TEST(MarkupTest, LookupByNameIsExactFirstMatchAndCut) {
  std::wstring long_value(600, L'z');
  std::wstring source = L"<a Name=\"upper\" x=\"1\" x=\"2\" long=\"" + long_value + L"\"/>";
  Markup markup;
  ASSERT_TRUE(markup.Load(source.c_str()));
  MarkupNode root = markup.GetRoot();
  std::wstring value;
  EXPECT_FALSE(root.GetAttributeValue(L"name", &value));
  ASSERT_TRUE(root.GetAttributeValue(L"x", &value));
  EXPECT_EQ(value, L"1");
  ASSERT_TRUE(root.GetAttributeValue(L"long", &value));
  EXPECT_EQ(value, std::wstring(MarkupNode::kMaxAttributeValueLength, L'z'));
  EXPECT_EQ(std::wstring(root.GetAttributeValue(3)), long_value);
}

TEST(MarkupTest, InvalidNodeAnswersWithNothing) {
  MarkupNode node;
  EXPECT_FALSE(node.IsValid());
  EXPECT_STREQ(node.GetName(), L"");
  EXPECT_FALSE(node.HasChildren());
  // Navigating from an invalid node keeps giving invalid nodes, so chained calls need no checks in
  // between.
  EXPECT_FALSE(node.GetChild().GetSibling().GetParent().IsValid());
  EXPECT_EQ(node.GetAttributeCount(), 0);
  EXPECT_STREQ(node.GetAttributeName(0), L"");
  std::wstring value;
  EXPECT_FALSE(node.GetAttributeValue(L"x", &value));
}

// The constructor flag decides whitespace. True keeps runs of spaces as written, and false folds
// each run to one space, so "a   b &amp;  c" gives "a b & c". Entities are decoded in both modes.
TEST(MarkupTest, WhitespaceIsKeptOrFoldedAsConfigured) {
  const wchar_t* source = L"<a v=\"a   b &amp;  c\"/>";
  Markup preserving(true);
  ASSERT_TRUE(preserving.Load(source));
  EXPECT_STREQ(preserving.GetRoot().GetAttributeValue(0), L"a   b &  c");
  Markup folding(false);
  ASSERT_TRUE(folding.Load(source));
  EXPECT_STREQ(folding.GetRoot().GetAttributeValue(0), L"a b & c");
  EXPECT_EQ(folding.GetRoot().GetAttributeCount(), 1);
}

// Thousands of elements make the table grow several times; links must survive each move.
TEST(MarkupTest, LargeDocumentKeepsEverySiblingLink) {
  std::wstring source = L"<r>";
  for (int i = 0; i < 5000; ++i) source += L"<c i=\"" + std::to_wstring(i) + L"\"><d/></c>";
  source += L"</r>";
  Markup markup;
  ASSERT_TRUE(markup.Load(source.c_str()));
  EXPECT_EQ(markup.GetElementCount(), 1u + 1u + 10000u);
  int index = 0;
  // Each c must still carry its own index, reach its d child, and be reached back from d through
  // the parent link.
  for (MarkupNode c = markup.GetRoot().GetChild(); c.IsValid(); c = c.GetSibling(), ++index) {
    ASSERT_EQ(std::wstring(c.GetAttributeValue(0)), std::to_wstring(index));
    ASSERT_STREQ(c.GetChild().GetName(), L"d");
    ASSERT_STREQ(c.GetChild().GetParent().GetName(), L"c");
  }
  EXPECT_EQ(index, 5000);
}

TEST(MarkupTest, ReloadReplacesTheDocument) {
  Markup markup;
  ASSERT_TRUE(markup.Load(L"<a><b/></a>"));
  ASSERT_FALSE(markup.Load(L"<x y>"));
  // A failed load empties the element table rather than leaving the earlier document, and the next
  // load starts fresh.
  EXPECT_EQ(markup.GetElementCount(), 0u);
  ASSERT_TRUE(markup.Load(L"<c/>"));
  EXPECT_EQ(Dump(markup.GetRoot()), L"c[]");
}

// Each test gets a fresh temporary directory ending in a backslash. The resource path is reset
// afterwards because one test points it at that directory.
class MarkupFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeTempDir(L"markup"); }
  void TearDown() override { GlobalManager::SetResourcePath(L""); }
  std::wstring dir_;
};

// The file bytes are read as UTF-8 whatever encoding the declaration names, and a leading UTF-8
// BOM is skipped. Both files give the same single wide character in the attribute.
TEST_F(MarkupFileTest, ByteOrderMarkAndDeclaredEncodingDoNotMatter) {
  const std::string body = "<?xml version=\"1.0\" encoding=\"GBK\"?><Font name=\"\xE5\xAE\x8B\"/>";
  ASSERT_TRUE(test::WriteFileBytes(dir_ + L"plain.xml", body));
  ASSERT_TRUE(test::WriteFileBytes(dir_ + L"bom.xml", "\xEF\xBB\xBF" + body));
  for (const wchar_t* name : {L"plain.xml", L"bom.xml"}) {
    Markup markup;
    ASSERT_TRUE(markup.LoadFromFile(dir_ + name)) << markup.GetLastErrorMessage();
    EXPECT_EQ(Dump(markup.GetRoot()), L"Font[name=\x5B8B]");
  }
}

TEST_F(MarkupFileTest, RelativePathsLieBelowTheResourceRoot) {
  CreateDirectoryW((dir_ + L"basic").c_str(), nullptr);
  ASSERT_TRUE(test::WriteFileBytes(dir_ + L"basic\\basic.xml", "<Window/>"));
  GlobalManager::SetResourcePath(dir_);
  Markup markup;
  // The relative path is joined to the resource root set above.
  ASSERT_TRUE(markup.LoadFromFile(L"basic\\basic.xml"));
  EXPECT_STREQ(markup.GetRoot().GetName(), L"Window");
}

TEST_F(MarkupFileTest, FileErrorsHaveMessagesAndNoLocation) {
  // The markers "<r>" and "</r>" take 3 + 4 = 7 bytes, so the padding makes the file exactly
  // kMaxFileSize bytes. That size still loads, and one byte more is refused.
  std::string at_limit = "<r>" + std::string(Markup::kMaxFileSize - 7, ' ') + "</r>";
  ASSERT_EQ(at_limit.size(), Markup::kMaxFileSize);
  ASSERT_TRUE(test::WriteFileBytes(dir_ + L"limit.xml", at_limit));
  ASSERT_TRUE(test::WriteFileBytes(dir_ + L"over.xml", at_limit + " "));
  ASSERT_TRUE(test::WriteFileBytes(dir_ + L"empty.xml", ""));
  Markup limit;
  EXPECT_TRUE(limit.LoadFromFile(dir_ + L"limit.xml")) << limit.GetLastErrorMessage();

  struct Case {
    const wchar_t* name;
    const wchar_t* message;
  } cases[] = {
      {L"over.xml", L"File too large"},
      {L"empty.xml", L"File is empty"},
      {L"missing.xml", L"Error opening file"},
  };
  for (const Case& c : cases) {
    Markup markup;
    ASSERT_TRUE(markup.Load(L"<x y>") == false);  // leaves a location behind
    EXPECT_FALSE(markup.LoadFromFile(dir_ + c.name)) << c.name;
    EXPECT_STREQ(markup.GetLastErrorMessage(), c.message) << c.name;
    // A file error clears the location that the broken document left behind.
    EXPECT_STREQ(markup.GetLastErrorLocation(), L"") << c.name;
  }
}

}  // namespace
}  // namespace ui
