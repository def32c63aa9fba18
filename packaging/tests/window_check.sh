#!/usr/bin/env bash
# Starts a window program offscreen and sends it "sync start" and "sync finished" as a
# HotSync would; succeeds when it answers both. Meant for a session bus of its own:
#   dbus-run-session -- window_check.sh PROGRAM SERVICE LOG
set -euo pipefail
program=$1
service=$2
log=$3

QT_QPA_PLATFORM=offscreen "$program" >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

# The bus name is the service's, however the notification layer spells its case.
name=
for _ in $(seq 150); do
  kill -0 "$pid" 2>/dev/null || { echo "${program##*/} ended early: $(cat "$log")" >&2; exit 1; }
  name=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
           --method org.freedesktop.DBus.ListNames |
         grep -oiE "org\.brindle\.Notify\.$service\.notify" | head -n 1) || true
  [ -n "$name" ] && break
  sleep 0.2
done
[ -n "$name" ] || { echo "${program##*/} took no bus name for $service" >&2; exit 1; }
for command in "sync start" "sync finished"; do
  gdbus call --session --dest "$name" --object-path /org/brindle/Notify \
    --method org.brindle.Notify.Execute "$command" >/dev/null
done
