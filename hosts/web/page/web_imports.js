// The browser's side of hosts/web/web_imports.h, linked into the page's
// script. The page's own code (page.js) owns the canvas and the input
// queue; these functions only reach them through `Module.page`.
mergeInto(LibraryManager.library, {
  web_real_ms: function () {
    return Module.page.realMs();
  },

  web_next_frame__deps: ['$Asyncify'],
  web_next_frame: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.nextFrame(wakeUp);
    });
  },

  web_await_input__deps: ['$Asyncify'],
  web_await_input: function (wakeAtMs) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.awaitInput(wakeAtMs, wakeUp);
    });
  },

  web_take_input: function () {
    return Module.page.takeInput();
  },

  web_present: function (rgba, width, height, scaleX, scaleY) {
    Module.page.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, scaleX, scaleY);
  },

  web_key_wait: function (ordinal) {
    Module.page.keyWait(ordinal);
  },

  web_run_ended: function (exitCode) {
    Module.page.runEnded(exitCode);
  },
});
