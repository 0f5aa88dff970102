/*
 * Holds the phone's page, script and style as text constants and finds them by request path. The
 * page loads the script and the style by the paths listed in kFiles, so a path must be changed in
 * both places. The script finds its elements by the ids in the page, and the style uses some of
 * the same ids. After loading, the script talks to the room over a WebSocket at /sala: it sends
 * short text lines and gets JSON messages back.
 */
#include "room/phone_page.h"

#include <array>
#include <utility>

namespace qr {

namespace {

// The parts marked hidden are shown by the script as the game goes on: first the code form, then
// the players, then the start button, then the question with its answer field. The script tag has
// defer, so it runs once the whole page is parsed and its lookups by id find their elements.
// Script and style stay in files of their own because kPagePolicy admits them from 'self' and does
// not admit inline ones.
constexpr std::string_view kHtml = R"(<!DOCTYPE html>
<html lang="es">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>MENTALIZA</title>
<link rel="stylesheet" href="/sala.css">
<script src="/sala.js" defer></script>
</head>
<body>
<h1>MENTALIZA</h1>
<form id="entrada" autocomplete="off">
<label for="codigo">CODIGO DE LA SALA</label>
<input id="codigo" data-sala="codigo" inputmode="numeric" maxlength="4" autofocus>
<button type="submit">ENTRAR</button>
</form>
<div id="jugadores" hidden></div>
<p id="estado" data-sala="estado" role="status"></p>
<button id="listo" type="button" hidden>PULSE PARA EMPEZAR</button>
<div id="turno" hidden>
<p id="tiempo"></p>
<p id="pregunta"></p>
<form id="contestar" autocomplete="off">
<input id="respuesta" data-sala="respuesta" maxlength="20" autocapitalize="characters"
 autocorrect="off" spellcheck="false" enterkeyhint="send">
</form>
</div>
<p id="detalle"></p>
</body>
</html>
)";

constexpr std::string_view kScript = R"(
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const form = $('entrada'), field = $('codigo'), status = $('estado'), detail = $('detalle');
  const players = $('jugadores'), ready = $('listo'), turn = $('turno');
  const question = $('pregunta'), time = $('tiempo'), answer = $('respuesta');
  let socket = null, mine = 0, sent = '', timer = 0;
  function say(text, more) { status.textContent = text; detail.textContent = more || ''; }
  function send(text) { if (socket && socket.readyState === WebSocket.OPEN) socket.send(text); }
  function stopTurn() {
    clearInterval(timer); timer = 0; turn.hidden = true; ready.hidden = true; answer.blur();
  }
  function showPlayers(m) {
    mine = m.suyo;
    players.replaceChildren();
    players.hidden = mine !== 0;
    m.nombres.forEach(function (name, i) {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.sala = 'jugador';
      button.textContent = name;
      button.disabled = !m.libres[i];
      button.addEventListener('click', function () { send('JUGADOR ' + (i + 1)); });
      players.append(button);
    });
    if (mine === 0) say('ELIJA SU JUGADOR');
    else if (turn.hidden && ready.hidden) say('ESPERE', m.nombres[mine - 1]);
  }
  function countdown(seconds) {
    const end = Date.now() + seconds * 1000;
    const show = function () {
      time.textContent = Math.max(0, Math.ceil((end - Date.now()) / 1000));
    };
    clearInterval(timer); show(); timer = setInterval(show, 250);
  }
  // What the field holds is sent as keys: the change from what was sent
  // before, so a keyboard that composes a word types it once. The field is
  // never rewritten (its capitals are the style's), which would end a
  // composition half way.
  function typeChange() {
    const now = answer.value.toUpperCase().replace(/^ +/, '');
    let same = 0;
    while (same < now.length && same < sent.length && now[same] === sent[same]) same++;
    for (let i = sent.length; i > same; i--) send('TECLA BORRAR');
    for (const c of now.slice(same)) send('TECLA ' + c);
    sent = now;
  }
  const on = {
    dentro: function () { form.hidden = true; say('ESPERE'); },
    mal: function () { say('CODIGO INCORRECTO'); field.select(); },
    pausa: function (m) { say('DEMASIADOS INTENTOS', 'ESPERE ' + m.s + ' S'); },
    jugadores: showPlayers,
    turno: function (m) {
      stopTurn();
      if (m.n === mine) { say('SU TURNO'); ready.hidden = false; }
      else say('TURNO DE ' + m.nombre);
    },
    pregunta: function (m) {
      if (m.n !== mine) return;
      ready.hidden = true; turn.hidden = false;
      say('SU TURNO');
      question.textContent = m.texto;
      answer.value = ''; sent = '';
      countdown(m.s);
      answer.focus();
    },
    veredicto: function (m) {
      stopTurn();
      if (m.n === mine) {
        say(m.veredicto, (m.veredicto === 'CORRECTO' ? '' : 'ERA: ' + m.respuesta + ' \u00b7 ') +
            '+' + m.puntos + ' PUNTOS \u00b7 TOTAL ' + m.total);
      }
    },
    fin: function (m) {
      stopTurn();
      say('FIN DE LA PARTIDA', m.nombres.map(function (n, i) {
        return n + ' ' + m.puntos[i];
      }).join(' \u00b7 '));
    },
  };
  function connect(then) {
    socket = new WebSocket('ws://' + location.host + '/sala');
    socket.onopen = then;
    socket.onmessage = function (event) {
      let m = null;
      try { m = JSON.parse(event.data); } catch (e) { return; }
      if (m && on[m.t]) on[m.t](m);
    };
    socket.onclose = function () {
      socket = null; mine = 0; stopTurn();
      players.hidden = true; form.hidden = false; say('SIN CONEXION');
    };
  }
  form.addEventListener('submit', function (event) {
    event.preventDefault();
    const code = field.value.trim();
    if (!/^[0-9]{4}$/.test(code)) { say('CODIGO INCORRECTO'); return; }
    if (socket && socket.readyState === WebSocket.OPEN) send('CODIGO ' + code);
    else connect(function () { send('CODIGO ' + code); });
  });
  ready.addEventListener('click', function () { send('TECLA INTRO'); });
  answer.addEventListener('input', typeChange);
  $('contestar').addEventListener('submit', function (event) {
    event.preventDefault(); typeChange(); send('TECLA INTRO');
  });
  // A quiet connection is kept open by the phone, not by the game.
  setInterval(function () { send('PING'); }, 20000);
})();
)";

// The capitals made by text-transform are for show only; the script makes its own with toUpperCase
// before sending. The last rule needs its !important: the display: block given to buttons would
// otherwise win over the hidden attribute, and the start button would show from the beginning.
constexpr std::string_view kStyle = R"(
body { background: #000; color: #aaa; font-family: monospace; text-align: center; margin: 1em; }
h1 { color: #ff5; letter-spacing: 0.2em; }
label { display: block; color: #5ff; margin: 1em 0 0.5em; }
input { font: inherit; font-size: 2.2em; text-align: center; background: #000; color: #ff5;
        border: 2px solid #55f; text-transform: uppercase; max-width: 90%; }
#codigo { width: 5ch; }
#respuesta { width: 20ch; font-size: 1.5em; }
button { font: inherit; font-size: 1.5em; display: block; margin: 0.7em auto; padding: 0.3em 1em;
         background: #00a; color: #fff; border: 2px solid #55f; min-width: 60%; }
button:disabled { background: #222; color: #555; border-color: #333; }
#listo { font-size: 2em; padding: 1em; background: #0a0; }
#estado { color: #5f5; font-size: 1.6em; min-height: 1.5em; }
#pregunta { color: #fff; font-size: 1.4em; line-height: 1.4; }
#tiempo { color: #ff5; font-size: 2em; margin: 0.2em; }
#detalle { color: #5ff; font-size: 1.2em; }
[hidden] { display: none !important; }
)";

// The type is sent as it stands in the Content-Type header. The views point at string literals, so
// they stay valid for the whole run, and their sizes leave out the ending null.
constexpr std::array<std::pair<std::string_view, PageFile>, 3> kFiles = {{
    {"/", {"text/html; charset=utf-8", kHtml}},
    {"/sala.js", {"text/javascript; charset=utf-8", kScript}},
    {"/sala.css", {"text/css; charset=utf-8", kStyle}},
}};

}  // namespace

// The path must match exactly: "/sala" and "/index.html" both give null. The result points into
// the constant table, so the caller may keep it and must not free it.
const PageFile* phonePageFile(std::string_view path) {
    // Bound by reference on purpose: with a copy, the address returned would be that of a local
    // that ends with the loop.
    for (const auto& [name, file] : kFiles) {
        if (name == path) {
            return &file;
        }
    }
    return nullptr;
}

}  // namespace qr
