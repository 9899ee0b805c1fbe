// The browser test of the web build: Debian's chromium, driven by playwright-core,
// as a phone (412x915 CSS pixels at 2.625, touch), software WebGL through SwiftShader.
//   node web/test/browser-test.mjs [build-web]
// Prints one line a check and "N passed, N failed"; exits 1 when any check fails.
// Also prints the first-frame time and the frame times of a level (relative numbers:
// software rendering).
import http from 'node:http';
import fs from 'node:fs';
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

// --- a static server for build-web/ on the loopback address
const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json', '.json': 'application/json',
};
function serve() {
  const server = http.createServer((request, response) => {
    const wanted = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(site, wanted === '/' ? 'index.html' : wanted);
    if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// --- PNG screenshots: 8-bit RGB or RGBA, not interlaced (what chromium writes)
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
  const server = await serve();
  const address = `http://127.0.0.1:${server.address().port}/`;
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
                '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox'); // chromium refuses to start its sandbox as root
  }
  const browser = await chromium.launch({ executablePath: browserPath, headless: true, args });
  const context = await browser.newContext({
    viewport: phone, screen: phone, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  const messages = [];
  page.on('console', (m) => messages.push(m.text()));
  page.on('pageerror', (e) => messages.push('page error: ' + e.message));
  const query = (command) => page.evaluate((c) => JSON.parse(Module.ccall('fistfall_query', 'string', ['string'], [c])), command);
  const frameNow = async () => (await query('state')).frame;
  const waitFrames = async (count) => {
    const until = (await frameNow()) + count;
    await page.waitForFunction((n) => JSON.parse(Module.ccall('fistfall_query', 'string', ['string'], ['state'])).frame >= n,
      until, { timeout: 120000, polling: 50 });
  };
  // The menu's stand-in advert comes up after a while: a tap on its close button.
  const closeAdvert = async () => {
    const close = await query('widget AdvertCanvas/Panel/CloseButton');
    if (close) {
      await page.touchscreen.tap(close.x, close.y);
      await waitFrames(3);
    }
  };
  const started = Date.now();
  try {
    // The page loads and the game starts drawing.
    await page.goto(address + '?windowed', { waitUntil: 'load' });
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun && Module.fistfallFrames.first !== null,
      null, { timeout: 120000 });
    const firstFrame = await page.evaluate(() => Module.fistfallFrames.first);
    check('the page loads and the game draws its first frame', true);
    const webgl = await page.evaluate(() => {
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
      const follows = await page.waitForFunction((w) => Math.abs(document.getElementById('canvas').width - w * 2.625) <= 1,
        view.width, { timeout: 30000 }).then(() => true).catch(() => false);
      const size = await page.evaluate(() => { const c = document.getElementById('canvas'); return `${c.width}x${c.height}`; });
      check(`the canvas fills the ${view.width}x${view.height} page in device pixels`, follows, size);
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
      await page.evaluate(() => { const c = document.getElementById('canvas'); return c.width > c.height; }));

    // A tap on "Level 1" loads the first level.
    const level1 = buttons.find((b) => b.text === 'Level 1');
    const view = page.viewportSize();
    const at = onPage(level1, view);
    await closeAdvert();
    await page.touchscreen.tap(at.x, at.y);
    await page.waitForFunction(() => JSON.parse(Module.ccall('fistfall_query', 'string', ['string'], ['state'])).scene === 1,
      null, { timeout: 60000, polling: 50 }).catch(() => {});
    check('a tap on "Level 1" loads level 1', (await query('state')).scene === 1);

    // The level's frame time, once the player is in.
    await page.waitForFunction(() => JSON.parse(Module.ccall('fistfall_query', 'string', ['string'], ['state'])).player !== null,
      null, { timeout: 120000, polling: 100 });
    await waitFrames(120); // the opening: the player takes the stick once it is over
    await page.evaluate(() => { Module.fistfallFrames.times = []; });
    await waitFrames(30);
    const times = (await page.evaluate(() => Module.fistfallFrames.times)).slice().sort((a, b) => a - b);
    const median = times[Math.floor(times.length / 2)];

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
    check('the page did not scroll or zoom', await page.evaluate(() => window.scrollX === 0 && window.scrollY === 0 &&
      (!window.visualViewport || window.visualViewport.scale === 1)));

    // The tab hidden (as when the phone switches app): the game pauses as on focus loss.
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await waitFrames(10);
    const hidden = await query('state');
    check('hiding the tab pauses the level', hidden.timeScale === 0, JSON.stringify(hidden.timeScale));

    // A clear of the level, written as the level writes it, survives a reload, offline.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 })
      .catch(() => {});
    const copiesBefore = await page.evaluate(() => Module.fistfallSaveCopies);
    await query('win 1');
    await page.waitForFunction((n) => Module.fistfallSaveCopies > n, copiesBefore, { timeout: 30000 });
    await context.setOffline(true);
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun && Module.fistfallFrames.first !== null,
      null, { timeout: 120000 }).then(() => true).catch(() => false);
    const restarted = await page.evaluate(() => typeof Module !== 'undefined' && Module.calledRun === true);
    check('the game starts again offline from its cache', restarted);
    const saved = restarted ? (await query('state')).savedFlags : {};
    check('the clear of level 1 survives the reload', saved.level1clear === true, JSON.stringify(saved));
    await context.setOffline(false);

    console.log(`first frame: ${firstFrame.toFixed(0)} ms after the page started; ` +
      `level 1 frame time: median ${median.toFixed(1)} ms over ${times.length} frames (software rendering)`);
  } catch (error) {
    check('the browser test ran to its end', false, error.stack || String(error));
    console.log(messages.slice(-20).join('\n'));
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`browser test: ${((Date.now() - started) / 1000).toFixed(1)} s`);
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main();
