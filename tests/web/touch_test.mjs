// The browser build on a phone, by touch alone: Debian's Chromium, headless,
// emulating a 390x844 phone at 3x with touch, held upright and sideways.
//
//   node tests/web/touch_test.mjs DIST SHOTS
//
// Start, Skip (against what Space gives the show), Full screen, a stray tap,
// End and Play again, the start screen's words, the turn hint, landscape
// asked for in full screen, and the screen kept awake. Screenshots go to SHOTS.
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from '../../tools/web/serve.mjs';
import { check, isColoured, isStatic, sleep, waitFor, waitForLook } from './show_checks.mjs';

const [dist, shots] = process.argv.slice(2).map(p => resolve(p));
const Flags = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
const Phones = [
  { name: 'upright', viewport: { width: 390, height: 844 } },
  { name: 'sideways', viewport: { width: 844, height: 390 } },
];
const Space = [65, 64], Escape = [55, 54]; // key events as the show reads them: code x 2 + down

// Before the page's script: note each orientation lock asked for and each
// wake lock granted.
function watchLocks() {
  window.quillmoorOrientationLocks = [];
  const lock = ScreenOrientation.prototype.lock;
  ScreenOrientation.prototype.lock = function (orientation) {
    window.quillmoorOrientationLocks.push(orientation);
    return lock.call(this, orientation);
  };
  window.quillmoorWakeLocks = [];
  const request = WakeLock.prototype.request;
  WakeLock.prototype.request = function (type) {
    const asked = request.call(this, type);
    asked.then(l => window.quillmoorWakeLocks.push(l), () => {});
    return asked;
  };
}

// Every key event the show's module takes from the page, in order.
function watchKeys() {
  window.quillmoorKeysRead = [];
  const make = window.QuillmoorModule;
  window.QuillmoorModule = options => {
    const next = options.page.nextKey;
    options.page.nextKey = () => {
      const k = next();
      if (k >= 0)
        window.quillmoorKeysRead.push(k);
      return k;
    };
    return make(options);
  };
}

function driver(page) {
  const lines = [];
  page.on('console', m => lines.push(m.type() + ': ' + m.text()));
  page.on('pageerror', e => lines.push('pageerror: ' + e.message));
  return {
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    console: () => lines,
  };
}

const keysRead = d => d.evaluate(() => window.quillmoorKeysRead.slice());
const controlsShown = d => d.evaluate(() => document.getElementById('controls').classList.contains('shown'));

// The show has presented `count` more frames, so it has polled its keys since.
async function framesLater(d, count) {
  const now = await d.evaluate(() => window.quillmoorStatus.frames);
  await waitFor(d, `${count} more frames`, n => window.quillmoorStatus.frames >= n, now + count, 10000);
}

// A tap on the middle of the picture shows the buttons; then one is tapped.
async function tapButton(page, d, name) {
  if (!await controlsShown(d)) {
    const box = await page.locator('#screen').boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  }
  await page.getByRole('button', { name, exact: true }).tap();
}

async function checkStartScreen(page, d, phone) {
  const words = await waitFor(d, `${phone.name}: the start screen`, () => {
    const text = document.getElementById('start-text').textContent;
    return text !== 'loading' && { text, hint: document.getElementById('hint').textContent,
      warned: document.getElementById('warning').offsetParent !== null };
  }, null, 30000);
  check(words.text === 'tap to start', `${phone.name}: "${words.text}"`);
  check(/tap/i.test(words.hint) && /Skip/.test(words.hint) && /End/.test(words.hint) && !/Space|Esc/.test(words.hint),
    `${phone.name}: the hint names the buttons, not keys: "${words.hint}"`);
  check(words.warned, `${phone.name}: the flashing is announced`);
  check(await page.getByRole('button', { name: 'Skip' }).count() === 0, `${phone.name}: no Skip before the show`);
  await page.screenshot({ path: join(shots, `touch-${phone.name}-0-start.png`) });
}

// Started by a tap: full screen with landscape asked for, the screen kept
// awake, and the turn hint exactly while the page stands upright.
async function checkStarted(page, d, phone) {
  await page.locator('#start').tap();
  await waitFor(d, `${phone.name}: the show runs`, () => window.quillmoorStatus.frames > 10, null, 30000);
  await waitFor(d, `${phone.name}: full screen`, () => document.fullscreenElement !== null, null, 5000);
  await waitFor(d, `${phone.name}: the screen kept awake`, () => window.quillmoorStatus.awake, null, 5000);
  const locks = await d.evaluate(() => window.quillmoorOrientationLocks);
  check(locks.includes('landscape'), `${phone.name}: landscape asked for (${locks})`);
  const turn = await d.evaluate(() => ({ shown: !document.getElementById('turn').hidden,
    upright: window.innerHeight > window.innerWidth }));
  check(turn.shown === turn.upright, `${phone.name}: the turn hint ${turn.shown ? 'shown' : 'hidden'} ` +
    `with the page ${turn.upright ? 'upright' : 'sideways'}`);
  check(!await controlsShown(d), `${phone.name}: the buttons wait for a tap`);
}

// Skip gives the show what a released Space gives it, and skips as Space
// does: past both intro phases and the first part to the static, then past
// the static to the logo.
async function checkSkip(page, d, phone) {
  for (let i = 0; i < 3; i++) {
    await tapButton(page, d, 'Skip');
    await sleep(600);
  }
  const keys = await keysRead(d);
  check(JSON.stringify(keys) === JSON.stringify([...Space, ...Space, ...Space]),
    `${phone.name}: three Skips reach the show as three Spaces (${keys})`);
  await waitForLook(d, `${phone.name}: television static`, isStatic, 30000);
  await page.screenshot({ path: join(shots, `touch-${phone.name}-1-controls.png`) });
  await tapButton(page, d, 'Skip');
  await waitForLook(d, `${phone.name}: Skip skips the static to the coloured logo`, l => !isStatic(l) && isColoured(l), 8000);
}

// Full screen off and on again by its button, which says which it is.
async function checkFullScreenButton(page, d, phone) {
  for (const on of [false, true]) {
    await tapButton(page, d, 'Full screen');
    await waitFor(d, `${phone.name}: Full screen turns it ${on ? 'on' : 'off'}`,
      on => (document.fullscreenElement !== null) === on &&
        document.getElementById('full').getAttribute('aria-pressed') === String(on), on, 5000);
  }
}

// Once faded, the buttons take no touch: a tap where Skip sits shows them
// and gives the show nothing.
async function checkStrayTap(page, d, phone) {
  await waitFor(d, `${phone.name}: the buttons fade untouched`,
    () => !document.getElementById('controls').classList.contains('shown'), null, 10000);
  const before = await keysRead(d);
  const box = await page.getByRole('button', { name: 'Skip' }).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  check(await controlsShown(d), `${phone.name}: a tap where Skip sits shows the buttons`);
  await framesLater(d, 10);
  const after = await keysRead(d);
  check(after.length === before.length, `${phone.name}: and gives the show no key (${after.slice(before.length)})`);
}

async function checkEndAndAgain(page, d, phone) {
  await tapButton(page, d, 'End');
  await waitFor(d, `${phone.name}: End ends the show`, () => window.quillmoorStatus.state === 'ended', null, 5000);
  const end = await d.evaluate(() => ({ status: window.quillmoorStatus.exitStatus, last: window.quillmoorKeysRead.slice(-2),
    full: document.fullscreenElement !== null, locks: window.quillmoorWakeLocks.map(l => l.released) }));
  check(JSON.stringify(end.last) === JSON.stringify(Escape) && end.status === 0,
    `${phone.name}: as Escape does (${end.last}), status ${end.status}`);
  check(!end.full && end.locks.length > 0 && end.locks.every(r => r), `${phone.name}: out of full screen, ` +
    `the wake lock released (${end.locks})`);
  check(await page.getByRole('button', { name: 'Skip' }).count() === 0, `${phone.name}: no Skip after the show`);
  await page.screenshot({ path: join(shots, `touch-${phone.name}-2-end.png`) });
  await page.getByRole('button', { name: 'Play again' }).tap();
  await waitFor(d, `${phone.name}: Play again starts a second showing`, () => window.quillmoorStatus.showings === 2 &&
    window.quillmoorStatus.state === 'running' && window.quillmoorStatus.frames > 10, null, 30000);
  await page.screenshot({ path: join(shots, `touch-${phone.name}-3-again.png`) });
  await tapButton(page, d, 'End');
  await waitFor(d, `${phone.name}: End ends it too`, () => window.quillmoorStatus.state === 'ended', null, 5000);
}

async function checkPhone(browser, url, phone) {
  const context = await browser.newContext({ viewport: phone.viewport, deviceScaleFactor: 3, isMobile: true,
    hasTouch: true });
  try {
    const page = await context.newPage();
    await page.addInitScript(watchLocks);
    const d = driver(page);
    await page.goto(url);
    await d.evaluate(watchKeys);
    await checkStartScreen(page, d, phone);
    await checkStarted(page, d, phone);
    await checkSkip(page, d, phone);
    await checkFullScreenButton(page, d, phone);
    await checkStrayTap(page, d, phone);
    await checkEndAndAgain(page, d, phone);
    const errors = d.console().filter(l => /^(error|pageerror)/.test(l));
    check(errors.length === 0, `${phone.name}: no errors on the console` + (errors.length ? ': ' + errors.join('; ') : ''));
  } finally {
    await context.close();
  }
}

async function main() {
  mkdirSync(shots, { recursive: true });
  const server = await serve(dist);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: Flags });
  try {
    for (const phone of Phones)
      await checkPhone(browser, `http://127.0.0.1:${server.address().port}/`, phone);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch(e => {
  console.error(e.message);
  process.exit(1);
});
