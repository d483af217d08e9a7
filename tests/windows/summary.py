"""Totals of the Windows pass from the GoogleTest XML reports of its programs.

Usage: summary.py RESULT_DIR [--other=NAME=passed|failed...] PROGRAM...
  PROGRAM: the GoogleTest programs that ctest ran (report RESULT_DIR/PROGRAM.xml);
  --other: a program without a report, counted as one case.
Prints every skipped case with its reason and the run, skip and failure
totals; exits 1 when a program left no report or a case failed.
"""
import sys
import xml.etree.ElementTree as ET
from pathlib import Path


def main():
    results = Path(sys.argv[1])
    others = [a[len("--other="):] for a in sys.argv[2:] if a.startswith("--other=")]
    programs = [a for a in sys.argv[2:] if not a.startswith("--other=")]
    run = skipped = failed = 0
    for other in others:
        name, _, result = other.rpartition("=")
        run += 1
        if result != "passed":
            failed += 1
            print(f"failed   {name}")
    missing = []
    skips = []
    for name in programs:
        report = results / f"{name}.xml"
        if not report.is_file():
            missing.append(name)
            continue
        for case in ET.parse(report).getroot().iter("testcase"):
            full = f"{case.get('classname')}.{case.get('name')}"
            skip = case.find("skipped")
            if case.get("result") == "skipped" or skip is not None:
                skipped += 1
                reason = (skip.get("message") if skip is not None else "") or ""
                skips.append((name, full, reason.strip().splitlines()[-1] if reason.strip() else "(no reason given)"))
                continue
            if case.get("status") == "notrun":
                continue
            run += 1
            if case.find("failure") is not None:
                failed += 1
    for program, full, reason in skips:
        print(f"skipped  {program}: {full}: {reason}")
    for name in missing:
        print(f"no report from test_{name} (it crashed or did not start)")
    print(f"windows pass: {run} run, {skipped} skipped, {failed} failed"
          f"{', ' + str(len(missing)) + ' programs without report' if missing else ''}")
    return 1 if failed or missing else 0


if __name__ == "__main__":
    sys.exit(main())
