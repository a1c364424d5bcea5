// The page around the browser build: the start screen, the canvas, the keys
// and the end screen. The show itself is the module; this only serves its
// device (platform/device_web.cpp) and starts a fresh module for each showing.
(function () {
  'use strict';
  const Period = 1000 / 60; // the show is written for 60 frames a second
  const stage = document.getElementById('stage');
  const screen = document.getElementById('screen');
  const startBox = document.getElementById('start');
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
  // Read by the browser test and useful in the console.
  const status = window.quillmoorStatus = {
    state: 'waiting', frames: 0, clickAt: 0, firstFrameAt: 0, exitStatus: -1, messages: [],
    audio: QuillmoorAudio.stats,
  };

  if (window.WebAssembly && WebAssembly.compileStreaming)
    compiled = WebAssembly.compileStreaming(fetch('quillmoor.wasm'));

  // Largest 4:3 box of the page; the canvas holds the frame at the largest
  // whole multiple, nearest-sampled, and the browser smooths the last step.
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
    const k = Math.max(1, Math.min(Math.floor(w * dpr / 640), Math.floor(h * dpr / 480)));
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

  function onKey(event) {
    const code = keyCode(event);
    if (!running || code < 0)
      return;
    event.preventDefault();
    if (!event.repeat)
      keys.push(code * 2 + (event.type === 'keydown' ? 1 : 0));
  }

  // A browser keeps Escape for leaving full screen: leaving it ends the show
  // as Escape does.
  function onFullscreenChange() {
    if (running && !document.fullscreenElement)
      keys.push(27 * 2 + 1, 27 * 2);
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

  function finish(exitStatus) {
    running = false;
    QuillmoorAudio.close();
    status.exitStatus = exitStatus;
    status.state = 'ended';
    screen.hidden = true;
    endBox.hidden = false;
    again.focus();
    if (navigator.keyboard && navigator.keyboard.unlock)
      navigator.keyboard.unlock();
    if (document.fullscreenElement)
      document.exitFullscreen().catch(() => {});
  }

  function enterFullScreen() {
    if (!stage.requestFullscreen)
      return;
    stage.requestFullscreen().then(() => {
      // Where the browser has it, Escape reaches the show in full screen too.
      if (navigator.keyboard && navigator.keyboard.lock)
        return navigator.keyboard.lock(['Escape']);
    }).catch(() => {});
  }

  function instantiateWasm(imports, done) {
    compiled.then(m => WebAssembly.instantiate(m, imports)).then(instance => done(instance));
    return {};
  }

  function begin() {
    if (running)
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
    status.clickAt = performance.now();
    startBox.textContent = 'loading';
    startBox.hidden = false;
    endBox.hidden = true;
    const options = {};
    options.print = text => console.log(text);
    options.printErr = text => console.warn(text);
    options.onAbort = what => {
      makeDevice(null).message('Error', String(what));
      finish(1);
    };
    if (compiled)
      options.instantiateWasm = instantiateWasm;
    options.page = makeDevice(options); // the factory makes options the module
    QuillmoorModule(options);
  }

  startBox.addEventListener('click', begin);
  again.addEventListener('click', begin);
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', onFullscreenChange);
  startBox.textContent = 'click to start';
  fit();
})();
