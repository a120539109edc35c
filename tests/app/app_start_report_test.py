"""The real program, started under Wine, reports "AppStart" to the logging service with the
start-up facts and the six common cookies."""

import json
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import installer_run as run  # noqa: E402


class AppStartReportTest(unittest.TestCase):
    def test_app_start_reaches_logging_service(self):
        with run.StandinServer() as server:
            installer = run.start_installer()
            try:
                events = server.wait_for_event("AppStart")
            finally:
                run.stop(installer)

        self.assertEqual(len(events), 1, "AppStart is sent once")
        event = events[0]
        self.assertEqual(event["app_name"], "KestrovaInstaller")
        self.assertRegex(event["imei"], r"^[0-9A-F]{32}$")
        self.assertRegex(event["appver"], r"^\d+\.\d+\.\d+\.\d+$")

        data = json.loads(event["data"])
        self.assertEqual(data["FirstStart"], "true")
        self.assertEqual(data["Dpi"], "96")  # the test prefix is set to 96 DPI
        self.assertRegex(data["Scale"], r"^\d+$")
        self.assertNotIn("proxy", data)  # the test prefix has no proxy configured
        # The raw text keeps the envelope's order and sorted data keys.
        self.assertRegex(event["raw"], r'^\{"eventId":"AppStart","imei":"[0-9A-F]{32}",'
                                       r'"appver":"[\d.]+","appName":"KestrovaInstaller",'
                                       r'"data":\{"Dpi":"96","FirstStart":"true","Scale":"\d+"\}\}$')

        # appname, appver, channel, imei, os, system: the cookie table's order.
        cookie = event["cookie"]
        names = [item.split("=", 1)[0] for item in cookie.split(";") if item]
        self.assertEqual(names, ["appname", "appver", "channel", "imei", "os", "system"], cookie)
        values = dict(item.split("=", 1) for item in cookie.split(";") if item)
        self.assertEqual(values["appname"], "KestrovaInstaller")
        self.assertEqual(values["appver"], event["appver"])
        self.assertEqual(values["imei"], event["imei"])
        self.assertEqual(values["os"], "windows")
        self.assertEqual(values["channel"], "official")  # the default build's channel
        self.assertTrue(re.match(r"^.+ (32|64)bit$", values["system"]), values["system"])


if __name__ == "__main__":
    unittest.main()
