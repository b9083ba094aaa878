#!/usr/bin/env bash
# Builds the third-party libraries of the Windows build from Debian's source
# packages with MinGW-w64, into one prefix (run as root on Debian 12):
#   scripts/windows-deps.sh [prefix]        (or VORN_WINDOWS_DEPS=prefix)
# The prefix defaults to build-windows/deps; a stamp in it lists what was built,
# and a run with the same versions and the same script does nothing.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
script="$repo/scripts/windows-deps.sh"
toolchain="$repo/cmake/mingw-w64.cmake"
prefix=${1:-${VORN_WINDOWS_DEPS:-$repo/build-windows/deps}}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
work="$prefix-build"
stamp="$prefix/vorn-windows-deps.stamp"
marker="$prefix/.vorn-windows-deps-incomplete"
triple=x86_64-w64-mingw32
jobs=$(nproc)

# Upstream versions we build; Debian's revision is whatever the release suite carries.
png_version=1.6.39
jpeg_version=2.1.5
deflate_version=1.14
glut_version=3.4.0
benchmark_version=1.7.1

say() { echo "windows-deps: $*"; }
die() { echo "windows-deps: $*" >&2; exit 1; }

packages=(
  g++-mingw-w64-x86-64 wine64 nasm libz-mingw-w64-dev googletest
  cmake dpkg-dev make
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  [ "$(id -u)" -eq 0 ] || die "missing packages (${missing[*]}); run as root"
  say "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi

pkg_version() { dpkg-query -W -f='${Version}' "$1"; }
stamp_text() {
  echo "libpng $png_version"
  echo "libjpeg-turbo $jpeg_version"
  echo "libdeflate $deflate_version"
  echo "freeglut $glut_version"
  echo "benchmark $benchmark_version"
  echo "zlib $(pkg_version libz-mingw-w64-dev) (libz-mingw-w64-dev)"
  echo "googletest $(pkg_version googletest)"
  echo "compiler $(pkg_version g++-mingw-w64-x86-64-posix)"
  echo "script $(sha256sum <"$script" | cut -d' ' -f1)"
  echo "toolchain $(sha256sum <"$toolchain" | cut -d' ' -f1)"
}
wanted=$(stamp_text)
# Lines starting with # are notes (the Debian revisions), not compared.
if [ -f "$stamp" ] && [ ! -e "$marker" ] && [ "$(grep -v '^#' "$stamp")" = "$wanted" ]; then
  say "$prefix is up to date"
  exit 0
fi

# Only ever wipe a prefix that we filled ourselves.
if [ -n "$(ls -A "$prefix")" ] && [ ! -f "$stamp" ] && [ ! -e "$marker" ]; then
  die "$prefix is not empty and was not made by this script; give another prefix"
fi
start=$SECONDS
find "$prefix" -mindepth 1 -delete
touch "$marker"
rm -rf "$work/apt" "$work/src" "$work/build" "$work/logs"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" \
  "$work/apt/sources.list.d" "$work/src" "$work/build" "$work/logs"

log=/dev/null
run() {
  "$@" >>"$log" 2>&1 || { tail -n 40 "$log" >&2; die "failed: $*  (log: $log)"; }
}

# deb-src lines for the Debian archives and suites the machine's apt already uses,
# from one-line .list files and deb822 .sources files alike.
debian_src_lines() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -nE 's/^[[:space:]]*deb(-src)?[[:space:]]+/deb-src /p' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush(   n, u, s, us, ss, i, j, opt) {
        if (types ~ /(^| )deb( |$)/ && enabled !~ /^(no|false|0)$/ && uris != "") {
          opt = (signed != "") ? "[signed-by=" signed "] " : ""
          n = split(uris, us, " "); s = split(suites, ss, " ")
          for (i = 1; i <= n; i++) for (j = 1; j <= s; j++)
            print "deb-src " opt us[i] " " ss[j] (ss[j] ~ /\/$/ ? "" : " " comps)
        }
        types = uris = suites = comps = signed = enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { next }
      {
        key = tolower($0); sub(/:.*/, "", key)
        val = $0; sub(/^[^:]*:[ \t]*/, "", val); gsub(/[ \t]+/, " ", val); sub(/ $/, "", val)
        if (key == "types") types = val
        else if (key == "uris") uris = val
        else if (key == "suites") suites = val
        else if (key == "components") comps = val
        else if (key == "signed-by") signed = val
        else if (key == "enabled") enabled = tolower(val)
      }
      END { flush() }
    ' "$f"
  done
}
# Only Debian's own archives carry the source packages we build.
debian_src_lines | grep -i 'debian' | sort -u >"$work/apt/sources.list" || true
[ -s "$work/apt/sources.list" ] || die "no Debian archive found in /etc/apt/sources.list{,.d}"
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
grep -Eq "[[:space:]]$suite[[:space:]]" "$work/apt/sources.list" ||
  die "the apt sources do not name the release suite '$suite'"

cat >"$work/apt/apt.conf" <<EOF
Dir::Etc::sourcelist "$work/apt/sources.list";
Dir::Etc::sourceparts "$work/apt/sources.list.d";
Dir::State::Lists "$work/apt/lists";
Dir::Cache "$work/apt/cache";
EOF
# apt's _apt user cannot write into a tree like this one.
[ "$(id -u)" -ne 0 ] || echo 'APT::Sandbox::User "root";' >>"$work/apt/apt.conf"
export APT_CONFIG="$work/apt/apt.conf"
log="$work/logs/apt.log"
run apt-get update -qq

notes=()
# Unpacks Debian's source package $1 (release suite: its security updates are
# not downloadable that way) into $work/src/$1, checking the upstream version $2.
fetch() {
  local pkg=$1 want=$2 dsc version upstream
  (cd "$work/src" && run apt-get source -qq --download-only "$pkg/$suite")
  dsc=$(ls "$work/src/${pkg}"_*.dsc)
  version=$(sed -n 's/^Version: //p' "$dsc")
  upstream=${version#*:}
  upstream=${upstream%-*}
  [ "$upstream" = "$want" ] || die "$pkg/$suite is $version, this script builds $want"
  run dpkg-source -q -x --no-check "$dsc" "$work/src/$pkg"
  notes+=("# $pkg $version")
}

cmake_build() {
  local name=$1 src=$2
  shift 2
  run cmake -S "$src" -B "$work/build/$name" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVORN_WINDOWS_DEPS="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
  run cmake --build "$work/build/$name" -j "$jobs"
  run cmake --install "$work/build/$name"
}

say "building libpng $png_version"
log="$work/logs/libpng.log"
fetch libpng1.6 "$png_version"
cmake_build libpng "$work/src/libpng1.6" -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF

say "building libjpeg-turbo $jpeg_version"
log="$work/logs/libjpeg-turbo.log"
fetch libjpeg-turbo "$jpeg_version"
# The libjpeg version-62 API, as on Linux; fail rather than lose the SIMD code.
cmake_build libjpeg-turbo "$work/src/libjpeg-turbo" \
  -DWITH_JPEG8=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON

say "building libdeflate $deflate_version"
log="$work/logs/libdeflate.log"
fetch libdeflate "$deflate_version"
# AR too: the Makefile cannot derive it from a -posix compiler name.
run make -C "$work/src/libdeflate" -j "$jobs" \
  CC="$triple-gcc-posix" AR="$triple-ar" PREFIX="$prefix" install
# Its install leaves a Windows layout: the DLL in lib/, MSVC-style names and no
# import library. Give it the MinGW one, so find_library(deflate) works.
mkdir -p "$prefix/bin"
mv "$prefix/lib/libdeflate.dll" "$prefix/bin/"
install -m644 "$work/src/libdeflate/libdeflate.lib" "$prefix/lib/libdeflate.dll.a"
mv "$prefix/lib/libdeflatestatic.lib" "$prefix/lib/libdeflate.a"

say "building freeglut $glut_version"
log="$work/logs/freeglut.log"
fetch freeglut "$glut_version"
# Shared, and named glut as on Linux, so find_library(glut) finds it.
cmake_build freeglut "$work/src/freeglut" \
  -DFREEGLUT_BUILD_SHARED_LIBS=ON -DFREEGLUT_BUILD_STATIC_LIBS=OFF \
  -DFREEGLUT_REPLACE_GLUT=ON -DFREEGLUT_BUILD_DEMOS=OFF

say "building googletest $(pkg_version googletest)"
log="$work/logs/googletest.log"
# Static, as googletest recommends; no DLL to carry next to every test.
cmake_build googletest /usr/src/googletest \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_force_shared_crt=ON

say "building Google Benchmark $benchmark_version"
log="$work/logs/benchmark.log"
fetch benchmark "$benchmark_version"
# The library alone, static like googletest: its own tests would need a
# googletest of their own and double the time. Debian's source reads no git
# tags, so the version is given, as its packaging does.
cmake_build benchmark "$work/src/benchmark" -DGIT_VERSION="$benchmark_version" \
  -DBUILD_SHARED_LIBS=OFF -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
  -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON -DBENCHMARK_INSTALL_DOCS=OFF

{ echo "$wanted"; printf '%s\n' "${notes[@]}"; } >"$stamp"
rm -f "$marker"
say "done in $((SECONDS - start)) s: $prefix"
