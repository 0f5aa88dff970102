#!/usr/bin/env bash
# Records the sound of one timed answer left to run out, warning second
# included, as a WAV file: quizroom runs in a private tmux terminal, is set
# up for one player and 20 seconds, and is ended once the time is up. Then
# bench/wav_bursts (built with the benchmarks) describes the warning.
#   bench/warning_sound.sh path/to/quizroom out.wav [bank prefix, default the bundled bank]
set -euo pipefail
game=${1:?usage: warning_sound.sh path/to/quizroom out.wav [bank prefix]}
wav=${2:?usage: warning_sound.sh path/to/quizroom out.wav [bank prefix]}
prefix=${3:-A:}
socket=qr-sound-$$
conf=$(mktemp)
printf 'set -g default-terminal tmux-256color\nset -g status off\n' >"$conf"
tmux_() { LC_ALL=C.UTF-8 tmux -u -L "$socket" -f "$conf" "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -f "$conf"' EXIT

tmux_ new-session -d -s main -x 80 -y 25 -e LC_ALL=C.UTF-8 \
    "exec '$game' --audio-out '$wav' --data-prefix '$prefix'"
wait_for() {  # wait_for TEXT: until the screen shows it, 30 s at most
    for _ in $(seq 300); do
        tmux_ capture-pane -p -t main | grep -qF "$1" && return 0
        sleep 0.1
    done
    echo "warning_sound: \"$1\" never appeared" >&2
    exit 1
}
answer() {  # answer TEXT KEY...: once the text shows and the keyboard was flushed
    wait_for "$1"
    sleep 0.4
    shift
    tmux_ send-keys -t main "$@"
}
answer "PARA EMPEZAR" Space
answer "TIPEE EL NUMERO" 1 Enter
answer "SI ES CORRECTO" s
answer "(HASTA 10 LETRAS)" e v a Enter
answer "SI ES CORRECTO" s
answer "ESCRIBA EL TIEMPO ELEGIDO" 2 0 Enter
answer "SI ES CORRECTO" s
answer "ESCRIBA EL NUMERO DE PREGUNTAS" 1 5 Enter
answer "TIEMPO APROX" s
wait_for "CADA JUGADOR RESPONDERA"
# The summary shows nothing when it starts listening: repeat the yes.
for _ in $(seq 20); do
    tmux_ capture-pane -p -t main | grep -qF "UNA TECLA" && break
    tmux_ send-keys -t main s
    sleep 0.7
done
answer "UNA TECLA" Space
sleep 21
pid=$(tmux_ display -p -t main '#{pane_pid}')
kill -TERM "$pid"
sleep 0.5
echo "warning_sound: $wav written"
