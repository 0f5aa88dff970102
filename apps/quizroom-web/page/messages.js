// The line of messages under the screen: what the page has to say about a
// bank, a disk error or a failure, and what it is about, so that the one
// who said it can take it back.
import { messages } from './elements.js';

export let saying = null;
export function say(lines, what = 'bank') {
  messages.textContent = lines.join('\n');
  messages.hidden = lines.length === 0;
  saying = lines.length === 0 ? null : what;
}
