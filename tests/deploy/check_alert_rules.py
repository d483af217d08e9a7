#!/usr/bin/python3
"""Checks deploy/prometheus/zil-alerts.yml: promtool's syntax check and its
unit tests (zil-alerts.test.yml), every alert tested firing at least once,
and every series and label in the rules, their annotations and the tests'
input series one that zil serve really writes.

    check_alert_rules.py SOURCE_DIR
"""

import pathlib
import re
import subprocess
import sys

import yaml

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from exporter_series import ExporterNames  # noqa: E402

SEVERITIES = {"warning", "critical"}


def promtool(*args, cwd):
    done = subprocess.run(["promtool", *args], cwd=cwd, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        print(f"promtool {' '.join(args)} failed:\n{done.stdout}{done.stderr}")
    return done.returncode == 0


def main():
    source = pathlib.Path(sys.argv[1])
    rules_dir = source / "deploy" / "prometheus"
    failures = []
    if not promtool("check", "rules", "zil-alerts.yml", cwd=rules_dir):
        failures.append("promtool check rules")
    if not promtool("test", "rules", "zil-alerts.test.yml", cwd=rules_dir):
        failures.append("promtool test rules")

    names = ExporterNames(source)
    rules = yaml.safe_load((rules_dir / "zil-alerts.yml").read_text(encoding="utf-8"))
    tests = yaml.safe_load((rules_dir / "zil-alerts.test.yml").read_text(encoding="utf-8"))

    alerts = []
    for group in rules["groups"]:
        for rule in group["rules"]:
            name = rule.get("alert") or rule.get("record")
            alerts.append(name)
            problems = names.expr_problems(rule["expr"])
            for text in rule.get("annotations", {}).values():
                problems += names.label_problems(re.findall(r"\$labels\.([A-Za-z_][A-Za-z0-9_]*)", text))
            if problems:
                failures.append(f"{name}: {', '.join(problems)} not among {names.where()}")
            if rule.get("labels", {}).get("severity") not in SEVERITIES:
                failures.append(f"{name}: its severity label is not one of {sorted(SEVERITIES)}")
            if not {"summary", "description"} <= rule.get("annotations", {}).keys():
                failures.append(f"{name}: it needs a summary and a description")

    fired = set()
    for test in tests["tests"]:
        for series in test.get("input_series", []):
            problems = names.series_problems(series["series"])
            if problems:
                failures.append(f"test \"{test['name']}\": input {', '.join(problems)} not among {names.where()}")
        for case in test.get("alert_rule_test", []):
            if case.get("exp_alerts"):
                fired.add(case["alertname"])
    for name in alerts:
        if name not in fired:
            failures.append(f"{name}: no unit test shows it firing")

    for f in failures:
        print("FAILED:", f)
    if failures:
        return 1
    print(f"{len(alerts)} alert rules pass promtool's checks and unit tests")
    return 0


if __name__ == "__main__":
    sys.exit(main())
