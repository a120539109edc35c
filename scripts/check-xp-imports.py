#!/usr/bin/env python3
"""Fails when a Windows executable could not load on Windows XP SP3.

The loader refuses a program whose import table names a DLL or a function the system lacks, before
its entry point runs. Wine exports Vista-and-later functions whatever version it pretends to be, so
no run under Wine shows this; the import table does. Two checks:
  1. every imported DLL is one that XP SP3 ships in system32;
  2. no imported function is one that the mingw-w64 headers declare only for Vista and later: the
     difference between the names the headers declare at _WIN32_WINNT 0x0501 and at 0x0A00.

Usage: check-xp-imports.py EXE [EXE ...]
"""

import re
import subprocess
import sys

OBJDUMP = "i686-w64-mingw32-objdump"
CC = "i686-w64-mingw32-gcc-posix"

# System DLLs of Windows XP SP3 a program of ours may link against.
XP_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "gdi32.dll", "gdiplus.dll",
    "imm32.dll", "iphlpapi.dll", "kernel32.dll", "msimg32.dll", "msvcrt.dll", "ntdll.dll",
    "ole32.dll", "oleaut32.dll", "psapi.dll", "rpcrt4.dll", "secur32.dll", "setupapi.dll",
    "shell32.dll", "shlwapi.dll", "urlmon.dll", "user32.dll", "userenv.dll", "uxtheme.dll",
    "version.dll", "wininet.dll", "winmm.dll", "wldap32.dll", "ws2_32.dll", "wsock32.dll",
}

# Headers whose declarations cover what the program and its libraries call. winsock2.h goes
# before windows.h, as it must.
HEADERS = [
    "winsock2.h", "ws2tcpip.h", "windows.h", "winternl.h", "shellapi.h", "shlobj.h",
    "shlwapi.h", "commctrl.h", "commdlg.h", "objbase.h", "wincrypt.h", "bcrypt.h", "wininet.h",
    "urlmon.h", "richedit.h", "imm.h", "uxtheme.h", "tlhelp32.h", "psapi.h", "mmsystem.h",
    "dwmapi.h", "shellscalingapi.h", "iphlpapi.h",
]

IDENTIFIER = re.compile(r"\b[A-Za-z_][A-Za-z0-9_]*\b")


def declared_names(winnt):
    source = "".join(f"#include <{h}>\n" for h in HEADERS)
    result = subprocess.run(
        [CC, "-E", "-P", "-x", "c", "-", f"-D_WIN32_WINNT={winnt}", f"-DWINVER={winnt}",
         "-DUNICODE", "-D_UNICODE"],
        input=source, capture_output=True, text=True, check=True)
    return set(IDENTIFIER.findall(result.stdout))


def vista_and_later_names():
    return declared_names("0x0A00") - declared_names("0x0501")


def imports(exe):
    """(dll, function) pairs of the executable's import table."""
    dump = subprocess.run([OBJDUMP, "-p", exe], capture_output=True, text=True, check=True).stdout
    pairs, dll, in_table = [], None, False
    for line in dump.splitlines():
        match = re.match(r"\s*DLL Name: (\S+)", line)
        if match:
            dll, in_table = match.group(1), False
            continue
        if dll and re.match(r"\s*vma:\s+Hint/Ord", line):
            in_table = True
            continue
        if in_table:
            fields = line.split()
            if len(fields) >= 3 and re.fullmatch(r"[0-9a-f]+", fields[0]):
                pairs.append((dll, fields[-1]))
            elif not fields:
                in_table = False
    return pairs


def problems(exe, newer):
    found = []
    for dll, function in imports(exe):
        if dll.lower() not in XP_DLLS:
            found.append(f"{dll} {function}: the DLL does not exist on Windows XP")
        elif function in newer:
            found.append(f"{dll} {function}: declared only for Windows Vista and later")
    return found


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    newer = vista_and_later_names()
    failed = False
    for exe in argv[1:]:
        found = problems(exe, newer)
        if not imports(exe):
            found.append("no import table found")
        for line in found:
            print(f"{exe}: {line}")
        failed = failed or bool(found)
        if not found:
            print(f"{exe}: every import exists on Windows XP SP3")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
