// WebAudio glue: the show's own mixer feeds an AudioWorklet through a ring.
//
// The module has no threads, so the mixer runs on the page's thread: a timer
// (and every report from the audio thread) tops the ring up to a short lead,
// whether or not a frame is being drawn; each presented frame does too, as a
// busy page's thread may run its frames ahead of its timers. With cross-origin isolation the ring
// is a SharedArrayBuffer both threads index; without it the mixed chunks are
// posted to the worklet, which queues them. The worklet reports, per block,
// how many mixed frames it has played; heardMs() turns that and the output's
// timestamp into the show's clock: the sound the listener hears now.
var QuillmoorAudio = (function () {
  'use strict';
  const LeadSeconds = 0.1;       // mixed ahead of the worklet at first while the page is shown
  const LeadStepSeconds = 0.05;  // added to it for each report of blocks that ran short
  const MostLeadSeconds = 0.5;   // the most it grows to on a busy machine
  const HiddenLeadSeconds = 1.0; // in a background tab, whose timers run about once a second
  const RingSeconds = 2;         // the shared ring's size, above the largest lead
  const PumpMs = 10;             // the timer's period
  const AheadCapMs = 100;        // past the output's last timestamp the clock stops: a stall
  const HistoryBlocks = 1024;    // worklet reports kept: about 3 s, well above any output latency
  const PictureLatencyMs = 50;   // a canvas drawn now is on the screen about three display frames later
  // What the output's timestamp leaves out of the sound's own delay: Chromium
  // reports the device's delay, short by about a frame; Firefox a fixed
  // figure, which its sound exceeds by 45 ms on a quiet machine and 80 on a
  // busy one. Measured from a recorded screen and sink (PulseAudio).
  const TimestampShortMs = /Firefox\//.test(typeof navigator === 'object' ? navigator.userAgent : '') ? 60 : 25;
  const ShownLatencyMs = PictureLatencyMs - TimestampShortMs; // the clock runs this far ahead of the timestamp
  let context = null;            // one for the page's life, made in the start click
  let ready = null;              // the worklet module's loading, from the same click
  let workletLoaded = false;     // ready has resolved
  let node = null;               // the worklet node, while the output runs for a module
  let module = null;             // the module whose mixer feeds it
  let sourceRate = 44100;        // the mixer's rate
  let timer = 0;                 // the pump's interval
  let mixBuffer = 0;             // int16 stereo in the module's memory
  let mixFrames = 0;             // frames mixBuffer holds
  let shared = null;             // { index: Int32Array [written, read], data: Float32Array, frames }
  let written = 0;               // output frames handed to the worklet
  let played = 0;                // output frames it reported played
  let history = { frame: [], played: [] }; // per block: context frame at its end, frames played by then
  let heardBaseMs = 0;           // sound heard before the worklet node started (the silent stretch)
  let silentSince = -1;          // performance.now() the silent stretch began, -1 while the worklet plays
  let silentMixed = 0;           // source frames mixed and dropped in the silent stretch
  let lastHeardMs = -1;          // the sound clock's last reading: it never goes back
  let leadSeconds = LeadSeconds; // the lead now: it grows while the worklet runs short
  let lastPump = 0;              // performance.now() of the last pump
  let left = new Float32Array(0), right = new Float32Array(0); // a rendered chunk, output rate
  const pending = { left: new Float32Array(0), right: new Float32Array(0), count: 0, pos: 0 };
  // Frames mixed, largest |sample|, output rate, how the ring is shared, blocks the worklet ran short,
  // the lead kept, the longest the page's thread left the ring alone (ms).
  const stats = { fed: 0, peak: 0, rate: 0, ring: 'none', underruns: 0, leadMs: 0, pumpGapMs: 0 };

  // The audio thread's side. It runs in the worklet's own scope, so it is
  // loaded from its source text and sees nothing of this file.
  function processorSource() {
    class QuillmoorOutput extends AudioWorkletProcessor {
      constructor(options) {
        super();
        const shared = options.processorOptions.shared;
        this.index = shared ? new Int32Array(shared, 0, 2) : null;
        this.data = shared ? new Float32Array(shared, 8) : null;
        this.chunks = [];   // posted chunks, oldest first
        this.offset = 0;    // frames of chunks[0] already played
        this.played = 0;
        this.underruns = 0;
        this.reports = [];
        this.stopped = false;
        this.port.onmessage = event => {
          if (event.data === 'stop')
            this.stopped = true;
          else
            this.chunks.push(event.data);
        };
      }
      fromRing(l, r) {
        const written = Atomics.load(this.index, 0), read = Atomics.load(this.index, 1);
        const frames = this.data.length / 2;
        const n = Math.min(l.length, written - read);
        for (let i = 0; i < n; i++) {
          const at = 2 * ((read + i) % frames);
          l[i] = this.data[at];
          r[i] = this.data[at + 1];
        }
        Atomics.store(this.index, 1, read + n);
        return n;
      }
      fromChunks(l, r) {
        let n = 0;
        while (n < l.length && this.chunks.length) {
          const chunk = this.chunks[0];
          const take = Math.min(l.length - n, chunk.length / 2 - this.offset);
          for (let i = 0; i < take; i++) {
            l[n + i] = chunk[2 * (this.offset + i)];
            r[n + i] = chunk[2 * (this.offset + i) + 1];
          }
          n += take;
          this.offset += take;
          if (this.offset * 2 >= chunk.length) {
            this.chunks.shift();
            this.offset = 0;
          }
        }
        return n;
      }
      process(inputs, outputs) {
        const l = outputs[0][0], r = outputs[0][1] || outputs[0][0];
        const n = this.index ? this.fromRing(l, r) : this.fromChunks(l, r);
        l.fill(0, n);
        r.fill(0, n);
        if (n < l.length && this.played > 0)
          this.underruns++;
        this.played += n;
        this.reports.push(currentFrame + l.length, this.played);
        if (this.reports.length >= 8) {
          this.port.postMessage({ reports: this.reports, underruns: this.underruns });
          this.reports = [];
        }
        return !this.stopped;
      }
    }
    registerProcessor('quillmoor-output', QuillmoorOutput);
  }

  // In the click: browsers start sound only after a gesture.
  function prepare() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context)
      return;
    if (!context) {
      // 'playback': the output's own buffer is sized for steady sound rather
      // than the least delay, so a busy machine does not break it up; the
      // clock takes that delay off.
      try {
        context = new Context({ sampleRate: 44100, latencyHint: 'playback' });
      } catch (e) {
        context = new Context({ latencyHint: 'playback' }); // its own rate: resampled below
      }
      if (context.audioWorklet) {
        const url = URL.createObjectURL(new Blob(['(' + processorSource + ')()'], { type: 'text/javascript' }));
        ready = context.audioWorklet.addModule(url).then(() => { workletLoaded = true; });
        ready.catch(e => console.warn('audio worklet: ' + e)).finally(() => URL.revokeObjectURL(url));
      }
    }
    resume();
    stats.rate = context.sampleRate;
  }

  function resume() {
    if (context && context.state !== 'running' && context.state !== 'closed')
      context.resume().catch(() => {});
  }

  // Mixes `frames` source frames into the module's memory; returns its int16 view.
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
    for (let i = 0; i < samples.length; i += 61)
      stats.peak = Math.max(stats.peak, Math.abs(samples[i]));
    return samples;
  }

  // Appends `frames` mixed frames to the pending source frames.
  function pull(frames) {
    const need = pending.count + frames;
    if (need > pending.left.length) {
      const l = new Float32Array(need * 2), r = new Float32Array(need * 2);
      l.set(pending.left.subarray(0, pending.count));
      r.set(pending.right.subarray(0, pending.count));
      pending.left = l;
      pending.right = r;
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
  function resample(l, r, ratio) {
    const n = l.length;
    const last = pending.pos + (n - 1) * ratio;
    const end = pending.pos + n * ratio;
    const want = Math.max(Math.floor(last) + 2, Math.floor(end) + 1);
    if (want > pending.count)
      pull(want - pending.count);
    const pl = pending.left, pr = pending.right;
    for (let i = 0; i < n; i++) {
      const p = pending.pos + i * ratio, k = Math.floor(p), f = p - k;
      l[i] = pl[k] + (pl[k + 1] - pl[k]) * f;
      r[i] = pr[k] + (pr[k + 1] - pr[k]) * f;
    }
    const drop = Math.floor(end);
    pl.copyWithin(0, drop, pending.count);
    pr.copyWithin(0, drop, pending.count);
    pending.count -= drop;
    pending.pos = end - drop;
  }

  // `frames` output frames of the mix into left and right.
  function render(frames) {
    if (left.length < frames) {
      left = new Float32Array(frames);
      right = new Float32Array(frames);
    }
    const l = left.subarray(0, frames), r = right.subarray(0, frames);
    if (context.sampleRate === sourceRate) {
      const samples = mix(frames);
      for (let i = 0; i < frames; i++) {
        l[i] = samples[2 * i] / 32768;
        r[i] = samples[2 * i + 1] / 32768;
      }
    } else {
      resample(l, r, sourceRate / context.sampleRate);
    }
    return [l, r];
  }

  function deliver(frames) {
    const [l, r] = render(frames);
    if (shared) {
      const size = shared.frames;
      for (let i = 0; i < frames; i++) {
        const at = 2 * ((written + i) % size);
        shared.data[at] = l[i];
        shared.data[at + 1] = r[i];
      }
      Atomics.store(shared.index, 0, written + frames);
    } else {
      const chunk = new Float32Array(2 * frames);
      for (let i = 0; i < frames; i++) {
        chunk[2 * i] = l[i];
        chunk[2 * i + 1] = r[i];
      }
      node.port.postMessage(chunk, [chunk.buffer]);
    }
    written += frames;
  }

  // The worklet node starts once the output runs; until then the mixer
  // advances with the monotonic clock and its sound is dropped, so the show
  // plays on, silent, where the browser holds the sound back.
  function startNode() {
    const isolated = window.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function';
    shared = null;
    let buffer = null;
    if (isolated) {
      const frames = Math.ceil(RingSeconds * context.sampleRate);
      buffer = new SharedArrayBuffer(8 + 8 * frames);
      shared = { index: new Int32Array(buffer, 0, 2), data: new Float32Array(buffer, 8), frames };
    }
    node = new AudioWorkletNode(context, 'quillmoor-output',
      { numberOfInputs: 0, outputChannelCount: [2], processorOptions: { shared: buffer } });
    node.port.onmessage = event => {
      const r = event.data.reports;
      if (!history.frame.length) {
        history.frame.push(r[0] - 128); // the first block's start: nothing played yet
        history.played.push(0);
      }
      for (let i = 0; i < r.length; i += 2) {
        history.frame.push(r[i]);
        history.played.push(r[i + 1]);
      }
      if (history.frame.length > 2 * HistoryBlocks) {
        history.frame.splice(0, HistoryBlocks);
        history.played.splice(0, HistoryBlocks);
      }
      played = r[r.length - 1];
      if (event.data.underruns > stats.underruns)
        leadSeconds = Math.min(MostLeadSeconds, leadSeconds + LeadStepSeconds);
      stats.underruns = event.data.underruns;
      stats.leadMs = Math.round(leadSeconds * 1000);
      pump();
    };
    node.connect(context.destination);
    stats.ring = isolated ? 'shared' : 'posted';
    heardBaseMs = silentHeardMs(performance.now());
    silentSince = -1;
    written = 0;
    played = 0;
    history = { frame: [], played: [] };
  }

  function silentHeardMs(now) {
    return silentSince < 0 ? heardBaseMs : heardBaseMs + (now - silentSince);
  }

  function pump() {
    if (!module)
      return;
    const now = performance.now();
    stats.pumpGapMs = Math.max(stats.pumpGapMs, Math.round(now - lastPump));
    lastPump = now;
    if (!node && context.state === 'running' && workletLoaded)
      startNode();
    if (!node) {
      const due = Math.floor((performance.now() - silentSince) * sourceRate / 1000) - silentMixed;
      if (due > 0) {
        silentMixed += due;
        mix(due);
      }
      return;
    }
    const lead = Math.ceil((document.hidden ? HiddenLeadSeconds : leadSeconds) * context.sampleRate);
    const queued = written - (shared ? Atomics.load(shared.index, 1) : played);
    if (queued < lead)
      deliver(Math.ceil((lead - queued) / 128) * 128);
  }

  // The context frame the listener hears now: the output's own timestamp,
  // carried forward with the monotonic clock, but not beyond AheadCapMs.
  function heardContextFrame(now) {
    const rate = context.sampleRate;
    const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    if (stamp && stamp.performanceTime > 0) {
      const ahead = Math.min(Math.max(now - stamp.performanceTime, 0), AheadCapMs);
      return (stamp.contextTime + ahead / 1000) * rate;
    }
    return (context.currentTime - (context.outputLatency || 0) - (context.baseLatency || 0)) * rate;
  }

  // Frames played by the time context frame `at` was made, from the reports:
  // within a block, its frames play from its start.
  function playedAt(at) {
    const f = history.frame, p = history.played;
    let hi = f.length;
    if (!hi || at <= f[0])
      return hi ? p[0] : 0;
    if (at >= f[hi - 1])
      return p[hi - 1];
    let lo = 0;
    while (hi - lo > 1) {
      const mid = (lo + hi) >> 1;
      if (f[mid] <= at)
        lo = mid;
      else
        hi = mid;
    }
    return p[lo] + Math.min(at - f[lo], p[lo + 1] - p[lo]);
  }

  // Milliseconds of mixed sound heard since open() when the frame drawn now
  // is on the screen, -1 when none is open.
  function heardMs() {
    if (!module)
      return -1;
    const now = performance.now();
    const ms = node ? heardBaseMs + playedAt(heardContextFrame(now)) * 1000 / context.sampleRate : silentHeardMs(now);
    lastHeardMs = Math.max(lastHeardMs, ms);
    return lastHeardMs + ShownLatencyMs;
  }

  function open(mod, rate) {
    if (!context || context.state === 'closed')
      return false;
    close();
    module = mod;
    sourceRate = rate;
    pending.count = 0;
    pending.pos = 0;
    heardBaseMs = 0;
    silentSince = performance.now();
    silentMixed = 0;
    lastHeardMs = -1;
    stats.ring = 'none';
    stats.underruns = 0;
    stats.pumpGapMs = 0;
    lastPump = performance.now();
    leadSeconds = LeadSeconds;
    stats.leadMs = Math.round(leadSeconds * 1000);
    timer = setInterval(pump, PumpMs);
    pump();
    return true;
  }

  function close() {
    if (timer)
      clearInterval(timer);
    if (node) {
      node.port.onmessage = null;
      node.port.postMessage('stop');
      node.disconnect();
    }
    if (module && mixBuffer)
      module._free(mixBuffer);
    timer = 0;
    node = null;
    shared = null;
    module = null;
    mixBuffer = 0;
    mixFrames = 0;
  }

  const state = () => (context ? context.state : 'none');
  return {
    prepare, resume, open, close, state, stats, heardMs, pump, resample, shownLatencyMs: ShownLatencyMs,
    context: () => context,
  };
})();
if (typeof module !== 'undefined' && module.exports)
  module.exports = QuillmoorAudio;
