#include <windows.h>

#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "tests/ui/core/test_files.h"
#include "ui/box/box.h"
#include "ui/control/control.h"
#include "ui/core/dpi_manager.h"
#include "ui/core/global_manager.h"
#include "ui/core/window_impl_base.h"
#include "ui/render/render_context.h"
#include "ui/render/render_factory.h"
#include "ui_loop_fixture.h"

namespace {

using ui::Control;
using ui::GlobalManager;

// A layered skinned window: a caption label and a button with a hot colour, in a shadow.
const char kSkin[] =
    "<Window size=\"300,200\" caption=\"0,0,0,60\" sizebox=\"4,4,4,4\" shadowattached=\"true\">"
    "<VBox bkcolor=\"white\">"
    "<HBox height=\"60\">"
    "<Label name=\"caption_label\" text=\"Title\" width=\"100\" height=\"60\"/>"
    "<Button name=\"btn\" width=\"80\" height=\"40\" normalcolor=\"blue\" hotcolor=\"red\"/>"
    "</HBox>"
    "<Box name=\"pages\"><VBox name=\"page1\"/><VBox name=\"page2\" visible=\"false\"/></Box>"
    "</VBox>"
    "</Window>";

struct CloseRecord {
  int count = 0;
  double at_ms = 0;
  WPARAM result = 0;
};
CloseRecord g_close;

class TestSkinWindow : public ui::WindowImplBase {
 public:
  std::wstring WindowClassName() const override { return L"KestrovaWindowTest"; }
  std::wstring SkinFolder() override { return L"wintest"; }
  std::wstring SkinFile() override { return L"window.xml"; }
  LRESULT OnCloseMessage(UINT, WPARAM wparam, LPARAM, bool* handled) override {
    ++g_close.count;
    g_close.at_ms = ui_test::NowMs();
    g_close.result = wparam;
    *handled = false;  // default processing destroys the window
    return 0;
  }
  ui::IRenderContext* context() { return render_context_.get(); }
};

class WindowTest : public ui_test::UiLoopTest {
 protected:
  void SetUp() override {
    g_close = CloseRecord();
    ui::DpiManager::GetInstance()->SetAdaptDpi(false);
    ui::DpiManager::GetInstance()->SetScale(100);
    std::wstring dir = ui::test::MakeTempDir(L"window_test");
    ASSERT_TRUE(ui::test::WriteFileBytes(dir + L"global.xml", "<Global/>"));
    ::CreateDirectoryW((dir + L"wintest").c_str(), nullptr);
    ASSERT_TRUE(ui::test::WriteFileBytes(dir + L"wintest\\window.xml", kSkin));
    GlobalManager::Startup(dir, {}, L"", L"");
    GlobalManager::AddTextColor(L"white", 0xFFFFFFFF);
    GlobalManager::AddTextColor(L"blue", 0xFF0000FF);
    GlobalManager::AddTextColor(L"red", 0xFFFF0000);
    window_ = new TestSkinWindow();
    hwnd_ = window_->Create(nullptr, L"test", WS_POPUP | WS_VISIBLE, 0, true,
                            RECT{50, 50, 50, 50});
    ASSERT_NE(hwnd_, nullptr);
    PumpPaint();
  }
  void TearDown() override {
    if (::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);  // deletes window_
  }
  // Lays out and paints now, as the next paint message would.
  void PumpPaint() { ::SendMessageW(hwnd_, WM_PAINT, 0, 0); }
  POINT CenterOf(const std::wstring& name) {
    RECT pos = window_->FindControl(name)->GetPos();
    return POINT{(pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2};
  }

  TestSkinWindow* window_ = nullptr;
  HWND hwnd_ = nullptr;
};

TEST_F(WindowTest, BuildsTheSkinWithShadowAndSize) {
  RECT client;
  ::GetClientRect(hwnd_, &client);
  EXPECT_EQ(client.right, 300 + 28);
  EXPECT_EQ(client.bottom, 200 + 28);
  ASSERT_NE(window_->FindControl(std::wstring(L"btn")), nullptr);
  RECT label = window_->FindControl(std::wstring(L"caption_label"))->GetPos();
  EXPECT_EQ(label.left, 14);
  EXPECT_EQ(label.top, 14);
}

// The installer's style: resizable, so the system applies the size limits. A skin without
// mininfo/maxinfo must keep the system's limits, not collapse the window.
TEST_F(WindowTest, ResizableWindowWithoutLimitsKeepsItsSkinSize) {
  auto* window = new TestSkinWindow();
  HWND hwnd = window->Create(nullptr, L"resizable",
                             WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX, 0);
  ASSERT_NE(hwnd, nullptr);
  RECT rect;
  ::GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.right - rect.left, 300 + 28);
  EXPECT_EQ(rect.bottom - rect.top, 200 + 28);
  ::DestroyWindow(hwnd);  // deletes window
}

// A page hidden at the first layout was never placed; showing it must lay it out where its
// parent puts it.
TEST_F(WindowTest, ShowingAHiddenPageLaysItOut) {
  Control* page1 = window_->FindControl(std::wstring(L"page1"));
  Control* page2 = window_->FindControl(std::wstring(L"page2"));
  RECT pages = window_->FindControl(std::wstring(L"pages"))->GetPos();
  page1->SetVisible(false);
  page2->SetVisible(true);
  PumpPaint();
  RECT shown = page2->GetPos();
  EXPECT_TRUE(::EqualRect(&shown, &pages));
}

TEST_F(WindowTest, HitTestTable) {
  POINT button = CenterOf(L"btn");
  POINT label = CenterOf(L"caption_label");
  struct Case {
    const char* what;
    POINT point;
    LRESULT expected;
  } cases[] = {
      {"shadow margin, top left", {2, 2}, HTCLIENT},
      {"shadow margin, right", {326, 100}, HTCLIENT},
      {"size box, top edge", {100, 15}, HTTOP},
      {"size box, top left corner", {15, 15}, HTTOPLEFT},
      {"size box, bottom right", {313, 213}, HTBOTTOMRIGHT},
      {"caption over a label", label, HTCAPTION},
      {"caption over a button", button, HTCLIENT},
      {"below the caption", {150, 150}, HTCLIENT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_->HitTest(c.point), c.expected) << c.what;
  }
}

TEST_F(WindowTest, HoverPaintsTheHotColour) {
  POINT button = CenterOf(L"btn");
  auto pixel = [&]() {
    ui::IRenderContext* context = window_->context();
    const BYTE* bits = context->GetBits();
    const BYTE* p = bits + (button.y * context->GetWidth() + button.x) * 4;
    return static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[1]) << 8 | p[0];
  };
  EXPECT_EQ(pixel(), 0x0000FFu);  // normal: blue
  ::SendMessageW(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(button.x, button.y));
  EXPECT_EQ(window_->GetHoverControl(), window_->FindControl(std::wstring(L"btn")));
  PostDelayed([this] { Quit(); }, 600);  // let the hot fade finish
  RunLoop();
  PumpPaint();
  EXPECT_EQ(pixel(), 0xFF0000u);  // hot: red
}

TEST_F(WindowTest, CloseFadesThenPostsClose) {
  double start = NowMs();
  window_->Close(1);
  EXPECT_EQ(g_close.count, 0);  // not at once
  PostDelayed([this] { Quit(); }, 1200);
  RunLoop();
  ASSERT_EQ(g_close.count, 1);
  EXPECT_EQ(g_close.result, 1u);
  EXPECT_GE(g_close.at_ms - start, 250);  // roughly 300 ms; generous bounds, no speed goal
  EXPECT_FALSE(::IsWindow(hwnd_));
}

TEST_F(WindowTest, DestroyedBeforeTheFadeEndsPostsNothing) {
  window_->Close(1);
  ::DestroyWindow(hwnd_);
  PostDelayed([this] { Quit(); }, 1000);
  RunLoop();
  EXPECT_EQ(g_close.count, 0);
}

TEST_F(WindowTest, MouseDownOnAnotherWindowsControlMakesNoEvent) {
  Control* button = window_->FindControl(std::wstring(L"btn"));
  POINT point = CenterOf(L"btn");
  int downs = 0;
  button->AttachEvent(ui::kEventMouseButtonDown, [&](ui::EventArgs*) { ++downs; return true; });
  // The control is being moved to another window's tree.
  ui::Window other;
  button->SetWindow(&other);
  ::SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
  EXPECT_EQ(window_->GetEventClickControl(), nullptr);
  button->SetWindow(window_);
  ::SendMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
  EXPECT_EQ(downs, 0);
  ::SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
  EXPECT_EQ(window_->GetEventClickControl(), button);
  ::SendMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
}

TEST_F(WindowTest, RemovingAHoveredFocusedPressedControlMakesTheWindowForgetIt) {
  struct Case {
    const char* what;
    bool remove_all;
  } cases[] = {
      {"Remove of the button", false},
      {"RemoveAll of the box that holds it", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Control* button = window_->FindControl(std::wstring(L"btn"));
    if (button == nullptr) {  // removed by the previous case: build the window again
      TearDown();
      SetUp();
      button = window_->FindControl(std::wstring(L"btn"));
    }
    ASSERT_NE(button, nullptr);
    POINT point = CenterOf(L"btn");
    ::SendMessageW(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    ::SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    window_->SetFocus(button);
    ASSERT_EQ(window_->GetHoverControl(), button);
    ASSERT_EQ(window_->GetEventClickControl(), button);
    ASSERT_EQ(window_->GetFocus(), button);

    ui::Box* box = button->GetParent();
    if (c.remove_all) {
      box->RemoveAll();
    } else {
      ASSERT_TRUE(box->Remove(button));
    }
    EXPECT_EQ(window_->GetHoverControl(), nullptr);
    EXPECT_EQ(window_->GetEventClickControl(), nullptr);
    EXPECT_EQ(window_->GetFocus(), nullptr);
    EXPECT_EQ(window_->FindControl(std::wstring(L"btn")), nullptr);
    // The release and the window's clean-up message reach no removed control.
    ::SendMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    ::SendMessageW(hwnd_, ui::Window::kCleanupMessage, 0, 0);
  }
}

}  // namespace
