#!/usr/bin/env bash
# The headless runner built to wasm and run under Node prints byte for byte what the
# native runner prints: the menu, a tap into level 1 and the first levels under the
# repository's input scripts and the bot, and the whole campaign. Then what a frame
# costs each runner on level 3, level 6 and the campaign (the bot playing), and the
# wasm runner's time over the native one's (a report, not a check).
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
  "the campaign by the bot|--scene 0 --frames 60000 --autoplay"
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

# Milliseconds one run takes: RUNNER ARGS...
milliseconds() {
  local started
  mkdir -p "$work/timed"
  rm -rf "$work/timed/"*
  started=$(date +%s%N)
  "$@" --data-dir "$work/timed" > /dev/null 2>&1
  echo $((($(date +%s%N) - started) / 1000000))
}
# Five rounds, each timing the native runner and then the wasm one, a full run and a
# short one of 60 frames (start, scene, compiling: the difference is the frames' own
# cost). A frame's cost is the median over the rounds, and the ratio the median of the
# rounds' own ratios: the two runners of one round see about the same load on the machine.
rounds=5
for entry in "level 3|--scene 3|60000" "level 6|--scene 6|60000" "the campaign|--scene 0|60000"; do
  IFS='|' read -r name scene frames <<< "$entry"
  costs=()
  for _ in $(seq "$rounds"); do
    # shellcheck disable=SC2086
    native_ms=$(($(milliseconds "$native" --headless $scene --frames "$frames" --autoplay) -
      $(milliseconds "$native" --headless $scene --frames 60 --autoplay)))
    # shellcheck disable=SC2086
    wasm_ms=$(($(cd "$work" && milliseconds node --no-experimental-fetch "$wasm" --headless $scene --frames "$frames" --autoplay) -
      $(cd "$work" && milliseconds node --no-experimental-fetch "$wasm" --headless $scene --frames 60 --autoplay)))
    costs+=("$native_ms $wasm_ms")
  done
  printf '%s\n' "${costs[@]}" | awk -v name="$name" -v frames="$((frames - 60))" '
    function median(values, count,    i, j, swap) {
      for (i = 2; i <= count; i++) {
        for (j = i; j > 1 && values[j - 1] > values[j]; j--) {
          swap = values[j]; values[j] = values[j - 1]; values[j - 1] = swap
        }
      }
      return count % 2 ? values[(count + 1) / 2] : (values[count / 2] + values[count / 2 + 1]) / 2
    }
    {
      count++; native[count] = $1; wasm[count] = $2; ratio[count] = ($1 > 0 ? $2 / $1 : 0)
      rounds = rounds sprintf("%s%.2f", count > 1 ? " " : "", ratio[count])
    }
    END {
      n = median(native, count); w = median(wasm, count); r = median(ratio, count)
      printf "per frame, %s: native %.4f ms, wasm %.4f ms, wasm/native %.2f (median of %d rounds: %s)\n",
        name, n / frames, w / frames, r, count, rounds
    }'
done
[ "$failed" -eq 0 ]
