// The page's own texts, in its language.
import { params } from './options.js';
// ---- The page's own language: ?lang=es|en, else Spanish for any Spanish
// in the browser's list, else English. The game's screens stay Spanish;
// the module's messages follow LANG, set before its main runs.

function chooseLanguage(asked, languages) {
  if (asked === 'es' || asked === 'en') return asked;
  return (languages || []).some((l) => /^es(-|_|$)/i.test(l)) ? 'es' : 'en';
}
export const language = chooseLanguage(params.get('lang'),
                                navigator.languages || [navigator.language]);
export const LANG = language === 'es' ? 'es_ES.UTF-8' : 'en_US.UTF-8';
const TEXTS = {
  es: {
    open: 'Abrir banco de preguntas',
    fullscreen: 'pantalla completa',
    leaveFullscreen: 'salir de pantalla completa',
    keys: 'Teclas: letras, cifras, [ o Ñ para la Ñ, Retroceso, Intro; F1 F3 F5 F7 al final',
    turn: 'Gire el teléfono para ver la pantalla más grande',
    menu: 'Menú',
    enter: 'Intro',
    screen: 'Pantalla del juego MENTALIZA',
    typing: 'Teclado',
    volume: (v) => `?volume admite un número entero de 0 a 100, no «${v}»: ` +
      'suena al volumen por omisión (100)',
    leave: 'La partida se perderá.',
  },
  en: {
    open: 'Open a question bank',
    fullscreen: 'full screen',
    leaveFullscreen: 'leave full screen',
    keys: 'Keys: letters, digits, [ or Ñ for Ñ, Backspace, Enter; F1 F3 F5 F7 at the end',
    turn: 'Turn the phone for a larger screen',
    menu: 'Menu',
    enter: 'Enter',
    screen: 'MENTALIZA game screen',
    typing: 'Keyboard',
    volume: (v) => `?volume takes a whole number from 0 to 100, not '${v}': ` +
      'playing at the default volume (100)',
    leave: 'The game will be lost.',
  },
};
export const words = TEXTS[language];
document.documentElement.lang = language;
for (const element of document.querySelectorAll('[data-text]')) {
  const key = element.dataset.text;
  if (element.id === 'menu') element.setAttribute('aria-label', words[key]);
  else element.textContent = words[key];
}
for (const element of document.querySelectorAll('[data-label]')) {
  element.setAttribute('aria-label', words[element.dataset.label]);
}

