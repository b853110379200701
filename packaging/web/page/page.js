// The page around the demo: checks that the browser has what the demo needs, loads the program
// and the soundtrack behind a progress bar, starts the demo on Play (browsers let sound start
// only after a gesture), shows the end screen and any message, and offers tests a capture entry.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);

  // What tests and the curious can read: the state, the loaded bytes, the time to the first frame.
  const page = {
    state: 'loading', // loading, ready, running, ended, failed
    message: '',
    bytes: {},        // file name -> bytes received
    playClickedAt: 0,
    playToFirstFrameMs: null,
    running: null,    // the module of the run under way
    spare: null,      // a module ready for the next run (a promise)
    wasm: null,       // the compiled program, shared by every run
    music: null,
  };
  window.oskePage = page;

  function show(id, visible) { $(id).hidden = !visible; }

  function showMessage(text) {
    if (page.state === 'failed') return;
    page.state = 'failed';
    page.message = text;
    $('message-text').textContent = text;
    for (const id of ['start', 'end', 'fullscreen']) show(id, false);
    show('message', true);
  }
  page.showMessage = showMessage;

  function missingFeature() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function')
      return 'WebAssembly';
    let gl = null;
    try {
      gl = document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      gl = null;
    }
    if (!gl) return 'WebGL 2';
    const lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext(); // the probe's context is not kept
    return null;
  }

  // --- loading, with one bar for all the bytes ---
  const expected = {};
  function updateBar() {
    let total = 0, got = 0;
    for (const name in expected) {
      total += expected[name];
      got += Math.min(page.bytes[name] || 0, expected[name]);
    }
    const percent = total ? Math.floor((100 * got) / total) : 0;
    $('loading-bar').style.width = percent + '%';
    $('loading').setAttribute('aria-valuenow', String(percent));
  }

  async function fetchBytes(name, what) {
    let response;
    try {
      response = await fetch(name);
    } catch (e) {
      throw new Error(`${what} (${name}) could not be loaded: ${e.message}`);
    }
    if (!response.ok)
      throw new Error(`${what} (${name}) could not be loaded: the server answered ` +
                      `${response.status} ${response.statusText}.`);
    // A compressed answer's length is not the length of what it unpacks to.
    const declared = response.headers.get('Content-Encoding') ? 0 :
                     Number(response.headers.get('Content-Length')) || 0;
    expected[name] = declared;
    page.bytes[name] = 0;
    const chunks = [];
    const reader = response.body.getReader();
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        chunks.push(value);
        page.bytes[name] += value.length;
        updateBar();
      }
    } catch (e) {
      throw new Error(`${what} (${name}) arrived cut short ` +
                      `(${page.bytes[name]} of ${declared || '?'} bytes): ${e.message}`);
    }
    if (declared && page.bytes[name] < declared)
      throw new Error(`${what} (${name}) arrived cut short ` +
                      `(${page.bytes[name]} of ${declared} bytes).`);
    const bytes = new Uint8Array(page.bytes[name]);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  function loadScript(name) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = name;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`The program (${name}) could not be loaded.`));
      document.body.appendChild(script);
    });
  }

  async function load() {
    const [wasmBytes, music] = await Promise.all([
      fetchBytes('oske.wasm', 'The program'),
      fetchBytes('music.xm', 'The soundtrack'),
      loadScript('oske.js'),
    ]);
    if (typeof window.createOske !== 'function')
      throw new Error('The program (oske.js) arrived damaged or cut short.');
    try {
      page.wasm = await WebAssembly.compile(wasmBytes);
    } catch (e) {
      throw new Error(`The program (oske.wasm) is damaged or cut short: ${e.message}`);
    }
    page.music = music;
  }

  // --- one module per run: a run is a fresh program, as a process is on the desktop ---
  function freshCanvas() {
    const old = $('canvas');
    const canvas = document.createElement('canvas');
    canvas.id = 'canvas';
    canvas.tabIndex = -1;
    canvas.setAttribute('aria-label', 'The demo');
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    old.replaceWith(canvas);
    return canvas;
  }

  function newModule() {
    return new Promise((resolve, reject) => {
      const args = {
        noInitialRun: true,
        // Before the program's constructors read the environment: the test suite's hooks, by
        // URL (none is given in normal use).
        preRun: [(module) => {
          const last = params.get('test_last_frame_ms');
          if (last !== null) module.ENV.OSKE_TEST_LAST_FRAME_MS = last;
        }],
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(page.wasm, imports).then(
            (instance) => receive(instance),
            (e) => reject(new Error(`The program could not start: ${e.message}`)));
          return {};
        },
        locateFile: (name) => name,
        print: (text) => console.log(text),
        // Diagnostics of the libraries (SDL, libopenmpt); what fails reaches the page anyway.
        printErr: (text) => console.warn(text),
        onAbort: (what) => showMessage(`The demo stopped: ${what}`),
        oskeAnnounce: onMilestone,
        oskeShowError: showMessage,
      };
      window.createOske(args).then((module) => {
        module.FS.writeFile('/music.xm', page.music);
        resolve(module);
      }, reject);
    });
  }

  function prepareSpare() {
    page.spare = newModule();
    page.spare.catch((e) => showMessage(e.message));
  }

  function onMilestone(line) {
    if (line === 'running') {
      page.playToFirstFrameMs = performance.now() - page.playClickedAt;
      page.state = 'running';
    } else if (line === 'ended' && page.state === 'running') {
      page.state = 'ended';
      page.running = null;
      show('fullscreen', false);
      if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen();
      show('end', true);
      $('again').focus();
      prepareSpare();
    }
  }

  async function play() {
    if (page.state !== 'ready' && page.state !== 'ended') return;
    let module;
    try {
      module = await page.spare;
    } catch (e) {
      return; // already shown
    }
    page.spare = null;
    page.state = 'starting';
    page.playClickedAt = performance.now();
    page.playToFirstFrameMs = null;
    show('start', false);
    show('end', false);
    show('fullscreen', true);
    const canvas = freshCanvas();
    module.canvas = canvas;
    canvas.focus();
    page.running = module;
    page.state = 'running';
    try {
      module.callMain([]);
    } catch (e) {
      if (!(e instanceof module.ExitStatus)) showMessage(`The demo stopped: ${e.message || e}`);
    }
  }

  function toggleFullscreen() {
    const stage = $('stage');
    if (document.fullscreenElement || document.webkitFullscreenElement) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else {
      const request = stage.requestFullscreen || stage.webkitRequestFullscreen;
      if (request) {
        const asked = request.call(stage);
        if (asked && asked.catch) asked.catch(() => {});
      }
    }
  }

  // "f" belongs to the page (fullscreen of the whole stage); every other key goes on to the demo.
  window.addEventListener('keydown', (e) => {
    if (page.state === 'running' && (e.key === 'f' || e.key === 'F') && !e.repeat &&
        !e.ctrlKey && !e.altKey && !e.metaKey) {
      e.stopImmediatePropagation();
      e.preventDefault();
      toggleFullscreen();
    }
  }, true);
  $('fullscreen').addEventListener('click', () => {
    toggleFullscreen();
    $('canvas').focus();
  });
  $('play').addEventListener('click', play);
  $('again').addEventListener('click', play);

  // --- the capture entry: frames on the demo's virtual clock, as oske-capture --frames draws
  // them, as RGB rows from the top (base64) ---
  function base64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

  page.loaded = null;
  window.oskeCapture = async function (times, width = 1280, height = 720) {
    await page.loaded;
    if (page.state !== 'ready') throw new Error(page.message || `the page is ${page.state}`);
    page.state = 'capturing';
    show('start', false);
    document.body.classList.add('capture');
    const module = await page.spare;
    page.spare = null;
    module.canvas = freshCanvas();
    if (module._oske_capture_begin(width, height) !== 0)
      throw new Error(page.message || 'the capture could not start');
    const frames = [];
    try {
      for (const ms of times) {
        const at = module._oske_capture_frame(ms);
        if (!at) throw new Error(`frame ${ms} could not be drawn`);
        frames.push({ ms, rgb: base64(module.HEAPU8.subarray(at, at + width * height * 3)) });
      }
    } finally {
      module._oske_capture_end();
    }
    return { width, height, frames };
  };

  // --- start ---
  const missing = missingFeature();
  if (missing) {
    showMessage(`OSKE needs ${missing}, which this browser does not offer` +
                (missing === 'WebGL 2' ? ' (or has switched off).' : '.') +
                ' A current Chrome, Edge, Firefox or Safari plays it.');
    return;
  }
  page.loaded = load().then(() => {
    prepareSpare();
    return page.spare;
  }).then(() => {
    if (page.state !== 'loading') return;
    page.state = 'ready';
    $('status').textContent = 'Ready.';
    $('play').disabled = false;
    $('play').focus();
    const capture = params.get('capture');
    if (capture !== null)
      window.oskeCapture(capture.split(',').map(Number)).then(
        (result) => { window.oskeCaptureResult = result; },
        (e) => { window.oskeCaptureResult = { error: e.message }; });
  }, (e) => showMessage(e.message));
})();
