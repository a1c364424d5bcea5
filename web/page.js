// The page around the browser build: the start screen, the canvas, the keys
// and the end screen. The show itself is the module; this only serves its
// device (platform/device_web.cpp) and starts a fresh module for each showing.
(function () {
  'use strict';
  const Period = 1000 / 60; // the show is written for 60 frames a second
  const MemoryPages = 2048; // the module's starting 128 MB, in 64 KB pages
  const stage = document.getElementById('stage');
  const screen = document.getElementById('screen');
  const startBox = document.getElementById('start');
  const startText = document.getElementById('start-text');
  const hint = document.getElementById('hint');
  const warning = document.getElementById('warning'); // read before the click that starts the show
  const soundBar = document.getElementById('sound');
  const endBox = document.getElementById('end');
  const messages = document.getElementById('messages');
  const again = document.getElementById('again');
  const frame = document.createElement('canvas'); // the 640 x 480 frame, 1:1
  frame.width = 640;
  frame.height = 480;
  const frameContext = frame.getContext('2d');
  const screenContext = screen.getContext('2d', { alpha: false });
  let image = null;        // ImageData the frames are copied into
  let keys = [];           // code x 2 + down, oldest first
  let running = false;     // a module is showing
  let nextDue = 0;         // ms: the display frame the next present waits for
  let compiled = null;     // the wasm, compiled while the start screen waits
  let memory = null;       // one module memory for every showing, cleared between them
  let used = 0;            // bytes of it the last showing reached (its heap's top)
  let module = null;       // the showing's module
  let soundCheck = 0;      // the interval that shows or hides the sound bar
  // Read by the browser tests and useful in the console.
  const status = window.quillmoorStatus = {
    state: 'waiting', frames: 0, clickAt: 0, firstFrameAt: 0, exitStatus: -1, messages: [], notice: '',
    showings: 0, audio: QuillmoorAudio.stats,
  };

  // A problem that stops the show from starting, on the start screen.
  function notice(text) {
    status.notice = text;
    status.state = 'failed';
    startText.textContent = text;
    startBox.classList.add('notice');
    hint.hidden = true;
    warning.hidden = true;
    startBox.hidden = false;
    endBox.hidden = true;
    screen.hidden = true;
  }

  function loadFailed(what) {
    notice('Quillmoor could not load (' + what + '). Reload the page to try again.');
  }

  // Largest 4:3 box of the page. The canvas holds the frame nearest-sampled
  // at the whole multiple at or just above the box's device pixels, and the
  // browser's smooth scaling takes it the last step down. Compared on
  // screenshots at 800x600, 1366x768, 1920x1080 and 390x844 at 3x: a
  // pixelated last step from the multiple below keeps edges hard but makes
  // pixels of two widths (1.25x to 1.83x here), which shows as uneven stairs
  // on thin diagonal lines and a beating dither; smoothing up from the
  // multiple below blurs every edge across two pixels; this way every pixel
  // is the same size and only its edge is shared with the next.
  function fit() {
    const width = stage.clientWidth, height = stage.clientHeight;
    let w = width, h = Math.floor(width * 3 / 4);
    if (h > height) {
      h = height;
      w = Math.floor(height * 4 / 3);
    }
    screen.style.width = w + 'px';
    screen.style.height = h + 'px';
    const dpr = window.devicePixelRatio || 1;
    const k = Math.max(1, Math.ceil(Math.min(w * dpr / 640, h * dpr / 480) - 1e-6));
    if (screen.width !== 640 * k) {
      screen.width = 640 * k;
      screen.height = 480 * k;
    }
    screenContext.imageSmoothingEnabled = false;
    screenContext.drawImage(frame, 0, 0, screen.width, screen.height);
  }

  function keyCode(event) {
    if (event.key === 'Escape')
      return 27;
    if (event.key === ' ')
      return 32;
    const c = event.key.length === 1 ? event.key.toLowerCase().charCodeAt(0) : -1;
    return c > 0 && c < 256 ? c : -1;
  }

  // Keys go to the show, except F, which is the page's: full screen on and off.
  // Escape ends the show whenever the page receives it.
  function onKey(event) {
    const code = keyCode(event);
    if (!running || code < 0 || event.ctrlKey || event.altKey || event.metaKey)
      return;
    event.preventDefault();
    QuillmoorAudio.resume();
    if (event.repeat)
      return;
    if (code === 102) {
      if (event.type === 'keydown')
        toggleFullScreen();
      return;
    }
    keys.push(code * 2 + (event.type === 'keydown' ? 1 : 0));
  }

  function waitForDisplayFrame() {
    return new Promise(resolve => {
      const tick = now => {
        // A faster display offers frames early: wait for the 60 Hz one.
        if (nextDue && now < nextDue - 2) {
          requestAnimationFrame(tick);
          return;
        }
        nextDue = nextDue && now - nextDue < 4 * Period ? nextDue + Period : now + Period;
        resolve();
      };
      requestAnimationFrame(tick);
    });
  }

  // What platform/device_web.cpp calls.
  function makeDevice(module) {
    return {
      openDisplay(title) {
        document.title = title;
        screen.hidden = false;
        startBox.hidden = true;
        fit();
        return true;
      },
      closeDisplay() {},
      present(pixels, width, height) {
        if (!image)
          image = new ImageData(width, height);
        image.data.set(pixels);
        frameContext.putImageData(image, 0, 0);
        screenContext.drawImage(frame, 0, 0, screen.width, screen.height);
        if (++status.frames === 1)
          status.firstFrameAt = performance.now();
        QuillmoorAudio.pump();
        return waitForDisplayFrame();
      },
      nextKey() {
        return keys.length ? keys.shift() : -1;
      },
      openAudio(rate) {
        return QuillmoorAudio.open(module, rate);
      },
      closeAudio() {
        QuillmoorAudio.close();
      },
      audioHeardMs() {
        return QuillmoorAudio.heardMs();
      },
      message(title, text) {
        status.messages.push(title + ': ' + text);
        const line = document.createElement('p');
        line.textContent = text;
        messages.appendChild(line);
        messages.hidden = false;
      },
      ended(exitStatus) {
        finish(exitStatus);
      },
    };
  }

  // The sound bar: shown while the browser holds the sound back (no
  // gesture it accepts yet, or no output device); a click on it asks again.
  function checkSound() {
    const off = running && QuillmoorAudio.state() !== 'running';
    soundBar.hidden = !off;
    status.soundOff = off;
  }

  function finish(exitStatus) {
    running = false;
    try {
      used = module && module.asm ? module._sbrk(0) >>> 0 : 0;
    } catch (e) {
      used = 0; // cleared whole next time
    }
    module = null;
    QuillmoorAudio.close();
    clearInterval(soundCheck);
    soundBar.hidden = true;
    status.exitStatus = exitStatus;
    status.state = 'ended';
    screen.hidden = true;
    endBox.hidden = false;
    again.focus();
    image = null;
    if (document.fullscreenElement)
      document.exitFullscreen().catch(() => {});
  }

  function enterFullScreen() {
    if (!stage.requestFullscreen)
      return;
    stage.requestFullscreen().then(() => {
      // Where the browser has it, Escape reaches the show in full screen too;
      // elsewhere the first Escape leaves full screen and the next one ends.
      if (navigator.keyboard && navigator.keyboard.lock)
        return navigator.keyboard.lock(['Escape']);
    }).catch(() => {});
  }

  // Leaving full screen, however it happens, leaves the show playing in the page.
  function toggleFullScreen() {
    if (document.fullscreenElement)
      document.exitFullscreen().catch(() => {});
    else
      enterFullScreen();
  }

  function instantiateWasm(imports, done) {
    compiled.then(m => WebAssembly.instantiate(m, imports)).then(instance => done(instance),
      e => { loadFailed('quillmoor.wasm: ' + e.message); finish(1); });
    return {};
  }

  // Each showing is a fresh module in the same memory: the last showing's
  // memory is reused rather than left to the collector. A module expects it
  // zeroed; only what the last one reached is cleared, so the untouched rest
  // costs the process nothing.
  function moduleMemory() {
    if (!memory)
      memory = new WebAssembly.Memory({ initial: MemoryPages, maximum: 32768 });
    else
      new Uint8Array(memory.buffer).fill(0, 0, used || undefined);
    return memory;
  }

  function begin() {
    if (running || status.state === 'failed')
      return;
    QuillmoorAudio.prepare();
    enterFullScreen();
    running = true;
    keys = [];
    nextDue = 0;
    image = null;
    messages.textContent = '';
    messages.hidden = true;
    status.messages = [];
    status.frames = 0;
    status.state = 'running';
    status.showings++;
    status.clickAt = performance.now();
    startText.textContent = 'loading';
    hint.hidden = true;
    warning.hidden = true;
    startBox.hidden = false;
    endBox.hidden = true;
    const options = { wasmMemory: moduleMemory(), instantiateWasm };
    options.print = text => console.log(text);
    options.printErr = text => console.warn(text);
    options.onAbort = what => {
      options.page.message('Error', String(what));
      finish(1);
    };
    options.page = makeDevice(options); // the factory makes options the module
    module = options;
    QuillmoorModule(options);
    soundCheck = setInterval(checkSound, 500);
  }

  // Before anything loads: what would keep the show from starting at all.
  function startUp() {
    if (location.protocol === 'file:') {
      notice('This page must be served, not opened as a file: run "make web-serve", ' +
        'or serve this folder with any static web server, and open the address it prints.');
      return;
    }
    if (typeof WebAssembly !== 'object' || !WebAssembly.compile) {
      notice('This browser has no WebAssembly, which Quillmoor needs. Try a current Chromium or Firefox.');
      return;
    }
    compiled = fetch('quillmoor.wasm').then(response => {
      if (!response.ok)
        throw new Error('quillmoor.wasm: ' + response.status + ' ' + response.statusText);
      if (WebAssembly.compileStreaming && response.headers.get('Content-Type') === 'application/wasm')
        return WebAssembly.compileStreaming(response);
      return response.arrayBuffer().then(bytes => WebAssembly.compile(bytes));
    });
    compiled.then(() => {
      if (status.state === 'waiting')
        startText.textContent = 'click to start';
    }, e => loadFailed(e.message));
  }

  startBox.addEventListener('click', begin);
  again.addEventListener('click', begin);
  soundBar.addEventListener('click', () => QuillmoorAudio.resume());
  stage.addEventListener('dblclick', event => {
    if (running && event.target === screen)
      toggleFullScreen();
  });
  stage.addEventListener('pointerdown', () => QuillmoorAudio.resume());
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);
  window.addEventListener('resize', fit);
  startUp();
  fit();
})();
