#!/usr/bin/env bash
# Our Direct3D against Wine's: draws the conformance scenes with the Linux build
# (our Direct3D on OpenGL) and with the Windows build under Wine (Wine's
# Direct3D 9 and 8), compares each scene's two pictures on each Direct3D
# back-end, writes one picture per scene to docs/conformance/wine/ (a row per
# back-end: ours, Wine's, the difference amplified 16 times) and puts the table,
# with a line saying what drew it, into docs/conformance.md between its
# against-wine marks. The "why" column comes from docs/conformance/wine/why.txt
# ("scene: text" lines, kept by hand).
#   scripts/against-wine.sh
# Builds vorn-conformance and vorn-replay in build/ and vorn-conformance in the
# Windows tree, build-windows/build, which scripts/test-windows.sh must have
# made once (MinGW-w64, Wine, the Windows libraries, the tree and its
# wine-run.sh). Exits non-zero only when the scenes do not run: a scene below
# the bound is the table's to show.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
windows=build-windows/build
if [ ! -x "$windows/wine-run.sh" ]; then
  echo "against-wine: no Windows tree in $windows; run scripts/test-windows.sh once" >&2
  exit 1
fi
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target vorn-conformance vorn-replay
cmake --build "$windows" -j"$(nproc)" --target vorn-conformance

# A Wine prefix of its own, so that a run of test-windows.sh at the same time
# keeps its Wine server. A crash ends its program instead of opening a dialog;
# the device works on the calling thread, so Present has drawn when it returns
# and the window's capture shows the frame.
wine=/usr/lib/wine/wine64
export WINEPREFIX="$root/build-windows/against-wine/wineprefix" WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\Direct3D' /v csmt /t REG_DWORD /d 0 /f >/dev/null 2>&1
  /usr/lib/wine/wineserver -w
fi

# Relative paths: the Windows program sees the same folder through Wine's Z:.
work=build/against-wine
rm -rf "$work"
mkdir -p "$work"
scripts/with-display.sh --private bash -c '
  set -uo pipefail
  work=$1 windows=$2
  # 3: a scene differs between back-ends of one build, not the question here.
  ran() {
    if [ "$2" -ne 0 ] && [ "$2" -ne 3 ]; then
      echo "against-wine: the scenes did not run on $1 (status $2)" >&2
      exit 1
    fi
  }
  build/bin/vorn-conformance "$work/ours-composites" x --renderings "$work/ours" >"$work/ours.md"
  ran Linux $?
  /usr/lib/wine/wineserver -p >/dev/null 2>&1
  /usr/lib/wine/wine64 cmd /c exit >/dev/null 2>&1
  "$windows/wine-run.sh" "$windows/bin/vorn-conformance.exe" "$work/wine-composites" x \
    --renderings "$work/wine" >"$work/wine.md"
  theirs=$?
  /usr/lib/wine/wineserver -k
  ran Wine $theirs
' _ "$work" "$windows"

note="Drawn by \`scripts/against-wine.sh\` at commit {commit} on a $(nproc)-core $(uname -m) machine,"
note+=" both sides on Mesa $(dpkg-query -W -f='${Version}' libgl1-mesa-dri 2>/dev/null || echo '(version unknown)')"
note+=" under Xvfb, $(/usr/lib/wine/wine64 --version)."
python3 - "$work" "$note" <<'PY'
import os, re, subprocess, sys
work, note = sys.argv[1], sys.argv[2]
page = "docs/conformance.md"
out = "docs/conformance/wine"
bound = 99.5
backEnds = [("Direct3D9", "Direct3D 9"), ("Direct3D8", "Direct3D 8")]

# The scenes in the conformance table's order.
scenes = [line.split("|")[1].strip() for line in open(os.path.join(work, "ours.md"))
          if line.startswith("| ") and not line.startswith(("| scene ", "| ---"))]
if not scenes:
    sys.exit("against-wine: no scene in the Linux table")

why = {}
for number, line in enumerate(open(os.path.join(out, "why.txt")), 1):
    line = line.strip()
    if not line or line.startswith("#"):
        continue
    name, sep, text = line.partition(":")
    if not sep:
        sys.exit(f"against-wine: {out}/why.txt:{number}: not 'scene: text'")
    why[name.strip()] = text.strip().replace("|", "\\|")
for name in sorted(set(why) - set(scenes)):
    print(f"against-wine: why.txt explains {name}, which is no scene", file=sys.stderr)

os.makedirs(out, exist_ok=True)
figure = re.compile(r"^([0-9.]+) % of pixels within 2/255, largest difference ([0-9]+)/255")
rows, pictures, below = [], [], []
for scene in scenes:
    command = ["build/bin/vorn-replay"]
    for name, _ in backEnds:
        ours, theirs = (os.path.join(work, side, f"{scene}-{name}.png") for side in ("ours", "wine"))
        for path in (ours, theirs):
            if not os.path.exists(path):
                sys.exit(f"against-wine: no {path}: is {name} in both builds?")
        command += ["--diff", ours, theirs]
    command += ["--picture", os.path.join(out, scene + ".png")]
    run = subprocess.run(command, capture_output=True, text=True)
    found = [figure.match(line) for line in run.stdout.splitlines()]
    found = [m for m in found if m]
    if run.returncode != 0 or len(found) != len(backEnds):
        sys.exit(f"against-wine: {scene}: {run.stderr.strip() or run.stdout.strip()}")
    shares = [float(m.group(1)) for m in found]
    cells = [f"{m.group(1)} %, {m.group(2)}/255" for m in found]
    verdict = f"at or above {bound} %" if min(shares) >= bound else "**differs**"
    if min(shares) < bound:
        below.append(scene)
    rows.append(f"| {scene} | " + " | ".join(cells) + f" | {verdict} | {why.get(scene, '')} |")
    # Relative to the page, which lives in docs/.
    pictures.append(f"- {scene}: ![{scene}]({os.path.relpath(out, os.path.dirname(page))}/{scene}.png)")

head = "| scene | " + " | ".join(f"{title}: within 2/255, largest difference" for _, title in backEnds) + \
       " | verdict | why |"
rule = "| --- | " + " | ".join("---:" for _ in backEnds) + " | --- | --- |"
table = "\n".join([head, rule] + rows + [""] + pictures)

sys.path.insert(0, "scripts")
import docs_section
docs_section.replace(page, "against-wine", table, note)
print(f"{page} and {out}/ updated; below {bound} %: " + (", ".join(below) or "none"))
PY
