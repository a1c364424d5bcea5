// tools/web/serve.mjs under node's test runner: malformed requests, HEAD,
// the folder's bounds, compression, caching and clients that never read.
import assert from 'node:assert';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';
import { gunzipSync, gzipSync } from 'node:zlib';

const serverFile = process.env.SERVE_MJS || join(dirname(fileURLToPath(import.meta.url)), '../../tools/web/serve.mjs');
const { serve } = await import(serverFile);

// A served folder beside a secret one, with links out of it.
const top = mkdtempSync(join(tmpdir(), 'quillmoor-serve-'));
const site = join(top, 'site');
mkdirSync(join(site, 'sub'), { recursive: true });
mkdirSync(join(top, 'outside'));
const script = 'const words = ' + JSON.stringify(Array(2000).fill('quillmoor moor quill')) + ';\n';
const wasm = Buffer.concat([Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]), Buffer.alloc(4000, 7)]);
writeFileSync(join(site, 'index.html'), '<!doctype html><title>t</title>\n');
writeFileSync(join(site, 'page.js'), script);
writeFileSync(join(site, 'quillmoor.wasm'), wasm);
writeFileSync(join(site, 'sub', 'index.html'), '<p>sub</p>\n');
writeFileSync(join(top, 'outside', 'secret.html'), 'secret\n');
writeFileSync(join(top, 'outside', 'secret.js'), 'secret\n');
symlinkSync('../outside/secret.html', join(site, 'link.html'));
symlinkSync('../outside', join(site, 'out'));
symlinkSync('index.html', join(site, 'inside.html'));
// Written after the wasm: a pre-compressed twin as the build leaves it.
const wasmGz = gzipSync(wasm, { level: 9 });
writeFileSync(join(site, 'quillmoor.wasm.gz'), wasmGz);
test.after(() => rmSync(top, { recursive: true, force: true }));

function get(port, path, { method = 'GET', headers = {} } = {}) {
  return new Promise((done, fail) => {
    const req = request({ host: '127.0.0.1', port, path, method, headers }, res => {
      const parts = [];
      res.on('data', p => parts.push(p));
      res.on('end', () => done({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    });
    req.on('error', fail);
    req.end();
  });
}

// The bytes exactly as written, for targets node's client would not send.
function raw(port, text) {
  return new Promise((done, fail) => {
    const socket = connect(port, '127.0.0.1', () => socket.write(text));
    const parts = [];
    socket.on('data', p => parts.push(p));
    socket.on('end', () => done(Buffer.concat(parts).toString('latin1')));
    socket.on('error', fail);
  });
}

async function withServer(dir, body, options) {
  const server = await serve(dir, 0, options);
  try {
    await body(server.address().port);
  } finally {
    server.closeAllConnections?.();
    server.close();
  }
}

const malformed = [
  'GET /%E0%A4%A HTTP/1.1',  // an escape cut short: decodeURIComponent throws
  'GET http://[ HTTP/1.1',   // an absolute target that is no URL
  'GET /index%00.html HTTP/1.1',
  'GET /%2e%2e/outside/secret.html HTTP/1.1',
  'GET /sub/%2E%2E/%2E%2E/outside/secret.html HTTP/1.1',
  'GET ftp://x/index.html HTTP/1.1',
  'GET index.html HTTP/1.1',
  'GET /\x01 HTTP/1.1',      // refused by node's own parser
];
test('every malformed request gets 400 and the server carries on', async () => {
  await withServer(site, async port => {
    for (const line of malformed) {
      const reply = await raw(port, `${line}\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);
      assert.match(reply, /^HTTP\/1\.1 400 /, `${JSON.stringify(line)} answered ${JSON.stringify(reply.slice(0, 40))}`);
      assert.strictEqual((await get(port, '/')).status, 200, `serving after ${JSON.stringify(line)}`);
    }
  });
});

const targets = [
  { path: '/', status: 200, body: readFileSync(join(site, 'index.html')) },
  { path: '/sub/', status: 200, body: readFileSync(join(site, 'sub', 'index.html')) },
  { path: '/page.js?v=3', status: 200, body: Buffer.from(script) },
  { path: 'http://127.0.0.1/page.js', status: 200, body: Buffer.from(script) },
  { path: '/inside.html', status: 200, body: readFileSync(join(site, 'index.html')) }, // a link that stays inside
  { path: '/link.html', status: 404 },       // a file link out of the folder
  { path: '/out/secret.html', status: 404 }, // a folder link out of it
  { path: '/out/secret.js', status: 404 },
  { path: '/missing.html', status: 404 },
  { path: '/sub', status: 404 },
];
test('paths resolve inside the folder only, symbolic links included', async () => {
  await withServer(site, async port => {
    for (const t of targets) {
      const r = await get(port, t.path);
      assert.strictEqual(r.status, t.status, t.path);
      if (t.body)
        assert.deepStrictEqual(r.body, t.body, t.path);
    }
  });
});

test('"." serves the current folder', async () => {
  const before = process.cwd();
  process.chdir(site);
  try {
    await withServer('.', async port => {
      assert.strictEqual((await get(port, '/')).status, 200);
      assert.strictEqual((await get(port, '/sub/index.html')).status, 200);
      assert.strictEqual((await get(port, '/out/secret.html')).status, 404);
    });
  } finally {
    process.chdir(before);
  }
});

test('HEAD answers as GET does, without the body', async () => {
  await withServer(site, async port => {
    for (const path of ['/', '/page.js', '/quillmoor.wasm']) {
      const head = await get(port, path, { method: 'HEAD' });
      const full = await get(port, path);
      assert.strictEqual(head.status, 200, path);
      assert.strictEqual(head.body.length, 0, path);
      assert.strictEqual(head.headers['content-type'], full.headers['content-type'], path);
      assert.strictEqual(Number(head.headers['content-length']), full.body.length, path);
    }
    assert.strictEqual((await get(port, '/', { method: 'POST' })).status, 405);
  });
});

test('gzip for clients that take it: the pre-compressed twin, or compressed on the way', async () => {
  await withServer(site, async port => {
    const gz = { headers: { 'Accept-Encoding': 'gzip, deflate, br' } };
    const w = await get(port, '/quillmoor.wasm', gz);
    assert.strictEqual(w.headers['content-type'], 'application/wasm');
    assert.strictEqual(w.headers['content-encoding'], 'gzip');
    assert.deepStrictEqual(w.body, wasmGz, 'the twin byte for byte');
    const s = await get(port, '/page.js', gz);
    assert.strictEqual(s.headers['content-encoding'], 'gzip');
    assert.ok(s.body.length < script.length / 4, `${s.body.length} bytes for ${script.length}`);
    assert.strictEqual(gunzipSync(s.body).toString(), script);
    for (const header of [{}, { 'Accept-Encoding': 'gzip;q=0, identity' }]) {
      const plain = await get(port, '/quillmoor.wasm', { headers: header });
      assert.strictEqual(plain.headers['content-encoding'], undefined, JSON.stringify(header));
      assert.strictEqual(plain.headers['content-type'], 'application/wasm');
      assert.deepStrictEqual(plain.body, wasm);
    }
    assert.match(w.headers.vary, /Accept-Encoding/);
  });
});

test('caching: a validator, and 304 while the file is unchanged', async () => {
  await withServer(site, async port => {
    const first = await get(port, '/page.js');
    assert.ok(first.headers.etag && first.headers['last-modified'] && first.headers['cache-control']);
    const again = await get(port, '/page.js', { headers: { 'If-None-Match': first.headers.etag } });
    assert.strictEqual(again.status, 304);
    assert.strictEqual(again.body.length, 0);
  });
});

// If-None-Match as HTTP compares it: weakly, in lists, and "*" for any file
// that is there. {tag} stands for the file's own ETag.
const conditions = [
  { field: '{tag}', status: 304 },
  { field: 'W/{tag}', status: 304 },
  { field: '"other", {tag}', status: 304 },
  { field: '"other",{tag} , W/"more"', status: 304 },
  { field: ', ,{tag}', status: 304 },
  { field: '*', status: 304 },
  { field: '"other"', status: 200 },
  { field: 'W/"other"', status: 200 },
  { field: '{tag}x', status: 200 },       // not a list of tags
  { field: '"other" {tag}', status: 200 }, // no comma between them
  { field: '*', path: '/missing.js', status: 404 },
];
test('If-None-Match: lists, weak tags and "*"', async () => {
  await withServer(site, async port => {
    const { etag } = (await get(port, '/page.js')).headers;
    for (const c of conditions) {
      const field = c.field.replaceAll('{tag}', etag);
      const r = await get(port, c.path || '/page.js', { headers: { 'If-None-Match': field } });
      assert.strictEqual(r.status, c.status, `If-None-Match: ${field}`);
    }
  });
});

// The command line: each mistake gives the usage and status 2, before any
// port is taken.
const badArguments = [
  { args: [], says: 'no folder given' },
  { args: ['--isolate'], says: 'no folder given' },
  { args: ['{site}', 'abc'], says: 'bad port: abc' },
  { args: ['{site}', '-1'], says: 'bad port: -1' },
  { args: ['{site}', '70000'], says: 'bad port: 70000' },
  { args: ['{site}', '1.5'], says: 'bad port: 1.5' },
  { args: ['{site}', ''], says: 'bad port: ' },
  { args: ['--isolate', '{site}/missing', '0'], says: 'not a folder: {site}/missing (ENOENT)' },
  { args: ['{site}/index.html'], says: 'not a folder: {site}/index.html' },
  { args: ['{site}', '0', 'more'], says: 'too many arguments: more' },
];
test('bad arguments give the usage and status 2', async () => {
  for (const c of badArguments) {
    const args = c.args.map(a => a.replaceAll('{site}', site));
    const child = spawn(process.execPath, [serverFile, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    let err = '';
    child.stderr.on('data', d => err += d);
    const status = await new Promise(done => child.on('close', done));
    const lines = err.split('\n');
    assert.strictEqual(status, 2, `${JSON.stringify(args)}: ${err}`);
    assert.strictEqual(lines[0], `serve.mjs: ${c.says.replaceAll('{site}', site)}`, JSON.stringify(args));
    assert.match(lines[1], /^usage: node tools\/web\/serve\.mjs /, JSON.stringify(args));
  }
});

test('cross-origin isolation headers only when asked', async () => {
  await withServer(site, async port => {
    const r = await get(port, '/');
    assert.strictEqual(r.headers['cross-origin-opener-policy'], 'same-origin');
    assert.strictEqual(r.headers['cross-origin-embedder-policy'], 'require-corp');
  }, { isolate: true });
  await withServer(site, async port => {
    assert.strictEqual((await get(port, '/')).headers['cross-origin-embedder-policy'], undefined);
  });
});

// A server in its own process, many clients asking for a large file and
// reading none of it: its memory stays far below the files' total.
test('files are streamed: clients that never read do not hold them', async () => {
  const big = join(top, 'big');
  mkdirSync(big);
  writeFileSync(join(big, 'big.wasm'), Buffer.alloc(16 << 20, 1));
  const child = spawn(process.execPath, [serverFile, big, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    const port = await new Promise(done => child.stdout.on('data', d => {
      const m = /:(\d+)\//.exec(String(d));
      if (m)
        done(Number(m[1]));
    }));
    const sockets = [];
    for (let i = 0; i < 40; i++) {
      const s = connect(port, '127.0.0.1');
      s.write('GET /big.wasm HTTP/1.1\r\nHost: x\r\n\r\n');
      s.pause();
      sockets.push(s);
    }
    await new Promise(done => setTimeout(done, 3000));
    const rss = Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${child.pid}/status`, 'utf8'))[1]) / 1024;
    sockets.forEach(s => s.destroy());
    console.log(`server rss with 40 stalled clients of a 16 MB file: ${rss.toFixed(0)} MB`);
    assert.ok(rss < 200, `${rss.toFixed(0)} MB`);
  } finally {
    child.kill();
  }
});
