// The browser test of the web build: Debian's chromium, driven by playwright-core,
// as a phone (412x915 CSS pixels at 2.625, touch), software WebGL through SwiftShader,
// in a normal profile without any autoplay switch, served by web/serve.py.
//   node web/test/browser-test.mjs [build-web]
// Prints one line a check and "N passed, N failed"; exits 1 when any check fails.
// Also prints the first-frame time and the frame times of levels 1 and 3 (a report, not
// a check: software rendering).
import { spawn, execFileSync } from 'node:child_process';
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const site = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const browserPath = process.env.FISTFALL_CHROMIUM || '/usr/bin/chromium';
const phone = { width: 412, height: 915 };

let passed = 0;
let failed = 0;
function check(name, ok, detail = '') {
  if (ok) {
    passed++;
    console.log(`ok - ${name}`);
  } else {
    failed++;
    console.log(`not ok - ${name}${detail ? ': ' + detail : ''}`);
  }
  return ok;
}

// --- web/serve.py on the loopback address, serving a folder the test can replace with
// another build
function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(root, 'web', 'serve.py'), '--port', '0', '--directory', folder],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.setEncoding('utf8');
    server.stdout.once('data', (line) => {
      const found = /http:\/\/[^ ]+\//.exec(line);
      if (found) resolve({ address: found[0], close: () => server.kill() });
      else reject(new Error('serve.py said: ' + line));
    });
    server.once('error', reject);
  });
}

// The site's own files out of a build folder (which also holds the build's tree), their
// times kept so the compressed copies stay newer than their files.
function copySite(from, to) {
  fs.mkdirSync(to, { recursive: true });
  for (const name of fs.readdirSync(from)) {
    if (/^(index\.|icon-|manifest\.webmanifest|service-worker\.js)/.test(name) && fs.statSync(path.join(from, name)).isFile()) {
      fs.cpSync(path.join(from, name), path.join(to, name), { preserveTimestamps: true });
    }
  }
}

// A second build as a new build differs from the first: one file changed, finished again.
function secondBuild(from, to) {
  copySite(from, to);
  fs.appendFileSync(path.join(to, 'index.js'), '\nModule.fistfallTestBuild = 2;\n');
  execFileSync('python3', [path.join(root, 'web', 'finish_site.py'), to], { stdio: 'ignore' });
}
const replaceSite = (folder, by) => copySite(by, folder);

// --- PNG screenshots: 8-bit RGB or RGBA, not interlaced (what chromium writes)
// One request to the test's server: its status and headers.
function ask(url, headers) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (response) => {
      response.resume();
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers }));
    }).on('error', reject);
  });
}

function decodePng(buffer) {
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const kind = buffer.toString('latin1', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Error('unexpected PNG format');
    } else if (kind === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = value & 255;
    }
  }
  return {
    width, height,
    at(x, y) {
      const i = (Math.round(y) * width + Math.round(x)) * channels;
      return [pixels[i], pixels[i + 1], pixels[i + 2]];
    },
    colours() {
      const seen = new Set();
      for (let i = 0; i < pixels.length; i += channels * 7) seen.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
      return seen.size;
    },
  };
}

// --- the menu's level buttons as the scene file places them: the root canvas shows the
// 1280x720 reference scaled to fit, centred (the buttons keep the default centre anchor);
// held upright, the width spans 720 reference pixels so buttons keep a fingertip's size.
function levelButtons() {
  const scene = JSON.parse(fs.readFileSync(path.join(root, 'assets', 'scenes', 'menu.json'), 'utf8'));
  const canvas = scene.objects.find((o) => o.name === 'Canvas');
  return (canvas.children || [])
    .filter((o) => /^Level\d+$/.test(o.name) && o.ui && o.ui.type === 'button' && o.active !== false && !o.ui.anchor)
    .map((o) => ({ name: o.name, text: o.ui.text, position: o.position, size: o.ui.size, colour: o.ui.color }));
}
function onPage(button, view) {
  const fit = Math.min(view.width / 1280, view.height / 720);
  const scale = view.height > view.width ? Math.max(fit, view.width / 720) : fit;
  return {
    x: view.width / 2 + button.position[0] * scale,
    y: view.height / 2 - button.position[1] * scale,
    halfWidth: (button.size[0] / 2) * scale,
    halfHeight: (button.size[1] / 2) * scale,
  };
}
const near = (pixel, colour, tolerance = 40) =>
  pixel.every((v, k) => Math.abs(v - Math.round(colour[k] * 255)) <= tolerance);

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fistfall-browser-'));
  const served = path.join(work, 'site');
  copySite(site, served);
  const server = await serve(served);
  const address = server.address;
  // The phone's own sound policy (headless chromium otherwise lets any page play): an
  // audio context runs only after a user activation.
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
                '--autoplay-policy=document-user-activation-required'];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox'); // chromium refuses to start its sandbox as root
  }
  // A normal profile (not an incognito one), as a phone's browser has.
  const context = await chromium.launchPersistentContext(path.join(work, 'profile'), {
    executablePath: browserPath, headless: true, args,
    viewport: phone, screen: phone, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true,
  });
  const browser = { close: () => context.close() };
  const page = context.pages()[0] || (await context.newPage());
  // Everything the test asks the page goes through the DevTools protocol without a user
  // gesture (playwright's own evaluate counts as one, which would start the sound).
  const devtools = await context.newCDPSession(page);
  const run = async (fn, arg = null) => {
    const reply = await devtools.send('Runtime.evaluate', {
      expression: `(${fn.toString()})(${JSON.stringify(arg)})`, returnByValue: true, awaitPromise: true, userGesture: false,
    });
    if (reply.exceptionDetails) {
      throw new Error((reply.exceptionDetails.exception && reply.exceptionDetails.exception.description) || reply.exceptionDetails.text);
    }
    return reply.result.value;
  };
  const waitUntil = async (fn, arg = null, { timeout = 30000, polling = 100 } = {}) => {
    const end = Date.now() + timeout;
    for (;;) {
      if (await run(fn, arg).catch(() => false)) return true;
      if (Date.now() > end) throw new Error(`timed out after ${timeout} ms: ${fn}`);
      await new Promise((resolve) => setTimeout(resolve, polling));
    }
  };
  const messages = [];
  page.on('console', (m) => messages.push(m.text()));
  page.on('pageerror', (e) => messages.push('page error: ' + e.message));
  const encodings = {};
  page.on('response', (r) => {
    const name = new URL(r.url()).pathname.split('/').pop();
    // A file the service worker answered from its cache says nothing of the wire: on a slow
    // machine the worker can claim the page before the page asks for its larger files.
    if (!encodings[name] && !r.fromServiceWorker()) {
      // What the browser's network stack sent and got (past playwright's own view of it).
      encodings[name] = Promise.all([r.request().allHeaders(), r.allHeaders()]).then(([sent, got]) => ({
        asked: sent['accept-encoding'] || '', encoding: got['content-encoding'] || 'identity',
        type: got['content-type'], cache: got['cache-control'],
      })).catch((e) => ({ error: String(e) }));
    }
  });
  // The loading screen's words as they change.
  await page.addInitScript(() => {
    window.fistfallStatusSeen = [];
    new MutationObserver(() => {
      const line = document.getElementById('status');
      if (line && line.textContent !== window.fistfallStatusSeen[window.fistfallStatusSeen.length - 1]) {
        window.fistfallStatusSeen.push(line.textContent);
      }
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
  const query = (command) => run((c) => JSON.parse(Module.ccall('fistfall_query', 'string', ['string'], [c])), command);
  const frameNow = async () => (await query('state')).frame;
  const waitFrames = async (count) => {
    const until = (await frameNow()) + count;
    await waitUntil((n) => JSON.parse(Module.ccall('fistfall_query', 'string', ['string'], ['state'])).frame >= n,
      until, { timeout: 120000, polling: 50 });
  };
  // The menu's stand-in advert comes up after a while: a tap on its close button.
  // For its first moments it ignores taps (meant for the menu), so tap until it goes.
  const closeAdvert = async () => {
    for (let attempt = 0; attempt < 20; attempt++) {
      const close = await query('widget AdvertCanvas/Panel/CloseButton');
      if (!close) return;
      await page.touchscreen.tap(close.x, close.y);
      await waitFrames(3);
      await new Promise((resolve) => setTimeout(resolve, 150));
    }
  };
  const advertShown = () => waitUntil(() => JSON.parse(Module.ccall('fistfall_query', 'string', ['string'], ['state'])).advert,
    null, { timeout: 5000 }).catch(() => {});
  const started = Date.now();
  try {
    // The server as a host should be: brotli where asked for, gzip else, the file's own
    // type, revalidation answered with 304.
    for (const [asked, expected] of [['br, gzip', 'br'], ['gzip', 'gzip'], ['', undefined]]) {
      const got = await ask(address + 'index.wasm', { 'accept-encoding': asked });
      check(`index.wasm asked with "${asked}" comes ${expected || 'as it is'}, as application/wasm, no-cache`,
        got.status === 200 && got.headers['content-encoding'] === expected && got.headers['content-type'] === 'application/wasm' &&
        got.headers['cache-control'] === 'no-cache' && got.headers.vary === 'Accept-Encoding', JSON.stringify(got));
    }
    const first = await ask(address + 'index.data', { 'accept-encoding': 'br' });
    const again = await ask(address + 'index.data', { 'accept-encoding': 'br', 'if-modified-since': first.headers['last-modified'] });
    check('an unchanged file is answered 304 Not Modified', again.status === 304, String(again.status));

    // The page loads and the game starts drawing.
    await page.goto(address + '?windowed', { waitUntil: 'load' });
    await waitUntil(() => typeof Module !== 'undefined' && Module.calledRun && Module.fistfallFrames.first !== null,
      null, { timeout: 120000 });
    const firstFrame = await run(() => Module.fistfallFrames.first);
    check('the page loads and the game draws its first frame', true);
    for (const name of ['index.wasm', 'index.data', 'index.js']) {
      // Only the worker's copy reached the page: the same question asked straight.
      const got = (await encodings[name]) || await ask(address + name, { 'accept-encoding': 'gzip, deflate, br, zstd' })
        .then((r) => ({ asked: 'gzip, deflate, br, zstd', encoding: r.headers['content-encoding'] || 'identity',
          type: r.headers['content-type'], cache: r.headers['cache-control'] }));
      // Chromium offers brotli on secure origins (localhost is one), else gzip.
      const best = /\bbr\b/.test(got.asked) ? 'br' : 'gzip';
      check(`${name} comes compressed (${best}), with its own type and no-cache`,
        got.encoding === best && got.cache === 'no-cache' && !/octet/.test(got.type) === (name !== 'index.data'),
        JSON.stringify(got));
    }
    const seen = await run(() => window.fistfallStatusSeen);
    const percents = seen.map((t) => /^Loading (\d+) %$/.exec(t)).filter(Boolean).map((m) => Number(m[1]));
    check('the loading screen shows one bar with a rising percentage',
      percents.length >= 2 && percents.every((v, i) => i === 0 || v >= percents[i - 1]) && percents[percents.length - 1] >= 90,
      seen.join(' | '));
    const audio = async () => run(() => Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none');
    check('before any tap the sound waits (suspended)', (await audio()) === 'suspended', await audio());
    const webgl = await run(() => {
      const gl = document.getElementById('canvas').getContext('webgl2');
      return gl ? gl.getParameter(gl.VERSION) : null;
    });
    check('the canvas holds a WebGL 2 context', webgl !== null && /WebGL 2\.0/.test(webgl), String(webgl));
    check('the game reports drawing with OpenGL ES 3.0 on WebGL 2',
      messages.some((m) => /^fistfall: drawing with OpenGL ES 3\.0 \(WebGL 2\.0/.test(m)), messages.join(' | '));

    // The menu: drawn, its level buttons where the scene puts them, in both orientations.
    const buttons = levelButtons();
    check('the menu scene has level buttons to look for', buttons.length >= 3, `${buttons.length}`);
    for (const view of [phone, { width: phone.height, height: phone.width }]) {
      await page.setViewportSize(view);
      // At 2.625 the drawing buffer is capped at twice the CSS pixels (less while the
      // resolution scaler finds the renderer too slow), in the page's own proportions.
      const follows = await waitUntil((v) => {
        const c = document.getElementById('canvas');
        const share = Module.fistfallScreenShare || 1;
        return Math.abs(c.width - v.width * 2 * share) <= 2 && Math.abs(c.height - v.height * 2 * share) <= 2;
      }, view, { timeout: 30000 }).then(() => true).catch(() => false);
      const size = await run(() => { const c = document.getElementById('canvas'); return `${c.width}x${c.height} at share ${Module.fistfallScreenShare}`; });
      check(`the canvas fills the ${view.width}x${view.height} page at twice the CSS pixels times the scaler's share`, follows, size);
      // A screenshot with no advert over the menu (one may come up meanwhile: close it and look again).
      let png = null;
      for (let attempt = 0; attempt < 3 && png === null; attempt++) {
        await closeAdvert();
        await waitFrames(3);
        const taken = await page.screenshot({ scale: 'css' });
        if ((await query('widget AdvertCanvas/Panel')) === null) {
          png = taken;
        }
      }
      check(`no advert covers the menu in ${view.width}x${view.height}`, png !== null);
      png = png || (await page.screenshot({ scale: 'css' }));
      if (process.env.FISTFALL_WEB_SHOTS) {
        fs.writeFileSync(path.join(process.env.FISTFALL_WEB_SHOTS, `menu-${view.width}x${view.height}.png`), png);
      }
      const shot = decodePng(png);
      const where = `${view.width}x${view.height}`;
      check(`the menu in ${where} is drawn (not a single colour)`, shot.colours() > 20, `${shot.colours()} colours`);
      const misplaced = [];
      for (const button of buttons) {
        const at = onPage(button, view);
        // Inside near the corner, clear of the label; and just outside, the background.
        const inside = shot.at(at.x - at.halfWidth * 0.8, at.y - at.halfHeight * 0.6);
        const outside = shot.at(at.x - at.halfWidth - 4, at.y + at.halfHeight + 4);
        // Levels not open yet are drawn greyed: those must only stand out from the background.
        const drawn = button.text === 'Level 1' ? near(inside, button.colour) : !near(inside, outside.map((v) => v / 255), 20);
        if (!drawn || near(outside, button.colour)) {
          misplaced.push(`${button.name} inside ${inside} outside ${outside}`);
        }
      }
      check(`the level buttons in ${where} are where the scene puts them`, misplaced.length === 0, misplaced.join('; '));
    }
    check('the canvas follows the rotation to landscape',
      await run(() => { const c = document.getElementById('canvas'); return c.width > c.height; }));

    // Frame times (requestAnimationFrame to the next, as the page records them) over 120 of
    // the page's frames once the resolution scaler holds its step (it moves at most once in 30 of the
    // page's frames, so a step unchanged over 45 of them has settled): a report, not a
    // check, since a shared machine's load decides them.
    const scalerStep = async () => {
      const state = await query('state');
      return `${state.sceneScale}/${state.screenShare}`;
    };
    const pageFrames = async (count) => {
      await run(() => { Module.fistfallFrames.times = []; });
      await waitUntil((n) => Module.fistfallFrames.times.length >= n, count, { timeout: 60000, polling: 100 });
    };
    const frameReport = async (where) => {
      await waitFrames(60);
      let step = await scalerStep();
      for (let tries = 0; tries < 12; tries++) {
        await pageFrames(45);
        const now = await scalerStep();
        if (now === step) break;
        step = now;
      }
      await pageFrames(120);
      const sorted = (await run(() => Module.fistfallFrames.times)).slice().sort((a, b) => a - b);
      const state = await query('state');
      return `${where}: rAF median ${sorted[Math.floor(sorted.length / 2)].toFixed(1)} ms, ` +
        `95th percentile ${sorted[Math.floor(sorted.length * 0.95)].toFixed(1)} ms over ${sorted.length} frames, ` +
        `scene drawn at ${state.sceneScale.toFixed(2)} of the ${await run(() => `${Module.canvas.width}x${Module.canvas.height}`)} canvas ` +
        `(${state.screenShare.toFixed(2)} of its full size each way)`;
    };
    // A level's, once the player is in.
    const levelReport = async (level) => {
      await waitUntil(() => JSON.parse(Module.ccall('fistfall_query', 'string', ['string'], ['state'])).player !== null,
        null, { timeout: 120000, polling: 100 });
      return frameReport(`level ${level}`);
    };
    const reports = [];

    // A tap on "Level 1" loads the first level.
    const level1 = buttons.find((b) => b.text === 'Level 1');
    const view = page.viewportSize();
    const at = onPage(level1, view);
    await closeAdvert();
    reports.push(await frameReport(`menu (${view.width}x${view.height} CSS px)`));
    await closeAdvert();
    // A first start has the sound switched off (the game's rule): the player switches it on.
    const toggle = await query('widget Canvas/SoundToggle');
    await page.touchscreen.tap(toggle.x, toggle.y);
    await waitFrames(3);
    check('the sound switch is on', (await query('state')).soundOn === true);
    await page.touchscreen.tap(at.x, at.y);
    await waitUntil(() => JSON.parse(Module.ccall('fistfall_query', 'string', ['string'], ['state'])).scene === 1,
      null, { timeout: 60000, polling: 50 }).catch(() => {});
    check('a tap on "Level 1" loads level 1', (await query('state')).scene === 1);

    // Sound: the tap that opened the level was a real touch (no autoplay switch), and its
    // end is the activation that starts the audio context.
    await waitUntil(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state === 'running',
      null, { timeout: 10000 }).catch(() => {});
    check('a tap starts the sound', (await audio()) === 'running', await audio());
    check('the button\'s click was played', ((await query('state')).heard.click || 0) > 0, JSON.stringify((await query('state')).heard));

    reports.push(await levelReport(1));

    // Two fingers: one holds a spot on the screen, the other drags the stick; the player walks.
    const stick = await query('widget Canvas/Joystick');
    check('level 1 shows its stick', stick !== null);
    const touch = await context.newCDPSession(page);
    const before = (await query('state')).player;
    const other = { x: view.width * 0.55, y: view.height * 0.3, id: 1 };
    const finger = (x, y) => ({ x, y, id: 0 });
    await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [other] });
    await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [other, finger(stick.x, stick.y)] });
    for (let step = 1; step <= 6; step++) {
      await touch.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [other, finger(stick.x + step * 8, stick.y)] });
      await waitFrames(1);
    }
    await waitFrames(40);
    const after = (await query('state')).player;
    await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [other] });
    await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    if (process.env.FISTFALL_WEB_SHOTS) {
      fs.writeFileSync(path.join(process.env.FISTFALL_WEB_SHOTS, 'level1.png'), await page.screenshot({ scale: 'css' }));
    }
    const moved = Math.hypot(after[0] - before[0], after[2] - before[2]);
    check('a drag on the stick (with a second finger down) moves the player', moved > 0.5,
      `from ${before} to ${after}`);
    check('the page did not scroll or zoom', await run(() => window.scrollX === 0 && window.scrollY === 0 &&
      (!window.visualViewport || window.visualViewport.scale === 1)));

    // A tap on the punch button: its sound is mixed into what the context plays.
    const punch = await query('widget Canvas/PunchButton');
    const heardBefore = (await query('state')).heard.punch || 0;
    if (check('level 1 shows its punch button', punch !== null)) {
      await page.touchscreen.tap(punch.x, punch.y);
      await waitUntil((n) => (JSON.parse(Module.ccall('fistfall_query', 'string', ['string'], ['state'])).heard.punch || 0) > n,
        heardBefore, { timeout: 10000, polling: 50 }).catch(() => {});
      const heard = (await query('state')).heard;
      check('the punch\'s sound is played into the running context', (heard.punch || 0) > heardBefore, JSON.stringify(heard));
    }

    // Back in a level pauses it (the level stays); back again on the pause menu leaves to the menu.
    check('the level holds a history entry', await run(() => history.state && history.state.fistfall === 'level'));
    await page.goBack({ waitUntil: 'commit' }).catch(() => {});
    await waitFrames(10);
    const backOnce = await query('state');
    check('back in a level pauses it', backOnce.scene === 1 && backOnce.timeScale === 0, JSON.stringify(backOnce.scene) + ' ' + backOnce.timeScale);
    check('the pause menu shows', (await query('widget PauseMenu/PausePanel/ResumeButton')) !== null);
    await waitFrames(5);
    await page.goBack({ waitUntil: 'commit' }).catch(() => {});
    await waitUntil(() => JSON.parse(Module.ccall('fistfall_query', 'string', ['string'], ['state'])).scene === 0,
      null, { timeout: 30000, polling: 50 }).catch(() => {});
    check('back on the pause menu leaves to the menu', (await query('state')).scene === 0);
    check('the page is still the game\'s', page.url().startsWith(address));

    // Quit on the menu: the page cannot close, so the game starts again at its menu.
    await advertShown();
    await closeAdvert();
    const quit = await query('widget Canvas/QuitButton');
    if (check('the menu shows its Quit button', quit !== null)) {
      await run(() => { window.fistfallBeforeQuit = true; });
      await page.touchscreen.tap(quit.x, quit.y);
      const restarted = await waitUntil(() => typeof Module !== 'undefined' && Module.calledRun && !window.fistfallBeforeQuit &&
        Module.fistfallFrames.first !== null, null, { timeout: 60000 }).then(() => true).catch(() => false);
      check('Quit starts the game again at its menu, never a dead page', restarted && (await query('state')).scene === 0);
    }

    // Level 3, straight from the address.
    await page.goto(address + '?windowed&scene=3', { waitUntil: 'load' });
    await waitUntil(() => typeof Module !== 'undefined' && Module.calledRun && Module.fistfallFrames.first !== null,
      null, { timeout: 120000 });
    reports.push(await levelReport(3));

    // The tab hidden (as when the phone switches app): the game pauses as on focus loss.
    await run(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await waitFrames(10);
    const hidden = await query('state');
    check('hiding the tab pauses the level', hidden.timeScale === 0, JSON.stringify(hidden.timeScale));

    // A clear of the level, written as the level writes it, survives a reload, offline.
    await run(() => navigator.serviceWorker.ready.then(() => true));
    await waitUntil(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 })
      .catch(() => {});
    const copiesBefore = await run(() => Module.fistfallSaveCopies);
    await query('win 1');
    await waitUntil((n) => Module.fistfallSaveCopies > n, copiesBefore, { timeout: 30000 });
    await context.setOffline(true);
    await page.reload({ waitUntil: 'load' });
    await waitUntil(() => typeof Module !== 'undefined' && Module.calledRun && Module.fistfallFrames.first !== null,
      null, { timeout: 120000 }).then(() => true).catch(() => false);
    const restarted = await run(() => typeof Module !== 'undefined' && Module.calledRun === true);
    check('the game starts again offline from its cache', restarted);
    const saved = restarted ? (await query('state')).savedFlags : {};
    check('the clear of level 1 survives the reload', saved.level1clear === true, JSON.stringify(saved));
    await context.setOffline(false);

    // A second build served in place of the first: the next start installs it, the one
    // after runs it, and the first build's cache is gone.
    const secondSite = path.join(work, 'second');
    secondBuild(served, secondSite);
    replaceSite(served, secondSite);
    await page.goto(address + '?windowed', { waitUntil: 'load' });
    const secondId = /fistfall-[0-9a-f]+/.exec(fs.readFileSync(path.join(secondSite, 'service-worker.js'), 'utf8'))[0];
    await waitUntil((id) => caches.keys().then((names) => names.length === 1 && names[0] === id),
      secondId, { timeout: 60000, polling: 200 }).catch(() => {});
    check('the second build replaces the first one\'s cache', (await run(() => caches.keys())).join() === secondId,
      (await run(() => caches.keys())).join());
    await page.reload({ waitUntil: 'load' });
    await waitUntil(() => typeof Module !== 'undefined' && Module.calledRun && Module.fistfallFrames.first !== null,
      null, { timeout: 120000 }).catch(() => {});
    check('the second build runs', await run(() => typeof Module !== 'undefined' && Module.fistfallTestBuild === 2 &&
      Module.fistfallFrames.first !== null));

    // Installable: a manifest with an id, and no installability errors.
    const manifest = await devtools.send('Page.getAppManifest');
    const parsed = JSON.parse(manifest.data || '{}');
    check('the manifest has an id', typeof parsed.id === 'string' && parsed.id.length > 0, JSON.stringify(parsed.id));
    const installability = await devtools.send('Page.getInstallabilityErrors');
    check('the page is installable', installability.installabilityErrors.length === 0,
      JSON.stringify(installability.installabilityErrors));

    console.log(`first frame: ${firstFrame.toFixed(0)} ms after the page started (software rendering)`);
    for (const line of reports) {
      console.log(line);
    }
  } catch (error) {
    check('the browser test ran to its end', false, error.stack || String(error));
    console.log(messages.slice(-20).join('\n'));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(`browser test: ${((Date.now() - started) / 1000).toFixed(1)} s`);
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main();
