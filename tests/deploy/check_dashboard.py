#!/usr/bin/python3
"""Checks deploy/grafana/zil-fleet.json without Grafana: well-formed JSON with
its schemaVersion, a layout whose panels fit the grid without overlapping,
every variable a query uses defined, every query and variable query a PromQL
expression promtool accepts, naming only series and labels zil serve writes,
and every query showing something for a small fleet (fleet-series.yml).

    check_dashboard.py SOURCE_DIR
"""

import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile

import yaml

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from exporter_series import ExporterNames  # noqa: E402

GRID_COLUMNS = 24
# Grafana's own variables, with the values the checks put in their place.
BUILTINS = {"__rate_interval": "5m", "__interval": "1m", "__range": "30m"}
# A table's fields that are not labels.
FIELDS = re.compile(r"Time|Value( #[A-Z])?|__name__")
EVAL_TIME = "30m"


def no_duplicate_keys(pairs):
    keys = [k for k, _ in pairs]
    repeated = sorted({k for k in keys if keys.count(k) > 1})
    if repeated:
        raise ValueError(f"key {', '.join(repeated)} given twice in one object")
    return dict(pairs)


def all_panels(panels):
    for p in panels:
        yield p
        yield from all_panels(p.get("panels", []))


def overlaps(a, b):
    return a["x"] < b["x"] + b["w"] and b["x"] < a["x"] + a["w"] and a["y"] < b["y"] + b["h"] and b["y"] < a["y"] + a["h"]


class Check:
    def __init__(self, names):
        self.names = names
        self.failures = []

    def fail(self, text):
        self.failures.append(text)

    def names_in(self, where, expr=None, labels=()):
        problems = (self.names.expr_problems(expr) if expr else []) + self.names.label_problems(labels)
        if problems:
            self.fail(f"{where}: {', '.join(problems)} not among {self.names.where()}")


def variable_refs(text):
    return set(re.findall(r"\$\{?([A-Za-z_][A-Za-z0-9_]*)", text)) | set(re.findall(r"\[\[([A-Za-z0-9_]+)\]\]", text))


def main():
    source = pathlib.Path(sys.argv[1])
    path = source / "deploy" / "grafana" / "zil-fleet.json"
    try:
        dashboard = json.loads(path.read_text(encoding="utf-8"), object_pairs_hook=no_duplicate_keys)
    except ValueError as e:
        print(f"FAILED: {path} is not well-formed JSON: {e}")
        return 1
    check = Check(ExporterNames(source))

    if not isinstance(dashboard.get("schemaVersion"), int) or dashboard["schemaVersion"] < 1:
        check.fail("schemaVersion is not set to a version number")
    for key in ("title", "uid"):
        if not isinstance(dashboard.get(key), str) or not dashboard[key]:
            check.fail(f"the dashboard has no {key}")
    if len(dashboard.get("uid", "")) > 40:
        check.fail("the uid is longer than Grafana's 40 characters")

    # Variables: query variables stand for "all", their regular expression.
    values = dict(BUILTINS)
    queries = []  # (where, expression)
    for v in dashboard.get("templating", {}).get("list", []):
        name = v.get("name", "")
        if not name or name in values:
            check.fail(f"variable {name!r} has no name or is defined twice")
        values[name] = v.get("allValue") or ".*"
        if v.get("type") == "datasource" and v.get("query") != "prometheus":
            check.fail(f"variable {name}: a data source variable of type prometheus was expected")
        if v.get("type") == "query":
            query = v["query"]["query"] if isinstance(v.get("query"), dict) else v.get("query", "")
            m = re.fullmatch(r"label_values\((?:(.*),\s*)?([A-Za-z_][A-Za-z0-9_]*)\)", query)
            if m is None:
                check.fail(f"variable {name}: {query!r} is not label_values(SELECTOR, LABEL)")
                continue
            check.names_in(f"variable {name}", labels=[m.group(2)])
            if m.group(1):
                queries.append((f"variable {name}", m.group(1)))

    panels = list(all_panels(dashboard.get("panels", [])))
    if not [p for p in panels if p.get("type") != "row"]:
        check.fail("the dashboard has no panels")
    ids = [p.get("id") for p in panels]
    for i in sorted({i for i in ids if ids.count(i) > 1 or not isinstance(i, int)}, key=str):
        check.fail(f"panel id {i!r} is not a unique number")
    placed = []
    for p in panels:
        where = f"panel {p.get('id')} \"{p.get('title', '')}\""
        g = p.get("gridPos", {})
        if not all(isinstance(g.get(k), int) for k in "xywh") or g["x"] < 0 or g["y"] < 0 or g["w"] < 1 or g["h"] < 1 \
                or g["x"] + g["w"] > GRID_COLUMNS:
            check.fail(f"{where}: gridPos {g} is not inside the {GRID_COLUMNS} columns")
            continue
        for other_where, other in placed:
            if overlaps(g, other):
                check.fail(f"{where} overlaps {other_where}")
        placed.append((where, g))
        if p.get("type") == "row":
            continue
        if p.get("datasource", {}).get("uid") != "${datasource}":
            check.fail(f"{where}: its data source is not the dashboard's ${{datasource}}")
        targets = p.get("targets", [])
        if not targets:
            check.fail(f"{where}: no query")
        ref_ids = [t.get("refId") for t in targets]
        if len(set(ref_ids)) != len(ref_ids) or None in ref_ids:
            check.fail(f"{where}: its queries' refIds are missing or repeated")
        for t in targets:
            twhere = f"{where} query {t.get('refId')}"
            if not isinstance(t.get("expr"), str) or not t["expr"].strip():
                check.fail(f"{twhere}: no expression")
                continue
            queries.append((twhere, t["expr"]))
            legend = t.get("legendFormat", "")
            check.names_in(twhere + " legend", labels=re.findall(r"\{\{\s*([A-Za-z_][A-Za-z0-9_]*)\s*\}\}", legend))
            for name in variable_refs(legend):
                if name not in values:
                    check.fail(f"{twhere}: its legend uses the undefined variable ${name}")
        for tr in p.get("transformations", []):
            opts = tr.get("options", {})
            fields = set(opts.get("excludeByName", {})) | set(opts.get("indexByName", {})) | set(opts.get("renameByName", {}))
            check.names_in(f"{where} transformation {tr.get('id')}", labels=sorted(f for f in fields if not FIELDS.fullmatch(f)))

    # The expressions as Prometheus sees them once Grafana has put in the
    # variables; each is recorded, and an alert tells when it has no result.
    groups, cases = [], []
    for n, (where, expr) in enumerate(queries):
        for name in variable_refs(expr):
            if name not in values:
                check.fail(f"{where}: it uses the undefined variable ${name}")
        expanded = re.sub(r"\$\{?([A-Za-z_][A-Za-z0-9_]*)\}?", lambda m: values.get(m.group(1), m.group(0)), expr)
        check.names_in(where, expr=expanded)
        record = f"dashboard_query_{n}"
        groups.append({"name": where, "rules": [
            {"record": record, "expr": expanded},
            {"alert": f"DashboardQueryEmpty{n}", "expr": f"absent({record})", "annotations": {"query": where}}]})
        cases.append({"eval_time": EVAL_TIME, "alertname": f"DashboardQueryEmpty{n}", "exp_alerts": []})

    series = yaml.safe_load((source / "tests" / "deploy" / "fleet-series.yml").read_text(encoding="utf-8"))
    for s in series:
        for problem in check.names.series_problems(s["series"]):
            check.fail(f"fleet-series.yml: {problem} not among {check.names.where()}")

    tmp_root = os.environ.get("ZIL_TEST_TMP")
    if tmp_root:
        os.makedirs(tmp_root, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="zil-dashboard-", dir=tmp_root) as tmp:
        tmp = pathlib.Path(tmp)
        (tmp / "queries.yml").write_text(json.dumps({"groups": groups}, indent=1), encoding="utf-8")
        (tmp / "queries.test.yml").write_text(json.dumps({
            "rule_files": ["queries.yml"], "evaluation_interval": "1m",
            "tests": [{"name": "every query shows something for the fleet", "interval": "1m",
                       "input_series": series, "alert_rule_test": cases}]}, indent=1), encoding="utf-8")
        for args in (["check", "rules", "queries.yml"], ["test", "rules", "queries.test.yml"]):
            done = subprocess.run(["promtool", *args], cwd=tmp, capture_output=True, text=True, timeout=120)
            if done.returncode != 0:
                check.fail(f"promtool {' '.join(args)} on the dashboard's queries:\n{done.stdout}{done.stderr}")
                break

    for f in check.failures:
        print("FAILED:", f)
    if check.failures:
        return 1
    print(f"{len(panels)} panels, {len(queries)} queries: well-formed, valid PromQL, each with a result")
    return 0


if __name__ == "__main__":
    sys.exit(main())
