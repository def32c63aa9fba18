#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs every program's command-line modes from
# there, with the build tree out of reach: a working directory of its own, no library
# path, a throw-away hive. Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
  echo "install_test: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log" >&2
  fail "cmake --install failed"
}

# The layout: programs in bin, the libraries loaded by module name in lib/brindle, and
# what tamsel reaches through its own folder.
for file in bin/tamsel bin/LumoView bin/reg bin/brindle-demo; do
  [ -x "$prefix/$file" ] || fail "$file is missing"
done
for file in lib/brindle/TrilVwA.dll lib/brindle/brndl20.dll lib/brindle/libbrindle_winreg.so \
    bin/brndl20.dll bin/doc/tamsel.htm share/doc/brindle/tamsel.htm \
    share/dbus-1/interfaces/org.brindle.Notify.xml; do
  [ -f "$prefix/$file" ] || fail "$file is missing"
done
# The libraries are in lib/brindle alone: a copy in bin would be found first.
for name in TrilVwA.dll libbrindle_winreg.so; do
  [ ! -e "$prefix/bin/$name" ] || fail "bin holds $name, which belongs in lib/brindle"
done
for link in bin/brndl20.dll bin/doc; do
  [ -L "$prefix/$link" ] || fail "$link is no link"
done
# No path into the build tree is left in a program or library.
for file in "$prefix"/bin/* "$prefix"/lib/brindle/*; do
  [ -L "$file" ] || [ "$(head -c 4 "$file")" != $'\x7fELF' ] && continue
  runpath=$(readelf -d "$file" | sed -n 's/.*R\(UN\)\{0,1\}PATH.*\[\(.*\)\]/\2/p')
  case "$runpath" in
    *"$build"* | *"$(cd "$build" && pwd -P)"*) fail "$file still searches the build tree: $runpath" ;;
  esac
done

run_dir=$work/cwd
mkdir -p "$run_dir"
cd "$run_dir"
unset LD_LIBRARY_PATH
export BRINDLE_HIVE=$work/hive.sqlite
export XDG_DATA_HOME=$work/data
bin=$prefix/bin

expect() {  # expect WHAT PATTERN COMMAND...: the command succeeds and prints PATTERN
  local what=$1 pattern=$2
  shift 2
  local out
  out=$("$@" 2>&1) || fail "$what: exit $? from $*: $out"
  grep -q -- "$pattern" <<<"$out" || fail "$what: no '$pattern' in: $out"
}

for program in tamsel LumoView reg brindle-demo CashView brindle-hotsync; do
  [ -x "$bin/$program" ] || continue
  # "tamsel 2.3.0"; a viewer may give its caption's name ("CashViewer 0.6").
  expect "$program --version" "^$program[^ ]* [0-9]" "$bin/$program" --version
done

expect "brindle-demo" "DemoUser" "$bin/brindle-demo" "$work/pilot"
expect "tamsel --list" "LumoView" "$bin/tamsel" --list
expect "reg query" "brndl20.dll" "$bin/reg" query \
  'HKCU\Software\Palm Computing\Pilot Desktop\Application1' /v Conduit
expect "LumoView --list" "$(printf '^0\t')" "$bin/LumoView" --list \
  "$work/pilot/DemoUser/LumoView/lumovw.pdb"
money=$work/pilot/DemoUser/PCash/pcash.pdb
if [ -x "$bin/CashView" ] && [ -f "$money" ]; then
  expect "CashView --accounts" "$(printf '^0\t')" "$bin/CashView" --accounts "$money"
fi
# The simulator loads the conduit library by module name, from bin or lib/brindle.
if [ -x "$bin/brindle-hotsync" ]; then
  expect "brindle-hotsync --dry-run" "load brndl20.dll: $prefix/\(bin\|lib/brindle\)/brndl20.dll" \
    dbus-run-session -- "$bin/brindle-hotsync" --dry-run
fi
# The desktop: valid menu entries with their icons, and each kind of Pilot database opens
# in its own program (the prefix's share folder stands in for the user's, with the caches
# that the system's package triggers would build).
share=$prefix/share
for entry in "$share"/applications/*.desktop; do
  desktop-file-validate "$entry" || fail "${entry##*/} is not a valid desktop entry"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "${entry##*/}: no icon $icon"
done
update-mime-database "$share/mime"
update-desktop-database "$share/applications"
export XDG_DATA_HOME=$share PATH=$bin:$PATH

opens_in() {  # opens_in FILE TYPE PROGRAM: FILE is of TYPE, which PROGRAM opens
  expect "file type of ${1##*/}" "content-type: $2\$" gio info -a standard::content-type "$1"
  expect "program for $2" "Default application.*org.brindle.$3.desktop" gio mime "$2"
}
database=$work/pilot/DemoUser/LumoView/lumovw.pdb
opens_in "$database" application/x-lumopad-database LumoView
cp "$database" "$work/no-extension"
opens_in "$work/no-extension" application/x-lumopad-database LumoView
if [ -x "$bin/CashView" ]; then
  if [ ! -f "$money" ]; then  # a demo without money: the header's type and creator suffice
    money=$work/money.pdb
    cp "$database" "$money"
    printf 'DATACoin' | dd of="$money" bs=1 seek=60 conv=notrunc status=none
  fi
  opens_in "$money" application/x-pilotcash-database CashView
fi
# The viewers' windows start from the prefix and take a HotSync's notifications, each on a
# session bus of its own.
for program in LumoView CashView; do
  [ -x "$bin/$program" ] || continue
  dbus-run-session -- "$here/window_check.sh" "$bin/$program" "$program" "$work/$program.log" ||
    fail "$program's window does not run from the prefix"
done
echo "install_test: the installed kit runs from $prefix"
