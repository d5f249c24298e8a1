// The page around the emulated screen, run before the module starts: the
// canvas the host draws on, the keys, clicks and taps as the PC's keys,
// fullscreen, screenshots, the end of the run, and the page's state
// (<html data-state>) that its tests read.
(function () {
  'use strict';

  var PLAY_AGAIN = 0x20000;  // web::kPlayAgain
  var CTRL_BREAK = 0x10000;  // web::kCtrlBreak
  var SPACE = 0x3920;        // the space bar's keyboard word
  var CLICK_DELAY_MS = 300;  // a second click within this is a double-click
  var KEY_BUFFER = 15;       // keys the PC keyboard's buffer holds

  var root = document.documentElement;
  var screenBox = document.getElementById('screen');
  var canvas = document.getElementById('canvas');
  var context = canvas.getContext('2d', { alpha: false });
  var statusLine = document.getElementById('status');
  var fullscreenButton = document.getElementById('fullscreen');
  var screenshotButton = document.getElementById('screenshot');
  var againButton = document.getElementById('again');

  var inputs = [];       // PC keyboard words and page requests, in order
  var keysWaiting = 0;   // of them keyboard words, at most KEY_BUFFER
  var waiter = null;     // the host's wait for input: { wakeUp, timer }
  var playing = true;    // keys go to the PC while the run is under way
  var aspect = [1, 1];   // whole factors that make the screen 4:3
  var clickTimer = 0;
  var runtimeReady = false;  // the key table can be asked
  Module.onRuntimeInitialized = function () { runtimeReady = true; };

  function setState(state, text) {
    root.dataset.state = state;
    statusLine.textContent = text;
  }

  // The host goes on in the next animation frame, so that what it draws
  // is what that frame shows.
  function wake() {
    if (waiter === null) return;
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

  Module.page = {
    awaitInput: function (wakeAtMs, wakeUp) {
      waiter = { wakeUp: wakeUp, timer: 0 };
      if (inputs.length > 0) {
        wake();
      } else if (wakeAtMs >= 0) {
        waiter.timer = setTimeout(wake, Math.max(0, wakeAtMs - performance.now()));
      }
    },
    takeInput: function () {
      if (inputs.length === 0) return -1;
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
      if (root.dataset.firstFrameMs === undefined) {
        root.dataset.firstFrameMs = performance.now().toFixed(1);
        setState('running', '');
      }
    },
    keyWait: function (ordinal) {
      setState('wait' + ordinal, 'Press any key, or click or tap the screen');
    },
    runEnded: function (exitCode) {
      playing = false;
      root.dataset.exitCode = String(exitCode);
      setState('ended', 'The program ended with exit code ' + exitCode + '.');
      againButton.hidden = false;
      againButton.focus();
    },
  };

  Module.onAbort = function () {
    setState('failed', 'This browser could not run the page.');
  };

  function keyDelivered() {
    if (root.dataset.state !== 'ended') setState('running', '');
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

  // Keys the PC takes go to it and nowhere else; all others (Ctrl, Alt
  // and Meta shortcuts, F12, and every key once the run has ended) are
  // left to the browser.
  window.addEventListener('keydown', function (event) {
    if (event.code === 'F11' && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    if (!playing || event.isComposing || !runtimeReady) return;
    var modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
      (event.metaKey ? 8 : 0) | (event.getModifierState('CapsLock') ? 16 : 0) |
      (event.getModifierState('NumLock') ? 32 : 0);
    var word = pcKeyWord(event.code || '', event.key || '', modifiers);
    if (word === 0) return;
    event.preventDefault();
    if (word === CTRL_BREAK) push(word); else pushKey(word);
    keyDelivered();
  }, true);

  // A click or a tap is the space bar; two in quick succession are a
  // double-click, which toggles fullscreen and types nothing.
  canvas.addEventListener('click', function (event) {
    if (!playing) return;
    clearTimeout(clickTimer);
    if (event.detail > 1) return;
    clickTimer = setTimeout(function () {
      if (!playing) return;
      pushKey(SPACE);
      keyDelivered();
    }, CLICK_DELAY_MS);
  });
  canvas.addEventListener('dblclick', function (event) {
    event.preventDefault();
    clearTimeout(clickTimer);
    toggleFullscreen();
  });

  var fullscreenElement = function () {
    return document.fullscreenElement || document.webkitFullscreenElement || null;
  };
  function toggleFullscreen() {
    if (fullscreenElement() !== null) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else if (screenBox.requestFullscreen) {
      screenBox.requestFullscreen().catch(function () {});
    } else if (screenBox.webkitRequestFullscreen) {
      screenBox.webkitRequestFullscreen();
    }
  }
  if (!document.fullscreenEnabled && !document.webkitFullscreenEnabled) {
    fullscreenButton.hidden = true;
  }
  fullscreenButton.addEventListener('click', function () {
    fullscreenButton.blur();
    toggleFullscreen();
  });

  // The screen at the monitor's 4:3 in whole pixels: 1600x1200 for the
  // picture, 2160x1600 for the text screens.
  function two(n) { return (n < 10 ? '0' : '') + n; }
  screenshotButton.addEventListener('click', function () {
    screenshotButton.blur();
    var shot = document.createElement('canvas');
    shot.width = canvas.width * aspect[0];
    shot.height = canvas.height * aspect[1];
    var c = shot.getContext('2d', { alpha: false });
    c.imageSmoothingEnabled = false;
    c.drawImage(canvas, 0, 0, shot.width, shot.height);
    var t = new Date();
    var name = 'intro-' + t.getFullYear() + two(t.getMonth() + 1) + two(t.getDate()) + '-' +
      two(t.getHours()) + two(t.getMinutes()) + two(t.getSeconds()) + '.png';
    // Encoded at once: the browser may put off toBlob's encoding for
    // seconds while the page is idle.
    var link = document.createElement('a');
    link.href = shot.toDataURL('image/png');
    link.download = name;
    link.click();
  });

  againButton.addEventListener('click', function () {
    againButton.hidden = true;
    againButton.blur();
    inputs.length = 0;
    keysWaiting = 0;
    playing = true;
    delete root.dataset.exitCode;
    setState('running', '');
    push(PLAY_AGAIN);
  });
})();
