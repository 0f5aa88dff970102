// Serves the site on 127.0.0.1 until Ctrl-C: node tests/browser/serve.mjs DIR PORT
import { serve } from './support.mjs';

const [root = 'build-web/site', port = '8080'] = process.argv.slice(2);
const server = await serve(root, Number(port));
console.log(`MENTALIZA en ${server.url} (Ctrl-C para terminar)`);
