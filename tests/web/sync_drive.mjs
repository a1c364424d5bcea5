// Plays the browser build for tests/web/sync_browser.bash in a headful
// browser on $DISPLAY, its sound going to $PULSE_SERVER:
//
//   node tests/web/sync_drive.mjs DIST [chromium|firefox]
//
// Clicks start, skips the disk intro and the loading phase with Space, stops
// the page's processes (SIGSTOP) for 3 s at about show time 5 s, then runs two
// busy loops until the sound is past the 53900 flash, and ends the show with Escape
// (SYNC_QUIET=1: no stop, no busy loops; SYNC_ISOLATE=1: cross-origin
// isolated, the ring in shared memory).
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { serve } from '../../tools/web/serve.mjs';
import { sleep, waitFor } from './show_checks.mjs';

const dist = resolve(process.argv[2]);
const browserName = process.argv[3] || 'chromium';
const Flags = ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--kiosk', '--window-position=0,0', '--window-size=640,480',
  '--autoplay-policy=no-user-gesture-required', '--disable-renderer-backgrounding'];

function pids(pattern) {
  return execFileSync('pgrep', ['-f', pattern], { encoding: 'utf8' }).split('\n').filter(Boolean).map(Number);
}

function children(pid) {
  try {
    return execFileSync('pgrep', ['-P', String(pid)], { encoding: 'utf8' }).split('\n').filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

// The processes that run the page: Chromium's renderers of this profile, or
// everything under Firefox's main process (its fork server starts the
// content and sound processes).
function renderers(profile, browserPid) {
  if (browserName === 'chromium')
    return pids(`type=renderer.*${profile}|${profile}.*type=renderer`);
  const all = [];
  for (let next = children(browserPid); next.length; next = next.flatMap(children))
    all.push(...next);
  return all;
}

// Full screen by the window itself (kiosk) at the screen's 640 x 480: the
// picture fills the screen whether or not the page's request is granted.
async function launch(profile) {
  if (browserName === 'chromium') {
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: '/usr/bin/chromium', headless: false, args: Flags, viewport: null,
    });
    const page = context.pages()[0] || await context.newPage();
    return { page, pid: 0, close: () => context.close() };
  }
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: false, userDataDir: profile,
    defaultViewport: null, args: ['--kiosk', '--width=640', '--height=480'], protocolTimeout: 60000,
    extraPrefsFirefox: { 'media.autoplay.default': 0, 'full-screen-api.allow-trusted-requests-only': false },
  });
  const page = (await browser.pages())[0] || await browser.newPage();
  return { page, pid: browser.process().pid, close: () => browser.close() };
}

async function main() {
  const server = await serve(dist, 0, { isolate: Boolean(process.env.SYNC_ISOLATE) });
  const profile = mkdtempSync(join(tmpdir(), `quillmoor-sync-${browserName}-`));
  const { page, pid, close } = await launch(profile);
  const busy = [];
  try {
    const d = { evaluate: (fn, arg) => page.evaluate(fn, arg) };
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await waitFor(d, 'the start screen', () => document.getElementById('start-text').textContent === 'click to start',
      null, 30000);
    await page.click('#start');
    await waitFor(d, 'the first frame', () => window.quillmoorStatus.frames > 10, null, 30000);
    await page.keyboard.press('Space'); // the disk intro
    await sleep(800);
    // The recording's clock is the wall clock: flashes before this moment
    // (the browser's window paints white before the page) are not the show's.
    console.log(`show_started_s=${Date.now() / 1000}`);
    await page.keyboard.press('Space'); // the loading phase: the show starts
    const showStart = await page.evaluate(() => QuillmoorAudio.heardMs());
    await sleep(5000);
    const stopped = process.env.SYNC_QUIET ? [] : renderers(profile, pid);
    for (const pid of stopped)
      process.kill(pid, 'SIGSTOP');
    console.log(`stopped renderers ${stopped.join(' ')} for 3 s`);
    await sleep(3000);
    for (const pid of stopped)
      process.kill(pid, 'SIGCONT');
    // In a session of their own, as a terminal's jobs run: the kernel's
    // autogroup scheduling gives each session one share, and loops started
    // in ours would share it with the X server and the recorder, starving
    // the measurement (the screen froze for seconds) rather than the browser,
    // which its launcher starts in a session of its own.
    // Each looks up now and then whether this script still runs, so a killed
    // test leaves no loop behind.
    const loop = 'while kill -0 $DRIVER 2>/dev/null; do i=0; while [ $i -lt 100000 ]; do i=$((i+1)); done; done';
    if (!process.env.SYNC_QUIET)
      busy.push(spawn('sh', ['-c', `(${loop}) & ${loop}`],
        { stdio: 'ignore', detached: true, env: { ...process.env, DRIVER: String(process.pid) } }));
    console.log('two busy loops');
    // Until the sound, which the show's clock follows, is past the 53900 flash.
    const until = Date.now() + 120000;
    while (Date.now() < until && await page.evaluate(() => QuillmoorAudio.heardMs()) < showStart + 55500)
      await sleep(500);
    const audio = await page.evaluate(() => ({ ...QuillmoorAudio.stats, heard: QuillmoorAudio.heardMs() }));
    console.log(`audio ${JSON.stringify(audio)}`);
    await page.keyboard.press('Escape');
    await sleep(500);
  } finally {
    busy.forEach(b => process.kill(-b.pid, 'SIGKILL')); // the session's group: both loops
    await close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

// Status 3: the browser stopped answering (a remote call timed out), which
// the caller tells apart from a show that failed.
main().catch(e => {
  console.error(e.message);
  process.exit(/timed out/i.test(e.message) ? 3 : 1);
});
