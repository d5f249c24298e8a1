// The page around the emulated screen, run before the module starts: the
// module's loading, the canvas the host draws on, the keys, clicks and taps
// as the PC's keys, the page's own shortcuts, fullscreen, screenshots, the
// text alternative that follows the screen, a phone's own keyboard at the
// DOS prompt, the embedded form with its poster and control bar, Restart,
// the look (sharp or a monitor's), a pause, a recording of the screen, the
// end of the run, and the page's state (<html data-state>) that its
// tests read.
(function () {
  'use strict';

  var CTRL_BREAK = 0x10000;  // web::kCtrlBreak
  var RESTART = 0x20000;     // web::kRestart
  var REDRAW = 0x30000;      // web::kRedraw
  var SPACE = 0x3920;        // the space bar's keyboard word
  var CLICK_DELAY_MS = 300;  // a second click within this is a double-click
  var KEY_BUFFER = 15;       // keys the PC keyboard's buffer holds
  var TEXT_COLUMNS = 80;
  var CONTROLS_MS = 2500;    // the control bar stays this long after the pointer moves

  var root = document.documentElement;
  var app = document.getElementById('app');
  var canvas = document.getElementById('canvas');
  var context = canvas.getContext('2d', { alpha: false });
  var statusLine = document.getElementById('status');
  var spoken = document.getElementById('spoken');
  var fullscreenButton = document.getElementById('fullscreen');
  var screenshotButton = document.getElementById('screenshot');
  var againButton = document.getElementById('again');
  var restartButton = document.getElementById('restart');
  var lookButton = document.getElementById('look');
  var pauseButton = document.getElementById('pause');
  var recordButton = document.getElementById('record');
  var playButton = document.getElementById('play');
  var typing = document.getElementById('typing');
  var endOverlay = document.getElementById('end');
  var endText = document.getElementById('end-text');
  var endAgainButton = document.getElementById('end-again');
  var embedded = root.classList.contains('embed');
  var withPoster = root.classList.contains('poster');

  var inputs = [];       // PC keyboard words and page requests, in order
  var keysWaiting = 0;   // of them keyboard words, at most KEY_BUFFER
  var waiter = null;     // the host's wait for input: { wakeUp, timer }
  var playing = true;    // a run is under way, not the DOS prompt after it
  var aspect = [1, 1];   // whole factors that make the screen 4:3
  var clickTimer = 0;
  var runtimeReady = false;  // the key table can be asked
  // Embedded, the run waits for a click, a tap or a key, unless told to
  // play at once.
  var started = !embedded || root.classList.contains('autoplay');
  var startWanted = false;
  // The look: index.html?look=crt starts with the monitor's.
  var crtLook = new URLSearchParams(location.search).get('look') === 'crt';
  // A pause stops the PC's clock: the page's time is the real one less
  // every pause, frames and wake-ups wait for the end of one, and so do
  // the keys typed meanwhile.
  var paused = false;
  var pausedAt = 0;
  var pausedTotal = 0;
  var heldFrames = [];
  var redrawWhilePaused = false;  // the look changed during a pause

  function setState(state, text) {
    root.dataset.state = state;
    statusLine.textContent = text;
  }

  // --- The module: compiled while it downloads where the page is served
  // (index.html starts it), else fetched whole, else (opened from disk,
  // where nothing can be fetched) from intro-wasm.js.
  function compileFromScript() {
    return new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      script.src = 'intro-wasm.js';
      script.onload = function () {
        var text = atob(window.introWasmBase64);
        var bytes = new Uint8Array(text.length);
        for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
        resolve(WebAssembly.compile(bytes));
      };
      script.onerror = reject;
      document.head.appendChild(script);
    });
  }
  function compileFetched() {
    return fetch('intro.wasm').then(function (response) {
      return response.ok ? response.arrayBuffer() : Promise.reject(new Error(response.statusText));
    }).then(function (bytes) { return WebAssembly.compile(bytes); });
  }
  function compiledModule() {
    if (location.protocol === 'file:') return compileFromScript();
    var streamed = window.introWasm || Promise.reject(new Error('no streaming compilation'));
    return streamed.catch(compileFetched).catch(compileFromScript);
  }
  // Instantiated at once, in the task that has the module: an
  // asynchronous instantiation waits for a task of its own, behind the
  // page's layout.
  Module.instantiateWasm = function (imports, done) {
    compiledModule().then(function (module) {
      done(new WebAssembly.Instance(module, imports), module);
    }).catch(function () {
      setState('failed', 'This browser could not load the page.');
    });
    return {};
  };
  Module.noInitialRun = true;
  Module.onRuntimeInitialized = function () {
    runtimeReady = true;
    useMadeIntro();
    if (started || startWanted) start();
    else if (withPoster) showPoster();
  };

  // The poster: the title picture as the run will show it, drawn from the
  // module's own copy before the PC starts.
  function showPoster() {
    var width = 320, height = 200;
    var from = Module._web_poster();
    canvas.width = width;
    canvas.height = height;
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, from, width * height * 4);
    context.putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
    aspect = [5, 6];
    root.dataset.poster = 'shown';
  }
  Module.onAbort = function () {
    setState('failed', 'This browser could not run the page.');
  };

  // The run begins: at once, or embedded on the first click or key.
  function start() {
    started = true;
    playButton.hidden = true;
    if (!runtimeReady) {
      startWanted = true;
      canvas.focus();
      return;
    }
    startWanted = false;
    if (crtLook) Module._web_set_look(1, lookWidth());
    callMain([]);
    // Focused once the first screen is drawn (callMain returns at the
    // program's first wait): focusing lays the page out.
    canvas.focus();
  }

  // A made intro's page: made-intro.js gives its INTRO.EXE, README.TXT and
  // DETAILS.TXT (base64), which the PC takes as soon as it is there, before
  // the poster and the run, and the words that describe its picture.
  function useMadeIntro() {
    var made = window.madeIntro;
    if (!made) return;
    var files = [made.exe, made.readme, made.details].map(function (text) {
      return Uint8Array.from(atob(text), function (c) { return c.charCodeAt(0); });
    });
    var total = files.reduce(function (sum, file) { return sum + file.length; }, 0);
    var at = Module._web_made_files(total);
    if (at === 0) return;
    files.forEach(function (file) {
      HEAPU8.set(file, at);
      at += file.length;
    });
    Module._web_use_made_intro(files[0].length, files[1].length, files[2].length);
  }

  // --- Input for the host. It goes on in the next animation frame, so that
  // what it draws is what that frame shows.
  function pageMs() {
    return (paused ? pausedAt : performance.now()) - pausedTotal;
  }

  function wake(evenPaused) {
    if (waiter === null || (paused && !evenPaused)) return;
    var w = waiter;
    waiter = null;
    clearTimeout(w.timer);
    requestAnimationFrame(function () { w.wakeUp(); });
  }

  function push(input) {
    inputs.push(input);
    wake();
  }

  // A key beyond the buffer's 15 is dropped, as a full PC keyboard buffer
  // drops it (without the beep), so that a flood of keys never piles up
  // ahead of the run.
  function pushKey(word) {
    if (keysWaiting >= KEY_BUFFER) return;
    ++keysWaiting;
    push(word);
  }

  // --- The text alternative: what the screen shows, said in the live
  // region. The text screens are read from the emulated PC's cells, code
  // page 437 turned into text; line and block drawing characters are
  // pictures, not words, and read as spaces.
  var CP437_HIGH = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»' +
    '░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀' +
    'αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
  // A made intro's page says what its maker wrote about its picture.
  var PICTURE = 'Title picture: ' + (window.madeIntro ? window.madeIntro.picture :
    'the words ON THE TIDE in big capitals, ON THE in shining ' +
    'silver-blue and TIDE in red, running down a corridor of purple brick walls that meet ' +
    'far away; signed Tavik in the lower right corner.');

  function textLines() {
    var rows = Module._web_text_rows();
    var cells = HEAPU8.subarray(Module._web_text_cells(), Module._web_text_cells() + rows * TEXT_COLUMNS * 2);
    var lines = [];
    for (var row = 0; row < rows; ++row) {
      var line = '';
      for (var column = 0; column < TEXT_COLUMNS; ++column) {
        var c = cells[2 * (row * TEXT_COLUMNS + column)];
        line += c < 0x20 || c === 0x7F ? ' ' : c < 0x80 ? String.fromCharCode(c) : CP437_HIGH[c - 0x80];
      }
      line = line.replace(/[\u2500-\u25ff\u00a0]/g, ' ').replace(/\s+/g, ' ').trim();
      if (line !== '') lines.push(line);
    }
    return { rows: rows, lines: lines };
  }

  function say(lines) {
    spoken.textContent = '';
    lines.forEach(function (line) {
      var p = document.createElement('p');
      p.textContent = line;
      spoken.appendChild(p);
    });
  }

  function describeScreen(after) {
    var text = textLines();
    var lines;
    if (text.rows === 0) {
      lines = [PICTURE];
    } else if (text.rows === 50) {
      lines = ['Credits:'].concat(text.lines);
    } else {
      lines = ['DOS prompt:'].concat(text.lines);
    }
    say(after ? lines.concat(after) : lines);
  }

  // At the DOS prompt after a run the region follows what is typed there
  // and what the commands write: the text screen is looked at every half
  // second, and said once it has stayed the same for one look.
  var SETTLE_MS = 500;
  var promptTimer = 0;
  var saidPrompt = '';
  function followPrompt() {
    var seen = saidPrompt;
    clearInterval(promptTimer);
    promptTimer = setInterval(function () {
      if (playing) {
        clearInterval(promptTimer);
        return;
      }
      var text = textLines();
      if (text.rows === 0) return;  // INTRO typed again: the picture is coming
      var lines = text.lines;
      var now = lines.join('\n');
      if (now === seen && now !== saidPrompt) {
        saidPrompt = now;
        say(['DOS prompt:'].concat(lines));
      }
      seen = now;
    }, SETTLE_MS);
  }

  // --- The host's side of the page (web_imports.js).
  function armWaiter() {
    if (inputs.length > 0) {
      wake();
    } else if (waiter.wakeAtMs >= 0 && !paused) {
      waiter.timer = setTimeout(wake, Math.max(0, waiter.wakeAtMs - pageMs()));
    }
  }

  Module.page = {
    realMs: pageMs,
    nextFrame: function (wakeUp) {
      if (paused) heldFrames.push(wakeUp);
      else requestAnimationFrame(function () { wakeUp(); });
    },
    awaitInput: function (wakeAtMs, wakeUp) {
      waiter = { wakeUp: wakeUp, timer: 0, wakeAtMs: wakeAtMs };
      armWaiter();
    },
    takeInput: function () {
      if (paused && redrawWhilePaused) {
        redrawWhilePaused = false;
        return REDRAW;
      }
      if (inputs.length === 0 || paused) return -1;
      var input = inputs.shift();
      if (input <= 0xFFFF) --keysWaiting;
      return input;
    },
    present: function (pixels, width, height, scaleX, scaleY) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      var data = new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length);
      context.putImageData(new ImageData(data, width, height), 0, 0);
      aspect = [scaleX, scaleY];
      if (root.dataset.state === 'loading' || root.dataset.state === 'embed') {
        if (root.dataset.firstFrameMs === undefined) root.dataset.firstFrameMs = performance.now().toFixed(1);
        setState('running', '');
        describeScreen();
        // Focused only now: focusing lays the page out, which would hold up
        // the first frame by as long.
        if (!embedded) canvas.focus();
      }
    },
    keyWait: function (ordinal) {
      playing = true;
      againButton.hidden = true;
      endOverlay.hidden = true;
      // The phone's keyboard, brought up at the prompt, gives the screen
      // back: the wait takes a tap.
      if (document.activeElement === typing) canvas.focus();
      setState('wait' + ordinal, touchScreen() ? 'Tap the screen to go on' : 'Press any key, or click or tap the screen');
      describeScreen();
    },
    runEnded: function (exitCode) {
      playing = false;
      var message = 'The program ended with exit code ' + exitCode + '.';
      root.dataset.exitCode = String(exitCode);
      // A touch screen is told how to bring up its keyboard for the prompt.
      setState('ended', touchScreen() ? message + ' Tap the screen to type at the DOS prompt.' : message);
      describeScreen([message]);
      saidPrompt = textLines().lines.join('\n');
      followPrompt();
      if (embedded) {
        // A visitor's words: the DOS prompt and its exit code are the PC's.
        endText.textContent = exitCode === 0 ? 'The end.' : 'Stopped.';
        endOverlay.hidden = false;
        endAgainButton.focus();
      } else {
        // The screen keeps the focus: its keys are the DOS prompt's now.
        againButton.hidden = false;
      }
    },
  };

  function keyDelivered() {
    if (root.dataset.state !== 'ended' && !paused) setState('running', '');
  }

  // Asks the module's key table directly: it may be called while the
  // program is set aside in a wait (ccall would then wait for the program
  // to finish). The strings go on the module's stack for the call.
  function pcKeyWord(code, key, modifiers) {
    var stack = stackSave();
    try {
      var codeBytes = stackAlloc(code.length * 4 + 1);
      stringToUTF8(code, codeBytes, code.length * 4 + 1);
      var keyBytes = stackAlloc(key.length * 4 + 1);
      stringToUTF8(key, keyBytes, key.length * 4 + 1);
      return Module._web_key_word(codeBytes, keyBytes, modifiers);
    } finally {
      stackRestore(stack);
    }
  }

  // --- The page's own keys, wherever the focus is: F11 fullscreen, Alt+P
  // Play again, Alt+S Screenshot, Alt+M the focus out of the screen to the
  // buttons (Tab and Enter then work them; Shift+Tab from the first one
  // comes back to the screen).
  function firstButton() {
    var buttons = [embedded ? endAgainButton : againButton, screenshotButton, fullscreenButton, lookButton,
      pauseButton, recordButton, restartButton];
    for (var i = 0; i < buttons.length; ++i) {
      if (!buttons[i].hidden && buttons[i].offsetParent !== null) return buttons[i];
    }
    return null;
  }
  var shortcuts = {
    KeyL: function () { toggleLook(); },
    KeyV: function () { if (!recordButton.hidden) toggleRecording(); },
    Pause: function () { togglePause(); },
    KeyP: function () { if (!playing) playAgain(); },
    KeyS: function () { saveScreenshot(); },
    KeyM: function () { var button = firstButton(); if (button !== null) button.focus(); },
    KeyR: function () { restart(); },
  };
  var modifierCodes = /^(Shift|Control|Alt|Meta|CapsLock|NumLock|Tab)/;

  // Keys the PC takes go to it, while its screen has the focus, in the run
  // and at the DOS prompt after it, and nowhere else; all others (Ctrl, Alt
  // and Meta shortcuts, F12) are left to the browser.
  window.addEventListener('keydown', function (event) {
    var plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    if (event.code === 'F11' && plain) {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    if (event.altKey && !event.ctrlKey && !event.metaKey && !event.shiftKey &&
        Object.prototype.hasOwnProperty.call(shortcuts, event.code)) {
      event.preventDefault();
      shortcuts[event.code]();
      return;
    }
    if (!started) {
      if (plain && !modifierCodes.test(event.code)) {
        event.preventDefault();
        start();
      }
      return;
    }
    var typed = document.activeElement === typing;
    if (event.isComposing || !runtimeReady || (document.activeElement !== canvas && !typed)) return;
    var code = event.code || '';
    // A phone's keyboard names no key position for its Enter and Backspace.
    if (typed && code === '' && (event.key === 'Enter' || event.key === 'Backspace')) code = event.key;
    var modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
      (event.metaKey ? 8 : 0) | (event.getModifierState('CapsLock') ? 16 : 0) |
      (event.getModifierState('NumLock') ? 32 : 0);
    var word = pcKeyWord(code, event.key || '', modifiers);
    if (word === 0) return;
    event.preventDefault();
    if (word === CTRL_BREAK) push(word); else pushKey(word);
    keyDelivered();
  }, true);

  // A click or a tap is the space bar; two in quick succession are a
  // double-click, which toggles fullscreen and types nothing. Embedded, the
  // first click starts the run.
  canvas.addEventListener('click', function (event) {
    if (!started) {
      start();
      return;
    }
    // At the DOS prompt a tap brings up the phone's keyboard (the focus
    // must move while the tap is being handled, or the phone shows none).
    if (!playing && event.pointerType === 'touch') {
      typing.focus({ preventScroll: true });
      return;
    }
    clearTimeout(clickTimer);
    if (event.detail > 1) return;
    clickTimer = setTimeout(function () {
      pushKey(SPACE);
      keyDelivered();
    }, CLICK_DELAY_MS);
  });
  canvas.addEventListener('dblclick', function (event) {
    event.preventDefault();
    clearTimeout(clickTimer);
    if (started) toggleFullscreen();
  });
  playButton.addEventListener('click', start);

  // A button clicked with the pointer gives the focus back to the screen,
  // so that the next key is the PC's; one worked from the keyboard keeps it.
  function onButton(button, action) {
    button.addEventListener('click', function (event) {
      action();
      if (event.detail > 0) canvas.focus();
    });
  }

  // --- Fullscreen: the screen and its bar, so that the buttons stay within
  // reach; a phone is asked to turn to landscape where it lets a page ask.
  var fullscreenElement = function () {
    return document.fullscreenElement || document.webkitFullscreenElement || null;
  };
  function lockLandscape() {
    if (window.matchMedia('(pointer: coarse)').matches && screen.orientation && screen.orientation.lock) {
      screen.orientation.lock('landscape').catch(function () {});
    }
  }
  function toggleFullscreen() {
    if (fullscreenElement() !== null) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else if (app.requestFullscreen) {
      app.requestFullscreen().then(lockLandscape).catch(function () {});
    } else if (app.webkitRequestFullscreen) {
      app.webkitRequestFullscreen();
      lockLandscape();
    }
  }
  function showFullscreenState() {
    var label = fullscreenElement() !== null ? 'Exit fullscreen' : 'Fullscreen';
    fullscreenButton.firstChild.textContent = label;
    fullscreenButton.setAttribute('aria-label', label);
  }
  document.addEventListener('fullscreenchange', showFullscreenState);
  document.addEventListener('webkitfullscreenchange', showFullscreenState);
  if (!document.fullscreenEnabled && !document.webkitFullscreenEnabled) {
    fullscreenButton.hidden = true;
  }
  onButton(fullscreenButton, toggleFullscreen);

  // --- Screenshots at the window's Ctrl+F5 sizes: the width stretched by
  // the whole factor, the height three quarters of it (1600x1200 for the
  // picture, 2160x1620 for the text screens), each row the source row under
  // its centre, as the window's PNG takes it.
  function two(n) { return (n < 10 ? '0' : '') + n; }
  function saveScreenshot() {
    var shot = document.createElement('canvas');
    shot.width = canvas.width * aspect[0];
    shot.height = shot.width * 3 / 4;
    var c = shot.getContext('2d', { alpha: false });
    c.imageSmoothingEnabled = false;
    for (var y = 0; y < shot.height; ++y) {
      var from = Math.floor((2 * y + 1) * canvas.height / (2 * shot.height));
      c.drawImage(canvas, 0, from, canvas.width, 1, 0, y, shot.width, 1);
    }
    var name = stampedName('.png');
    // Encoded at once: the browser may put off toBlob's encoding for
    // seconds while the page is idle.
    var link = document.createElement('a');
    link.href = shot.toDataURL('image/png');
    link.download = name;
    link.click();
  }
  onButton(screenshotButton, saveScreenshot);

  // Play again and Restart leave the end behind: no overlay, no keys
  // waiting, the run going on.
  function resumePlaying() {
    againButton.hidden = true;
    endOverlay.hidden = true;
    inputs.length = 0;
    keysWaiting = 0;
    playing = true;
    delete root.dataset.exitCode;
    setState('running', '');
  }

  // "Play again" types INTRO at the DOS prompt, over whatever the line
  // held (Esc clears it); the keys still waiting give way to it.
  function playAgain() {
    resumePlaying();
    ['Escape', 'KeyI', 'KeyN', 'KeyT', 'KeyR', 'KeyO', 'Enter'].forEach(function (code) {
      pushKey(pcKeyWord(code, code.length === 4 ? code.charAt(3).toLowerCase() : code, 0));
    });
    canvas.focus();
  }
  onButton(againButton, playAgain);
  onButton(endAgainButton, playAgain);

  // Restart starts the PC over at once, whatever it is doing: the host
  // abandons the run and boots to the prompt, where INTRO is typed again.
  // The focus stays where it was (a click on the button gives it back to
  // the screen).
  function restart() {
    if (!started) {
      start();
      return;
    }
    if (paused) togglePause();
    resumePlaying();
    push(RESTART);
  }
  onButton(restartButton, restart);

  // --- The look: sharp pixels blown up by the browser, or the monitor's
  // look (display/crt_scale.h), drawn by the module at the canvas's own
  // size in device pixels up to 1024x768 (web::kMaxLookWidth, what a frame
  // can draw in time), smoothed by the browser beyond.
  var MAX_LOOK_WIDTH = 1024;
  function lookWidth() {
    var box = canvas.getBoundingClientRect();
    return Math.min(MAX_LOOK_WIDTH, Math.max(320, Math.round(box.width * (window.devicePixelRatio || 1) / 4) * 4));
  }
  function showLook() {
    var label = crtLook ? 'Look: CRT' : 'Look: sharp';
    lookButton.firstChild.textContent = label;
    lookButton.setAttribute('aria-label', label);
    root.dataset.look = crtLook ? 'crt' : 'sharp';
  }
  function applyLook() {
    if (!runtimeReady) return;
    Module._web_set_look(crtLook ? 1 : 0, lookWidth());
    if (!paused) {
      push(REDRAW);
      return;
    }
    // Paused, the PC's clock stays where it is: the host wakes for the
    // redraw alone, from its wait or from the frame it was held at.
    redrawWhilePaused = true;
    if (waiter !== null) {
      wake(true);
    } else if (heldFrames.length > 0) {
      var frame = heldFrames.shift();
      requestAnimationFrame(function () { frame(); });
    }
  }
  function toggleLook() {
    crtLook = !crtLook;
    showLook();
    applyLook();
  }
  window.addEventListener('resize', function () { if (crtLook) applyLook(); });
  showLook();
  onButton(lookButton, toggleLook);

  // --- The pause: the PC's clock stops where it is, and goes on from there.
  var statusBeforePause = '';
  function togglePause() {
    if (!started) return;
    if (!paused) {
      paused = true;
      pausedAt = performance.now();
      if (waiter !== null) clearTimeout(waiter.timer);
      statusBeforePause = statusLine.textContent;
      root.dataset.paused = 'yes';
      statusLine.textContent = 'Paused';
      if (recorder !== null && recorder.state === 'recording') recorder.pause();
      document.title = 'Paused \u2013 ' + document.title;
    } else {
      pausedTotal += performance.now() - pausedAt;
      paused = false;
      delete root.dataset.paused;
      if (recorder !== null && recorder.state === 'paused') recorder.resume();
      statusLine.textContent = statusBeforePause;
      document.title = document.title.replace(/^Paused \u2013 /, '');
      var frames = heldFrames;
      heldFrames = [];
      frames.forEach(function (wakeUp) { requestAnimationFrame(function () { wakeUp(); }); });
      if (waiter !== null) armWaiter();
    }
    var label = paused ? 'Resume' : 'Pause';
    pauseButton.firstChild.textContent = label;
    pauseButton.setAttribute('aria-label', label);
  }
  onButton(pauseButton, togglePause);

  // --- A recording of what the screen shows, where the browser can record
  // a canvas to WebM: saved as intro-YYYYMMDD-HHMMSS.webm when it ends.
  var recorder = null;
  var recordType = '';
  if (window.MediaRecorder && canvas.captureStream && MediaRecorder.isTypeSupported) {
    ['video/webm;codecs=vp9', 'video/webm'].some(function (type) {
      if (MediaRecorder.isTypeSupported(type)) recordType = type;
      return recordType !== '';
    });
  }
  recordButton.hidden = recordType === '';
  function stampedName(extension) {
    var t = new Date();
    return 'intro-' + t.getFullYear() + two(t.getMonth() + 1) + two(t.getDate()) + '-' +
      two(t.getHours()) + two(t.getMinutes()) + two(t.getSeconds()) + extension;
  }
  function toggleRecording() {
    var label;
    if (recorder === null) {
      var chunks = [];
      var name = stampedName('.webm');
      recorder = new MediaRecorder(canvas.captureStream(70), { mimeType: recordType, videoBitsPerSecond: 12e6 });
      recorder.ondataavailable = function (event) { if (event.data.size > 0) chunks.push(event.data); };
      recorder.onstop = function () {
        var link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob(chunks, { type: 'video/webm' }));
        link.download = name;
        link.click();
        setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
      };
      recorder.start(1000);
      // The browser takes a frame only when the canvas is drawn: a still
      // screen is drawn again at the start and at the end, so that the
      // video holds it for as long as it was recorded.
      push(REDRAW);
      label = 'Stop recording';
    } else {
      var ending = recorder;
      push(REDRAW);
      setTimeout(function () { ending.stop(); }, 200);
      recorder = null;
      label = 'Record';
    }
    recordButton.firstChild.textContent = label;
    recordButton.setAttribute('aria-label', label);
  }
  onButton(recordButton, toggleRecording);

  // --- What a phone's own keyboard types into the hidden text field goes
  // to the PC as the keys of those characters, Enter and Backspace
  // included; the field itself stays empty. Keys that name their position
  // (a real keyboard) were taken as they went down.
  function typeCharacters(text) {
    for (var i = 0; i < text.length; ++i) {
      var character = text.charAt(i);
      var word = character === '\n' ? pcKeyWord('Enter', 'Enter', 0) : pcKeyWord('', character, 0);
      if (word !== 0) pushKey(word);
    }
    keyDelivered();
  }
  typing.addEventListener('beforeinput', function (event) {
    if (!runtimeReady || event.isComposing) return;
    var type = event.inputType;
    if (type === 'insertText' && event.data) {
      typeCharacters(event.data);
    } else if (type === 'deleteContentBackward') {
      pushKey(pcKeyWord('Backspace', 'Backspace', 0));
      keyDelivered();
    } else if (type === 'insertLineBreak' || type === 'insertParagraph') {
      typeCharacters('\n');
    } else {
      return;
    }
    event.preventDefault();
  });
  // A keyboard that composes its words hands them over whole at the end.
  typing.addEventListener('compositionend', function (event) {
    if (runtimeReady && event.data) typeCharacters(event.data);
    typing.value = '';
  });
  typing.addEventListener('input', function (event) {
    if (!event.isComposing) typing.value = '';
  });

  function touchScreen() {
    return window.matchMedia('(pointer: coarse)').matches;
  }

  // --- The control bar over the screen (embedded and in fullscreen):
  // shown while the pointer moves, for a while after a tap, and while it
  // has the focus; it keeps out of the way of the run otherwise.
  var controlsTimer = 0;
  function showControls() {
    root.classList.add('controls');
    clearTimeout(controlsTimer);
    controlsTimer = setTimeout(function () { root.classList.remove('controls'); }, CONTROLS_MS);
  }
  app.addEventListener('pointermove', function (event) {
    if (event.pointerType === 'mouse') showControls();
  });
  app.addEventListener('pointerdown', function (event) {
    if (event.pointerType !== 'mouse') showControls();
  });

  if (embedded && !started) {
    setState('embed', '');
    playButton.hidden = false;
    canvas.focus();
  }
})();
