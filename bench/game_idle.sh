#!/usr/bin/env bash
# CPU share of one core while the real game waits for a key: quizroom runs
# in a private tmux terminal, is taken past the title screen to the first
# setup prompt, and its CPU time is read from /proc over a few seconds.
#   bench/game_idle.sh path/to/quizroom [seconds, default 5]
set -euo pipefail
game=${1:?usage: game_idle.sh path/to/quizroom [seconds]}
seconds=${2:-5}
socket=qr-bench-$$
conf=$(mktemp)
printf 'set -g default-terminal tmux-256color\nset -g status off\n' >"$conf"
tmux_() { LC_ALL=C.UTF-8 tmux -u -L "$socket" -f "$conf" "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -f "$conf"' EXIT

tmux_ new-session -d -s main -x 80 -y 25 -e LC_ALL=C.UTF-8 "exec '$game' --mute"
wait_for() {  # wait_for TEXT: until the screen shows it, 30 s at most
    for _ in $(seq 300); do
        tmux_ capture-pane -p -t main | grep -qF "$1" && return 0
        sleep 0.1
    done
    echo "game_idle: \"$1\" never appeared" >&2
    exit 1
}
wait_for "PULSE  ESPACIO"
tmux_ send-keys -t main Space
wait_for "TIPEE EL NUMERO"
sleep 0.5

pid=$(tmux_ display -p -t main '#{pane_pid}')
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
start=$(cpu)
sleep "$seconds"
end=$(cpu)
awk -v d=$((end - start)) -v t="$ticks" -v s="$seconds" \
    'BEGIN { printf "quizroom waiting at the first setup prompt: %.2f %% of one core (%d ticks of 1/%d s in %s s)\n", 100 * d / t / s, d, t, s }'
