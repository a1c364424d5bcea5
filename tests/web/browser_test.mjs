// The browser build in Debian's Chromium, headless, driven by playwright-core:
//
//   node tests/web/browser_test.mjs DIST SHOTS
//
// Loads DIST from a server on 127.0.0.1, clicks the start screen, and checks
// that the canvas is drawn and moves, that the sound output runs on our
// mixer's non-silent samples, that Space skips to the next slot's look, that
// Escape brings the end screen, and that the console stays free of errors.
// Screenshots go to SHOTS; the click-to-first-frame time is printed.
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from '../../tools/web/serve.mjs';

const [dist, shots] = process.argv.slice(2).map(p => resolve(p));
const Flags = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

function check(ok, what) {
  if (!ok)
    throw new Error('failed: ' + what);
  console.log('ok ' + what);
}

// What the canvas shows, at the frame's own 640 x 480 grid: a hash to see
// change, the share of grey pixels, the mean step between neighbours in a row
// (television static is grey and busy), and the brightest channel.
function look(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const k = canvas.width / 640;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let hash = 0, grey = 0, count = 0, busy = 0, steps = 0, max = 0;
    for (let y = 0; y < 480; y += 4) {
      let previous = -1;
      for (let x = 0; x < 640; x++) {
        const i = 4 * ((y * k) * canvas.width + x * k);
        const r = data[i], g = data[i + 1], b = data[i + 2];
        hash = (hash * 31 + r * 65536 + g * 256 + b) >>> 0;
        grey += r === g && g === b ? 1 : 0;
        max = Math.max(max, r, g, b);
        count++;
        if (previous >= 0) {
          busy += Math.abs(g - previous);
          steps++;
        }
        previous = g;
      }
    }
    return { hash, grey: grey / count, busy: busy / steps, max };
  });
}

const isStatic = l => l.grey > 0.99 && l.busy > 15;
const isColoured = l => l.grey < 0.5 && l.max > 0;

async function waitFor(page, what, test, timeoutMs) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const l = await look(page);
    if (test(l)) {
      console.log('ok ' + what);
      return l;
    }
    if (Date.now() > until)
      throw new Error(`failed: ${what} (last look ${JSON.stringify(l)})`);
    await page.waitForTimeout(50);
  }
}

async function main() {
  mkdirSync(shots, { recursive: true });
  const server = await serve(dist);
  const profile = mkdtempSync(join(tmpdir(), 'quillmoor-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium', headless: true, args: Flags, viewport: { width: 960, height: 600 },
  });
  const problems = [];
  try {
    const page = context.pages()[0] || await context.newPage();
    page.on('console', m => { if (m.type() === 'error') problems.push('console: ' + m.text()); });
    page.on('pageerror', e => problems.push('page: ' + e.message));
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => document.getElementById('start').textContent === 'click to start');
    await page.click('#start');
    await page.waitForFunction(() => window.quillmoorStatus.frames > 0, null, { timeout: 30000 });
    const first = await page.evaluate(() => window.quillmoorStatus.firstFrameAt - window.quillmoorStatus.clickAt);
    console.log(`click_to_first_frame_ms=${first.toFixed(0)}`);
    const intro = await look(page);
    check(intro.max > 0 && intro.grey < 0.9, 'the canvas shows the coloured disk intro');
    await page.screenshot({ path: join(shots, '1-disk-intro.png') });
    await waitFor(page, 'the picture moves', l => l.hash !== intro.hash, 5000);

    // Space ends the disk intro, then the loading phase, then the first slot;
    // the white flash and the black pause lead to the static.
    for (let i = 0; i < 3; i++) {
      await page.keyboard.press('Space');
      await page.waitForTimeout(600);
    }
    await waitFor(page, 'television static', isStatic, 30000);
    await page.screenshot({ path: join(shots, '2-static.png') });
    const audio = await page.evaluate(() => ({ state: QuillmoorAudio.state(), ...QuillmoorAudio.stats }));
    console.log(`audio ${JSON.stringify(audio)}`);
    check(audio.state === 'running', 'the AudioContext is running');
    check(audio.fed > 44100 && audio.peak > 1000, 'the mixer feeds it sound, not silence');

    // The static slot runs 13 s; Space skips it to the flash and the logo,
    // well before the static would end by itself.
    await page.keyboard.press('Space');
    await waitFor(page, 'Space skips the static to the coloured logo slot', l => !isStatic(l) && isColoured(l), 8000);
    await page.screenshot({ path: join(shots, '3-logo-after-space.png') });

    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.quillmoorStatus.state === 'ended', null, { timeout: 5000 });
    const end = await page.evaluate(() => ({
      shown: !document.getElementById('end').hidden, canvas: !document.getElementById('screen').hidden,
      again: document.getElementById('again').textContent, status: window.quillmoorStatus.exitStatus,
    }));
    check(end.shown && !end.canvas && end.again === 'play again' && end.status === 0,
      'Escape ends the show with status 0 and shows the end screen');
    await page.screenshot({ path: join(shots, '4-end.png') });
    check(problems.length === 0, 'no errors on the console' + (problems.length ? ': ' + problems.join('; ') : ''));
  } finally {
    await context.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

main().catch(e => {
  console.error(e.message);
  process.exit(1);
});
