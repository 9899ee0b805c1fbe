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
