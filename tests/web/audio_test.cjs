// web/audio.js under node with a stand-in AudioContext, worklet node and
// module: the chunks posted to the worklet carry the mixer's frames,
// resampled where the output refuses 44100 Hz and continuous across chunks;
// the sound clock reads the worklet's reports at the output's timestamp.
'use strict';
const assert = require('node:assert');
const test = require('node:test');

// A ramp mixer (frame k: left k, right -k), an output at `outputRate` whose
// timestamp the test sets, and a worklet node that keeps what is posted.
async function setUp(outputRate, state = 'running') {
  const clock = { now: 1000 };
  const output = { contextTime: 0, performanceTime: 0, state, posted: [], port: null };
  globalThis.performance = { now: () => clock.now };
  globalThis.document = { hidden: false };
  globalThis.setInterval = fn => { output.tick = fn; return 1; };
  globalThis.clearInterval = () => {};
  globalThis.AudioWorkletNode = class {
    constructor() {
      this.port = { postMessage: data => output.posted.push(data), onmessage: null };
      output.port = this.port;
    }
    connect() {}
    disconnect() {}
  };
  globalThis.window = {
    AudioContext: class {
      constructor() {
        this.sampleRate = outputRate;
        this.destination = {};
        this.audioWorklet = { addModule: () => Promise.resolve() };
      }
      get state() { return output.state; }
      resume() { return Promise.resolve(); }
      getOutputTimestamp() { return { contextTime: output.contextTime, performanceTime: output.performanceTime }; }
    },
  };
  delete require.cache[require.resolve('../../web/audio.js')];
  const audio = require('../../web/audio.js');
  const heap = new ArrayBuffer(1 << 20);
  let next = 0;
  const module = {
    HEAP16: new Int16Array(heap),
    _malloc: () => 64,
    _free() {},
    _WebMix(pointer, frames) {
      for (let i = 0; i < frames; i++, next++) {
        module.HEAP16[pointer / 2 + 2 * i] = next % 30000;
        module.HEAP16[pointer / 2 + 2 * i + 1] = -(next % 30000);
      }
    },
  };
  audio.prepare();
  await Promise.resolve();
  await Promise.resolve();
  assert.ok(audio.open(module, 44100));
  // The worklet played `blocks` more 128-frame blocks, `played` frames of them.
  let frame = 0, total = 0;
  const report = (blocks, played = blocks * 128) => {
    const reports = [];
    for (let b = 0; b < blocks; b++) {
      frame += 128;
      total += Math.min(128, Math.max(0, played - b * 128));
      reports.push(frame, total);
    }
    output.port.onmessage({ data: { reports, underruns: 0 } });
  };
  return { audio, clock, output, report, mixed: () => next };
}

const cases = [
  { rate: 44100, blocks: 40 },
  { rate: 48000, blocks: 55 },
  { rate: 22050, blocks: 30 },
];
for (const { rate, blocks } of cases) {
  test(`44100 Hz mix to a ${rate} Hz worklet, posted in chunks`, async () => {
    const { audio, output, report } = await setUp(rate);
    report(blocks);
    const chunks = output.posted.filter(p => p instanceof Float32Array);
    assert.ok(chunks.length >= 2, `${chunks.length} chunks`);
    let j = 0;
    for (const chunk of chunks)
      for (let i = 0; i < chunk.length; i += 2, j++) {
        const position = (j * 44100) / rate;
        assert.ok(Math.abs(chunk[i] * 32768 - position) < 1e-3 * Math.max(1, position), `left ${j}: ${chunk[i] * 32768}`);
        assert.ok(Math.abs(chunk[i + 1] * 32768 + position) < 1e-3 * Math.max(1, position), `right ${j}`);
      }
    // The lead is topped up to 0.1 s beyond what was played, no more.
    assert.ok(j >= blocks * 128 + 0.1 * rate && j < blocks * 128 + 0.1 * rate + 256, `${j} frames posted`);
    assert.strictEqual(audio.stats.ring, 'posted');
    audio.close();
  });
}

// Reports of 100 blocks played whole (12800 frames at 44100 Hz), then the
// listener's position set by the output's timestamp; heard ms expected (before the picture's latency is added).
const clockCases = [
  { what: 'the heard frame, not the played one', at: 8000, ms: (8000 / 44100) * 1000 },
  { what: 'interpolated from the timestamp on', at: 8000, later: 20, ms: (8000 / 44100) * 1000 + 20 },
  { what: 'stopped past the stall cap', at: 8000, later: 400, ms: (8000 / 44100) * 1000 + 100 },
  { what: 'never beyond what was played', at: 20000, ms: (12800 / 44100) * 1000 },
  { what: 'the silence of an underrun is not sound', at: 12800 + 128 * 50, underrun: 50, ms: (12800 / 44100) * 1000 },
];
for (const c of clockCases) {
  test(`sound clock: ${c.what}`, async () => {
    const { audio, clock, output, report } = await setUp(44100);
    report(100);
    if (c.underrun)
      report(c.underrun, 0);
    output.contextTime = c.at / 44100;
    output.performanceTime = clock.now;
    clock.now += c.later || 0;
    const ms = c.ms + audio.shownLatencyMs;
    assert.ok(Math.abs(audio.heardMs() - ms) < 0.01, `${audio.heardMs()} vs ${ms}`);
    audio.close();
  });
}

test('sound clock: never goes back, -1 once closed', async () => {
  const { audio, clock, output, report } = await setUp(44100);
  report(100);
  output.contextTime = 10000 / 44100;
  output.performanceTime = clock.now;
  const high = audio.heardMs();
  output.contextTime = 9000 / 44100;
  assert.strictEqual(audio.heardMs(), high);
  audio.close();
  assert.strictEqual(audio.heardMs(), -1);
});

test('an output the browser holds back: the mixer and the clock run on the monotonic clock', async () => {
  const { audio, clock, output, mixed } = await setUp(44100, 'suspended');
  clock.now += 500;
  output.tick();
  assert.strictEqual(mixed(), 22050, 'half a second mixed and dropped');
  assert.ok(Math.abs(audio.heardMs() - 500 - audio.shownLatencyMs) < 0.01);
  assert.strictEqual(audio.stats.ring, 'none');
  // Once the output runs, the worklet takes over from there.
  output.state = 'running';
  clock.now += 10;
  output.tick();
  assert.strictEqual(audio.stats.ring, 'posted');
  assert.ok(Math.abs(audio.heardMs() - 510 - audio.shownLatencyMs) < 0.01, `${audio.heardMs()}`);
  audio.close();
});

test('the lead grows while the worklet runs short, up to half a second', async () => {
  const { audio, output } = await setUp(44100);
  const queuedAfter = underruns => {
    output.posted.length = 0;
    output.port.onmessage({ data: { reports: [128, 128], underruns } });
    return audio.stats.leadMs;
  };
  assert.strictEqual(queuedAfter(0), 100);
  assert.strictEqual(queuedAfter(1), 150);
  assert.strictEqual(queuedAfter(1), 150, 'no new short blocks, no growth');
  for (let u = 2; u < 20; u++)
    queuedAfter(u);
  assert.strictEqual(audio.stats.leadMs, 500);
  audio.close();
});
