// The browser build in Debian's Firefox ESR, headless, driven by
// puppeteer-core over WebDriver BiDi (no browser download):
//
//   node tests/web/firefox_test.mjs DIST SHOTS
//
// The viewer's checks of show_checks.mjs, with a tab switch among them, and
// the file:// message. Sound goes to a PulseAudio server of the test's own;
// without one the page must say the sound is held back, and play on.
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from '../../tools/web/serve.mjs';
import { startPulse } from './pulse.mjs';
import { check, checkFileMessage, checkShow, framesKeepComing, sleep, waitFor } from './show_checks.mjs';

const [dist, shots] = process.argv.slice(2).map(p => resolve(p));

function driver(page) {
  const lines = [];
  page.on('console', m => lines.push(m.type() + ': ' + m.text()));
  page.on('pageerror', e => lines.push('pageerror: ' + e.message));
  return {
    goto: url => page.goto(url),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    click: selector => page.click(selector),
    dblclick: selector => page.click(selector, { count: 2 }),
    press: key => dispatchKey(page, key === 'f' ? 'KeyF' : key),
    screenshot: path => page.screenshot({ path }),
    console: () => lines,
    fullScreen: false,
  };
}

// Keys go in as the page's own events, which reach the same handler: BiDi's
// input is not a trusted event to Firefox either, and on a loaded machine
// its key action could hang for the protocol's three minutes, holding every
// later command (an evaluate, a screenshot) behind it.
async function dispatchKey(page, code) {
  await page.evaluate(code => {
    const key = code === 'KeyF' ? 'f' : code === 'Space' ? ' ' : code;
    for (const type of ['keydown', 'keyup'])
      window.dispatchEvent(new KeyboardEvent(type, { key, code, bubbles: true }));
  }, code);
}

async function launch(pulseServer, profile) {
  return puppeteer.launch({
    browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true, userDataDir: profile,
    defaultViewport: { width: 960, height: 600 },
    env: { ...process.env, PULSE_SERVER: pulseServer, MOZ_DISABLE_CONTENT_SANDBOX: '1' },
    extraPrefsFirefox: {
      'media.autoplay.default': 0,        // as a viewer's click allows it
      'full-screen-api.allow-trusted-requests-only': false, // BiDi's input is not "trusted" to Firefox
      'full-screen-api.transition-duration.enter': '0 0',
      'full-screen-api.transition-duration.leave': '0 0',
      'full-screen-api.warning.timeout': 0,
    },
  });
}

async function main() {
  mkdirSync(shots, { recursive: true });
  const server = await serve(dist);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const pulse = await startPulse();
  const profile = mkdtempSync(join(tmpdir(), 'quillmoor-firefox-'));
  let browser = null;
  try {
    browser = await launch(pulse.server, profile);
    const page = (await browser.pages())[0] || await browser.newPage();
    const d = driver(page);
    const switchTabs = async () => {
      const other = await browser.newPage();
      await other.bringToFront();
      await sleep(1000);
      await page.bringToFront();
      await other.close();
    };
    await checkShow(d, { url, shots, switchTabs });
    await checkFileMessage(d, pathToFileURL(join(dist, 'index.html')).href, shots);
    await browser.close();

    // No sound server: the output stays suspended, the page says so, the show plays on.
    browser = await launch(join(profile, 'no-such-socket'), profile + '-silent');
    const silent = driver((await browser.pages())[0] || await browser.newPage());
    await silent.goto(url);
    await waitFor(silent, 'silent: the start screen',
      () => document.getElementById('start-text').textContent === 'click to start', null, 30000);
    await silent.click('#start');
    await waitFor(silent, 'without a sound device the page says the sound is held back',
      () => !document.getElementById('sound').hidden && document.getElementById('sound').textContent, null, 10000);
    const state = await silent.evaluate(() => QuillmoorAudio.state());
    check(state !== 'running', `the output is ${state}`);
    await framesKeepComing(silent, 'silent');
    const heard = await silent.evaluate(() => QuillmoorAudio.heardMs());
    check(heard > 0, `the silent show's clock runs on (${heard.toFixed(0)} ms)`);
    await silent.screenshot(join(shots, '6-sound-held-back.png'));
  } finally {
    if (browser)
      await browser.close().catch(() => {});
    server.close();
    pulse.stop();
    rmSync(profile, { recursive: true, force: true });
    rmSync(profile + '-silent', { recursive: true, force: true });
  }
}

main().catch(e => {
  console.error(e.message);
  process.exit(1);
});
