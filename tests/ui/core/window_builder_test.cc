// The builder turning layout files into control trees: element table, includes, markup events,
// classes, callbacks, loading routes, the parse cache and child boxes.
#include "ui/core/window_builder.h"

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tests/ui/control/test_window.h"
#include "tests/ui/core/test_files.h"
#include "tests/ui/render/render_test_support.h"
#include "ui/box/box.h"
#include "ui/box/child_box.h"
#include "ui/box/container_boxes.h"
#include "ui/box/list_box.h"
#include "ui/box/scrollable_box.h"
#include "ui/control/button.h"
#include "ui/control/check_box.h"
#include "ui/control/label.h"
#include "ui/control/option.h"
#include "ui/control/progress.h"
#include "ui/control/rich_edit.h"
#include "ui/control/slider.h"
#include "ui/core/dpi_manager.h"
#include "ui/core/global_manager.h"
#include "ui/render/render_factory.h"

namespace ui {
namespace {

const auto* const kGdiplus =
    testing::AddGlobalTestEnvironment(new ui_test::GdiplusEnvironment);

// The window double with a class map the layout file can fill, and optionally a real native
// window (the builder reads the window's own attributes only for one).
class BuilderWindow : public ui_test::TestWindow {
 public:
  // Destroys the native window only when CreateNative made one; a double that never asked for one
  // holds null and skips the call.
  ~BuilderWindow() override {
    if (native_hwnd_ != nullptr) DestroyWindow(native_hwnd_);
  }
  // Reports null until CreateNative succeeds, and the builder keeps the window's own attributes
  // only for a window with a handle, as the native-handle test checks.
  HWND GetHWND() const override { return native_hwnd_; }
  // Records each class in the public map that tests inspect; a second class of the same name
  // overwrites the first, so the map's size counts distinct names.
  void AddClass(const std::wstring& name, const std::wstring& attributes) override {
    classes[name] = attributes;
  }
  // A borderless popup of the system STATIC class, 10 by 10, with no parent and without
  // WS_VISIBLE, so it is never shown; the caller must check for a null handle.
  void CreateNative() {
    native_hwnd_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                   nullptr, nullptr, nullptr);
  }

 private:
  // Named apart from Window's own handle: this stand-in only reports a handle to the builder.
  HWND native_hwnd_ = nullptr;
};

// Each test gets its own temporary resource directory and a fresh GDI+ render factory, and
// GlobalManager is shut down after every test.
class WindowBuilderTest : public testing::Test {
 protected:
  // The DPI manager is fixed at 100 percent with adaptation off, so sizes in the markup come back
  // unchanged, as the width of 33 checked below.
  void SetUp() override {
    GlobalManager::SetRenderFactory(std::make_shared<RenderFactory_GdiPlus>());
    DpiManager::GetInstance()->SetAdaptDpi(false);
    DpiManager::GetInstance()->SetScale(100);
    // The temporary directory becomes the resource path, so skins written by WriteSkin are found
    // by bare names such as row.xml.
    dir_ = test::MakeTempDir(L"window_builder_test");
    GlobalManager::SetResourcePath(dir_);
    // Named colours the markup uses in bkcolor, normalcolor and progresscolor; the values are
    // ARGB, which the painted pixels below compare against.
    GlobalManager::AddTextColor(L"red", 0xFFFF0000);
    GlobalManager::AddTextColor(L"green", 0xFF00FF00);
    GlobalManager::AddTextColor(L"blue", 0xFF0000FF);
    GlobalManager::AddTextColor(L"white", 0xFFFFFFFF);
    GlobalManager::AddTextColor(L"black", 0xFF000000);
  }
  // Pairs with SetUp: the global settings made there and in the test bodies end with each test.
  void TearDown() override { GlobalManager::Shutdown(); }

  // ASSERT inside a void helper returns only from the helper, so a failed write marks the test
  // failed but the caller carries on.
  void WriteSkin(const std::wstring& name, const std::string& text) {
    ASSERT_TRUE(test::WriteFileBytes(dir_ + name, text));
  }
  // Builds markup text (a whole file) and takes ownership of the root control.
  Box* BuildBox(const std::wstring& text, Window* window = nullptr,
                const CreateControlCallback& callback = {}) {
    // A fresh builder for each call; assigning to root_ deletes the previous tree only after the
    // new one is built, and a root that is not a Box yields null but is still owned.
    WindowBuilder builder;
    root_.reset(builder.Create(text, callback, window));
    return dynamic_cast<Box*>(root_.get());
  }
  // Searches the whole tree with kFindAll and returns the first control the search yields whose
  // name matches, or null; with repeated names it gives only one of them.
  static Control* Find(Control* root, const std::wstring& name) {
    return root->FindControl(
        [&name](Control* c, void*) { return c->GetName() == name ? c : nullptr; }, nullptr,
        kFindAll);
  }

  std::wstring dir_;
  BuilderWindow window_;  // outlives root_: controls tell their window when they go
  // Owns the tree from the most recent BuildBox and is replaced by the next one.
  std::unique_ptr<Control> root_;
};

// True for T and any class derived from it, unlike the exact typeid comparisons used where a
// derived class must not pass.
template <typename T>
bool IsA(Control* control) {
  return dynamic_cast<T*>(control) != nullptr;
}

// Each element is built alone inside a Window tag, and Create returns that element itself as the
// root; name and width show the attributes were applied.
TEST_F(WindowBuilderTest, EveryElementOfTheTableMakesItsControlWithItsLayout) {
  struct Case {
    const wchar_t* element;
    bool (*is_type)(Control*);
    bool (*has_layout)(Box*);  // null for leaves
  };
  // Overlapping means the base Layout class exactly, so a box with an HLayout, VLayout or
  // TileLayout fails this check.
  auto overlapping = [](Box* b) { return typeid(*b->GetLayout()) == typeid(Layout); };
  auto horizontal = [](Box* b) { return dynamic_cast<HLayout*>(b->GetLayout()) != nullptr; };
  auto vertical = [](Box* b) { return dynamic_cast<VLayout*>(b->GetLayout()) != nullptr; };
  auto tile = [](Box* b) { return dynamic_cast<TileLayout*>(b->GetLayout()) != nullptr; };
  // The scrollable and list variants share one class each and differ only in their layout, which
  // is what their layout check distinguishes.
  const Case cases[] = {
      {L"Control", [](Control* c) { return typeid(*c) == typeid(Control); }, nullptr},
      {L"Box", [](Control* c) { return typeid(*c) == typeid(Box); }, overlapping},
      {L"HBox", IsA<HBox>, horizontal},
      {L"VBox", IsA<VBox>, vertical},
      {L"TileBox", IsA<TileBox>, tile},
      {L"TabBox", IsA<TabBox>, overlapping},
      {L"ChildBox", IsA<ChildBox>, overlapping},
      {L"ShadowBox", IsA<ShadowBox>, overlapping},
      {L"ScrollableBox", IsA<ScrollableBox>, overlapping},
      {L"VScrollableBox", IsA<ScrollableBox>, vertical},
      {L"HScrollableBox", IsA<ScrollableBox>, horizontal},
      {L"TileScrollableBox", IsA<ScrollableBox>, tile},
      {L"Label", [](Control* c) { return typeid(*c) == typeid(Label); }, nullptr},
      {L"Button", [](Control* c) { return typeid(*c) == typeid(Button); }, nullptr},
      {L"CheckBox", [](Control* c) { return typeid(*c) == typeid(CheckBox); }, nullptr},
      {L"Option", [](Control* c) { return typeid(*c) == typeid(Option); }, nullptr},
      {L"LabelBox", [](Control* c) { return typeid(*c) == typeid(LabelBox); }, overlapping},
      {L"ButtonBox", [](Control* c) { return typeid(*c) == typeid(ButtonBox); }, overlapping},
      {L"CheckBoxBox", [](Control* c) { return typeid(*c) == typeid(CheckBoxBox); }, overlapping},
      {L"OptionBox", [](Control* c) { return typeid(*c) == typeid(OptionBox); }, overlapping},
      {L"Progress", [](Control* c) { return typeid(*c) == typeid(Progress); }, nullptr},
      {L"Slider", IsA<Slider>, nullptr},
      {L"RichEdit", IsA<RichEdit>, overlapping},
      {L"ScrollBar", IsA<ScrollBar>, nullptr},
      {L"Combo", IsA<Combo>, vertical},
      {L"ListBox", IsA<ListBox>, overlapping},
      {L"HListBox", IsA<ListBox>, horizontal},
      {L"VListBox", IsA<ListBox>, vertical},
      {L"TileListBox", IsA<ListBox>, tile},
      {L"VirtualListBox", IsA<VirtualListBox>, vertical},
      {L"TreeView", IsA<TreeView>, vertical},
      {L"TreeNode", IsA<TreeNode>, overlapping},
      {L"ListContainerElement", IsA<ListContainerElement>, overlapping},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    // A local builder per case rather than the fixture's BuildBox, so each control is freed at the
    // end of its own iteration.
    WindowBuilder builder;
    std::unique_ptr<Control> control(builder.Create(
        std::wstring(L"<Window><") + c.element + L" name=\"made\" width=\"33\"/></Window>"));
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(c.is_type(control.get()));
    EXPECT_EQ(control->GetName(), L"made");
    EXPECT_EQ(control->GetFixedWidth(), 33);
    Box* box = dynamic_cast<Box*>(control.get());
    // A Box must come back exactly when a layout check is listed, so a leaf that became a box, or
    // a box listed as a leaf, fails here.
    EXPECT_EQ(box != nullptr, c.has_layout != nullptr);
    if (box != nullptr && c.has_layout != nullptr) {
      EXPECT_TRUE(c.has_layout(box));
    }
  }
}

// Include splices the children of the included file's root into the parent rather than adding the
// root: first, then l and b three times, then last gives eight names. An Include without a source
// adds nothing.
TEST_F(WindowBuilderTest, IncludeAddsTheFileCountTimesInOrderAndRestylesTheParent) {
  WriteSkin(L"row.xml",
            "<Window><Box bkcolor=\"red\"><Label name=\"l\"/><Button name=\"b\"/></Box></Window>");
  Box* list = BuildBox(
      L"<Window><VBox><Control name=\"first\"/><Include source=\"row.xml\" count=\"3\"/>"
      L"<Include count=\"2\"/><Control name=\"last\"/></VBox></Window>");
  ASSERT_NE(list, nullptr);
  std::vector<std::wstring> names;
  for (size_t i = 0; i < list->GetCount(); ++i) names.push_back(list->GetItemAt(i)->GetName());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"first", L"l", L"b", L"l", L"b", L"l", L"b",
                                              L"last"}));
  EXPECT_TRUE(IsA<Label>(list->GetItemAt(1)));
  EXPECT_TRUE(IsA<Button>(list->GetItemAt(2)));
  // The bkcolor of row.xml's root Box ends up on the VBox that holds the Include.
  EXPECT_EQ(list->GetBkColor(), L"red");
}

// Markup events: receivers by window-wide name or below the carrier, bubbled events, and a type
// name without a kind.
TEST_F(WindowBuilderTest, EventsApplyAttributesToTheirReceivers) {
  // The event markup, the name of the control it sits in, the event sent to that control, and the
  // names expected to be hidden afterwards.
  struct Case {
    const wchar_t* event;
    const wchar_t* carrier;
    EventType fired;
    std::vector<std::wstring> hidden;
  };
  // Receivers are split at spaces; a buttonup never triggers buttondown; "./a" finds the a below
  // the carrier, not the window-wide one; type "click" reacts to kEventNone but not to
  // kEventClick; without a receiver nothing checked is hidden.
  const Case cases[] = {
      {L"<Event type=\"buttondown\" receiver=\"a b\" applyattribute=\"visible=&quot;false&quot;\"/>",
       L"btn", kEventMouseButtonDown, {L"a", L"b"}},
      {L"<Event type=\"buttondown\" receiver=\"a b\" applyattribute=\"visible=&quot;false&quot;\"/>",
       L"btn", kEventMouseButtonUp, {}},
      {L"<Event type=\"buttondown\" receiver=\"./a\" applyattribute=\"visible=&quot;false&quot;\"/>",
       L"btn", kEventMouseButtonDown, {L"inner_a"}},
      {L"<Event type=\"click\" receiver=\"a\" applyattribute=\"visible=&quot;false&quot;\"/>",
       L"btn", kEventClick, {}},
      {L"<Event type=\"click\" receiver=\"a\" applyattribute=\"visible=&quot;false&quot;\"/>",
       L"btn", kEventNone, {L"a"}},
      {L"<Event type=\"buttondown\" applyattribute=\"visible=&quot;false&quot;\"/>",
       L"btn", kEventMouseButtonDown, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    SCOPED_TRACE(c.fired);
    // The name a occurs twice, once in the VBox and once inside the ButtonBox, so a plain name and
    // "./a" resolve to different controls.
    Box* root = BuildBox(std::wstring(L"<Window><VBox><Control name=\"a\"/><Control name=\"b\"/>"
                                      L"<ButtonBox name=\"btn\"><Control name=\"a\"/>") +
                             c.event + L"</ButtonBox></VBox></Window>",
                         &window_);
    ASSERT_NE(root, nullptr);
    Box* carrier = dynamic_cast<Box*>(Find(root, c.carrier));
    ASSERT_NE(carrier, nullptr);
    // Controls are picked by position because the name a is not unique.
    const std::pair<const wchar_t*, Control*> controls[] = {
        {L"a", root->GetItemAt(0)}, {L"b", root->GetItemAt(1)}, {L"inner_a", carrier->GetItemAt(0)}};
    // The event is sent straight to the carrier, where the markup attached the handler.
    carrier->SendEvent(c.fired);
    std::vector<std::wstring> hidden;
    for (const auto& control : controls) {
      if (!control.second->IsVisible()) hidden.push_back(control.first);
    }
    EXPECT_EQ(hidden, c.hidden);
    // Frees this case's tree while window_ still lives, before the next case builds into the same
    // window.
    root_.reset();
  }
}

// The handler is declared on the HBox row but fires for an event sent to a button inside it,
// applying width 42 to a control outside the row.
TEST_F(WindowBuilderTest, BubbledEventsFireForEventsOfDescendants) {
  Box* root = BuildBox(
      L"<Window><VBox><Control name=\"target\"/><HBox name=\"row\"><Button name=\"btn\"/>"
      L"<BubbledEvent type=\"select\" receiver=\"target\" "
      L"applyattribute=\"width=&quot;42&quot;\"/></HBox></VBox></Window>");
  ASSERT_NE(root, nullptr);
  // The target has no width in the markup, so it starts at kDimensionStretch.
  EXPECT_EQ(Find(root, L"target")->GetFixedWidth(), kDimensionStretch);
  Find(root, L"btn")->SendEvent(kEventSelect);
  EXPECT_EQ(Find(root, L"target")->GetFixedWidth(), 42);
}

// An unknown element is dropped with its whole subtree, and a label inside a label is not built;
// reading of the outer label stops there, so the event after it is never attached.
TEST_F(WindowBuilderTest, UnknownElementsAndLabelsInLabelsStopWhereTheyShould) {
  Box* root = BuildBox(
      L"<Window><VBox><Foo><Label name=\"in_foo\"/></Foo>"
      L"<Label name=\"outer\"><Label name=\"inner\" width=\"5\"/>"
      L"<Event type=\"buttondown\" receiver=\"after\" applyattribute=\"visible=&quot;false&quot;\"/>"
      L"</Label><Control name=\"after\"/></VBox></Window>");
  ASSERT_NE(root, nullptr);
  // Only outer and after remain: Foo contributes nothing, not even its child.
  ASSERT_EQ(root->GetCount(), 2u);
  EXPECT_EQ(root->GetItemAt(0)->GetName(), L"outer");
  EXPECT_EQ(root->GetItemAt(1)->GetName(), L"after");
  EXPECT_EQ(Find(root, L"in_foo"), nullptr);
  EXPECT_EQ(Find(root, L"inner"), nullptr);
  // The event after the inner label was never read.
  Find(root, L"outer")->SendEvent(kEventMouseButtonDown);
  EXPECT_TRUE(Find(root, L"after")->IsVisible());
}

// The global callback from Startup is asked before the builder's own, so Both comes from the
// global one; Qux, known to neither, is dropped with its child Foo, leaving three controls.
TEST_F(WindowBuilderTest, CreateControlCallbacksGlobalFirstThenTheBuilders) {
  auto named = [](const wchar_t* name) {
    // Each callback returns a new control that the built tree then owns; the data ID marks which
    // callback made it.
    auto* control = new Control;
    control->SetDataID(name);
    return control;
  };
  GlobalManager::Startup(dir_, [&](const std::wstring& element) -> Control* {
    if (element == L"Foo" || element == L"Both") return named(L"global");
    return nullptr;
  }, L"", L"");
  CreateControlCallback own = [&](const std::wstring& element) -> Control* {
    if (element == L"Bar" || element == L"Both") return named(L"own");
    return nullptr;
  };
  Box* root = BuildBox(L"<Window><VBox><Foo/><Bar/><Both/><Qux><Foo/></Qux></VBox></Window>",
                       nullptr, own);
  ASSERT_NE(root, nullptr);
  std::vector<std::wstring> makers;
  for (size_t i = 0; i < root->GetCount(); ++i) makers.push_back(root->GetItemAt(i)->GetDataID());
  EXPECT_EQ(makers, (std::vector<std::wstring>{L"global", L"own", L"global"}));
}

// Attributes apply in document order with the class at its place; a global class beats the
// window's class of the same name, which only that window's controls see.
TEST_F(WindowBuilderTest, ClassesApplyInDocumentOrderAndGlobalClassesWin) {
  // The global class gives width 20, the window's class of the same name gives 10, and own gives
  // 7.
  GlobalManager::AddClass(L"wide", L"width=\"20\"");
  // Width 20 wins over the window's 10 and over an earlier width 5; a width after the class
  // overrides it, giving 5.
  const std::pair<const wchar_t*, int> cases[] = {
      {L"<Control class=\"wide\"/>", 20},
      {L"<Control width=\"5\" class=\"wide\"/>", 20},
      {L"<Control class=\"wide\" width=\"5\"/>", 5},
      {L"<Control class=\"own\"/>", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    // Cleared for each case, so the count checked below belongs to this build alone.
    window_.classes.clear();
    Box* root = BuildBox(std::wstring(L"<Window><Class name=\"wide\" value=\"width=&quot;10&quot;\"/>"
                                      L"<Class name=\"own\" value=\"width=&quot;7&quot;\"/>"
                                      L"<Class value=\"width=&quot;1&quot;\"/><VBox>") +
                             c.first + L"</VBox></Window>",
                         &window_);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetItemAt(0)->GetFixedWidth(), c.second);
    EXPECT_EQ(window_.classes.size(), 2u);  // the class without a name is not kept
  }
}

TEST_F(WindowBuilderTest, WindowAttributesAreKeptForAWindowWithANativeHandle) {
  const wchar_t kSkin[] =
      L"<Window size=\"600,400\" foo=\"1\" caption=\"0,0,0,400\" shadowattached=\"false\" "
      L"mininfo=\"300,200\" custom_shadow=\"1,2,3,4\"><VBox/></Window>";
  // Both windows are declared before root, so each tree is destroyed before the windows.
  BuilderWindow native;
  BuilderWindow without_handle;
  native.CreateNative();
  ASSERT_NE(native.GetHWND(), nullptr);
  WindowBuilder builder;
  std::unique_ptr<Control> root(builder.Create(kSkin, {}, &native));
  // Only window attributes the builder recognises are kept, in document order; foo is dropped.
  EXPECT_EQ(builder.GetWindowAttributes(),
            (std::vector<WindowAttribute>{{L"size", L"600,400"},
                                          {L"caption", L"0,0,0,400"},
                                          {L"shadowattached", L"false"},
                                          {L"mininfo", L"300,200"},
                                          {L"custom_shadow", L"1,2,3,4"}}));
  // The same builder with a handle-less window reports nothing, so the list from the earlier
  // Create is not carried over.
  root.reset(builder.Create(kSkin, {}, &without_handle));
  EXPECT_TRUE(builder.GetWindowAttributes().empty());
}

// The archive is read first; a file it lacks comes from the disk. A byte order mark is skipped on
// both routes; a file the archive holds is never looked for on the disk.
TEST_F(WindowBuilderTest, PathsComeFromTheArchiveFirstAndTheDiskSecond) {
  const std::string kBom = "\xEF\xBB\xBF";
  std::string zip = test::MakeStoredZip({
      {"skin/page.xml", "<Window><Label name=\"from_archive\"/></Window>"},
      {"skin/page_bom.xml", kBom + "<Window><Label name=\"bom\"/></Window>"},
  });
  // The resource path below is relative, so disk look-ups resolve against the current directory,
  // set here to dir_ and restored at the end.
  wchar_t old_dir[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, old_dir);
  ASSERT_TRUE(SetCurrentDirectoryW(dir_.c_str()));
  CreateDirectoryW((dir_ + L"skin").c_str(), nullptr);
  // The disk's page.xml names a different label, so reading from_archive proves the archive was
  // tried first.
  WriteSkin(L"skin\\page.xml", "<Window><Label name=\"from_disk\"/></Window>");
  WriteSkin(L"skin\\disk.xml", kBom + "<Window><Label name=\"disk_bom\"/></Window>");
  ASSERT_TRUE(GlobalManager::OpenArchive(zip.data(), zip.size()));
  GlobalManager::SetResourcePath(L"skin\\");
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"page.xml", L"from_archive"}, {L"page_bom.xml", L"bom"}, {L"disk.xml", L"disk_bom"},
      {L"missing.xml", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    WindowBuilder builder;
    std::unique_ptr<Control> control(builder.Create(c.first));
    if (c.second == nullptr) {
      EXPECT_EQ(control, nullptr);
    } else {
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(control->GetName(), c.second);
    }
  }
  GlobalManager::CloseArchive();
  SetCurrentDirectoryW(old_dir);
}

// The first call parses cached.xml and keeps the result; the second builds a fresh tree from it
// after the file is deleted.
TEST_F(WindowBuilderTest, CachedBoxesAreBuiltAgainWithoutTheFile) {
  WriteSkin(L"cached.xml", "<Window><HBox name=\"cached\"><Foo/><Label/></HBox></Window>");
  int asked = 0;
  auto callback = [&asked](const std::wstring&) -> Control* {
    ++asked;
    // Only Foo reaches the callback, once per build, giving 2 over the two calls; Label is built
    // without asking.
    return new Control;
  };
  std::unique_ptr<Control> first(GlobalManager::CreateBoxWithCache(L"cached.xml", callback));
  ASSERT_TRUE(DeleteFileW((dir_ + L"cached.xml").c_str()));
  std::unique_ptr<Control> second(GlobalManager::CreateBoxWithCache(L"cached.xml", callback));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(second->GetName(), L"cached");
  // Two children: the callback's control for Foo and the Label.
  EXPECT_EQ(static_cast<Box*>(second.get())->GetCount(), 2u);
  EXPECT_EQ(asked, 2);  // the new callback is used on the second build
}

// Unlike Include, a ChildBox adds the root of its file, the content VBox, as its single child.
TEST_F(WindowBuilderTest, ChildBoxBuildsItsFileOnceInAWindow) {
  WriteSkin(L"content.xml", "<Window><VBox name=\"content\"><Label name=\"x\"/></VBox></Window>");
  const wchar_t kSkin[] =
      L"<Window><VBox><ChildBox name=\"cb\" xmlfile=\"content.xml\"/></VBox></Window>";
  Box* root = BuildBox(kSkin, &window_);  // built into a window: the content comes at once
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(static_cast<Box*>(Find(root, L"cb"))->GetCount(), 1u);

  root = BuildBox(kSkin);  // without a window: only once the tree is handed one
  ASSERT_NE(root, nullptr);
  auto* child_box = static_cast<Box*>(Find(root, L"cb"));
  EXPECT_EQ(child_box->GetCount(), 0u);
  // Handing the window over twice still leaves one copy of the content, so the file is loaded only
  // the first time.
  root->SetWindow(&window_, nullptr, true);
  root->SetWindow(&window_, nullptr, true);
  ASSERT_EQ(child_box->GetCount(), 1u);
  EXPECT_EQ(child_box->GetItemAt(0)->GetName(), L"content");
  EXPECT_NE(Find(child_box, L"x"), nullptr);
}

// A file that includes itself, directly or through another, or a child box naming its own
// file, is built once: the inner copy is skipped instead of recursing without end.
TEST_F(WindowBuilderTest, FilesThatIncludeThemselvesAreBuiltOnce) {
  // self.xml names itself, and pong names ping through "./ping.xml", a different spelling of the
  // same file, which is still caught.
  WriteSkin(L"self.xml",
            "<Window><VBox><Control name=\"self\"/><Include source=\"self.xml\"/></VBox></Window>");
  WriteSkin(L"ping.xml",
            "<Window><VBox><Control name=\"ping\"/><Include source=\"pong.xml\"/></VBox></Window>");
  WriteSkin(L"pong.xml",
            "<Window><VBox><Control name=\"pong\"/><Include source=\"./ping.xml\"/></VBox></Window>");
  const std::pair<const wchar_t*, std::vector<std::wstring>> cases[] = {
      {L"self.xml", {L"self"}}, {L"ping.xml", {L"ping", L"pong"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    // Here Create receives a file name instead of markup, as in the archive test.
    Box* root = BuildBox(c.first);
    ASSERT_NE(root, nullptr);
    std::vector<std::wstring> names;
    for (size_t i = 0; i < root->GetCount(); ++i) names.push_back(root->GetItemAt(i)->GetName());
    EXPECT_EQ(names, c.second);
  }

  WriteSkin(L"nested.xml",
            "<Window><VBox name=\"v\"><ChildBox name=\"cb\" xmlfile=\"nested.xml\"/></VBox></Window>");
  // Built through the cache with no callback; the child box loads nothing until the tree is given
  // a window on the next line.
  root_.reset(GlobalManager::CreateBoxWithCache(L"nested.xml", {}));
  ASSERT_NE(root_, nullptr);
  root_->SetWindow(&window_, nullptr, true);
  // The root is VBox v; its first item is the outer ChildBox, whose one child is the VBox of the
  // loaded copy of nested.xml.
  auto* outer = static_cast<Box*>(static_cast<Box*>(root_.get())->GetItemAt(0));
  ASSERT_EQ(outer->GetCount(), 1u);  // one copy of the file inside
  // The cb inside that copy names nested.xml again and stays empty.
  auto* inner = static_cast<Box*>(Find(outer->GetItemAt(0), L"cb"));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->GetCount(), 0u);
}

// A page as the installer's skins write one, built, arranged at a fixed size and painted.
TEST_F(WindowBuilderTest, RealisticPageBuildsArrangesAndPaints) {
  // Two fonts are registered so the title's font attribute has a font to refer to.
  GlobalManager::AddFont(L"Tahoma", 12, false, false, false);
  GlobalManager::AddFont(L"Tahoma", 16, true, false, false);
  // A global class giving both buttons height 30, a blue fill and white text; each button adds its
  // own width 80.
  GlobalManager::AddClass(L"btn_blue", L"height=\"30\" normalcolor=\"blue\" normaltextcolor=\"white\"");
  WriteSkin(L"row.xml",
            "<Window><HBox><Button name=\"btn_cancel\" class=\"btn_blue\" width=\"80\" "
            "text=\"Cancel\"/><Control width=\"10\"/><Button name=\"btn_ok\" class=\"btn_blue\" "
            "width=\"80\" text=\"OK\"/></HBox></Window>");
  Box* page = BuildBox(
      L"<Window size=\"300,200\"><VBox name=\"welcompage\" bkcolor=\"white\" padding=\"10,10,10,10\">"
      L"<Label name=\"label_title\" width=\"stretch\" height=\"24\" font=\"1\" text=\"Kestrova\" normaltextcolor=\"black\"/>"
      L"<HBox name=\"row_buttons\" height=\"30\"><Include source=\"row.xml\"/></HBox>"
      L"<CheckBox name=\"checkbox_agreement\" height=\"20\" width=\"120\" selected=\"true\" text=\"Agree\"/>"
      L"<HBox height=\"20\"><Option name=\"option_a\" group=\"g\" width=\"60\" height=\"stretch\" selected=\"true\"/>"
      L"<Option name=\"option_b\" group=\"g\" width=\"60\" height=\"stretch\" selected=\"true\"/></HBox>"
      L"<Progress name=\"progress_install\" width=\"stretch\" height=\"16\" value=\"50\" progresscolor=\"green\" "
      L"bkcolor=\"red\"/></VBox></Window>",
      &window_);
  ASSERT_NE(page, nullptr);
  page->SetWindow(&window_, nullptr, true);
  // Padding 10 leaves x 10 to 290 from y 10: title 10 to 34, button row 34 to 64, checkbox 64 to
  // 84, options 84 to 104, progress 104 to 120.
  page->SetPos(RECT{0, 0, 300, 200});

  struct Expected {
    const wchar_t* name;
    bool (*is_type)(Control*);
    RECT pos;
  } expected[] = {
      {L"welcompage", IsA<VBox>, {0, 0, 300, 200}},
      {L"label_title", [](Control* c) { return typeid(*c) == typeid(Label); }, {10, 10, 290, 34}},
      {L"btn_cancel", [](Control* c) { return typeid(*c) == typeid(Button); }, {10, 34, 90, 64}},
      {L"btn_ok", [](Control* c) { return typeid(*c) == typeid(Button); }, {100, 34, 180, 64}},
      {L"checkbox_agreement", [](Control* c) { return typeid(*c) == typeid(CheckBox); },
       {10, 64, 130, 84}},
      {L"option_a", [](Control* c) { return typeid(*c) == typeid(Option); }, {10, 84, 70, 104}},
      {L"option_b", [](Control* c) { return typeid(*c) == typeid(Option); }, {70, 84, 130, 104}},
      {L"progress_install", [](Control* c) { return typeid(*c) == typeid(Progress); },
       {10, 104, 290, 120}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    Control* control = Find(page, e.name);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(e.is_type(control));
    EXPECT_EQ(control->GetPos(), e.pos);
  }
  EXPECT_TRUE(static_cast<CheckBox*>(Find(page, L"checkbox_agreement"))->IsSelected());
  // One option per group stays selected: the later one.
  EXPECT_FALSE(static_cast<Option*>(Find(page, L"option_a"))->IsSelected());
  EXPECT_TRUE(static_cast<Option*>(Find(page, L"option_b"))->IsSelected());

  // A grey surface, so any pixel the page leaves unpainted would read 0xFF808080.
  ui_test::Surface surface(300, 200, 0xFF808080);
  RECT dirty = {0, 0, 300, 200};
  page->AlphaPaint(surface.context(), dirty);
  EXPECT_EQ(surface.At(295, 5), 0xFFFFFFFFu);    // page background in the padding
  EXPECT_EQ(surface.At(12, 36), 0xFF0000FFu);    // cancel button's colour, corner
  // The spacer has no colour, so the page's white shows through between the buttons.
  EXPECT_EQ(surface.At(95, 50), 0xFFFFFFFFu);    // the gap between the buttons
  // Value 50 fills half of the 280-pixel bar, x 10 to 150, in green; x 285 lies in the unfilled
  // part, which shows the red background.
  EXPECT_EQ(surface.At(12, 112), 0xFF00FF00u);   // progress: filled half
  EXPECT_EQ(surface.At(285, 112), 0xFFFF0000u);  // progress: the rest
  // The title's ink lies within the title's rectangle.
  ui_test::Surface title(300, 200, 0xFFFFFFFF);
  Find(page, L"label_title")->AlphaPaint(title.context(), dirty);
  RECT ink = title.InkBounds(0xFFFFFFFF, 40);
  // A non-empty box shows text was drawn; its edges must stay within the label's rectangle, x from
  // 10 and y 10 to 34.
  EXPECT_GT(ink.right, ink.left);
  EXPECT_GE(ink.left, 10);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.bottom, 34);
}

}  // namespace
}  // namespace ui
