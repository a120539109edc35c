"""The skinned message box end to end, shown over the real installer window by the probe build."""

import json
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import installer_probe as ip  # noqa: E402
import installer_run as run  # noqa: E402

SHORT = "确定退出吗？"
LONG = ("建议尽快下载完整安装包安装 \"Kestrova\" ，进行数据恢复! 确定退出吗？" * 4)


class MsgBoxTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.app = ip.ProbedInstaller().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.app.__exit__(None, None, None)

    def show(self, content=SHORT, yes="退出安装", no="下载完整安装包"):
        before = len(self.app.command("answers"))
        self.app.command("msgbox " + json.dumps(
            {"content": content, "title": "数据恢复越早，数据恢复成功率越高", "yes": yes, "no": no}))
        box = ip.wait_until(lambda: self.app.command("tree msgbox"), message="message box shown")
        time.sleep(0.4)  # the fade-in
        return before, box

    def answers_after(self, before, count=1):
        ip.wait_until(lambda: len(self.app.command("answers")) >= before + count,
                      message="answer delivered")
        time.sleep(0.6)  # nothing more may arrive
        ip.wait_until(lambda: self.app.command("tree msgbox") is None, message="box closed")
        return self.app.command("answers")[before:]

    def assert_owner_back(self):
        main = self.app.command("tree")
        self.assertTrue(main["enabled"])
        self.assertTrue(main["foreground"] and main["has_focus"], "the owner has the focus again")

    def test_yes_is_left_focused_and_answers_yes(self):
        before, box = self.show()
        c = box["controls"]
        self.assertLess(c["btn_yes"]["rect"][2], c["btn_no"]["rect"][0])
        self.assertEqual(box["focus"], "btn_yes")
        self.assertFalse(self.app.command("tree")["enabled"], "the owner is disabled")
        run.send_key(self.app.window, "Return")  # the focused button
        answers = self.answers_after(before)
        self.assertEqual(answers, [{"answer": 0, "inside_show": False, "owner_enabled": True}])
        self.assert_owner_back()

    def test_no_and_close_button_answer_no_once(self):
        for button in ("btn_no", "closebtn"):
            with self.subTest(button=button):
                before, _ = self.show()
                self.app.click_control(button, which="msgbox")
                self.assertEqual([a["answer"] for a in self.answers_after(before)], [1])
                self.assert_owner_back()

    def test_alt_f4_counts_as_the_close_button(self):
        before, box = self.show()
        box_window = run.subprocess.run(["xdotool", "getactivewindow"], capture_output=True,
                                        text=True).stdout.strip()
        self.assertNotEqual(box_window, self.app.window, "the box is the active window")
        run.subprocess.run(["xdotool", "key", "--window", box_window, "alt+F4"], check=True)
        self.assertEqual([a["answer"] for a in self.answers_after(before)], [1])
        self.assert_owner_back()

    def test_only_a_no_text_shows_only_no_with_the_focus(self):
        before, box = self.show(yes="")
        c = box["controls"]
        self.assertFalse(c["btn_yes"]["visible"])
        self.assertTrue(c["btn_no"]["visible"])
        self.assertEqual(box["focus"], "btn_no")
        self.app.click_control("btn_no", which="msgbox")
        self.answers_after(before)

    def test_long_text_makes_the_content_taller(self):
        heights = {}
        for name, text in (("short", SHORT), ("long", LONG)):
            before, box = self.show(content=text)
            heights[name] = (box["controls"]["content"]["fixed_height"],
                             box["window_rect"][3] - box["window_rect"][1])
            self.app.click_control("btn_no", which="msgbox")
            self.answers_after(before)
        self.assertGreater(heights["long"][0], 2 * heights["short"][0])
        self.assertEqual(heights["long"][1] - heights["short"][1],
                         heights["long"][0] - heights["short"][0], "the box grows with its text")

    def test_owner_ignores_clicks_while_the_box_is_open(self):
        height = lambda: (lambda r: r[3] - r[1])(self.app.command("tree")["window_rect"])
        start = height()
        before, _ = self.show()
        self.app.click_control("btn_customize")
        time.sleep(0.8)
        self.assertEqual(height(), start)
        self.app.click_control("btn_no", which="msgbox")
        self.answers_after(before)
        self.app.click_control("btn_customize")
        ip.wait_until(lambda: height() != start, message="the owner takes clicks again")
        self.app.click_control("btn_customize")
        ip.wait_until(lambda: height() == start, message="bar closed again")


if __name__ == "__main__":
    unittest.main()
