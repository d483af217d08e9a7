"""The series names and label names that zil serve writes, read from its
sources, and the checks of PromQL expressions and input series against them.

promtool accepts any name, so a misspelt series in a rule or a panel would
only show as an alert that never fires or an empty panel; these checks catch
it before a user does.
"""

import pathlib
import re

# Labels Prometheus adds to every scraped series.
TARGET_LABELS = {"instance", "job"}

_STRING = re.compile(r'"(?:[^"\\]|\\.)*"')
_SERIES = re.compile(r"\b(zil_[a-zA-Z0-9_]+)")
_MATCHER = re.compile(r'([A-Za-z_][A-Za-z0-9_]*)\s*(?:=~|!~|!=|=)\s*"')
_GROUPING = re.compile(r"\b(?:by|without|on|ignoring|group_left|group_right)\s*\(([^)]*)\)")
_HISTOGRAM_SUFFIXES = ("_bucket", "_sum", "_count")


class ExporterNames:
    """Series and label names of the pages, from the files that write them."""

    def __init__(self, source_dir):
        tool_dir = pathlib.Path(source_dir) / "tools" / "zil"
        self.series = set()
        self.labels = set(TARGET_LABELS)
        writers = []
        for path in sorted(tool_dir.glob("*.cpp")):
            text = path.read_text(encoding="utf-8")
            if '"zil_' not in text:
                continue
            writers.append(path.name)
            self.series.update(re.findall(r'"(zil_[a-z0-9_]+)"', text))
            for name in re.findall(r'"(zil_[a-z0-9_]+)",\s*"histogram"', text):
                self.series.update(name + s for s in _HISTOGRAM_SUFFIXES)
            # Labels are written as {"name", value} pairs of a sample.
            self.labels.update(re.findall(r'\{\s*"([a-z_][a-z0-9_]*)"\s*,', text))
        if not self.series:
            raise SystemExit(f"no series names found in {tool_dir}: the exporter's sources moved?")
        self.writers = writers

    def expr_problems(self, expr):
        """Names in a PromQL expression that the exporter does not write."""
        problems = []
        for label in _MATCHER.findall(expr):
            if label != "__name__" and label not in self.labels:
                problems.append(f'label "{label}"')
        for group in _GROUPING.findall(expr):
            for label in filter(None, (g.strip() for g in group.split(","))):
                if label not in self.labels:
                    problems.append(f'label "{label}"')
        for name in _SERIES.findall(_STRING.sub('""', expr)):
            if name not in self.series:
                problems.append(f'series "{name}"')
        return problems

    def label_problems(self, labels):
        return [f'label "{l}"' for l in labels if l not in self.labels]

    def series_problems(self, selector):
        """Problems of an input series written as name{label="value",...}."""
        match = re.fullmatch(r"\s*([a-zA-Z_:][a-zA-Z0-9_:]*)\s*(\{.*\})?\s*", selector)
        if match is None:
            return [f"unreadable series {selector!r}"]
        problems = []
        if match.group(1) not in self.series:
            problems.append(f'series "{match.group(1)}"')
        labels = re.findall(r'([A-Za-z_][A-Za-z0-9_]*)\s*=\s*"', match.group(2) or "")
        return problems + self.label_problems(labels)

    def where(self):
        return "the names that " + ", ".join(self.writers) + " write"
