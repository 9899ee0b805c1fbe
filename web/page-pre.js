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

// Sound: browsers let an audio context start only on a user activation (a tap's end, a
// click, a key), never on a touch's start; the first one resumes SDL's context, then
// these listeners go.
(function () {
  var kinds = ['pointerup', 'touchend', 'click', 'keydown'];
  function resume() {
    var context = Module['SDL2'] && Module['SDL2'].audioContext;
    if (!context) {
      return; // made later, after this activation, and running from the start
    }
    if (context.state === 'running') {
      stop();
    } else if (context.state === 'suspended') {
      context.resume().then(function () {
        if (context.state === 'running') {
          stop();
        }
      }).catch(function () { /* the next activation tries again */ });
    }
  }
  function stop() {
    kinds.forEach(function (kind) { document.removeEventListener(kind, resume, true); });
  }
  kinds.forEach(function (kind) { document.addEventListener(kind, resume, true); });
})();

// The drawing buffer: at most twice the CSS pixels, and no more pixels than a phone's GPU
// fills sixty times a second; on a GPU slower still, the share the game's resolution
// scaler asks for. SDL sizes the canvas by this ratio (asked again on each resize).
Module.fistfallPixelBudget = 2100000;
Module.fistfallScreenShare = 1;
(function () {
  function follow() {
    if (Module.calledRun && Module['_fistfall_screen_share']) {
      var share = Module['_fistfall_screen_share']();
      if (share !== Module.fistfallScreenShare) {
        Module.fistfallScreenShare = share;
        window.dispatchEvent(new Event('resize'));
      }
    }
    requestAnimationFrame(follow);
  }
  requestAnimationFrame(follow);
})();
Module.fistfallPixelRatio = function () {
  var device = (typeof devicePixelRatio === 'number' && devicePixelRatio) || 1;
  var canvas = Module['canvas'];
  var width = (canvas && canvas.clientWidth) || innerWidth;
  var height = (canvas && canvas.clientHeight) || innerHeight;
  var ratio = Math.min(device, 2);
  if (width * height * ratio * ratio > Module.fistfallPixelBudget) {
    ratio = Math.sqrt(Module.fistfallPixelBudget / (width * height));
  }
  return Math.max(ratio * Module.fistfallScreenShare, Math.min(device, 1) * 0.5);
};

// The back gesture in a level: the page holds one history entry while a level runs; back
// pauses the game, back again on the pause menu leaves to the menu (as its own button
// does). Leaving the level any other way gives the entry back.
(function () {
  var givingBack = false;
  function holding() {
    return history.state !== null && typeof history.state === 'object' && history.state.fistfall === 'level';
  }
  function follow() {
    if (Module.calledRun && Module['_fistfall_scene'] && !givingBack) {
      var scene = Module['_fistfall_scene']();
      if (scene > 0 && !holding()) {
        history.pushState({ fistfall: 'level' }, '');
      } else if (scene === 0 && holding()) {
        givingBack = true;
        history.back();
      }
    }
    requestAnimationFrame(follow);
  }
  requestAnimationFrame(follow);
  window.addEventListener('popstate', function () {
    if (givingBack) {
      givingBack = false;
      return;
    }
    if (Module.calledRun && Module['_fistfall_back']) {
      Module['_fistfall_back']();
    }
  });
})();

// A page cannot quit: once the game has ended (its Quit), the page starts it again at
// its menu, out of full screen.
Module.fistfallEnded = function () {
  if (document.fullscreenElement && document.exitFullscreen) {
    document.exitFullscreen().catch(function () {});
  }
  var asked = new URLSearchParams(location.search);
  asked.delete('scene');
  asked.delete('autoplay');
  var search = asked.toString();
  location.replace(location.pathname + (search ? '?' + search : ''));
};

// The wasm arrives through a counting stream, so the loading bar can show its share.
Module['instantiateWasm'] = function (imports, receive) {
  var file = 'index.wasm';
  fetch(file, { credentials: 'same-origin' }).then(function (response) {
    if (!response.ok) {
      throw new Error(file + ': ' + response.status);
    }
    var received = 0;
    var reader = response.body.getReader();
    var counted = new ReadableStream({
      pull: function (controller) {
        return reader.read().then(function (part) {
          if (part.done) {
            controller.close();
            return;
          }
          received += part.value.length;
          if (Module.fistfallLoaded) {
            Module.fistfallLoaded(file, received);
          }
          controller.enqueue(part.value);
        });
      }
    });
    return WebAssembly.instantiateStreaming(new Response(counted, { headers: { 'Content-Type': 'application/wasm' } }),
      imports);
  }).then(function (result) {
    receive(result.instance, result.module);
  }).catch(function (error) {
    Module.setStatus('The game could not load: ' + error);
  });
  return {};
};
