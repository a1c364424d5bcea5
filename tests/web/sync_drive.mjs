// Plays the browser build for tests/web/sync_chromium.bash in a headful
// Chromium on $DISPLAY, its sound going to $PULSE_SERVER:
//
//   node tests/web/sync_drive.mjs DIST
//
// Clicks start, skips the disk intro and the loading phase with Space, stops
// the page's renderer (SIGSTOP) for 3 s at about show time 5 s, then runs two
// busy loops until past the 53900 flash, and ends the show with Escape
// (SYNC_QUIET=1: no stop, no busy loops).
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from '../../tools/web/serve.mjs';
import { sleep, waitFor } from './show_checks.mjs';

const dist = resolve(process.argv[2]);
const Flags = ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--kiosk', '--window-position=0,0', '--window-size=640,480',
  '--autoplay-policy=no-user-gesture-required', '--disable-renderer-backgrounding'];

function renderers(profile) {
  const out = execFileSync('pgrep', ['-f', `type=renderer.*${profile}|${profile}.*type=renderer`], { encoding: 'utf8' });
  return out.split('\n').filter(Boolean).map(Number);
}

async function main() {
  const server = await serve(dist);
  const profile = mkdtempSync(join(tmpdir(), 'quillmoor-sync-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium', headless: false, args: Flags, viewport: null,
  });
  const busy = [];
  try {
    const page = context.pages()[0] || await context.newPage();
    const d = { evaluate: (fn, arg) => page.evaluate(fn, arg) };
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await waitFor(d, 'the start screen', () => document.getElementById('start-text').textContent === 'click to start',
      null, 30000);
    await page.click('#start');
    await waitFor(d, 'the first frame', () => window.quillmoorStatus.frames > 10, null, 30000);
    await page.keyboard.press('Space'); // the disk intro
    await sleep(800);
    await page.keyboard.press('Space'); // the loading phase: the show starts
    await sleep(5000);
    const stopped = process.env.SYNC_QUIET ? [] : renderers(profile);
    for (const pid of stopped)
      process.kill(pid, 'SIGSTOP');
    console.log(`stopped renderers ${stopped.join(' ')} for 3 s`);
    await sleep(3000);
    for (const pid of stopped)
      process.kill(pid, 'SIGCONT');
    for (let i = 0; i < (process.env.SYNC_QUIET ? 0 : 2); i++)
      busy.push(spawn('sh', ['-c', 'while :; do :; done'], { stdio: 'ignore' }));
    console.log('two busy loops');
    await sleep(53000);
    const audio = await page.evaluate(() => ({ ...QuillmoorAudio.stats, heard: QuillmoorAudio.heardMs() }));
    console.log(`audio ${JSON.stringify(audio)}`);
    await page.keyboard.press('Escape');
    await sleep(500);
  } finally {
    busy.forEach(b => b.kill());
    await context.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

main().catch(e => {
  console.error(e.message);
  process.exit(1);
});
