// The browser page's side of the module: the command line from the address, the save
// folder in IndexedDB, and the frame times the page reports.
var saveFolder = '/persistent/fistfall';
Module['arguments'] = Module['arguments'] || (function () {
  var args = ['--data-dir', saveFolder];
  var asked = new URLSearchParams(location.search);
  if (asked.get('scene')) {
    args.push('--scene', asked.get('scene'));
  }
  if (asked.has('autoplay')) {
    args.push('--autoplay');
  }
  return args;
})();

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdirTree(saveFolder);
  FS.mount(IDBFS, {}, saveFolder);
  addRunDependency('fistfall-save');
  FS.syncfs(true, function (error) {
    if (error) {
      console.error('fistfall: the saved progress could not be read from the browser storage', error);
    }
    removeRunDependency('fistfall-save');
  });
});

// One copy to IndexedDB at a time; a write during a copy asks for one more after it.
Module.fistfallSaveCopies = 0;
(function () {
  var copying = false;
  var again = false;
  function copy() {
    if (copying) {
      again = true;
      return;
    }
    copying = true;
    FS.syncfs(false, function (error) {
      copying = false;
      if (error) {
        console.error('fistfall: progress not kept in the browser storage', error);
      } else {
        Module.fistfallSaveCopies++;
      }
      if (again) {
        again = false;
        copy();
      }
    });
  }
  // Called from inside the store's write: copy once the write is whole.
  Module.fistfallSaveWritten = function () {
    setTimeout(copy, 0);
  };
})();

// Frame times as the page sees them: the first frame after start, then each one.
Module.fistfallFrames = { started: performance.now(), first: null, times: [] };
(function () {
  var last = null;
  function tick(now) {
    var frames = Module.fistfallFrames;
    if (frames.first === null && Module.calledRun && Module.canvas && Module.canvas.width > 0 &&
        typeof Browser !== 'undefined' && Browser.mainLoop && Browser.mainLoop.currentFrameNumber > 0) {
      frames.first = now - frames.started;
    }
    if (last !== null) {
      frames.times.push(now - last);
      if (frames.times.length > 600) {
        frames.times.shift();
      }
    }
    last = now;
    requestAnimationFrame(tick);
  }
  requestAnimationFrame(tick);
})();
