// The playground's server (play/serve.mjs): the files of its folder and
// nothing else, with their types, and a clear word when its port is taken.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const serve = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../play/serve.mjs');
const top = fs.mkdtempSync(path.join(os.tmpdir(), 'quindle-serve-'));
const site = path.join(top, 'site');
let server;
let address;

function start(dir, port) {
  const child = spawn(process.execPath, [serve, dir, String(port)], { stdio: ['ignore', 'pipe', 'pipe'] });
  const said = new Promise((resolve) => {
    let out = '';
    let err = '';
    child.stdout.on('data', (c) => {
      out += c;
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(out);
      if (m) resolve({ address: m[0] });
    });
    child.stderr.on('data', (c) => (err += c));
    child.on('exit', (code) => resolve({ code, err }));
  });
  return { child, said };
}

before(async () => {
  fs.mkdirSync(path.join(site, 'wasm'), { recursive: true });
  fs.writeFileSync(path.join(site, 'index.html'), '<!doctype html><title>t</title>');
  fs.writeFileSync(path.join(site, 'wasm', 'm.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d]));
  fs.writeFileSync(path.join(top, 'secret.txt'), 'outside');
  fs.symlinkSync(path.join(top, 'secret.txt'), path.join(site, 'link.txt'));
  const s = start(site, 0);
  server = s.child;
  ({ address } = await s.said);
});

after(() => {
  server?.kill();
  fs.rmSync(top, { recursive: true, force: true });
});

test('the files of the folder, with their types', async () => {
  const cases = [
    { url: '', status: 200, type: 'text/html; charset=utf-8' },
    { url: 'index.html', status: 200, type: 'text/html; charset=utf-8' },
    { url: 'wasm/m.wasm', status: 200, type: 'application/wasm' },
    { url: 'missing.js', status: 404 },
    { url: 'wasm/', status: 404 },
    { url: '..%2fsecret.txt', status: 404 },
    { url: '%2e%2e/secret.txt', status: 404 },
    { url: 'link.txt', status: 404 },
    { url: '%E0%A4%A', status: 400 },
  ];
  for (const c of cases) {
    const response = await fetch(address + c.url);
    assert.equal(response.status, c.status, c.url);
    if (c.type) assert.equal(response.headers.get('content-type'), c.type, c.url);
  }
  assert.equal((await fetch(address, { method: 'POST', body: 'x' })).status, 405);
});

test('a port in use is said so', async () => {
  const port = Number(new URL(address).port);
  const second = start(site, port);
  const { code, err } = await second.said;
  assert.equal(code, 1);
  assert.equal(err, `play: port ${port} is in use (choose another with --port N)\n`);
});
