// web/audio.js on a browser whose sound output refuses 44100 Hz: the mixer's
// frames reach the output resampled, continuous across the output blocks.
// Runs under node with a stand-in AudioContext and module.
'use strict';
const assert = require('node:assert');
const test = require('node:test');

function setUp(outputRate) {
  let node = null;
  globalThis.window = {
    AudioContext: class {
      constructor() { this.sampleRate = outputRate; this.state = 'running'; this.destination = {}; }
      resume() {}
      createScriptProcessor() { return (node = { connect() {}, disconnect() {} }); }
    },
  };
  delete require.cache[require.resolve('../../web/audio.js')];
  const audio = require('../../web/audio.js');
  // The mixer's frame k: left k, right -k (a ramp in each channel).
  const heap = new ArrayBuffer(1 << 16);
  let next = 0;
  const module = {
    HEAP16: new Int16Array(heap),
    _malloc: () => 64,
    _free() {},
    _WebMix(pointer, frames) {
      for (let i = 0; i < frames; i++, next++) {
        module.HEAP16[pointer / 2 + 2 * i] = next;
        module.HEAP16[pointer / 2 + 2 * i + 1] = -next;
      }
    },
  };
  audio.prepare();
  assert.ok(audio.open(module, 44100));
  const block = frames => {
    const left = new Float32Array(frames), right = new Float32Array(frames);
    node.onaudioprocess({ outputBuffer: { length: frames, sampleRate: outputRate, getChannelData: c => (c ? right : left) } });
    return [left, right];
  };
  return { audio, block };
}

// Output frame j sits at source position j x 44100 / rate: on a ramp, the
// interpolated value is that position itself.
const cases = [
  { rate: 44100, blocks: [512, 512] },
  { rate: 48000, blocks: [2048, 2048, 1000, 3] },
  { rate: 22050, blocks: [2048, 777, 2048] },
];
for (const { rate, blocks } of cases) {
  test(`44100 Hz mix to a ${rate} Hz output`, () => {
    const { audio, block } = setUp(rate);
    let j = 0;
    for (const frames of blocks) {
      const [left, right] = block(frames);
      for (let i = 0; i < frames; i++, j++) {
        const position = (j * 44100) / rate;
        assert.ok(Math.abs(left[i] * 32768 - position) < 1e-3 * Math.max(1, position), `left ${j}: ${left[i] * 32768} vs ${position}`);
        assert.ok(Math.abs(right[i] * 32768 + position) < 1e-3 * Math.max(1, position), `right ${j}`);
      }
    }
    assert.strictEqual(audio.stats.rate, rate);
    audio.close();
  });
}
