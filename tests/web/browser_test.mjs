// The browser build in Debian's Chromium, headless, driven by playwright-core:
//
//   node tests/web/browser_test.mjs DIST SHOTS
//
// The viewer's checks of show_checks.mjs on DIST served from 127.0.0.1, the
// file:// message, the picture's scale at four page sizes, the messages when
// the show cannot start, the shared ring under cross-origin isolation, and
// the renderer's memory over five replays (printed). Screenshots go to SHOTS.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from '../../tools/web/serve.mjs';
import { check, checkFileMessage, checkShow, framesKeepComing, sleep, waitFor } from './show_checks.mjs';

const [dist, shots] = process.argv.slice(2).map(p => resolve(p));
const Flags = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

function driver(page) {
  const lines = [];
  page.on('console', m => lines.push(m.type() + ': ' + m.text()));
  page.on('pageerror', e => lines.push('pageerror: ' + e.message));
  return {
    goto: url => page.goto(url),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    click: selector => page.click(selector),
    dblclick: selector => page.dblclick(selector),
    press: key => page.keyboard.press(key),
    screenshot: path => page.screenshot({ path }),
    console: () => lines,
    fullScreen: true,
  };
}

// Resident memory of the renderers of this browser's profile, MB.
function rendererMb(profile) {
  let total = 0;
  for (const pid of execFileSync('pgrep', ['-f', `type=renderer.*${profile}|${profile}.*type=renderer`],
    { encoding: 'utf8' }).split('\n').filter(Boolean)) {
    try {
      total += Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024;
    } catch {
      // gone meanwhile
    }
  }
  return total;
}

async function replays(page, d, profile) {
  const figures = [];
  for (let i = 0; i < 5; i++) {
    const showings = await d.evaluate(() => window.quillmoorStatus.showings);
    await d.click(showings ? '#again' : '#start');
    await waitFor(d, `replay ${i + 1} runs`, () => window.quillmoorStatus.state === 'running' &&
      window.quillmoorStatus.frames > 30, null, 30000);
    await sleep(1500);
    await d.press('Escape');
    await waitFor(d, `replay ${i + 1} ends`, () => window.quillmoorStatus.state === 'ended', null, 5000);
    await sleep(300);
    figures.push(rendererMb(profile).toFixed(0));
  }
  console.log(`renderer_rss_mb_after_each_of_five_replays=${figures.join(',')}`);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  await sleep(500);
  console.log(`renderer_rss_mb_after_collection=${rendererMb(profile).toFixed(0)}`);
}

// The page at four sizes: the canvas's whole multiple (nearest-sampled, at
// or above the picture's device size) and a screenshot of each to look at.
const Sizes = [
  { width: 800, height: 600, scale: 1, canvas: 1280 },
  { width: 1366, height: 768, scale: 1, canvas: 1280 },
  { width: 1920, height: 1080, scale: 1, canvas: 1920 },
  { width: 390, height: 844, scale: 3, canvas: 1280 },
];
async function checkSizes(browser, url) {
  for (const s of Sizes) {
    const context = await browser.newContext({ viewport: { width: s.width, height: s.height }, deviceScaleFactor: s.scale });
    const page = await context.newPage();
    const d = driver(page);
    await d.goto(url);
    await waitFor(d, `${s.width}x${s.height}: the start screen`,
      () => document.getElementById('start-text').textContent === 'click to start', null, 30000);
    // The flashing is announced where the viewer reads before clicking.
    const warned = await d.evaluate(() => {
      const w = document.getElementById('warning');
      const box = w.getBoundingClientRect();
      return w.offsetParent !== null && box.top >= 0 && box.bottom <= window.innerHeight && /flashing/.test(w.textContent);
    });
    check(warned, `${s.width}x${s.height}: the start screen announces the flashing, in view`);
    await d.click('#start');
    await waitFor(d, `${s.width}x${s.height}: frames`, () => window.quillmoorStatus.frames > 30, null, 30000);
    await d.evaluate(() => document.exitFullscreen().catch(() => {}));
    await sleep(300);
    const canvas = await d.evaluate(() => document.getElementById('screen').width);
    check(canvas === s.canvas, `${s.width}x${s.height} at ${s.scale}x: the frame drawn ${canvas / 640}x, then smoothed down`);
    await d.screenshot(join(shots, `size-${s.width}x${s.height}@${s.scale}x.png`));
    await context.close();
  }
}

// What keeps the show from starting, said on the page: a browser without
// WebAssembly, and a build served with a file missing.
const Failures = [
  { what: 'no WebAssembly', files: ['index.html', 'quillmoor.js', 'quillmoor.wasm'], noWasm: true, says: /no WebAssembly/ },
  { what: 'the wasm missing', files: ['index.html', 'quillmoor.js'], says: /could not load \(quillmoor\.wasm: 404/ },
  { what: 'the script missing', files: ['index.html'], says: /could not load \(quillmoor\.js\)/ },
];
async function checkFailures(browser) {
  for (const f of Failures) {
    const dir = mkdtempSync(join(tmpdir(), 'quillmoor-part-'));
    f.files.forEach(name => copyFileSync(join(dist, name), join(dir, name)));
    const server = await serve(dir);
    const context = await browser.newContext();
    try {
      const page = await context.newPage();
      if (f.noWasm)
        await page.addInitScript(() => { delete window.WebAssembly; });
      const d = driver(page);
      await d.goto(`http://127.0.0.1:${server.address().port}/`);
      const text = await waitFor(d, `${f.what}: a message on the page`, () => {
        const s = document.getElementById('start-text');
        return s.offsetParent !== null && document.getElementById('start').classList.contains('notice') && s.textContent;
      }, null, 10000);
      check(f.says.test(text), `${f.what}: "${text}"`);
      await d.screenshot(join(shots, `7-${f.what.replace(/ /g, '-')}.png`));
    } finally {
      await context.close();
      server.close();
      rmSync(dir, { recursive: true, force: true });
    }
  }
}

async function main() {
  mkdirSync(shots, { recursive: true });
  const server = await serve(dist);
  const isolated = await serve(dist, 0, { isolate: true });
  const profile = mkdtempSync(join(tmpdir(), 'quillmoor-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium', headless: true, args: Flags, viewport: { width: 960, height: 600 },
  });
  try {
    const page = context.pages()[0] || await context.newPage();
    const d = driver(page);
    await checkShow(d, { url: `http://127.0.0.1:${server.address().port}/`, shots });
    await checkFileMessage(d, pathToFileURL(join(dist, 'index.html')).href, shots);
    const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: Flags });
    await checkSizes(browser, `http://127.0.0.1:${server.address().port}/`);
    await checkFailures(browser);
    await browser.close();

    // Isolated, the ring is shared memory the worklet reads directly.
    const p2 = await context.newPage();
    const d2 = driver(p2);
    await d2.goto(`http://127.0.0.1:${isolated.address().port}/`);
    await waitFor(d2, 'isolated: the start screen', () => window.crossOriginIsolated &&
      document.getElementById('start-text').textContent === 'click to start', null, 30000);
    await replays(p2, d2, profile);
    await d2.click('#again');
    await waitFor(d2, 'isolated: the sound runs', () => QuillmoorAudio.stats.fed > 44100, null, 30000);
    await framesKeepComing(d2, 'isolated');
    const audio = await d2.evaluate(() => ({ ...QuillmoorAudio.stats, heard: QuillmoorAudio.heardMs() }));
    console.log(`isolated audio ${JSON.stringify(audio)}`);
    check(audio.ring === 'shared' && audio.peak > 0 && audio.heard > 500, 'isolated: the worklet reads a shared ring');
  } finally {
    await context.close();
    server.close();
    isolated.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

main().catch(e => {
  console.error(e.message);
  process.exit(1);
});
