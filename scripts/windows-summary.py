#!/usr/bin/env python3
"""Says which test programs passed, failed or cannot run under Wine, and why.

    windows-summary.py CTEST_JUNIT_XML BUILD_LOG

CTEST_JUNIT_XML is ctest's --output-junit file; BUILD_LOG the build's output (ninja -k 0), read
for the programs that did not build. Written for scripts/windows.

A program cannot run under Wine when it skips as a whole (a QSKIP in initTestCase says why);
the test functions a passing program skips are listed with their reasons.
"""
import re
import sys
import xml.etree.ElementTree as ET


def first_reason(output):
    lines = output.splitlines()
    for i, line in enumerate(lines):
        if line.startswith(("FAIL!", "QFATAL", "XPASS")):
            text = re.sub(r"\s+", " ", line.strip())
            # A comparison's two values and a fatal message's place follow on their own lines.
            for more in lines[i + 1:i + 3]:
                if more.strip().startswith(("Actual", "Expected", "Loc:")):
                    text += " " + re.sub(r"\s+", " ", more.strip())
            return text
    for line in lines:
        if "Timeout" in line or "exception" in line.lower() or "err:" in line:
            return line.strip()
    return lines[-1].strip() if lines else "no output"


def last_started(log):
    """The test function a program was in when it was stopped: the one after the last result."""
    results = re.findall(r"^(?:PASS|FAIL!|SKIP|XFAIL|XPASS|BPASS|BFAIL|BXPASS|BXFAIL)\s*:\s*(\S+?)\(", log, re.M)
    return results[-1] if results else None


def skips(output):
    return [re.sub(r"\s+", " ", line.strip()) for line in output.splitlines() if line.startswith("SKIP")]


def not_built(build_log):
    """Test targets whose compile or link failed, with the first error."""
    failed = {}
    current = None
    with open(build_log, errors="replace") as log:
        for line in log:
            m = re.match(r"FAILED: (\S+)", line)
            if m:
                target = m.group(1)
                t = re.search(r"CMakeFiles/([A-Za-z0-9_]+)\.dir/", target)
                current = t.group(1) if t else re.sub(r"\.exe$", "", target.split("/")[-1])
                continue
            if current and (" error: " in line or "undefined reference" in line):
                failed.setdefault(current, line.strip()[:200])
                current = None
    return failed


def main():
    root = ET.parse(sys.argv[1]).getroot()
    broken = not_built(sys.argv[2]) if len(sys.argv) > 2 else {}
    passed, failed, cannot, missing, skipped = [], [], [], [], []
    for case in root.iter("testcase"):
        name = case.get("name")
        status = case.get("status")
        out_node = case.find("system-out")
        output = out_node.text if out_node is not None and out_node.text else ""
        seconds = float(case.get("time") or 0)
        if status == "notrun" or "Could not find executable" in output or "Unable to find executable" in output:
            missing.append((name, broken.get(name, "not built (see the build log)")))
            continue
        whole_skip = re.search(r"^SKIP\s*:\s*\S+::initTestCase\(\)\s*(.*)$", output, re.M)
        if status == "run" and whole_skip:
            cannot.append((name, whole_skip.group(1).strip()))
        elif status == "run":
            passed.append((name, seconds))
            skipped += [f"{name}: {s}" for s in skips(output)]
        else:
            why = first_reason(output)
            if "Totals:" not in output and "FAIL!" not in output:
                # Stopped (a timeout, a crash): say where it was.
                after = last_started(output)
                why += f" (after {after})" if after else " (before its first test function ended)"
            failed.append((name, f"{why} [{seconds:.0f} s]"))

    print(f"passed ({len(passed)}): " + " ".join(sorted(n for n, _ in passed)))
    if passed:
        slowest = sorted(passed, key=lambda p: -p[1])[:5]
        print("  slowest: " + ", ".join(f"{n} {s:.0f} s" for n, s in slowest))
    for title, rows in (("failed", failed), ("cannot run under Wine", cannot), ("not built", missing)):
        print(f"{title} ({len(rows)}):")
        for name, why in sorted(rows):
            print(f"  {name}: {why}")
    if skipped:
        print(f"test functions skipped in passing programs ({len(skipped)}):")
        for s in skipped:
            print(f"  {s}")
    print(f"{len(passed)} passed, {len(failed)} failed, {len(cannot)} cannot run under Wine, "
          f"{len(missing)} not built")


if __name__ == "__main__":
    main()
