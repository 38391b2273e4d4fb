// node serve.mjs DIR PORT: serves the playground's files in DIR on
// 127.0.0.1:PORT (0: a free port) and prints the address. Only files
// inside DIR are served, only by GET and HEAD.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const [dir, port] = process.argv.slice(2);
const root = fs.realpathSync(dir);
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
};

function answer(res, status, headers, body) {
  res.writeHead(status, {
    'Cache-Control': 'no-cache',
    'X-Content-Type-Options': 'nosniff',
    ...headers,
  });
  res.end(body);
}

const server = http.createServer((req, res) => {
  if (req.method !== 'GET' && req.method !== 'HEAD') return answer(res, 405, { Allow: 'GET, HEAD' }, '');
  let name;
  try {
    name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
  } catch {
    return answer(res, 400, {}, 'bad request\n');
  }
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(root, path.normalize(name));
  let real;
  try {
    real = fs.realpathSync(file);
  } catch {
    return answer(res, 404, { 'Content-Type': 'text/plain' }, 'not found\n');
  }
  if ((real !== root && !real.startsWith(root + path.sep)) || !fs.statSync(real).isFile()) {
    return answer(res, 404, { 'Content-Type': 'text/plain' }, 'not found\n');
  }
  const body = fs.readFileSync(real);
  answer(res, 200, { 'Content-Type': types[path.extname(real)] || 'application/octet-stream',
    'Content-Length': body.length }, req.method === 'HEAD' ? undefined : body);
});
server.on('error', (e) => {
  console.error(e.code === 'EADDRINUSE' ? `play: port ${port} is in use (choose another with --port N)` : 'play: ' + e.message);
  process.exit(1);
});
server.listen(Number(port), '127.0.0.1', () => {
  console.log('Quindle playground: http://127.0.0.1:' + server.address().port + '/');
});
