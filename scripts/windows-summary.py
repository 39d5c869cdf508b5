#!/usr/bin/env python3
"""Says which test programs passed, failed or could not run under Wine, and why.

    windows-summary.py CTEST_JUNIT_XML BUILD_LOG

CTEST_JUNIT_XML is ctest's --output-junit file; BUILD_LOG the build's output (ninja -k 0), read
for the programs that did not build. Written for scripts/windows.
"""
import re
import sys
import xml.etree.ElementTree as ET

# What Wine lacks, by test program: each of these fails under Wine for that reason alone and
# runs on Windows itself.
WINE_LACKS = {
}


def first_reason(output):
    lines = output.splitlines()
    for i, line in enumerate(lines):
        if line.startswith(("FAIL!", "QFATAL", "XPASS")):
            text = line.strip()
            if i + 1 < len(lines) and "Loc:" in lines[i + 1]:
                text += " " + lines[i + 1].strip()
            return text
    for line in lines:
        if "Timeout" in line or "exception" in line.lower() or "err:" in line:
            return line.strip()
    return (lines[-1].strip() if lines else "no output")


def skipped(output):
    reasons = []
    for line in output.splitlines():
        if line.startswith("SKIP"):
            reasons.append(re.sub(r"\s+", " ", line.strip()))
    return reasons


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
    passed, failed, cannot, missing = [], [], [], []
    skips = []
    for case in root.iter("testcase"):
        name = case.get("name")
        status = case.get("status")
        out_node = case.find("system-out")
        output = out_node.text if out_node is not None and out_node.text else ""
        if status == "run":
            passed.append(name)
            skips += [f"{name}: {s}" for s in skipped(output)]
        elif status == "notrun" or "Could not find executable" in output:
            missing.append((name, broken.get(name, "not built (see the build log)")))
        elif name in WINE_LACKS:
            cannot.append((name, WINE_LACKS[name] + " — " + first_reason(output)))
        else:
            failed.append((name, first_reason(output)))

    print(f"passed ({len(passed)}): " + " ".join(sorted(passed)))
    for title, rows in (("failed", failed), ("cannot run under Wine", cannot), ("not built", missing)):
        print(f"{title} ({len(rows)}):")
        for name, why in sorted(rows):
            print(f"  {name}: {why}")
    if skips:
        print(f"test functions skipped in passing programs ({len(skips)}):")
        for s in skips:
            print(f"  {s}")
    print(f"{len(passed)} passed, {len(failed) + len(cannot) + len(missing)} failed")


if __name__ == "__main__":
    main()
