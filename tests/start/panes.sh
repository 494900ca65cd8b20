# Shared by the real-process checks that look at video panes (sourced after
# xwindows.sh; the caller sets A, the client's pid, T and OUT, and defines
# shot FILE).
# Panes: the video surfaces, the smallest of the equal-sized visible windows
# of which there are at least $1 (the panes of the split; a pane beyond the
# split may stay mapped below the grid, clipped). Prints the first $1 "x y w
# h" lines in the grid's order (rows top down, left to right). PANES_ROOT
# ("-id WINDOW") limits the search to one window's descendants. Waits up to
# PANES_WAIT s (15) for that many: right after a page or split change the
# grid may not be mapped yet, and a window going away during the listing
# makes xdotool fail on the whole list (under `set -e -o pipefail` that
# used to end the listing with nothing).
panes() {
  local deadline=$((SECONDS + ${PANES_WAIT:-15})) found
  while :; do
    found=$(panes_now "$1") || true
    [ "$(grep -c . <<< "$found")" -ge "$1" ] && break
    [ "$SECONDS" -ge "$deadline" ] && break
    sleep 0.2
  done
  [ -n "$found" ] && printf '%s\n' "$found"
  return 0
}
panes_now() {
  local ids
  ids=$(xdotool search --onlyvisible --pid "$A" 2>/dev/null | while read -r w; do
    printf '0x%x ' "$w"; done) || true
  xwininfo ${PANES_ROOT:--root} -tree 2>/dev/null | awk -v ids="$ids" -v n="$1" '
    BEGIN { k = split(ids, a, " "); for (i = 1; i <= k; i++) shown[a[i]] = 1 }
    ($1 in shown) && match($0, /[0-9]+x[0-9]+[-+][0-9]+[-+][0-9]+ +[-+][0-9]+[-+][0-9]+/) {
      split(substr($0, RSTART, RLENGTH), g, /[ x+]+/)
      if (g[1] >= 60 && g[2] >= 40) {
        size = g[1] "x" g[2]; c[size]++; a2[size] = g[1] * g[2]
        l[size] = l[size] g[5] " " g[6] " " g[1] " " g[2] "\n"
      }
    }
    END { best = ""
          for (s in c) if (c[s] >= n && (best == "" || a2[s] < a2[best])) best = s
          printf "%s", l[best] }' | sort -k2,2n -k1,1n | head -n "$1"
}
# Succeeds once every pane rectangle given shows a moving picture: two
# grabs 2 s apart, repeated for the panes not yet seen moving; the last
# grab goes to $OUT/NAME.png (NAME-first/-failed.png when it fails).
inset() { local x y w h; read -r x y w h <<< "$1"; echo "$((w - 16))x$((h - 16))+$((x + 8))+$((y + 8))"; }
# Prints one value per pane index given (of the caller's `rects`): the
# ImageMagick format $2 evaluated on that pane of image $1, in gray.
per_pane() {
  local image=$1 format=$2 i args=()
  shift 2
  for i in "$@"; do
    args+=("(" +clone -crop "$(inset "${rects[$i]}")" +repage -colorspace gray
           -format "$format\n" -write info:- +delete ")")
  done
  convert "$image" "${args[@]}" null:
}
# Succeeds once pane rectangle $1 shows a picture (not flat) in a new grab,
# kept as $T/pane.png.
pane_shows() {
  local rects=("$1")
  shot "$T/pane.png"
  [ "$(per_pane "$T/pane.png" '%[fx:standard_deviation > 0.02]' 0)" = 1 ]
}
picture_moves() {  # name, then pane rectangles; waits up to 30 s for pictures
  local name=$1 k
  shift
  local rects=("$@") left still changes shaded
  mapfile -t left < <(seq 0 $(($# - 1)))
  for _ in $(seq 1 15); do
    shot "$T/a.png"; sleep 2; shot "$T/b.png"
    # Pixels that differ by more than 8 %, and panes that are not flat.
    convert "$T/a.png" "$T/b.png" -compose difference -composite -colorspace gray \
      -threshold 8% "$T/diff.mpc"
    mapfile -t changes < <(per_pane "$T/diff.mpc" '%[fx:round(mean*w*h)]' "${left[@]}")
    mapfile -t shaded < <(per_pane "$T/b.png" '%[fx:standard_deviation > 0.02]' "${left[@]}")
    still=()
    for k in "${!left[@]}"; do
      [ "${shaded[$k]}" = 1 ] && [ "${changes[$k]}" -ge 200 ] || still+=("${left[$k]}")
    done
    left=("${still[@]}")
    [ "${#left[@]}" = 0 ] && { cp "$T/b.png" "$OUT/$name.png"; return 0; }
  done
  MISSING="panes ${left[*]}"
  cp "$T/a.png" "$OUT/$name-first.png"; cp "$T/b.png" "$OUT/$name-failed.png"
  return 1
}
