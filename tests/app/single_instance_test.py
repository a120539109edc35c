"""A second copy of the installer asks the user to close the first one; Cancel ends it with exit
code 0, Retry after the first copy has gone lets it start."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import installer_run as run  # noqa: E402

PROMPT = "Kestrova安装提示"


class SingleInstanceTest(unittest.TestCase):
    def setUp(self):
        self.processes = []

    def tearDown(self):
        for process in self.processes:
            run.stop(process)

    def start(self):
        process = run.start_installer()
        self.processes.append(process)
        return process

    def assert_still_running(self, process, seconds):
        time.sleep(seconds)
        self.assertIsNone(process.poll(), "the copy that holds the lock must keep running")

    def test_cancel_ends_second_copy_and_retry_starts_it_later(self):
        first = self.start()
        self.assert_still_running(first, 3)

        # Cancel: the second copy ends with exit code 0 and leaves the first alone.
        second = self.start()
        prompt = run.wait_for_window(PROMPT)
        run.screenshot(os.path.join(run.BINARY_DIR, "single_instance_prompt.png"))
        run.send_key(prompt, "Escape")
        self.assertEqual(second.wait(timeout=30), 0)
        self.assertIsNone(first.poll())

        # Retry while the first copy still runs only asks again; after it has ended, Retry starts.
        third = self.start()
        prompt = run.wait_for_window(PROMPT)
        run.send_key(prompt, "Return")
        prompt = run.wait_for_window(PROMPT, exclude=[prompt])
        run.stop(first)
        run.send_key(prompt, "Return")
        run.wait_until_gone(PROMPT)
        self.assert_still_running(third, 2)

        # The third copy now holds the lock: a fourth one is asked to wait.
        fourth = self.start()
        prompt = run.wait_for_window(PROMPT)
        run.send_key(prompt, "Escape")
        self.assertEqual(fourth.wait(timeout=30), 0)
        self.assertIsNone(third.poll())


if __name__ == "__main__":
    unittest.main()
