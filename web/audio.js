// WebAudio glue: the show's own mixer fills the browser's sound output.
//
// A ScriptProcessorNode, not an AudioWorklet: without threads (and the
// cross-origin isolation headers that shared memory would need from every
// host) a worklet cannot call into the module, so the main thread would mix
// anyway and post each block across; the processor's callback runs on the
// main thread between the show's frames and calls the mixer directly, with
// one buffer of latency and no second file to load.
var QuillmoorAudio = (function () {
  'use strict';
  const BlockFrames = 2048; // per callback: about 46 ms at 44100 Hz
  let context = null;       // one for the page's life, made in the start click
  let node = null;          // the processor, while a module plays
  let module = null;        // the module whose mixer it pulls
  let sourceRate = 44100;   // the mixer's rate
  let mixBuffer = 0;        // int16 stereo in the module's memory
  let mixFrames = 0;        // frames mixBuffer holds
  const pending = { left: new Float32Array(0), right: new Float32Array(0), count: 0, pos: 0 };
  const stats = { fed: 0, peak: 0, rate: 0 }; // frames pulled, largest |sample|, context rate

  // In the click: browsers start sound only after a gesture.
  function prepare() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context)
      return;
    if (!context) {
      try {
        context = new Context({ sampleRate: 44100 });
      } catch (e) {
        context = new Context(); // its own rate: resampled below
      }
    }
    context.resume();
    stats.rate = context.sampleRate;
  }

  // Mixes `frames` frames into the module's memory; returns its int16 view.
  function mix(frames) {
    if (frames > mixFrames) {
      if (mixBuffer)
        module._free(mixBuffer);
      mixFrames = frames;
      mixBuffer = module._malloc(frames * 4);
    }
    module._WebMix(mixBuffer, frames);
    stats.fed += frames;
    const samples = new Int16Array(module.HEAP16.buffer, mixBuffer, frames * 2);
    for (let i = 0; i < samples.length; i++)
      stats.peak = Math.max(stats.peak, Math.abs(samples[i]));
    return samples;
  }

  // Appends `frames` mixed frames to the pending source frames.
  function pull(frames) {
    const need = pending.count + frames;
    if (need > pending.left.length) {
      const left = new Float32Array(need * 2), right = new Float32Array(need * 2);
      left.set(pending.left.subarray(0, pending.count));
      right.set(pending.right.subarray(0, pending.count));
      pending.left = left;
      pending.right = right;
    }
    const samples = mix(frames);
    for (let i = 0; i < frames; i++) {
      pending.left[pending.count + i] = samples[2 * i] / 32768;
      pending.right[pending.count + i] = samples[2 * i + 1] / 32768;
    }
    pending.count += frames;
  }

  // Fills the outputs at `ratio` source frames per output frame, linearly
  // interpolated; the fraction and the frames still needed carry over.
  function resample(left, right, ratio) {
    const n = left.length;
    const last = pending.pos + (n - 1) * ratio;
    const end = pending.pos + n * ratio;
    const want = Math.max(Math.floor(last) + 2, Math.floor(end) + 1);
    if (want > pending.count)
      pull(want - pending.count);
    const l = pending.left, r = pending.right;
    for (let i = 0; i < n; i++) {
      const p = pending.pos + i * ratio, k = Math.floor(p), f = p - k;
      left[i] = l[k] + (l[k + 1] - l[k]) * f;
      right[i] = r[k] + (r[k + 1] - r[k]) * f;
    }
    const drop = Math.floor(end);
    l.copyWithin(0, drop, pending.count);
    r.copyWithin(0, drop, pending.count);
    pending.count -= drop;
    pending.pos = end - drop;
  }

  function fill(event) {
    const out = event.outputBuffer;
    const left = out.getChannelData(0), right = out.getChannelData(1);
    if (!module)
      return;
    if (out.sampleRate === sourceRate) {
      const samples = mix(left.length);
      for (let i = 0; i < left.length; i++) {
        left[i] = samples[2 * i] / 32768;
        right[i] = samples[2 * i + 1] / 32768;
      }
    } else {
      resample(left, right, sourceRate / out.sampleRate);
    }
  }

  function open(mod, rate) {
    if (!context || context.state === 'closed')
      return false;
    close();
    module = mod;
    sourceRate = rate;
    pending.count = 0;
    pending.pos = 0;
    node = context.createScriptProcessor(BlockFrames, 0, 2);
    node.onaudioprocess = fill;
    node.connect(context.destination);
    return true;
  }

  function close() {
    if (node) {
      node.onaudioprocess = null;
      node.disconnect();
    }
    if (module && mixBuffer)
      module._free(mixBuffer);
    node = null;
    module = null;
    mixBuffer = 0;
    mixFrames = 0;
  }

  const state = () => (context ? context.state : 'none');
  return { prepare, open, close, state, stats, resample };
})();
if (typeof module !== 'undefined' && module.exports)
  module.exports = QuillmoorAudio;
