// What a viewer does with the browser build, for any browser: a driver gives
// goto, evaluate, click, dblclick, press, screenshot, the console lines and
// whether the browser grants the page full screen (tests/web/browser_test.mjs
// drives Chromium, firefox_test.mjs Firefox).
import { join } from 'node:path';

export function check(ok, what) {
  if (!ok)
    throw new Error('failed: ' + what);
  console.log('ok ' + what);
}

export const sleep = ms => new Promise(done => setTimeout(done, ms));

// Polls `fn` in the page until it returns something truthy.
export async function waitFor(d, what, fn, arg, timeoutMs = 10000) {
  const until = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await d.evaluate(fn, arg);
    if (last) {
      console.log('ok ' + what);
      return last;
    }
    if (Date.now() > until)
      throw new Error(`failed: ${what} (last ${JSON.stringify(last)})`);
    await sleep(50);
  }
}

// What the canvas shows, at the frame's own 640 x 480 grid: a hash to see
// change, the share of grey pixels, the mean step between neighbours in a row
// (television static is grey and busy), and the brightest channel.
export function look(d) {
  return d.evaluate(() => {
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

export const isStatic = l => l.grey > 0.99 && l.busy > 15;
export const isColoured = l => l.grey < 0.5 && l.max > 0;

export async function waitForLook(d, what, test, timeoutMs) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const l = await look(d);
    if (test(l)) {
      console.log('ok ' + what);
      return l;
    }
    if (Date.now() > until)
      throw new Error(`failed: ${what} (last look ${JSON.stringify(l)})`);
    await sleep(50);
  }
}

const frames = d => d.evaluate(() => window.quillmoorStatus.frames);
const running = d => d.evaluate(() => window.quillmoorStatus.state === 'running');

// The show goes on: still running, and at least 20 new frames within 2 s.
export async function framesKeepComing(d, what) {
  const before = await frames(d);
  const until = Date.now() + 2000;
  let now = before;
  while (Date.now() < until && now < before + 20) {
    await sleep(100);
    now = await frames(d);
  }
  check(now >= before + 20 && await running(d), `${what}: frames keep coming (${now - before} new)`);
}

// The sound clock, sampled in the page: how far it moved in `ms`, and
// whether it ever went back.
function sampleClock(d, ms) {
  return d.evaluate(ms => new Promise(done => {
    const start = performance.now(), first = QuillmoorAudio.heardMs();
    let previous = first, back = false;
    const tick = () => {
      const now = QuillmoorAudio.heardMs();
      back = back || now < previous;
      previous = now;
      if (performance.now() - start < ms)
        setTimeout(tick, 7);
      else
        done({ moved: now - first, wall: performance.now() - start, back });
    };
    tick();
  }), ms);
}

async function checkClock(d) {
  const playing = await sampleClock(d, 1500);
  console.log(`sound clock while playing ${JSON.stringify(playing)}`);
  check(!playing.back && Math.abs(playing.moved - playing.wall) < 0.25 * playing.wall,
    'the sound clock follows the played sound, never going back');
  await d.evaluate(() => QuillmoorAudio.context().suspend());
  await sleep(300);
  const stalled = await sampleClock(d, 600);
  console.log(`sound clock with the output suspended ${JSON.stringify(stalled)}`);
  check(!stalled.back && stalled.moved === 0, 'the sound clock stands still while the output stalls');
  await d.evaluate(() => QuillmoorAudio.context().resume());
  const resumed = await sampleClock(d, 800);
  check(!resumed.back && resumed.moved > 400, `it moves on when the output does (${resumed.moved.toFixed(0)} ms in 800)`);
}

// The page's own icon, inline: one the browser cannot draw (an empty data:
// URL) sends Firefox to the server for /favicon.ico, which has none.
async function checkIcon(d) {
  const icon = await d.evaluate(() => new Promise(done => {
    const link = document.querySelector('link[rel~="icon"]');
    if (!link)
      return done({ href: null, width: 0 });
    const image = new Image();
    image.onload = () => done({ href: link.href.slice(0, 30), width: image.naturalWidth });
    image.onerror = () => done({ href: link.href.slice(0, 30), width: 0 });
    image.src = link.href;
  }));
  check(icon.width > 0 && /^data:image\//.test(icon.href), `the page's icon draws, inline (${icon.href})`);
}

// Start, sound, Space, full screen on demand and off, Escape, play again.
// `switchTabs` hides and shows the page again (Firefox leaves full screen then).
export async function checkShow(d, { url, shots, switchTabs = null }) {
  await d.goto(url);
  await waitFor(d, 'the start screen', () => document.getElementById('start-text').textContent === 'click to start',
    null, 30000);
  const hint = await d.evaluate(() => document.getElementById('hint').textContent);
  check(hint === 'F full screen · Space skip · Esc end', `the start screen's hint: "${hint}"`);
  await checkIcon(d);
  await d.screenshot(join(shots, '0-start.png'));
  await d.evaluate(() => {
    // Firefox logs no deprecation for it: count the nodes made instead.
    window.quillmoorScriptProcessors = 0;
    const make = BaseAudioContext.prototype.createScriptProcessor;
    BaseAudioContext.prototype.createScriptProcessor = function (...args) {
      window.quillmoorScriptProcessors++;
      return make.apply(this, args);
    };
    window.quillmoorFullScreenAsks = 0;
    const ask = Element.prototype.requestFullscreen;
    Element.prototype.requestFullscreen = function () {
      window.quillmoorFullScreenAsks++;
      return ask.call(this);
    };
  });
  await d.click('#start');
  await waitFor(d, 'start: the first frame', () => window.quillmoorStatus.frames > 0, null, 30000);
  const first = await d.evaluate(() => window.quillmoorStatus.firstFrameAt - window.quillmoorStatus.clickAt);
  console.log(`click_to_first_frame_ms=${first.toFixed(0)}`);
  if (d.fullScreen)
    await waitFor(d, 'the start click enters full screen', () => document.fullscreenElement !== null, null, 5000);
  const intro = await look(d);
  check(intro.max > 0 && intro.grey < 0.9, 'the canvas shows the coloured disk intro');
  await d.screenshot(join(shots, '1-disk-intro.png'));
  await waitForLook(d, 'the picture moves', l => l.hash !== intro.hash, 5000);

  // Space ends the disk intro, then the loading phase, then the first slot;
  // the white flash and the black pause lead to the static.
  for (let i = 0; i < 3; i++) {
    await d.press('Space');
    await sleep(600);
  }
  await waitForLook(d, 'television static', isStatic, 30000);
  await d.screenshot(join(shots, '2-static.png'));
  const audio = await d.evaluate(() => ({ state: QuillmoorAudio.state(), ...QuillmoorAudio.stats }));
  console.log(`audio ${JSON.stringify(audio)}`);
  check(audio.state === 'running', 'the AudioContext is running');
  check(audio.fed > 44100 && audio.peak > 1000, 'the mixer feeds it sound, not silence');
  check(audio.ring === 'posted', 'without cross-origin isolation the worklet gets posted chunks');
  // The static slot runs 13 s; Space skips it to the flash and the logo.
  await d.press('Space');
  await waitForLook(d, 'Space skips the static to the coloured logo slot', l => !isStatic(l) && isColoured(l), 8000);
  await d.screenshot(join(shots, '3-logo-after-space.png'));

  if (d.fullScreen) {
    await d.evaluate(() => document.exitFullscreen());
    await waitFor(d, 'document.exitFullscreen() leaves full screen', () => !document.fullscreenElement);
    await framesKeepComing(d, 'after leaving full screen');
    await d.press('f');
    await waitFor(d, 'F enters full screen', () => document.fullscreenElement !== null);
    await d.press('f');
    await waitFor(d, 'F again leaves it', () => !document.fullscreenElement);
    await framesKeepComing(d, 'after F twice');
    await d.dblclick('#screen');
    await waitFor(d, 'a double-click on the picture enters full screen', () => document.fullscreenElement !== null);
  } else {
    // The browser refuses full screen to a page it drives (Firefox: the
    // document never has focus); the page must still ask on F and on a
    // double-click, and a departure from full screen must not end the show.
    const asks = () => d.evaluate(() => window.quillmoorFullScreenAsks);
    const before = await asks();
    check(before >= 1, `the start click asked for full screen (${before})`);
    await d.press('f');
    await waitFor(d, 'F asks for full screen', n => window.quillmoorFullScreenAsks > n, before);
    await d.dblclick('#screen');
    await waitFor(d, 'a double-click on the picture asks for full screen', n => window.quillmoorFullScreenAsks > n + 1,
      before);
    await d.evaluate(() => document.dispatchEvent(new Event('fullscreenchange')));
    await framesKeepComing(d, 'after a departure from full screen');
  }
  if (switchTabs) {
    await d.evaluate(() => {
      window.quillmoorHidden = 0;
      document.addEventListener('visibilitychange', () => { window.quillmoorHidden += document.hidden ? 1 : 0; });
    });
    await switchTabs();
    check(await d.evaluate(() => window.quillmoorHidden) > 0, 'switching tabs hid the page');
    await waitFor(d, 'out of full screen', () => !document.fullscreenElement);
    await framesKeepComing(d, 'back from the other tab');
    if (d.fullScreen) {
      await d.dblclick('#screen');
      await waitFor(d, 'a double-click enters full screen again', () => document.fullscreenElement !== null);
    }
  }
  await checkClock(d);

  await d.press('Escape');
  await waitFor(d, 'Escape ends the show', () => window.quillmoorStatus.state === 'ended', null, 5000);
  const end = await d.evaluate(() => ({
    shown: !document.getElementById('end').hidden, canvas: !document.getElementById('screen').hidden,
    again: document.getElementById('again').textContent, status: window.quillmoorStatus.exitStatus,
  }));
  check(end.shown && !end.canvas && end.again === 'play again' && end.status === 0,
    'the end screen, status 0');
  await d.screenshot(join(shots, '4-end.png'));

  await d.click('#again');
  await waitFor(d, '"play again" starts a new showing', () => window.quillmoorStatus.state === 'running' &&
    window.quillmoorStatus.frames > 0 && window.quillmoorStatus.showings === 2, null, 30000);
  await framesKeepComing(d, 'the second showing');
  if (d.fullScreen) {
    await d.evaluate(() => document.exitFullscreen().catch(() => {}));
    await waitFor(d, 'out of full screen', () => !document.fullscreenElement);
  }
  await d.press('Escape');
  await waitFor(d, 'Escape in a window ends it', () => window.quillmoorStatus.state === 'ended', null, 5000);

  const lines = d.console();
  const processor = lines.filter(l => /ScriptProcessor/i.test(l));
  check(processor.length === 0, 'no ScriptProcessor warning' + (processor.length ? ': ' + processor.join('; ') : ''));
  const made = await d.evaluate(() => window.quillmoorScriptProcessors);
  check(made === 0, `no ScriptProcessorNode made (${made})`);
  const errors = lines.filter(l => /^(error|pageerror)/.test(l));
  check(errors.length === 0, 'no errors on the console' + (errors.length ? ': ' + errors.join('; ') : ''));
}

// index.html opened as a file says how to serve it instead of loading forever.
export async function checkFileMessage(d, fileUrl, shots) {
  await d.goto(fileUrl);
  const text = await waitFor(d, 'file://: a message on the page', () => {
    const s = document.getElementById('start-text');
    return s && s.offsetParent !== null && /served/.test(s.textContent) && s.textContent;
  }, null, 10000);
  check(/make web-serve/.test(text) && /static web server/.test(text), `it names both ways: "${text}"`);
  await d.screenshot(join(shots, '5-file-message.png'));
}
