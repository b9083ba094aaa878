#!/usr/bin/env python3
"""Our Direct3D 9 against Wine's: one Markdown table from bench/d3d9_draw's
JSON results, the Linux runs (our device) against the Windows runs under Wine
(Wine's device), median over the runs of each side.

  wine_table.py --ours linux-*.json --theirs wine-*.json --note "machine line"
                [--page docs/benchmarks.md]

With --page, the note and table replace what lies between the page's
d3d9-wine marks; either way they are printed.
"""
import argparse
import json
import os
import statistics
import sys
import textwrap

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import docs_section  # noqa: E402

# (benchmark, figure, label); figures are per draw, in ns.
ROWS = [
    ("d3d9.arrays:d3d9", "cpu", "DrawPrimitive, CPU of the calling thread"),
    ("d3d9.arrays:d3d9", "process", "DrawPrimitive, CPU of the whole process"),
    ("d3d9.indexed:d3d9", "cpu", "DrawIndexedPrimitive, CPU of the calling thread"),
    ("d3d9.indexed:d3d9", "process", "DrawIndexedPrimitive, CPU of the whole process"),
    ("d3d9.arrays:gl", "cpu", "the same draws in raw GL, calling thread (each side's GL)"),
    ("d3d9.indexed:gl", "cpu", "the same indexed draws in raw GL, calling thread"),
]

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(paths):
    """{benchmark: {figure: [ns per draw, one per run]}}, and the GL renderer."""
    runs, renderer = {}, None
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        renderer = renderer or data.get("context", {}).get("gl_renderer")
        for b in data.get("benchmarks", []):
            if b.get("run_type") == "aggregate":
                continue
            name = b.get("run_name", b["name"]).split("/")[0]
            if b.get("error_occurred"):
                sys.exit(f"{path}: {name}: {b.get('error_message', 'error')}")
            draws = b["draws"]
            figures = runs.setdefault(name, {"cpu": [], "process": []})
            figures["cpu"].append(b["cpu_time"] * UNIT_NS[b["time_unit"]] / draws)
            # The counter is already per draw, averaged over the iterations.
            figures["process"].append(b["process_cpu_ns"])
    return runs, renderer


def median(runs, name, figure):
    values = runs.get(name, {}).get(figure, [])
    return statistics.median(values) if values else None


def table(ours, theirs):
    lines = ["| ns per draw | ours (Linux) | Wine's | ours / Wine's |",
             "| --- | ---: | ---: | ---: |"]
    for name, figure, label in ROWS:
        a, b = median(ours, name, figure), median(theirs, name, figure)
        cell = lambda v: "—" if v is None else f"{v:.1f}"
        ratio = "—" if a is None or not b else f"{a / b:.2f}"
        lines.append(f"| {label} | {cell(a)} | {cell(b)} | {ratio} |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ours", nargs="+", required=True)
    parser.add_argument("--theirs", nargs="+", required=True)
    parser.add_argument("--note", default="")
    parser.add_argument("--page")
    args = parser.parse_args()
    ours, renderer = load(args.ours)
    theirs, _ = load(args.theirs)
    note = args.note.replace("{renderer}", renderer or "unknown renderer")
    text = textwrap.fill(note, 88) + "\n\n" if note else ""
    text += table(ours, theirs)
    print(text)
    if args.page:
        docs_section.replace(args.page, "d3d9-wine", text)


if __name__ == "__main__":
    main()
