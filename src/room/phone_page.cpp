#include "room/phone_page.h"

#include <array>
#include <utility>

namespace qr {

namespace {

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
<input id="codigo" data-sala="codigo" inputmode="numeric" maxlength="4" pattern="[0-9]{4}" autofocus>
<button type="submit">ENTRAR</button>
</form>
<p id="estado" data-sala="estado" role="status"></p>
</body>
</html>
)";

constexpr std::string_view kScript = R"(
'use strict';
(function () {
  const form = document.getElementById('entrada');
  const field = document.getElementById('codigo');
  const status = document.getElementById('estado');
  let socket = null;
  function say(text) { status.textContent = text; }
  function connect(then) {
    socket = new WebSocket('ws://' + location.host + '/sala');
    socket.onopen = then;
    socket.onmessage = function (event) {
      const [word, ...rest] = String(event.data).split(' ');
      if (word === 'DENTRO') { form.hidden = true; say('ESPERE'); }
      else if (word === 'MAL') { say('CODIGO INCORRECTO'); field.select(); }
      else if (word === 'PAUSA') { say('DEMASIADOS INTENTOS: ESPERE ' + rest.join(' ') + ' S'); }
    };
    socket.onclose = function () { socket = null; form.hidden = false; say('SIN CONEXION'); };
  }
  form.addEventListener('submit', function (event) {
    event.preventDefault();
    const code = field.value.trim();
    if (!/^[0-9]{4}$/.test(code)) { say('CODIGO INCORRECTO'); return; }
    const send = function () { socket.send('CODIGO ' + code); };
    if (socket && socket.readyState === WebSocket.OPEN) send(); else connect(send);
  });
  // A quiet connection is kept open by the phone, not by the game.
  setInterval(function () {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send('PING');
  }, 20000);
})();
)";

constexpr std::string_view kStyle = R"(
body { background: #000; color: #aaa; font-family: monospace; text-align: center; margin: 1em; }
h1 { color: #ff5; letter-spacing: 0.2em; }
label { display: block; color: #5ff; margin: 1em 0 0.5em; }
input { font: inherit; font-size: 2.5em; width: 5ch; text-align: center; background: #000;
        color: #ff5; border: 2px solid #55f; }
button { font: inherit; font-size: 1.5em; display: block; margin: 0.7em auto; padding: 0.3em 1em;
         background: #00a; color: #fff; border: 2px solid #55f; }
#estado { color: #5f5; font-size: 1.6em; min-height: 1.5em; }
)";

constexpr std::array<std::pair<std::string_view, PageFile>, 3> kFiles = {{
    {"/", {"text/html; charset=utf-8", kHtml}},
    {"/sala.js", {"text/javascript; charset=utf-8", kScript}},
    {"/sala.css", {"text/css; charset=utf-8", kStyle}},
}};

}  // namespace

const PageFile* phonePageFile(std::string_view path) {
    for (const auto& [name, file] : kFiles) {
        if (name == path) {
            return &file;
        }
    }
    return nullptr;
}

}  // namespace qr
