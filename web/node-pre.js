// The headless runner under Node: the repository's assets at /assets, and the working
// folder and every folder named by an absolute argument in place.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var path = require('path');
  var fs = require('fs');
  var assets = process.env.FISTFALL_ASSETS || path.resolve(__dirname, '..', '..', 'assets');
  FS.mkdir('/assets');
  FS.mount(NODEFS, { root: assets }, '/assets');
  var tops = {};
  [process.cwd()].concat(process.argv.slice(2)).forEach(function (arg) {
    if (arg.charAt(0) === '/') {
      var top = '/' + arg.split('/')[1];
      if (top !== '/assets' && fs.existsSync(top) && fs.statSync(top).isDirectory()) {
        tops[top] = true;
      }
    }
  });
  Object.keys(tops).forEach(function (top) {
    try { FS.mkdir(top); } catch (e) { /* there already */ }
    FS.mount(NODEFS, { root: top }, top);
  });
  FS.chdir(process.cwd());
});

// Standard output as plain bytes in large writes. The runtime's own terminal takes it a
// character at a time through a line buffer and prints each line by itself: for the state
// of a busy scene (a hundred thousand lines) that cost a sixth of a level's run. Not being
// a terminal, the stream is also fully buffered on the C side. What is held goes out when
// the program ends, however it ends.
(function () {
  var fs = require('fs');
  var held = Buffer.alloc(1 << 16);
  var heldLength = 0;
  var readerGone = false;
  function flush() {
    var written = 0;
    while (written < heldLength && !readerGone) {
      try {
        written += fs.writeSync(1, held, written, heldLength - written);
      } catch (e) {
        if (e.code === 'EPIPE') {
          readerGone = true; // as when piped into head
        } else if (e.code !== 'EAGAIN') {
          throw e;
        }
      }
    }
    heldLength = 0;
  }
  Module['stdout'] = function (byte) {
    if (byte === null) {
      return;
    }
    held[heldLength++] = byte;
    if (heldLength === held.length) {
      flush();
    }
  };
  process.on('exit', flush);
})();
