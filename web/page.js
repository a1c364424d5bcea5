// The page around the browser build: the download and its bar, the start
// screen, the canvas, the keys and the buttons that stand in for them on a
// touch screen, and the end screen. The show itself is the module; this only
// serves its device (platform/device_web.cpp) and starts a fresh module for
// each showing.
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
  const progress = document.getElementById('progress');
  const progressText = document.getElementById('progress-text');
  const retry = document.getElementById('retry');
  const controls = document.getElementById('controls');
  const skipButton = document.getElementById('skip');
  const endButton = document.getElementById('end-show');
  const fullButton = document.getElementById('full');
  const turnHint = document.getElementById('turn');
  const ControlsShownMs = 4000; // long enough to read and reach, short enough not to sit on the picture
  const portrait = window.matchMedia('(orientation: portrait)');
  // A phone or tablet: its viewer has no keys, so the page names its buttons instead.
  const touch = window.matchMedia('(pointer: coarse)').matches ||
    ('ontouchstart' in window && !window.matchMedia('(pointer: fine)').matches);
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
  let controlsTimer = 0;   // the timeout that fades the controls
  let wakeLock = null;     // the screen's wake lock while the show runs, or its pending request
  // Read by the browser tests and useful in the console.
  const status = window.quillmoorStatus = {
    state: 'waiting', frames: 0, clickAt: 0, firstFrameAt: 0, exitStatus: -1, messages: [], notice: '',
    showings: 0, audio: QuillmoorAudio.stats, touch, load: { loaded: 0, total: 0 }, awake: false,
  };

  // A problem that stops the show from starting, on the start screen.
  function notice(text) {
    status.notice = text;
    status.state = 'failed';
    startText.textContent = text;
    startBox.classList.add('notice');
    hint.hidden = true;
    warning.hidden = true;
    progress.hidden = true;
    progressText.hidden = true;
    retry.hidden = true;
    startBox.hidden = false;
    endBox.hidden = true;
    screen.hidden = true;
  }

  // A failed download may go through on a second try: offer one in place.
  function loadFailed(what) {
    notice('Quillmoor could not load (' + what + '). Try again, or reload the page.');
    retry.hidden = false;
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

  // A key pressed and let go between two of the show's polls, which it reads
  // as a released key: Skip and End reach the show as Space and Escape do.
  function pressKey(code) {
    if (running)
      keys.push(code * 2 + 1, code * 2);
  }

  // The buttons for a viewer without keys sit faded and out of reach of the
  // finger until a tap on the picture shows them, so a stray touch never
  // skips; untouched for a while, they fade again.
  function revealControls() {
    if (!running || controls.hidden)
      return;
    controls.classList.add('shown');
    clearTimeout(controlsTimer);
    controlsTimer = setTimeout(fadeControls, ControlsShownMs);
  }

  function fadeControls() {
    clearTimeout(controlsTimer);
    controls.classList.remove('shown');
  }

  // A phone held upright shows the picture at a third of its height: say
  // so while the show is on the screen.
  function checkTurn() {
    turnHint.hidden = !(running && touch && !screen.hidden && portrait.matches);
  }

  // The screen stays on while the show runs, where the browser offers it. A
  // hidden page loses its lock, so it is asked for again on coming back.
  function keepScreenOn() {
    if (!running || wakeLock || !navigator.wakeLock || document.visibilityState !== 'visible')
      return;
    wakeLock = 'asking';
    navigator.wakeLock.request('screen').then(lock => {
      if (!running || wakeLock !== 'asking') {
        lock.release().catch(() => {});
        return;
      }
      wakeLock = lock;
      status.awake = true;
      lock.addEventListener('release', () => {
        if (wakeLock === lock) {
          wakeLock = null;
          status.awake = false;
        }
      });
    }, () => {
      if (wakeLock === 'asking')
        wakeLock = null;
    });
  }

  function letScreenSleep() {
    const lock = wakeLock;
    wakeLock = null;
    status.awake = false;
    if (lock && lock !== 'asking')
      lock.release().catch(() => {});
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
        controls.hidden = false;
        fit();
        checkTurn();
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

  // The showing's module, sound, buttons and locks let go.
  function stopShowing(exitStatus) {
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
    fadeControls();
    controls.hidden = true;
    letScreenSleep();
    status.exitStatus = exitStatus;
    screen.hidden = true;
    checkTurn();
    image = null;
    if (document.fullscreenElement)
      document.exitFullscreen().catch(() => {});
  }

  function finish(exitStatus) {
    stopShowing(exitStatus);
    status.state = 'ended';
    endBox.hidden = false;
    again.focus();
  }

  // A phone holds landscape in full screen where the browser lets a page
  // ask; desktops refuse, and some browsers throw rather than refuse.
  function holdLandscape() {
    const orientation = window.screen.orientation;
    if (!touch || !orientation || !orientation.lock)
      return;
    try {
      orientation.lock('landscape').catch(() => {});
    } catch (e) {
      // held upright, the page hints to turn the phone
    }
  }

  function enterFullScreen() {
    if (!stage.requestFullscreen)
      return;
    stage.requestFullscreen().then(() => {
      holdLandscape();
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

  // A download that failed is already on the start screen, with its retry.
  function instantiateWasm(imports, done) {
    compiled.then(m => WebAssembly.instantiate(m, imports)).then(instance => done(instance), e => {
      if (status.state !== 'failed')
        loadFailed('quillmoor.wasm: ' + e.message);
      stopShowing(1);
    });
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
    keepScreenOn();
  }

  function megabytes(bytes) {
    return (bytes / 1e6).toFixed(1);
  }

  // Bytes of the wasm loaded, of `total` (0: not known, the bar then runs
  // without an end).
  function showProgress(loaded, total) {
    status.load = { loaded, total };
    if (total > 0) {
      progress.max = total;
      progress.value = Math.min(loaded, total);
      progressText.textContent = megabytes(Math.min(loaded, total)) + ' of ' + megabytes(total) + ' MB';
    } else {
      progress.removeAttribute('value');
      progressText.textContent = megabytes(loaded) + ' MB';
    }
  }

  // The wasm's size in bytes as built, which tools/web/build.sh writes into
  // the page, or 0.
  function builtSize() {
    const meta = document.querySelector('meta[name="quillmoor-wasm-bytes"]');
    const bytes = meta ? Number(meta.content) : 0;
    return bytes > 0 ? bytes : 0;
  }

  // The bytes the body will yield. A compressed response's Content-Length
  // counts its compressed bytes, and a server compressing on the fly sends
  // none: then only the build knows.
  function expectedSize(response) {
    const length = Number(response.headers.get('Content-Length'));
    if (!response.headers.get('Content-Encoding') && length > 0)
      return length;
    return builtSize();
  }

  // The response's body, counted into the bar as it arrives. A broken
  // connection is told apart from a damaged file by `load.broken`.
  function countedBody(response, load) {
    const reader = response.body.getReader();
    const total = expectedSize(response);
    let loaded = 0;
    showProgress(0, total);
    return new ReadableStream({
      pull(controller) {
        return reader.read().then(({ done, value }) => {
          if (done) {
            controller.close();
            return;
          }
          loaded += value.byteLength;
          showProgress(loaded, total);
          controller.enqueue(value);
        }, e => {
          load.broken = 'the download broke off at ' + megabytes(loaded) + ' MB';
          controller.error(e);
        });
      },
      cancel(reason) {
        return reader.cancel(reason);
      },
    });
  }

  // Compiled as it downloads where the browser can. The counted body is
  // typed as wasm here, so a server that sends another type (which
  // compileStreaming refuses) still gets the streaming path.
  function compileResponse(response, load) {
    if (!response.body || typeof ReadableStream !== 'function')
      return response.arrayBuffer().then(bytes => WebAssembly.compile(bytes));
    const body = new Response(countedBody(response, load), { headers: { 'Content-Type': 'application/wasm' } });
    if (WebAssembly.compileStreaming)
      return WebAssembly.compileStreaming(body);
    return body.arrayBuffer().then(bytes => WebAssembly.compile(bytes));
  }

  // What a failed load says: the HTTP status, a broken connection, no
  // connection at all, or a file that is not a working wasm.
  function loadError(e, load) {
    if (load.status)
      return 'quillmoor.wasm: ' + load.status;
    if (load.broken)
      return 'quillmoor.wasm: ' + load.broken;
    if (!load.answered)
      return 'quillmoor.wasm: no answer from the server';
    if (e instanceof WebAssembly.CompileError)
      return 'quillmoor.wasm is damaged: ' + e.message;
    return 'quillmoor.wasm: ' + e.message;
  }

  function loadWasm() {
    const load = { answered: false, status: '', broken: '' };
    startText.textContent = 'loading';
    startBox.classList.remove('notice');
    status.state = 'waiting';
    status.notice = '';
    retry.hidden = true;
    hint.hidden = false;
    warning.hidden = false;
    progress.hidden = false;
    progressText.hidden = false;
    showProgress(0, builtSize());
    compiled = fetch('quillmoor.wasm').then(response => {
      load.answered = true;
      if (!response.ok) {
        load.status = response.status + ' ' + response.statusText;
        throw new Error(load.status);
      }
      return compileResponse(response, load);
    });
    compiled.then(() => {
      progress.hidden = true;
      progressText.hidden = true;
      if (status.state === 'waiting')
        startText.textContent = touch ? 'tap to start' : 'click to start';
    }, e => loadFailed(loadError(e, load)));
  }

  // Before anything loads: what would keep the show from starting at all.
  function startUp() {
    if (touch) {
      hint.textContent = 'Tap the picture for Skip · End · Full screen';
      soundBar.textContent = 'the browser holds the sound back: tap here to enable sound';
    }
    if (location.protocol === 'file:') {
      notice('This page must be served, not opened as a file: run "make web-serve", ' +
        'or serve this folder with any static web server, and open the address it prints.');
      return;
    }
    if (typeof WebAssembly !== 'object' || !WebAssembly.compile) {
      notice('This browser has no WebAssembly, which Quillmoor needs. Try a current Chromium or Firefox.');
      return;
    }
    loadWasm();
  }

  function listenToControls() {
    skipButton.addEventListener('click', () => {
      pressKey(32);
      revealControls();
    });
    endButton.addEventListener('click', () => pressKey(27));
    fullButton.addEventListener('click', () => {
      toggleFullScreen();
      revealControls();
    });
    fullButton.hidden = !document.fullscreenEnabled;
    controls.addEventListener('focusin', revealControls);
    // Only a tap on the picture or its bars shows them, never one on a button.
    stage.addEventListener('click', event => {
      if (event.target === screen || event.target === stage)
        revealControls();
    });
    document.addEventListener('fullscreenchange', () =>
      fullButton.setAttribute('aria-pressed', document.fullscreenElement ? 'true' : 'false'));
    if (portrait.addEventListener)
      portrait.addEventListener('change', checkTurn);
    else
      portrait.addListener(checkTurn);
  }

  startBox.addEventListener('click', begin);
  again.addEventListener('click', begin);
  retry.addEventListener('click', event => {
    event.stopPropagation(); // not a start click
    loadWasm();
  });
  soundBar.addEventListener('click', () => QuillmoorAudio.resume());
  stage.addEventListener('dblclick', event => {
    if (running && event.target === screen)
      toggleFullScreen();
  });
  listenToControls();
  document.addEventListener('visibilitychange', keepScreenOn);
  stage.addEventListener('pointerdown', () => QuillmoorAudio.resume());
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);
  window.addEventListener('resize', fit);
  startUp();
  fit();
})();
