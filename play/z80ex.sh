#!/usr/bin/env bash
# z80ex.sh DIR: puts the C sources of z80ex, the CPU core of the CP/M
# machine, in DIR (for the WebAssembly build, which cannot link Debian's
# binary library). The sources are Debian's own source package of the
# version installed (libz80ex-dev), fetched by apt-get source from the
# suite's deb-src archive with a private apt configuration inside DIR: apt
# checks the signed Sources index and the files' hashes against the .dsc,
# and the machine's own apt setup is left as it is. A DIR that holds the
# sources already is kept.
set -euo pipefail
dir=$1
[ -f "$dir/source/z80ex.c" ] && exit 0
version=$(dpkg-query -W -f '${source:Version}' libz80ex-dev 2>/dev/null) ||
  { echo "z80ex.sh: libz80ex-dev is not installed" >&2; exit 1; }
# The suite the installed packages come from (bookworm on Debian 12).
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
apt_dir="$dir/apt"
rm -rf "$apt_dir" "$dir/source"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$dir/download"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" \
  >"$apt_dir/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" -q update >"$apt_dir/update.log" 2>&1 ||
  { cat "$apt_dir/update.log" >&2; echo "z80ex.sh: apt-get update of the source index failed" >&2; exit 1; }
(cd "$dir/download" && apt-get "${apt_options[@]}" -q source --download-only "z80ex=$version") \
  >"$apt_dir/source.log" 2>&1 ||
  { cat "$apt_dir/source.log" >&2; echo "z80ex.sh: apt-get source z80ex=$version failed" >&2; exit 1; }
# dpkg-source checks the files against the .dsc once more and unpacks them.
dpkg-source -x "$dir/download"/z80ex_*.dsc "$dir/unpacked" >"$apt_dir/unpack.log" 2>&1 ||
  { cat "$apt_dir/unpack.log" >&2; echo "z80ex.sh: dpkg-source could not unpack z80ex" >&2; exit 1; }
mv "$dir/unpacked" "$dir/source"
