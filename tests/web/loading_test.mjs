// The download of the browser build, shown and told: Debian's Chromium,
// headless, as a 390x844 phone at 3x, against a server of this test's own
// that sends the wasm as each case asks and holds it half-way.
//
//   node tests/web/loading_test.mjs DIST SHOTS
//
// The bar's bytes of the total however the server sends the wasm, the
// message and the retry when the download breaks off or the file is
// damaged, and no request the server must refuse (the icon among them).
import { mkdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';
import { check, waitFor } from './show_checks.mjs';

const [dist, shots] = process.argv.slice(2).map(p => resolve(p));
const Flags = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
const Chunk = 65536;

// How the wasm is sent. `length`: the Content-Length header (the bytes on
// the wire, or none); `builtSize`: whether the page keeps the size its
// build wrote into it.
const Loads = [
  { what: 'compressed, with the compressed length', gzip: true, length: true, builtSize: true },
  { what: 'compressed on the fly, no length', gzip: true, length: false, builtSize: true },
  { what: 'plain, a page without its built size', gzip: false, length: true, builtSize: false },
  { what: 'sent as application/octet-stream', gzip: false, length: true, builtSize: true,
    type: 'application/octet-stream' },
];
const Failures = [
  { what: 'the download breaks off', cut: true, says: /could not load \(quillmoor\.wasm: the download broke off at/ },
  { what: 'a damaged wasm', damaged: true, says: /could not load \(quillmoor\.wasm is damaged: / },
];

function pageHtml(builtSize) {
  const html = readFileSync(join(dist, 'index.html'), 'utf8');
  const without = html.replace(/(<meta name="quillmoor-wasm-bytes" content=")\d+(">)/, '$1$2');
  if (without === html)
    throw new Error('the built index.html has no quillmoor-wasm-bytes size');
  return builtSize ? html : without;
}

// Overwrites the sections' start: still a wasm header, no longer a module
// that compiles. (Most of the file is the pictures and sounds, where any
// byte is valid.)
function damage(wasm) {
  const bytes = Buffer.from(wasm);
  bytes.fill(0xff, 8, 8 + 4096);
  return bytes;
}

// Sends `body` in chunks; at `holdAt` bytes it waits for `release`, and a
// cut ends the connection there instead.
async function sendBody(response, body, holdAt, release, cut) {
  for (let at = 0; at < body.length; at += Chunk) {
    if (at >= holdAt && at - Chunk < holdAt) {
      if (cut) {
        response.destroy();
        return;
      }
      await release;
    }
    if (!response.write(body.subarray(at, at + Chunk)))
      await new Promise(done => response.once('drain', done));
  }
  response.end();
}

// The build's three files, the wasm as the case says; the first wasm
// request is held half-way until `release()`, or cut there. Every answer's
// path and status go into `log`.
function caseServer(c, log) {
  const wasm = readFileSync(join(dist, 'quillmoor.wasm'));
  const body = c.damaged ? damage(wasm) : wasm;
  const wire = c.gzip ? gzipSync(body) : body;
  let release, wasmRequests = 0;
  const held = new Promise(done => { release = done; });
  const server = createServer((request, response) => {
    response.on('close', () => log.push(`${request.url} ${response.statusCode}`));
    if (request.url === '/quillmoor.wasm') {
      const headers = { 'Content-Type': c.type || 'application/wasm', 'Cache-Control': 'no-store' };
      if (c.gzip)
        headers['Content-Encoding'] = 'gzip';
      if (c.length)
        headers['Content-Length'] = wire.length;
      response.writeHead(200, headers);
      const first = wasmRequests++ === 0;
      sendBody(response, wire, first ? wire.length >> 1 : Infinity, held, first && c.cut);
    } else if (request.url === '/') {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(pageHtml(c.builtSize !== false));
    } else if (request.url === '/quillmoor.js') {
      response.writeHead(200, { 'Content-Type': 'text/javascript' }).end(readFileSync(join(dist, 'quillmoor.js')));
    } else {
      response.writeHead(404).end();
    }
  });
  return new Promise(done => server.listen(0, '127.0.0.1', () => done({ server, release, size: wasm.length })));
}

// Every value the bar takes, noted as it is set.
function watchProgress() {
  window.quillmoorProgress = [];
  new MutationObserver(records => {
    for (const r of records) {
      if (r.target.id === 'progress' && r.target.hasAttribute('value'))
        window.quillmoorProgress.push({ value: r.target.value, max: r.target.max });
    }
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ['value'] });
}

function barNow(d) {
  return d.evaluate(() => {
    const bar = document.getElementById('progress');
    return { shown: bar.offsetParent !== null, value: bar.value, max: bar.max, position: bar.position,
      text: document.getElementById('progress-text').textContent, load: window.quillmoorStatus.load };
  });
}

// Held half-way, the bar stands part full with its words; released, it
// climbs to the wasm's size and makes way for the start.
async function checkLoad(page, d, c, served) {
  const half = await waitFor(d, `${c.what}: the bar part full`, () => {
    const bar = document.getElementById('progress');
    return bar.offsetParent !== null && bar.value > 0;
  }, null, 30000).then(() => barNow(d));
  check(half.max === served.size && half.value < half.max && / of \d+\.\d MB$/.test(half.text),
    `${c.what}: ${half.value} of ${half.max} bytes, "${half.text}"`);
  await page.screenshot({ path: join(shots, `loading-${Loads.indexOf(c)}.png`) });
  served.release();
  await waitFor(d, `${c.what}: ready to start`,
    () => document.getElementById('start-text').textContent === 'tap to start', null, 30000);
  const end = await barNow(d);
  const values = await d.evaluate(() => window.quillmoorProgress);
  const rising = values.every((v, i) => v.max === served.size && (i === 0 || v.value >= values[i - 1].value));
  check(rising && values.at(-1).value === served.size && end.load.loaded === served.size,
    `${c.what}: the bar rose to the whole ${served.size} bytes in ${values.length} steps`);
  check(!end.shown, `${c.what}: and is gone`);
}

// The failure is said on the start screen; Try again then loads it.
async function checkFailure(page, d, c, served) {
  served.release();
  const text = await waitFor(d, `${c.what}: a message on the page`, () => {
    const s = document.getElementById('start-text');
    return document.getElementById('start').classList.contains('notice') && s.textContent;
  }, null, 30000);
  check(c.says.test(text) && !(await barNow(d)).shown, `${c.what}: "${text}", no bar`);
  await page.screenshot({ path: join(shots, `loading-${c.what.replace(/ /g, '-')}.png`) });
  if (c.cut) {
    await page.getByRole('button', { name: 'Try again' }).tap();
    await waitFor(d, `${c.what}: Try again loads it`,
      () => document.getElementById('start-text').textContent === 'tap to start', null, 30000);
  }
}

async function runCase(browser, c, log) {
  const served = await caseServer(c, log);
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
    isMobile: true, hasTouch: true });
  try {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', e => errors.push(e.message));
    await page.addInitScript(watchProgress);
    const d = { evaluate: (fn, arg) => page.evaluate(fn, arg) };
    await page.goto(`http://127.0.0.1:${served.server.address().port}/`);
    await (c.says ? checkFailure : checkLoad)(page, d, c, served);
    check(errors.length === 0, `${c.what}: no script errors` + (errors.length ? ': ' + errors.join('; ') : ''));
  } finally {
    await context.close();
    served.release();
    served.server.close();
  }
}

async function main() {
  mkdirSync(shots, { recursive: true });
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: Flags });
  const log = [];
  try {
    for (const c of [...Loads, ...Failures])
      await runCase(browser, c, log);
  } finally {
    await browser.close();
  }
  const refused = log.filter(l => / 404$/.test(l));
  check(log.length > 0 && refused.length === 0, 'no request was refused' + (refused.length ? ': ' + refused.join(', ') : ''));
}

main().catch(e => {
  console.error(e.message);
  process.exit(1);
});
