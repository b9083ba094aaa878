#!/usr/bin/env python3
"""One table of ratios from the Google Benchmark JSON files given.

Benchmarks are named "<pair>:<side>" (e.g. "decode.tga_raw:stb"); the rows
below say which two sides of a pair make a ratio, which figure is compared,
and the target. With repetitions, the median of each benchmark is used.
Prints Markdown; with --page FILE the same text also replaces what lies
between the page's bench marks (docs/benchmarks.md).
"""
import contextlib
import io
import json
import os
import platform
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import docs_section  # noqa: E402

# The PNG set of bench/decoders: 1024 x 1024, libpng's default filters and level.
PNG_SET = [
    ("png", "RGBA texture (the file above)"),
    ("png_photo", "photograph-like RGB"),
    ("png_flat", "flat UI art, RGBA"),
    ("png_palette", "256-colour palette"),
    ("png_grey", "8-bit grey"),
    ("png_16bit", "16-bit RGB"),
]

# (section, pair, ours, reference, metric, target kind, target value, label)
#   pair: a name, or a list of names for the geometric mean of their ratios
#   metric: "ns_per_draw" CPU time of a frame / draws; "MBps" decoded bytes/s;
#           "items" items/s; "peak" peak_ratio counter
#   target: "max" ratio must be <= value, "min" ratio must be >= value,
#           None for rows shown for information
ROWS = [
    ("Draw overhead (CPU ns per draw, engine / raw GL)", [
        ("draw.arrays", "vorn", "gl", "ns_per_draw", "max", 1.10, "DrawVertexBuffer"),
        ("draw.indexed", "vorn", "gl", "ns_per_draw", "max", 1.10, "DrawIndexedVertexBuffer"),
        ("draw.arrays", "vorn", "gl_same", "ns_per_draw", None, None,
         "DrawVertexBuffer vs its own GL calls inline"),
        ("draw.indexed", "vorn", "gl_same", "ns_per_draw", None, None,
         "DrawIndexedVertexBuffer vs its own GL calls inline"),
        ("draw.arrays", "vorn", "gl", "instructions", None, None,
         "DrawVertexBuffer, instructions per draw (callgrind)"),
        ("draw.indexed", "vorn", "gl", "instructions", None, None,
         "DrawIndexedVertexBuffer, instructions per draw (callgrind)"),
        ("draw.arrays", "vorn", "gl_same", "instructions", None, None,
         "DrawVertexBuffer vs its own GL calls inline, instructions (callgrind)"),
        ("draw.indexed", "vorn", "gl_same", "instructions", None, None,
         "DrawIndexedVertexBuffer vs its own GL calls inline, instructions (callgrind)"),
    ]),
    ("Direct3D 9 device draw overhead (CPU ns per draw, device / raw GL)", [
        ("d3d9.arrays", "d3d9", "gl", "ns_per_draw", "max", 1.5, "DrawPrimitive"),
        ("d3d9.indexed", "d3d9", "gl", "ns_per_draw", "max", 1.5, "DrawIndexedPrimitive"),
        ("d3d9.shader", "d3d9", "gl", "ns_per_draw", "max", 1.5,
         "DrawPrimitive with a bound Cg vertex and pixel program"),
        ("d3d9.arrays", "d3d9", "gl", "instructions", None, None,
         "DrawPrimitive, instructions per draw (callgrind)"),
        ("d3d9.indexed", "d3d9", "gl", "instructions", None, None,
         "DrawIndexedPrimitive, instructions per draw (callgrind)"),
        ("d3d9.shader", "d3d9", "gl", "instructions", None, None,
         "DrawPrimitive with a bound Cg vertex and pixel program, instructions per draw (callgrind)"),
    ]),
    ("Recording a trace (CPU ns per draw, traced / untraced)", [
        ("trace.frame", "traced", "direct", "ns_per_draw", "max", 1.2,
         "a frame of 1000 draws through TraceRenderer, to a file"),
    ]),
    ("Decoders (MB of decoded pixels per second, ours / reference)", [
        ("decode.tga_raw", "vorn", "stb", "MBps", "min", 1.0, "TGA 32-bit raw vs stb_image"),
        ("decode.tga_rle", "vorn", "stb", "MBps", "min", 1.0, "TGA 32-bit RLE vs stb_image"),
        ("decode.ppm_p6", "vorn", "stb", "MBps", "min", 1.0, "PPM P6 vs stb_image"),
        ("decode.ppm_p3", "vorn", None, "MBps", None, None, "PPM P3 (stb_image does not read it)"),
        ("decode.bmp", "vorn", "stb", "MBps", "min", 1.0, "BMP 24-bit (DIB reader) vs stb_image"),
        ("decode.dds", "vorn", None, "MBps", None, None,
         "DDS DXT5 (header, level layout and the copy of the blocks as stored)"),
        ("decode.jpeg", "vorn", "libjpeg", "MBps", "min", 0.95, "JPEG vs libjpeg-turbo direct"),
        ("decode.png", "vorn", "libpng", "MBps", "min", 0.95, "PNG RGBA vs libpng direct"),
        ("decode.jpeg", "vorn", "stb", "MBps", None, None, "JPEG vs stb_image"),
        ("decode.png", "vorn", "stb", "MBps", None, None, "PNG vs stb_image"),
    ]),
    ("PNG on the files users load (MB of decoded pixels per second, ours / reference)", [
        row for name, label in PNG_SET for row in (
            ("decode." + name, "vorn", "stb", "MBps", "min", 0.8, label + " vs stb_image"),
            ("decode." + name, "vorn", "libpng", "MBps", None, None, label + " vs libpng direct"),
            ("decode." + name, "vorn", "spng", "MBps", None, None, label + " vs libspng direct"))
    ] + [
        ([("decode." + n) for n, _ in PNG_SET], "vorn", "stb", "MBps", "min", 1.0,
         "geometric mean vs stb_image"),
        ([("decode." + n) for n, _ in PNG_SET], "vorn", "libpng", "MBps", "min", 1.3,
         "geometric mean vs libpng direct"),
        ([("decode." + n) for n, _ in PNG_SET], "vorn", "spng", "MBps", None, None,
         "geometric mean vs libspng direct"),
    ]),
    ("Core math (million operations per second, Vorn / glm)", [
        ("math.multiply", "vorn", "glm", "items", "min", 1.0, "matrix<float> multiply"),
        ("math.transformPoint", "vorn", "glm", "items", "min", 1.0, "matrix<float>::transformPoint"),
        ("math.slerp", "vorn", "glm", "items", "min", 1.0, "quaternion<float>::Slerp"),
        ("math.sphere", "vorn", "glm", "items", "min", 1.0, "Frustrum sphere test"),
        ("math.cube", "vorn", "glm", "items", "min", 1.0, "Frustrum cube test"),
    ]),
    ("Loading a 4096 x 4096 texture (peak MB added / decoded MB)", [
        ("memory.tga_raw", "vorn", None, "peak", "max", 2.5, "TGA raw (RGBA)"),
        ("memory.tga_rle", "vorn", None, "peak", "max", 2.5, "TGA RLE (RGBA)"),
        ("memory.ppm_p6", "vorn", None, "peak", "max", 2.5, "PPM P6 (RGB)"),
        ("memory.bmp", "vorn", None, "peak", "max", 2.5, "BMP 24-bit (RGB)"),
        ("memory.jpeg", "vorn", None, "peak", "max", 2.5, "JPEG (RGB)"),
        ("memory.png", "vorn", None, "peak", "max", 2.5, "PNG (RGBA)"),
        ("memory.dds", "vorn", None, "peak", "max", 2.5, "DDS DXT5 (blocks as stored)"),
        ("memory.gl_floor_rgb", "gl", None, "peak", None, None,
         "floor: RGB pixels + glTexImage2D + GL_GENERATE_MIPMAP"),
        ("memory.gl_floor_rgba", "gl", None, "peak", None, None,
         "floor: RGBA pixels + glTexImage2D + GL_GENERATE_MIPMAP"),
        ("memory.glu_floor_rgb", "gl", None, "peak", None, None,
         "floor: RGB pixels + gluBuild2DMipmaps"),
        ("memory.glu_floor_rgba", "gl", None, "peak", None, None,
         "floor: RGBA pixels + gluBuild2DMipmaps"),
    ]),
]


# bench.sh runs each draw loop for this many frames under callgrind.
CALLGRIND_FRAMES = 3


LOOPS = {"FrameVorn": "vorn", "FrameGl": "gl", "FrameGlSame": "gl_same", "FrameD3D9": "d3d9",
         "FrameD3D9Shader": "d3d9", "FrameGlShader": "gl"}


def load_callgrind(path):
    """{side: instructions} of each draw loop in a callgrind output file."""
    import re
    import subprocess
    try:
        text = subprocess.run(["callgrind_annotate", "--inclusive=yes", path],
                              capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return {}
    out = {}
    for line in text.splitlines():
        m = re.match(r"\s*([\d,]+)\s.*Run<&\(anonymous namespace\)::(\w+)>", line)
        if m and m.group(2) in LOOPS:
            out[LOOPS[m.group(2)]] = int(m.group(1).replace(",", ""))
    return out


def load(paths):
    """{name: run} with the median of repeated runs, else the single run."""
    runs, medians, context = {}, {}, {}
    counts = {}
    for path in paths:
        if not os.path.exists(path):
            continue  # an unmatched glob
        if path.endswith(".callgrind"):
            # draw.arrays.callgrind -> draw.arrays:vorn, draw.arrays:gl, ...
            pair = os.path.basename(path)[:-len(".callgrind")]
            for side, total in load_callgrind(path).items():
                counts[pair + ":" + side] = total
            continue
        with open(path) as f:
            data = json.load(f)
        context.update(data.get("context", {}))
        for b in data.get("benchmarks", []):
            name = b.get("run_name", b["name"]).split("/")[0]
            if b.get("error_occurred"):
                runs.setdefault(name, {"error": b.get("error_message", "error")})
                continue
            if b.get("run_type") == "aggregate":
                if b.get("aggregate_name") == "median":
                    medians[name] = b
            else:
                runs.setdefault(name, b)
    runs.update(medians)
    for name, total in counts.items():
        run = runs.get(name)
        if run is not None and total and "draws" in run:
            run["instructions"] = total / (CALLGRIND_FRAMES * run["draws"])
    return runs, context


def value(run, metric):
    if run is None or "error" in run:
        return None
    if metric == "ns_per_draw":
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run.get("time_unit", "ns")]
        return run["cpu_time"] * scale / run["draws"]
    if metric == "MBps":
        return run["bytes_per_second"] / 1e6
    if metric == "items":
        return run["items_per_second"] / 1e6
    if metric == "peak":
        return run["peak_ratio"]
    if metric == "instructions":
        return run.get("instructions")
    raise ValueError(metric)


def fmt(x, metric):
    if x is None:
        return "missing"
    if metric == "peak":
        return "%.2f" % x
    if x >= 1e5:
        return "%.3g" % x
    return "%.1f" % x if x >= 10 else "%.2f" % x


# bench/cg: "cg.compile.<program>:<profile>", one column per shader model.
COMPILE_PREFIX = "cg.compile."
COMPILE_COLUMNS = [("glsl",), ("vs_1_1", "ps_1_3"), ("vs_2_0", "ps_2_0"), ("vs_3_0", "ps_3_0")]


def print_compile_table(runs):
    """Program x profile -> CPU microseconds per compile; a profile that does
    not take the program has no benchmark and shows a dash."""
    names = [n for n in runs if n.startswith(COMPILE_PREFIX) and ":" in n]
    if not names:
        return
    programs = sorted({n[len(COMPILE_PREFIX):].split(":")[0] for n in names},
                      key=lambda p: (p != "textbook", p))
    print("### Cg compile time (CPU µs per compile)")
    print()
    print("| program | " + " | ".join(" / ".join(c) for c in COMPILE_COLUMNS) + " |")
    print("| --- |" + " ---: |" * len(COMPILE_COLUMNS))
    for program in programs:
        cells = []
        for column in COMPILE_COLUMNS:
            cell = "—"
            for profile in column:
                run = runs.get(COMPILE_PREFIX + program + ":" + profile)
                if run is None:
                    continue
                if "error" in run:
                    cell = "error"
                else:
                    scale = {"ns": 1e-3, "us": 1, "ms": 1e3, "s": 1e6}[run.get("time_unit", "ns")]
                    cell = "%.1f" % (run["cpu_time"] * scale)
            cells.append(cell)
        print("| %s | %s |" % (program, " | ".join(cells)))
    print()


def main(paths):
    runs, context = load(paths)
    cpu = "?"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    repetitions = os.environ.get("VORN_BENCH_REPETITIONS")
    print("Commit %s, load average %.1f at the end of the run." % (docs_section.commit(), os.getloadavg()[0]))
    print("Machine: %d cores (nproc), %s, %s; %s, %s; %s." % (
        len(os.sched_getaffinity(0)), cpu, platform.machine(),
        context.get("gl_renderer", "GL renderer unknown"), context.get("gl_version", "?"),
        "median of %s repetitions (memory rows: one run each)" % repetitions
        if repetitions and repetitions != "1" else "single runs"))
    print()
    met_all = True
    for title, rows in ROWS:
        print("### " + title)
        print()
        if rows[0][3] == "peak":
            print("| measure | peak MB | decoded MB | ratio | target | met |")
        else:
            print("| measure | Vorn | reference | ratio | target | met |")
        print("| --- | ---: | ---: | ---: | :---: | :---: |")
        for pair, ours, ref, metric, kind, goal, label in rows:
            if isinstance(pair, list):
                ratios = [value(runs.get(p + ":" + ours), metric) for p in pair]
                refs = [value(runs.get(p + ":" + ref), metric) for p in pair]
                ratio = None
                if all(ratios) and all(refs):
                    product = 1.0
                    for x, y in zip(ratios, refs):
                        product *= x / y
                    ratio = product ** (1.0 / len(pair))
                cols = ["—", "—"]
                va = None
            else:
                a = runs.get(pair + ":" + ours)
                va = value(a, metric)
            if isinstance(pair, list):
                pass
            elif metric == "peak":
                peak = a.get("peak_MB") if a and "error" not in a else None
                dec = a.get("decoded_MB") if a and "error" not in a else None
                ratio = va
                cols = [fmt(peak, "MB"), fmt(dec, "MB")]
            else:
                vb = value(runs.get(pair + ":" + ref), metric) if ref else None
                ratio = va / vb if va is not None and vb else None
                cols = [fmt(va, metric), fmt(vb, metric) if ref else "—"]
            if kind is None:
                target, met = "—", "—"
            elif ratio is None:
                target, met = ("≤ %.2f" if kind == "max" else "≥ %.2f") % goal, "missing"
                met_all = False
            else:
                ok = ratio <= goal if kind == "max" else ratio >= goal
                target = ("≤ %.2f" if kind == "max" else "≥ %.2f") % goal
                met = "yes" if ok else "**no**"
                met_all = met_all and ok
            print("| %s | %s | %s | %s | %s | %s |" % (
                label, cols[0], cols[1], "%.2f" % ratio if ratio is not None else "—", target, met))
        print()
    known = {p + ":" + s for _, rows in ROWS for p, o, r, *_ in rows if not isinstance(p, list)
             for s in (o, r) if s}
    print_compile_table(runs)
    others = sorted(n for n in runs if n not in known and not n.startswith(COMPILE_PREFIX))
    if others:
        print("### Other benchmarks (CPU time)")
        print()
        print("| benchmark | CPU time |")
        print("| --- | ---: |")
        for n in others:
            r = runs[n]
            if "error" in r:
                print("| %s | error: %s |" % (n, r["error"]))
            else:
                print("| %s | %.4g %s |" % (n, r["cpu_time"], r.get("time_unit", "ns")))
        print()
    print("All targets met." if met_all else "Some targets are not met (see **no** / missing).")
    return 0


if __name__ == "__main__":
    args = sys.argv[1:]
    page = None
    if "--page" in args:
        i = args.index("--page")
        page = args[i + 1]
        del args[i:i + 2]
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        status = main(args)
    print(out.getvalue(), end="")
    if page:
        docs_section.replace(page, "bench", out.getvalue())
    sys.exit(status)
