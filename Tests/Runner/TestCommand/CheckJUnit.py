"""Reads a JUnit file of `umbrix test` with a standard XML parser and checks what CI readers use.

    python3 CheckJUnit.py FILE.xml skipped|timeout
"""
import sys
import xml.etree.ElementTree as ET


def fail(message):
    print(message)
    sys.exit(1)


root = ET.parse(sys.argv[1]).getroot()
cases = root.findall("./testsuite/testcase")
for case in cases:
    # A dotted class name, no path separators or extension; the file and the line of test().
    classname = case.get("classname")
    if "/" in classname or classname.endswith(".lua"):
        fail(f"classname {classname!r} is not dotted")
    if not case.get("file", "").endswith(".lua"):
        fail(f"case {case.get('name')!r} has no file")
    if case.get("name") != case.get("file") and int(case.get("line", "0")) < 1:
        fail(f"case {case.get('name')!r} has no line")
for suite in root.findall("./testsuite"):
    if not suite.get("timestamp") or not suite.get("file"):
        fail(f"suite {suite.get('name')!r} lacks a timestamp or a file")

by_name = {case.get("name"): case for case in cases}
if sys.argv[2] == "skipped":
    skipped = by_name["skipped on this machine"].find("skipped")
    if skipped is None or skipped.get("message") != "needs a sound card":
        fail("the skipped case has no <skipped message='needs a sound card'>")
    failure = by_name["failed before the skip"].find("failure")
    if failure is None or failure.get("type") != "expectation":
        fail("the case that failed before its skip is no failure")
    if root.get("skipped") != "1":
        fail(f"testsuites counts {root.get('skipped')} skipped")
elif sys.argv[2] == "timeout":
    error = by_name["loops"].find("error")
    if error is None or error.get("type") != "timeout" or "--timeout 1" not in error.get("message"):
        fail("the case that timed out is not named with its limit")
    if by_name["before the exit"].find("error") is not None:
        fail("a case that passed before the process ended lost its result")
print("ok")
