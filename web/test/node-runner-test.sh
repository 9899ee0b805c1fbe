#!/usr/bin/env bash
# The headless runner built to wasm and run under Node prints byte for byte what the
# native runner prints: the menu, a tap into level 1 and the first levels under the
# repository's input scripts and the bot.
#   web/test/node-runner-test.sh NATIVE_BINARY NODE_RUNNER_JS
set -uo pipefail
native="$(realpath "$1")"
wasm="$(realpath "$2")"
root="$(cd "$(dirname "$0")/../.." && pwd)"
data="$root/tests/data/e2e"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
echo '[{"frame": 40, "press": "Canvas/Level1"}]' > "$work/tap-level1.json"

cases=(
  "menu|--scene 0 --frames 600"
  "menu tap on Level 1|--scene 0 --frames 240 --input $work/tap-level1.json"
  "level 1 punches|--scene 1 --frames 400 --input $data/punch_enemy.json"
  "level 1 by the bot|--scene 1 --frames 1500 --autoplay"
  "level 2 standing still|--scene 2 --frames 400 --input $data/passive_player.json"
  "level 3 punches|--scene 3 --frames 400 --input $data/punch_enemy.json"
  "level 2 by the bot|--scene 2 --frames 1200 --autoplay"
)
passed=0
failed=0
index=0
for entry in "${cases[@]}"; do
  name="${entry%%|*}"
  # shellcheck disable=SC2206
  args=(${entry#*|})
  index=$((index + 1))
  mkdir -p "$work/native-$index" "$work/wasm-$index"
  "$native" --headless "${args[@]}" --data-dir "$work/native-$index" > "$work/native-$index.out" 2> /dev/null
  native_status=$?
  (cd "$work" && node --no-experimental-fetch "$wasm" --headless "${args[@]}" --data-dir "$work/wasm-$index" \
    > "$work/wasm-$index.out" 2> "$work/wasm-$index.err")
  wasm_status=$?
  if [ "$native_status" -eq "$wasm_status" ] && [ -s "$work/native-$index.out" ] &&
    cmp -s "$work/native-$index.out" "$work/wasm-$index.out" &&
    diff -r "$work/native-$index" "$work/wasm-$index" > /dev/null; then
    passed=$((passed + 1))
    echo "ok - $name ($(wc -c < "$work/native-$index.out") bytes alike, save folders alike)"
  else
    failed=$((failed + 1))
    echo "not ok - $name (exit $native_status native, $wasm_status wasm)"
    cmp "$work/native-$index.out" "$work/wasm-$index.out" | head -n 3
    head -n 5 "$work/wasm-$index.err"
  fi
done
echo "wasm: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
