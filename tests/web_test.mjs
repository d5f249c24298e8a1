// The intro's web page in Debian's chromium, as a person would use it: the
// page served from 127.0.0.1, the first key wait's screen (the canvas, and a
// screenshot of the page shrunk back to the adapter's pixels) held against
// intro-capture's scan-out at wait1 (and so is the Screenshot button's PNG),
// a key, every step of the credits' fade-in painted, the credits against
// wait2, a key, the DOS prompt with its blinking cursor and exit code 0; then "Play
// again" and Ctrl+Pause at the first wait: 255. A key flood. INTRO typed
// at the prompt plays again, EXIT starts the PC over. The keyboard alone,
// start to finish; a phone upright and sideways; the live region against
// the emulated screen's cells, with axe-core at each screen; ?embed in a
// frame; Lighthouse's scores. Opened from disk: a click
// is the space bar, a double-click toggles fullscreen and types nothing, a
// tap is a space. Keys the PC does not take stay the browser's. The embed's
// poster, play button, control bar and end; the preview tags; the DOS zip,
// played in DOSBox; a phone's layout upright and its own keyboard at the
// prompt. The bar's look (the monitor's, as bright as the picture), pause
// (the clock and the keys held) and WebM recording.
// Usage: node web_test.mjs PAGE_DIR REFERENCE_DIR SHOTS_DIR DOS_BUILD_DIR [PICTURE_WORDS CREDITS_LINE]
// (REFERENCE_DIR holds wait1/ and wait2/ from intro-capture --dump-at;
// DOS_BUILD_DIR the DOS build the page's INTRO.EXE came from).
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, utimesSync,
  writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';

import {
  PAGE_FILES, VIEWPORT, axeViolations, canvasPixels, differences, fullscreenChange, launchChromium, lighthouseScores,
  readPngRgb, screenshotPixels, servePage, waitForState,
} from './web/page_driver.mjs';

// A made intro's page is given the words its picture's description holds
// and a line of its credits (the stored intro's by default).
const [pageDir, referenceDir, shotsDir, dosDir, pictureWords = 'ON THE TIDE', creditsLine = 'Coding: BraxoN'] =
  process.argv.slice(2);
const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const wait1 = readPngRgb(join(referenceDir, 'wait1', 'screen.png'));
const wait2 = readPngRgb(join(referenceDir, 'wait2', 'screen.png'));

let chromium;
let server;
before(async () => {
  chromium = await launchChromium();
  server = await servePage(pageDir);
});
after(async () => {
  await chromium?.close();
  await server?.close();
});

async function openPage(url, viewport = VIEWPORT, beforeLoad = null) {
  const page = await chromium.browser.newPage();
  await page.setViewport(viewport);
  if (beforeLoad !== null) await page.evaluateOnNewDocument(beforeLoad);
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  await page.goto(url);
  return { page, errors };
}

const dataset = (page) => page.evaluate(() => ({ ...document.documentElement.dataset }));

// `image` stretched to `width` x `height` as the window's Ctrl+F5 does it:
// each pixel the source pixel under its centre.
function stretch(image, width, height) {
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    const sy = Math.floor((2 * y + 1) * image.height / (2 * height));
    for (let x = 0; x < width; ++x) {
      const sx = Math.floor((2 * x + 1) * image.width / (2 * width));
      image.rgb.copy(rgb, (y * width + x) * 3, (sy * image.width + sx) * 3, (sy * image.width + sx) * 3 + 3);
    }
  }
  return { width, height, rgb };
}

// The file of a name matching `pattern` that `press` makes the page save.
let downloadsSet = false;
const downloads = () => join(shotsDir, 'downloads');
async function savedFile(press, pattern, timeoutMs = 5000) {
  if (!downloadsSet) {
    mkdirSync(downloads(), { recursive: true });
    const session = await chromium.browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads() });
    downloadsSet = true;
  }
  const files = () => { try { return readdirSync(downloads()).filter((n) => pattern.test(n)); } catch { return []; } };
  const before = new Set(files());
  await press();
  let saved = [];
  for (let i = 0; i < timeoutMs / 50 && saved.length === 0; ++i) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    saved = files().filter((name) => !before.has(name));
  }
  assert.equal(saved.length, 1, `downloads: ${files()}`);
  return join(downloads(), saved[0]);
}

// The PNG the Screenshot button saves when `press` works it.
async function savedScreenshot(press) {
  return readPngRgb(await savedFile(press, /^intro-\d{8}-\d{6}\.png$/));
}

async function expectScreen(page, want, shot) {
  assert.equal(differences(await canvasPixels(page), want), '', 'the canvas');
  assert.equal(differences(await screenshotPixels(page, join(shotsDir, shot)), want), '', `the screenshot ${shot}`);
}

// The monitor's look, built fast enough for a frame, takes some 30 KB of
// the module and its copy for opening from disk.
test('the page is small: its files under 420 KB in all', () => {
  const bytes = Object.keys(PAGE_FILES).reduce((sum, name) => sum + statSync(join(pageDir, name)).size, 0);
  assert.ok(bytes < 420 * 1024, `${bytes} bytes`);
});

test('one request brings the page and its script; the bar says Loading only while a slow module keeps it', async () => {
  // Served as it is: besides the page the browser fetches the module and
  // the icon, and the bar's words are there with the first screen.
  const { page, errors } = await openPage(server.url);
  await page.waitForFunction(() => document.documentElement.dataset.firstFrameMs !== undefined);
  const fetched = await page.evaluate(() => performance.getEntriesByType('resource')
    .map((e) => new URL(e.name).pathname).filter((path) => path !== '/intro.svg'));
  assert.deepEqual(fetched, ['/intro.wasm']);
  assert.ok(await page.evaluate(() => document.getElementById('restart').checkVisibility()), 'no bar with the screen');
  assert.deepEqual(errors, []);
  await page.close();

  // The module held back: the bar soon says the page is loading, and once
  // the module comes the run goes on to its first key wait.
  const slow = await chromium.browser.newPage();
  await slow.setViewport(VIEWPORT);
  await slow.setRequestInterception(true);
  const held = [];
  slow.on('request', (request) => {
    if (new URL(request.url()).pathname === '/intro.wasm') held.push(request); else request.continue();
  });
  await slow.goto(server.url);
  await slow.waitForFunction(() => document.getElementById('status').checkVisibility(), { timeout: 5000 });
  assert.deepEqual(await slow.evaluate(() => [document.documentElement.dataset.state,
    document.getElementById('status').textContent]), ['loading', 'Loading…']);
  assert.ok(held.length > 0, 'the module was not asked for');
  for (const request of held) await request.continue();
  await waitForState(slow, 'wait1');
  await slow.close();
});

test('two keys play the run to the DOS prompt, exit code 0; Ctrl+Pause after Play again, 255', async () => {
  const { page, errors } = await openPage(server.url);
  await waitForState(page, 'wait1');
  await expectScreen(page, wait1, 'page-picture.png');

  // Keys the PC does not take are the browser's; the PC's are not.
  await page.evaluate(() => {
    window.seenKeys = [];
    window.addEventListener('keydown', (e) => window.seenKeys.push([e.code, e.defaultPrevented]));
  });
  await page.keyboard.press('F12');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyL');
  await page.keyboard.up('Control');
  assert.deepEqual(await page.evaluate(() => window.seenKeys.filter(([code]) => code !== 'ControlLeft')),
    [['F12', false], ['KeyL', false]]);
  assert.equal((await dataset(page)).state, 'wait1', 'a browser key ended the wait');

  // The Screenshot button: the screen at 4:3 in whole pixels, 5x6 each.
  const shot = await savedScreenshot(() => page.click('#screenshot'));
  assert.deepEqual([shot.width, shot.height], [1600, 1200]);
  assert.equal(differences(shot, stretch(wait1, 1600, 1200)), '', 'the saved screenshot');
  assert.equal((await dataset(page)).state, 'wait1', 'the button typed a key');

  // Every frame from here to the credits is read off the canvas: the
  // unpaced fade-in of the credits must show each of its steps, though the
  // display refreshes more slowly than the VGA's 70 Hz.
  await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const context = canvas.getContext('2d', { willReadFrequently: true });
    window.textFrames = [];
    const look = () => {
      if (canvas.width === 720) {
        const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
        let hash = 2166136261;
        let lit = false;
        for (let i = 0; i < pixels.length; i += 4) {
          const v = pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16;
          lit ||= v !== 0;
          hash = Math.imul(hash ^ v, 16777619);
        }
        if (lit && window.textFrames.at(-1) !== hash) window.textFrames.push(hash);
      }
      if (document.documentElement.dataset.state !== 'wait2') requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
  await page.keyboard.press('Enter');
  await waitForState(page, 'wait2');
  await expectScreen(page, wait2, 'page-credits.png');
  // The first of its 25 DAC writes is still all black.
  assert.equal(await page.evaluate(() => new Set(window.textFrames).size), 24,
    'the credits\' fade-in did not show each of its lit steps');
  await page.keyboard.press('ArrowUp');  // character 0 and a scan code: one key
  await waitForState(page, 'ended');
  assert.equal((await dataset(page)).exitCode, '0');
  assert.match(await page.$eval('#status', (e) => e.textContent), /exit code 0/);

  // The DOS prompt, its cursor blinking (16 frames on, 16 off).
  const first = await canvasPixels(page);
  assert.equal(first.width, 720);
  let blinked = false;
  for (let i = 0; i < 8 && !blinked; ++i) {
    await new Promise((resolve) => setTimeout(resolve, 80));
    blinked = differences(await canvasPixels(page), first) !== '';
  }
  assert.ok(blinked, 'the cursor did not blink at the prompt');

  await page.click('#again');
  await waitForState(page, 'wait1');
  await expectScreen(page, wait1, 'page-picture-again.png');
  await page.keyboard.down('Control');
  await page.keyboard.press('Pause');
  await page.keyboard.up('Control');
  await waitForState(page, 'ended');
  assert.equal((await dataset(page)).exitCode, '255');
  assert.deepEqual(errors, []);
  await page.close();
});

// The mean of every channel of an RGB image, 0-255.
function meanLevel(image) {
  let sum = 0;
  for (const v of image.rgb) sum += v;
  return sum / image.rgb.length;
}

test('the bar\'s look, pause and recording: crt keeps the brightness, a pause holds the clock and the keys', async () => {
  const { page, errors } = await openPage(server.url);
  await waitForState(page, 'wait1');
  await expectScreen(page, wait1, 'page-look-sharp.png');

  // Alt+L: the monitor's look at the canvas's own size in device pixels,
  // as bright as the picture; again, the sharp picture exactly.
  await page.keyboard.down('Alt');
  await page.keyboard.press('KeyL');
  await page.keyboard.up('Alt');
  await page.waitForFunction(() => document.getElementById('canvas').width !== 320);
  const crt = await canvasPixels(page);
  const box = await page.evaluate(() => document.getElementById('canvas').getBoundingClientRect().width);
  assert.equal(crt.width, Math.min(1024, Math.max(320, Math.round(box / 4) * 4)), 'the canvas is drawn at its own size');
  assert.equal(crt.height, crt.width * 3 / 4);
  assert.ok(Math.abs(meanLevel(crt) - meanLevel(wait1)) <= 255 * 0.03,
    `the crt look's mean ${meanLevel(crt)} against the picture's ${meanLevel(wait1)}`);
  assert.equal((await dataset(page)).look, 'crt');
  await page.click('#look');
  await page.waitForFunction(() => document.getElementById('canvas').width === 320);
  await expectScreen(page, wait1, 'page-look-sharp-again.png');

  // Alt+Pause: the page's clock stands still and a key waits with it;
  // again, the key ends the wait.
  await page.keyboard.down('Alt');
  await page.keyboard.press('Pause');
  await page.keyboard.up('Alt');
  assert.equal((await dataset(page)).paused, 'yes');
  assert.match(await page.title(), /^Paused/);
  const frozen = await page.evaluate(() => Module.page.realMs());
  await page.keyboard.press('Space');
  await new Promise((resolve) => setTimeout(resolve, 400));
  assert.equal(await page.evaluate(() => Module.page.realMs()), frozen, 'the clock moved while paused');
  assert.equal((await dataset(page)).state, 'wait1', 'a key went to the PC while paused');
  // The look changes while paused too, the clock still held.
  await page.click('#look');
  await page.waitForFunction(() => document.getElementById('canvas').width !== 320);
  assert.equal(await page.evaluate(() => Module.page.realMs()), frozen, 'the redraw moved the clock');
  assert.equal((await dataset(page)).state, 'wait1', 'the redraw let the key through');
  await page.click('#look');
  await page.waitForFunction(() => document.getElementById('canvas').width === 320);
  await page.click('#pause');
  assert.equal((await dataset(page)).paused, undefined);
  await waitForState(page, 'wait2');

  // Record and Stop recording: a WebM of the screen, where the browser has one.
  if (await page.evaluate(() => !document.getElementById('record').hidden)) {
    await page.click('#record');
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const video = await savedFile(() => page.click('#record'), /^intro-\d{8}-\d{6}\.webm$/, 10000);
    const bytes = readFileSync(video);
    assert.ok(bytes.length > 1000, `${bytes.length} bytes`);
    assert.equal(bytes.readUInt32BE(0), 0x1A45DFA3, 'not a Matroska/WebM file');
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('a key flood never stalls the run: the flood plays it to the end, then Play again and two keys do', async () => {
  const { page, errors } = await openPage(server.url);
  await waitForState(page, 'wait1');
  // A burst of 5000 keys in one go, then about 800 a second for 2 s: the
  // page keeps 15 of them, as the PC's keyboard buffer would.
  await page.evaluate(async () => {
    const key = () => (document.activeElement ?? document.body).dispatchEvent(
      new KeyboardEvent('keydown', { code: 'KeyA', key: 'a', bubbles: true, cancelable: true }));
    for (let i = 0; i < 5000; ++i) key();
    const end = performance.now() + 2000;
    while (performance.now() < end) {
      for (let i = 0; i < 4; ++i) key();
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
  });
  await waitForState(page, 'ended', 10000);
  assert.equal((await dataset(page)).exitCode, '0');
  await page.click('#again');
  await waitForState(page, 'wait1');
  await page.keyboard.press('Space');
  await waitForState(page, 'wait2');
  await page.keyboard.press('Space');
  await waitForState(page, 'ended');
  assert.equal((await dataset(page)).exitCode, '0');
  assert.deepEqual(errors, []);
  await page.close();
});

// Each character of `text` typed as its key, then Enter.
async function typeLine(page, text) {
  await page.keyboard.type(text, { delay: 40 });
  await page.keyboard.press('Enter');
}

test('at the DOS prompt a key ends nothing, INTRO plays again, EXIT starts the PC over', async () => {
  const { page, errors } = await openPage(server.url);
  await waitForState(page, 'wait1');
  await page.keyboard.press('Space');
  await waitForState(page, 'wait2');
  await page.keyboard.press('Space');
  await waitForState(page, 'ended');
  assert.equal((await dataset(page)).exitCode, '0');
  await page.keyboard.press('KeyA');
  await page.keyboard.press('Backspace');
  await typeLine(page, 'ver');
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal((await dataset(page)).state, 'ended', 'a key at the prompt changed the page');

  await typeLine(page, 'intro');
  await waitForState(page, 'wait1');
  await expectScreen(page, wait1, 'page-picture-typed-again.png');
  await page.keyboard.press('Space');
  await waitForState(page, 'wait2');
  await expectScreen(page, wait2, 'page-credits-typed-again.png');
  await page.keyboard.press('Space');
  await waitForState(page, 'ended');
  assert.equal((await dataset(page)).exitCode, '0');

  await typeLine(page, 'exit');
  await waitForState(page, 'wait1');
  await expectScreen(page, wait1, 'page-picture-after-exit.png');
  assert.deepEqual(errors, []);
  await page.close();
});

// The text screen's cells as lines, the way a reader of this screen's
// words takes them: the printable ASCII characters (the only letters it
// has), everything else a space, spaces run together, blank lines left out.
function cellLines(cells, rows) {
  const lines = [];
  for (let row = 0; row < rows; ++row) {
    let line = '';
    for (let column = 0; column < 80; ++column) {
      const c = cells[2 * (row * 80 + column)];
      line += c >= 0x21 && c <= 0x7E ? String.fromCharCode(c) : ' ';
    }
    line = line.replace(/ +/g, ' ').trim();
    if (line !== '') lines.push(line);
  }
  return lines;
}

// The emulated PC's text screen in the page, read from the module's memory.
async function emulatedLines(page) {
  const { rows, cells } = await page.evaluate(() => {
    const count = Module._web_text_rows();
    const from = Module._web_text_cells();
    return { rows: count, cells: Array.from(HEAPU8.subarray(from, from + count * 160)) };
  });
  return cellLines(cells, rows);
}

const spokenLines = (page) => page.$$eval('#spoken p', (ps) => ps.map((p) => p.textContent));

async function expectNoAxeViolations(page, where) {
  assert.deepEqual(await axeViolations(page), [], `axe-core at ${where}`);
}

test('the live region says each screen, from the emulated cells; axe-core finds nothing at any', async () => {
  const { page, errors } = await openPage(server.url);
  await waitForState(page, 'wait1');
  const picture = await spokenLines(page);
  assert.equal(picture.length, 1);
  assert.ok(picture[0].startsWith('Title picture: ') && picture[0].includes(pictureWords), picture[0]);
  assert.equal(await page.$eval('#spoken', (e) => e.getAttribute('aria-live')), 'polite');
  assert.ok(await page.$eval('#spoken', (e) => e.getBoundingClientRect().width <= 1), 'the live region is seen');
  await expectNoAxeViolations(page, 'the picture');

  await page.keyboard.press('Space');
  await waitForState(page, 'wait2');
  const credits = cellLines(readFileSync(join(referenceDir, 'wait2', 'vram.bin')), 50);
  assert.ok(credits.includes(creditsLine), `the reference's cells: ${credits}`);
  assert.deepEqual(await emulatedLines(page), credits);
  assert.deepEqual(await spokenLines(page), ['Credits:', ...credits]);
  await expectNoAxeViolations(page, 'the credits');

  await page.keyboard.press('Space');
  await waitForState(page, 'ended');
  const prompt = await emulatedLines(page);
  assert.ok(prompt.at(-1).startsWith('C:\\'), `the prompt: ${prompt}`);
  assert.deepEqual(await spokenLines(page), ['DOS prompt:', ...prompt, 'The program ended with exit code 0.']);
  await expectNoAxeViolations(page, 'the DOS prompt');
  // What a command writes at the prompt is said once the screen settles.
  await typeLine(page, 'ver');
  let afterVer = [];
  let said = [];
  for (let i = 0; i < 50; ++i) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    afterVer = await emulatedLines(page);
    said = await spokenLines(page);
    if (afterVer.length > prompt.length + 1 && said.length === afterVer.length + 1) break;
  }
  assert.ok(afterVer.length > prompt.length + 1, `the screen after VER: ${afterVer}`);
  assert.deepEqual(said, ['DOS prompt:', ...afterVer]);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the keyboard alone plays it start to finish, reaches every button and saves both screenshots', async () => {
  const { page, errors } = await openPage(server.url);
  await waitForState(page, 'wait1');
  const focus = () => page.evaluate(() => {
    const e = document.activeElement;
    return { id: e.id, visible: e.matches(':focus-visible') };
  });
  assert.deepEqual(await focus(), { id: 'canvas', visible: true }, 'the screen has the focus on open');

  // Tab is the PC's while the screen has the focus; Alt+M leaves it.
  await page.keyboard.down('Alt');
  await page.keyboard.press('KeyM');
  await page.keyboard.up('Alt');
  assert.deepEqual(await focus(), { id: 'screenshot', visible: true });
  const picture = await savedScreenshot(() => page.keyboard.press('Enter'));
  assert.deepEqual([picture.width, picture.height], [1600, 1200]);
  assert.equal((await dataset(page)).state, 'wait1', 'Enter on the button typed a key');
  await page.keyboard.press('Tab');
  assert.deepEqual(await focus(), { id: 'fullscreen', visible: true });
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.deepEqual(await focus(), { id: 'canvas', visible: true }, 'Shift+Tab back to the screen');
  await page.keyboard.press('Tab');
  await waitForState(page, 'wait2');

  // Alt+S saves the text screen at the window's size, 2160x1620.
  const text = await savedScreenshot(async () => {
    await page.keyboard.down('Alt');
    await page.keyboard.press('KeyS');
    await page.keyboard.up('Alt');
  });
  assert.deepEqual([text.width, text.height], [2160, 1620]);
  assert.equal(differences(text, stretch(wait2, 2160, 1620)), '', 'the saved text screenshot');

  // Each button shows its shortcut and has a name.
  assert.deepEqual(await page.$$eval('#bar button', (buttons) => buttons.map((b) =>
    [b.getAttribute('aria-label'), b.querySelector('kbd')?.textContent, b.getAttribute('aria-keyshortcuts')])), [
    ['Play again', 'Alt+P', 'Alt+P'], ['Screenshot', 'Alt+S', 'Alt+S'], ['Fullscreen', 'F11', 'F11'],
    ['Look: sharp', 'Alt+L', 'Alt+L'], ['Pause', 'Alt+Pause', 'Alt+Pause'], ['Record', 'Alt+V', 'Alt+V'],
    ['Restart', 'Alt+R', 'Alt+R']]);

  await page.keyboard.press('Enter');
  await waitForState(page, 'ended');
  assert.equal((await focus()).id, 'canvas', 'the DOS prompt lost the keys');
  await page.keyboard.down('Alt');
  await page.keyboard.press('KeyM');
  await page.keyboard.up('Alt');
  assert.deepEqual(await focus(), { id: 'again', visible: true }, 'Alt+M reaches Play again at the end');
  await page.keyboard.press('Enter');
  await waitForState(page, 'wait1');
  assert.equal((await focus()).id, 'canvas');

  // In fullscreen the bar comes along: Alt+M reaches Exit fullscreen.
  assert.equal(await fullscreenChange(page, () => page.keyboard.press('F11')), 'app', 'F11 put the app in fullscreen');
  await page.keyboard.down('Alt');
  await page.keyboard.press('KeyM');
  await page.keyboard.up('Alt');
  await page.keyboard.press('Tab');
  assert.deepEqual(await page.evaluate(() => [document.activeElement.textContent,
    document.activeElement.getAttribute('aria-label')]), ['Exit fullscreenF11', 'Exit fullscreen']);
  await barSettles(page, '1', 'the focused bar is seen');  // it fades in over 0.2 s
  assert.equal(await fullscreenChange(page, () => page.keyboard.press('Enter')), null, 'Enter left fullscreen');
  assert.deepEqual(await page.evaluate(() => [document.activeElement.textContent,
    document.activeElement.getAttribute('aria-label')]), ['FullscreenF11', 'Fullscreen']);
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  await page.keyboard.press('Space');
  await waitForState(page, 'wait2');
  await page.keyboard.press('Space');
  await waitForState(page, 'ended');
  assert.equal((await dataset(page)).exitCode, '0');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a phone upright and sideways: no text cut, the screen as wide (or as high) as it can be', async () => {
  for (const viewport of [
    { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 1 },
    { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 1, isLandscape: true },
  ]) {
    // What the page asks of the screen's orientation (a headless browser
    // has no screen to turn).
    const { page, errors } = await openPage(server.url, viewport, () => {
      window.orientationLocks = [];
      screen.orientation.lock = (orientation) => {
        window.orientationLocks.push(orientation);
        return Promise.resolve();
      };
    });
    const where = `${viewport.width}x${viewport.height}`;
    for (const state of ['wait1', 'ended']) {
      await waitForState(page, state);
      const layout = await page.evaluate(() => {
        const cut = [];
        for (const e of document.querySelectorAll('#app *')) {
          const box = e.getBoundingClientRect();
          if (box.width === 0 || getComputedStyle(e).display === 'none' || e.closest('.visually-hidden')) continue;
          if (e.scrollWidth > e.clientWidth + 1 && e.clientWidth > 0) cut.push(`${e.id || e.tagName}: ${e.textContent}`);
          if (box.right > innerWidth + 0.5 || box.bottom > innerHeight + 0.5) cut.push(`${e.id || e.tagName} leaves the page`);
        }
        const c = document.getElementById('canvas').getBoundingClientRect();
        const s = document.getElementById('screen').getBoundingClientRect();
        return { cut, canvas: [c.width, c.height], box: [s.width, s.height],
          turn: getComputedStyle(document.getElementById('turn')).display !== 'none' };
      });
      assert.deepEqual(layout.cut, [], `${where} at ${state}`);
      if (viewport.width < viewport.height) {
        assert.equal(layout.canvas[0], viewport.width, `${where}: the screen is as wide as the phone`);
        assert.ok(layout.turn, `${where}: no suggestion to turn the phone`);
      } else {
        assert.ok(Math.abs(layout.canvas[1] - layout.box[1]) < 1 || Math.abs(layout.canvas[0] - layout.box[0]) < 1,
          `${where}: the screen ${layout.canvas} does not fill its box ${layout.box}`);
        assert.ok(!layout.turn, `${where}: turning is suggested`);
      }
      if (state === 'wait1') {
        await page.touchscreen.tap(viewport.width / 2, 100);
        await waitForState(page, 'wait2');
        await page.touchscreen.tap(viewport.width / 2, 100);
      }
    }
    // Fullscreen on a phone asks for landscape.
    assert.notEqual(await fullscreenChange(page, () => page.tap('#fullscreen')), null, `${where}: no fullscreen`);
    await page.waitForFunction(() => window.orientationLocks.length > 0, { timeout: 5000 });
    assert.deepEqual(await page.evaluate(() => window.orientationLocks), ['landscape'], where);
    await page.evaluate(() => document.exitFullscreen());
    assert.deepEqual(errors, []);
    await page.close();
  }
});

test('?embed in a frame: the screen alone fills it, a click starts it, an overlay ends it', async () => {
  const host = '<!doctype html><html lang="en"><title>archive</title><link rel="icon" href="data:,">' +
    '<body style="margin:0">' +
    '<iframe src="index.html?embed" width="640" height="400" title="intro" style="border:0"></iframe></body></html>';
  const archive = await servePage(pageDir, { '/archive.html': ['text/html; charset=utf-8', Buffer.from(host)] });
  try {
    const { page, errors } = await openPage(archive.url.replace('index.html', 'archive.html'));
    const frameHandle = await page.waitForSelector('iframe');
    const frame = await frameHandle.contentFrame();
    await frame.waitForFunction(() => document.documentElement.dataset.state === 'embed');
    const look = () => frame.evaluate(() => {
      const c = document.getElementById('canvas').getBoundingClientRect();
      const seen = (id) => getComputedStyle(document.getElementById(id)).display !== 'none';
      return { canvas: [Math.round(c.width), Math.round(c.height)], start: seen('play'), end: seen('end') };
    });
    assert.deepEqual(await look(), { canvas: [533, 400], start: true, end: false });
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await frame.evaluate(() => document.documentElement.dataset.state), 'embed', 'it started alone');
    await frameHandle.click();
    await frame.waitForFunction(() => document.documentElement.dataset.state === 'wait1', { timeout: 30000 });
    assert.equal((await look()).start, false);
    await page.keyboard.press('Space');
    await frame.waitForFunction(() => document.documentElement.dataset.state === 'wait2', { timeout: 30000 });
    await page.keyboard.press('Space');
    await frame.waitForFunction(() => document.documentElement.dataset.state === 'ended', { timeout: 30000 });
    assert.equal((await look()).end, true);
    assert.equal(await frame.$eval('#end-text', (e) => e.textContent), 'The end.');
    await page.keyboard.press('Enter');  // the overlay's Play again has the focus
    await frame.waitForFunction(() => document.documentElement.dataset.state === 'wait1', { timeout: 30000 });
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    await archive.close();
  }
});

test('Lighthouse: accessibility 100, performance and best practices 95 or more', async () => {
  // Each category's median of three runs, as Lighthouse's own advice on
  // its variance goes: the suite runs its tests side by side.
  const runs = [];
  for (let i = 0; i < 3; ++i) runs.push(await lighthouseScores(server.url));
  const scores = {};
  for (const category of Object.keys(runs[0].scores)) {
    scores[category] = runs.map((run) => run.scores[category]).sort((a, b) => a - b)[1];
  }
  console.log(`# Lighthouse ${runs[0].version}, median of 3: ${JSON.stringify(scores)}; ` +
    `runs: ${runs.map((run) => JSON.stringify(run.scores)).join(' ')}`);
  assert.equal(scores.accessibility, 100);
  assert.ok(scores.performance >= 95, `performance ${scores.performance}`);
  assert.ok(scores['best-practices'] >= 95, `best practices ${scores['best-practices']}`);
});

test('opened from disk: a click is a space, a double-click is fullscreen only, a tap a space', async () => {
  const { page, errors } = await openPage(pathToFileURL(join(pageDir, 'index.html')).href);
  await waitForState(page, 'wait1');
  await page.click('#canvas');
  await waitForState(page, 'wait2');
  await expectScreen(page, wait2, 'page-credits-file.png');

  assert.notEqual(await fullscreenChange(page, () => page.click('#canvas', { count: 2 })), null,
    'the double-click put the page in fullscreen');
  await new Promise((resolve) => setTimeout(resolve, 600));  // past the click's delay
  assert.equal((await dataset(page)).state, 'wait2', 'the double-click typed a key');
  assert.equal(await fullscreenChange(page, () => page.keyboard.press('F11')), null, 'F11 left fullscreen');

  await page.touchscreen.tap(640, 480);
  await waitForState(page, 'ended');
  assert.equal((await dataset(page)).exitCode, '0');
  assert.deepEqual(errors, []);
  await page.close();
});

// --- The embed as an archive shows it.

const opacity = (page) => page.$eval('#bar', (e) => getComputedStyle(e).opacity);
// The bar's opacity once its fade has run.
async function barSettles(page, want, why) {
  await page.waitForFunction((w) => getComputedStyle(document.getElementById('bar')).opacity === w,
    { timeout: 5000 }, want).catch(() => {});
  assert.equal(await opacity(page), want, why);
}
const isBlack = ({ rgb }) => rgb.every((v) => v === 0);

test('the embed: the poster and a play button until a click, a key or a tap; autoplay; poster=0', async () => {
  const touch = { width: 640, height: 480, isMobile: true, hasTouch: true, deviceScaleFactor: 1 };
  for (const { query, viewport = { width: 640, height: 480 }, poster, play } of [
    { query: 'embed', poster: 'picture', play: 'click' },
    { query: 'embed', poster: 'picture', play: 'key' },
    { query: 'embed', viewport: touch, poster: 'picture', play: 'tap' },
    { query: 'embed&poster=0', poster: 'black', play: 'click' },
    { query: 'embed&autoplay', poster: 'none', play: 'none' },
  ]) {
    const where = `?${query} (${play})`;
    const { page, errors } = await openPage(`${server.url}?${query}`, viewport);
    if (poster === 'none') {
      await waitForState(page, 'wait1');
      assert.equal(await page.$eval('#play', (e) => e.hidden), true, `${where}: a play button`);
    } else {
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal((await dataset(page)).state, 'embed', `${where}: it started alone`);
      const button = await page.$eval('#play', (e) => {
        const box = e.getBoundingClientRect();
        return { shown: !e.hidden && box.width > 40, name: e.getAttribute('aria-label'), text: e.textContent.trim() };
      });
      assert.deepEqual(button, { shown: true, name: 'Play', text: 'Play' }, where);
      if (poster === 'picture') {
        await page.waitForFunction(() => document.documentElement.dataset.poster === 'shown', { timeout: 10000 });
        assert.equal(differences(await canvasPixels(page), wait1), '', `${where}: the poster is not the picture`);
        await page.screenshot({ path: join(shotsDir, `embed-poster-${play}.png`) });
        await expectNoAxeViolations(page, `the poster, ${where}`);
      } else {
        assert.ok(isBlack(await canvasPixels(page)), `${where}: the screen is not black`);
        assert.equal((await dataset(page)).poster, undefined, `${where}: a poster`);
      }
      if (play === 'click') await page.click('#play');
      if (play === 'key') await page.keyboard.press('Enter');
      if (play === 'tap') await page.tap('#play');
      await waitForState(page, 'wait1');
      assert.equal(await page.$eval('#play', (e) => e.hidden), true, `${where}: the play button stays`);
    }
    assert.equal(differences(await canvasPixels(page), wait1), '', `${where}: the run's picture`);
    assert.deepEqual(errors, [], where);
    await page.close();
  }
});

test('the embed\'s control bar: the pointer, the focus or a tap shows it, the run hides it; Restart', async () => {
  const { page, errors } = await openPage(`${server.url}?embed`, { width: 640, height: 480 });
  await page.waitForFunction(() => document.documentElement.dataset.poster === 'shown', { timeout: 10000 });
  await barSettles(page, '1', 'the bar is hidden on the poster');
  assert.deepEqual(await page.$$eval('#bar button', (buttons) => buttons.filter((b) => b.offsetParent !== null)
    .map((b) => b.getAttribute('aria-label'))), ['Screenshot', 'Fullscreen', 'Restart']);
  await page.click('#play');
  await waitForState(page, 'wait1');

  // By mouse: hidden while the pointer rests, shown while it moves.
  await page.mouse.move(5, 5);
  await barSettles(page, '0', 'the bar covers the running intro');
  await page.mouse.move(300, 200, { steps: 4 });
  await barSettles(page, '1', 'moving the mouse does not show the bar');
  await page.screenshot({ path: join(shotsDir, 'embed-controls.png') });
  await barSettles(page, '0', 'the bar stays once the mouse rests');

  // By keyboard: Alt+M reaches the bar's first button and shows it; Tab
  // goes along it; Restart works from it.
  await page.keyboard.down('Alt');
  await page.keyboard.press('KeyM');
  await page.keyboard.up('Alt');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screenshot');
  await barSettles(page, '1', 'the focused bar is hidden');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'restart');
  // Restart at the picture, from the keyboard, and at the credits, by
  // mouse: each time the PC starts over, boots and plays the picture
  // again, and no run's end is told.
  await page.keyboard.press('Enter');
  assert.notEqual((await dataset(page)).state, 'wait1', 'Restart left the picture up');
  await waitForState(page, 'wait1');
  await page.keyboard.down('Shift');
  for (let i = 0; i < 3; ++i) await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'canvas', 'Shift+Tab back to the screen');
  await page.keyboard.press('Space');
  await waitForState(page, 'wait2');
  await page.click('#restart');
  await page.waitForFunction(() => document.documentElement.dataset.state !== 'wait2', { timeout: 5000 });
  await waitForState(page, 'wait1');
  assert.equal((await dataset(page)).exitCode, undefined);
  assert.equal(await page.$eval('#end', (e) => e.hidden), true, 'the end overlay after Restart');
  await page.keyboard.press('Space');
  await waitForState(page, 'wait2');
  await page.keyboard.down('Control');
  await page.keyboard.press('Pause');
  await page.keyboard.up('Control');
  await waitForState(page, 'ended');
  assert.equal(await page.$eval('#end-text', (e) => e.textContent), 'Stopped.', 'the words for Ctrl+Break');
  await barSettles(page, '1', 'the bar is hidden at the end');
  await expectNoAxeViolations(page, 'the embed\'s end');
  assert.deepEqual(errors, []);
  await page.close();

  // By touch: a tap shows it for a while (and is the space it always was).
  const phone = await openPage(`${server.url}?embed&autoplay`,
    { width: 640, height: 480, isMobile: true, hasTouch: true, deviceScaleFactor: 1 });
  await waitForState(phone.page, 'wait1');
  await barSettles(phone.page, '0', 'the bar covers the running intro on a touch screen');
  await phone.page.touchscreen.tap(320, 100);
  await barSettles(phone.page, '1', 'a tap does not show the bar');
  await waitForState(phone.page, 'wait2');
  await barSettles(phone.page, '0', 'the bar stays after a tap');
  assert.deepEqual(phone.errors, []);
  await phone.page.close();
});

// --- What a link to the page shows, and the download.

// The <meta> tags, <title> and icon link of the served page.
function headOf(html) {
  const attributes = (tag) => Object.fromEntries([...tag.matchAll(/([a-z:-]+)="([^"]*)"/g)].map((m) => [m[1], m[2]]));
  const unescape = (text) => text.replace(/&quot;/g, '"').replace(/&#x27;/g, "'").replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>').replace(/&amp;/g, '&');
  const meta = {};
  for (const [tag] of html.matchAll(/<meta [^>]*>/g)) {
    const a = attributes(tag);
    if (a.content !== undefined) meta[a.name ?? a.property] = unescape(a.content);
  }
  const icon = [...html.matchAll(/<link [^>]*>/g)].map(([tag]) => attributes(tag)).find((a) => a.rel === 'icon');
  return { title: unescape(html.match(/<title>([^<]*)<\/title>/)?.[1] ?? ''), meta, icon };
}

function productionDetails() {
  const details = {};
  for (const line of readFileSync(join(root, 'assets', 'production.txt'), 'utf8').split('\n')) {
    const m = line.match(/^([a-z]+)=(.*)$/);
    if (m) details[m[1]] = m[2].trim();
  }
  return details;
}

const pageFiles = (...args) => spawnSync('python3', [join(root, 'hosts', 'web', 'page', 'page_files.py'), ...args],
  { encoding: 'utf8' });

test('the preview tags: title, description, Open Graph and Twitter card with the 1200x900 picture, an icon', async () => {
  const response = await fetch(server.url);
  const { title, meta, icon } = headOf(await response.text());
  const { title: name, group, year } = productionDetails();
  assert.equal(title, `${name} by ${group} (${year})`);
  for (const key of ['description', 'og:description', 'twitter:description']) {
    assert.ok(meta[key].includes(name) && meta[key].includes(group) && meta[key].includes(year), `${key}: ${meta[key]}`);
  }
  assert.equal(meta['og:title'], name);
  assert.equal(meta['twitter:title'], name);
  assert.equal(meta['og:type'], 'website');
  assert.equal(meta['twitter:card'], 'summary_large_image');
  assert.equal(meta['twitter:image'], meta['og:image']);
  assert.deepEqual([meta['og:image:width'], meta['og:image:height'], meta['og:image:type']], ['1200', '900', 'image/png']);
  assert.ok(meta['og:image:alt'] && meta['twitter:image:alt'], 'the picture has no words');

  // The card is the title picture at 1200x900: inside each of its 320x200
  // pixels (3.75 x 4.5 of the card's) the colour is the picture's own.
  const card = await fetch(new URL(meta['og:image'], server.url));
  assert.equal(card.headers.get('content-type'), 'image/png');
  const path = join(shotsDir, 'card.png');
  writeFileSync(path, Buffer.from(await card.arrayBuffer()));
  const picture = readPngRgb(path);
  assert.deepEqual([picture.width, picture.height], [1200, 900]);
  const inside = { width: 320, height: 200, rgb: Buffer.alloc(320 * 200 * 3) };
  for (let y = 0; y < 200; ++y) {
    for (let x = 0; x < 320; ++x) {
      const from = (Math.floor((y + 0.5) * 4.5) * 1200 + Math.floor((x + 0.5) * 3.75)) * 3;
      picture.rgb.copy(inside.rgb, (y * 320 + x) * 3, from, from + 3);
    }
  }
  assert.equal(differences(inside, wait1), '', 'the card is not the title picture');

  const iconFile = await fetch(new URL(icon.href, server.url));
  assert.equal(iconFile.headers.get('content-type'), icon.type);
  assert.match(await iconFile.text(), /<svg [^>]*viewBox/);

  // Made for a published page, with details that need escaping: the
  // addresses absolute, the words as they were; bad details fail, saying
  // where.
  const work = mkdtempSync(join(tmpdir(), 'intro-page-files-'));
  try {
    const details = join(work, 'production.txt');
    writeFileSync(details, 'title=Tom & Jerry "<live>"\ngroup=O\'Neil\nyear=1994\n');
    const out = join(work, 'index.html');
    for (const address of ['https://archive.example/prods/42/', 'https://archive.example/prods/42/index.html?embed&x=1']) {
      const made = pageFiles('html', join(root, 'hosts', 'web', 'page', 'index.html'), details, out, address);
      assert.equal(made.status, 0, made.stderr);
      const html = readFileSync(out, 'utf8');
      const head = headOf(html);
      assert.equal(head.meta['og:title'], 'Tom & Jerry "<live>"');
      assert.equal(head.title, 'Tom & Jerry "<live>" by O\'Neil (1994)');
      assert.equal(head.meta['og:image'], 'https://archive.example/prods/42/intro-card.png', address);
      assert.equal(head.meta['og:url'], address);
      assert.ok(!html.includes('<live>') && !html.includes('@@') && !html.includes('&x=1'), 'unescaped or unfilled');
    }
    for (const [text, url, reason] of [
      ['title=A\ngroup=B\n', '', /^page_files: production: .*production\.txt: no year\n$/],
      ['title=A\ngroup=B\nyear=1993\nauthor=C\n', '', /: line 4: not one of title, group, year/],
      ['title=A\ngroup=B\nyear=1993\ndate=1994-01-01\n', '', /: date 1994-01-01 is not a YYYY-MM-DD of 1993/],
      ['title=A\ngroup=B\nyear=1993\n', 'javascript:alert(1)', /^page_files: site URL: javascript:alert\(1\): not an http/],
      ['title=A\ngroup=B\nyear=1993\n', 'https://x.example/"><script>', /: not an http:\/\/ or https:\/\/ address/],
    ]) {
      writeFileSync(details, text);
      const failed = pageFiles('html', join(root, 'hosts', 'web', 'page', 'index.html'), details, out, ...(url ? [url] : []));
      assert.equal(failed.status, 1, `${text} ${url}`);
      assert.match(failed.stderr, reason);
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});

test('Download for DOS: a zip of INTRO.EXE and README.TXT, the same bytes every time, that plays in DOSBox', async (t) => {
  const { page, errors } = await openPage(server.url);
  const link = await page.$eval('#download', (a) => ({ text: a.textContent, href: a.href, download: a.hasAttribute('download') }));
  assert.deepEqual([link.text, link.download], ['Download for DOS', true]);
  assert.deepEqual(errors, []);
  await page.close();

  const work = mkdtempSync(join(tmpdir(), 'intro-dos-zip-'));
  try {
    const zip = join(work, 'intro-dos.zip');
    const served = await fetch(link.href);
    assert.equal(served.headers.get('content-type'), 'application/zip');
    writeFileSync(zip, Buffer.from(await served.arrayBuffer()));
    // Listed in this order, dated as the production, its CRCs right.
    const { date } = productionDetails();
    const listing = execFileSync('zipinfo', ['-T', zip], { encoding: 'utf8' }).split('\n')
      .filter((line) => /^-/.test(line)).map((line) => line.split(/\s+/).slice(-2));
    const stamp = `${date.replace(/-/g, '')}.120000`;
    assert.deepEqual(listing, [[stamp, 'INTRO.EXE'], [stamp, 'README.TXT']]);
    execFileSync('unzip', ['-tq', zip]);
    execFileSync('unzip', ['-q', zip, '-d', join(work, 'files')]);
    const unzipped = (name) => readFileSync(join(work, 'files', name));
    assert.ok(unzipped('README.TXT').equals(readFileSync(join(root, 'platform', 'emulated', 'README.TXT'))),
      'README.TXT is not the emulated disk\'s');
    // The DOS build's INTRO.EXE, byte for byte (its KEYWRAP.COM plays it
    // below).
    assert.ok(unzipped('INTRO.EXE').equals(readFileSync(join(dosDir, 'INTRO.EXE'))), 'INTRO.EXE is not the DOS build\'s');

    // Made again from copies dated otherwise: the same bytes.
    const again = join(work, 'again');
    mkdirSync(again);
    for (const name of ['INTRO.EXE', 'README.TXT']) {
      copyFileSync(join(work, 'files', name), join(again, name));
      utimesSync(join(again, name), new Date('2031-05-06T07:08:09Z'), new Date('2031-05-06T07:08:09Z'));
    }
    const made = pageFiles('zip', join(root, 'assets', 'production.txt'), join(again, 'intro-dos.zip'),
      join(again, 'INTRO.EXE'), join(again, 'README.TXT'));
    assert.equal(made.status, 0, made.stderr);
    assert.ok(readFileSync(join(again, 'intro-dos.zip')).equals(readFileSync(zip)), 'the zip is made otherwise twice');

    // The unzipped INTRO.EXE in DOSBox under KEYWRAP, as the DOS test runs
    // it: the screen at both key waits as the emulated PC shows it, exit
    // code 0.
    if (spawnSync('sh', ['-c', 'command -v dosbox']).status !== 0) {
      t.skip('dosbox is not installed');
      return;
    }
    const drive = join(work, 'drive');
    mkdirSync(drive);
    copyFileSync(join(work, 'files', 'INTRO.EXE'), join(drive, 'INTRO.EXE'));
    copyFileSync(join(dosDir, 'KEYWRAP.COM'), join(drive, 'KEYWRAP.COM'));
    const conf = join(work, 'dosbox.conf');
    writeFileSync(conf, execFileSync('bash', ['-c', '. "$1"; dosbox_config false 10', 'conf',
      join(root, 'tests', 'support', 'dosbox_config.sh')]));
    mkdirSync(join(work, 'home'));
    const run = spawnSync('timeout', ['300', 'dosbox', '-conf', conf, '-c', `mount c "${drive}"`, '-c', 'c:',
      '-c', 'KEYWRAP INTRO.EXE > OUT.TXT', '-c', 'exit'], {
      encoding: 'utf8',
      env: { ...process.env, HOME: join(work, 'home'), SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' },
    });
    assert.equal(run.status, 0, `dosbox: ${run.stdout}${run.stderr}`);
    assert.equal(readFileSync(join(drive, 'EXIT.TXT'), 'latin1').replace(/\s+$/, ''), '000 000');
    for (const wait of ['1', '2']) {
      assert.ok(readFileSync(join(drive, `W${wait}.VRM`)).equals(readFileSync(join(referenceDir, `wait${wait}`, 'vram.bin'))),
        `the screen at wait ${wait} in DOSBox is not the emulated PC's`);
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});

// --- Phones.

// The rows of the viewport no element shows anything in (text, the
// screen, a button's face), as a share of its height.
const emptyShare = (page) => page.evaluate(() => {
  const covered = [];
  for (const e of document.querySelectorAll('#app canvas, #app button, #app a, #app p, #app h1')) {
    const box = e.getBoundingClientRect();
    let seen = box.width >= 2 && box.height >= 2;
    for (let at = e; seen && at !== null; at = at.parentElement) {
      const style = getComputedStyle(at);
      seen = style.visibility !== 'hidden' && style.opacity !== '0' && !at.hidden &&
        !(style.overflow === 'hidden' && at.getBoundingClientRect().width <= 1);
    }
    if (!seen) continue;
    covered.push([Math.max(0, box.top), Math.min(innerHeight, box.bottom)]);
  }
  covered.sort((a, b) => a[0] - b[0]);
  let shown = 0;
  let reached = 0;
  for (const [top, bottom] of covered) {
    if (bottom > reached) {
      shown += bottom - Math.max(top, reached);
      reached = bottom;
    }
  }
  return 1 - shown / innerHeight;
});

test('a phone upright: the screen, the buttons and the production use its height; no key names on a touch screen', async () => {
  for (const viewport of [
    { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 1 },
    { width: 360, height: 640, isMobile: true, hasTouch: true, deviceScaleFactor: 1 },
    { width: 412, height: 915, isMobile: true, hasTouch: true, deviceScaleFactor: 1 },
  ]) {
    const where = `${viewport.width}x${viewport.height}`;
    const { page, errors } = await openPage(server.url, viewport);
    for (const state of ['wait1', 'ended']) {
      await waitForState(page, state);
      await page.screenshot({ path: join(shotsDir, `phone-${where}-${state}.png`) });
      const empty = await emptyShare(page);
      assert.ok(empty <= 0.25, `${where} at ${state}: ${(empty * 100).toFixed(1)} % of the height shows nothing`);
      const keys = await page.evaluate(() => [...document.querySelectorAll('kbd, #hint')]
        .filter((e) => e.getBoundingClientRect().width > 0).map((e) => e.textContent));
      assert.deepEqual(keys, [], `${where}: keys shown on a touch screen`);
      assert.doesNotMatch(await page.$eval('#status', (e) => e.textContent), /key|click/i, `${where}: the status`);
      if (state === 'wait1') {
        await page.touchscreen.tap(viewport.width / 2, 100);
        await waitForState(page, 'wait2');
        await new Promise((resolve) => setTimeout(resolve, 600));  // not a double tap
        await page.touchscreen.tap(viewport.width / 2, 100);
      }
    }
    assert.deepEqual(errors, [], where);
    await page.close();
  }
});

test('a phone\'s own keyboard at the DOS prompt: a tap brings it up, it types VER and INTRO', async () => {
  // An Android phone as puppeteer's device list has it.
  const phone = {
    userAgent: 'Mozilla/5.0 (Linux; Android 11; Pixel 5) AppleWebKit/537.36 (KHTML, like Gecko) ' +
      'Chrome/99.0.4812.0 Mobile Safari/537.36',
    viewport: { width: 393, height: 851, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: false },
  };
  const page = await chromium.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.emulate(phone);
  await page.goto(server.url);
  await waitForState(page, 'wait1');
  await page.touchscreen.tap(190, 100);
  await waitForState(page, 'wait2');
  await new Promise((resolve) => setTimeout(resolve, 600));  // not a double tap
  await page.touchscreen.tap(190, 100);
  await waitForState(page, 'ended');
  await new Promise((resolve) => setTimeout(resolve, 600));
  const prompt = await emulatedLines(page);
  assert.match(await page.$eval('#status', (e) => e.textContent), /Tap the screen to type/);

  // The tap focuses the text field a phone shows its keyboard for, and
  // types nothing itself.
  await page.touchscreen.tap(190, 100);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typing', 'the tap left the keyboard down');
  await expectNoAxeViolations(page, 'the prompt with the phone\'s keyboard up');
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.deepEqual(await emulatedLines(page), prompt, 'the tap typed something');

  // A phone's keyboard types characters without naming their keys, and
  // its Enter and Backspace either as keys without a position or as
  // edits of the field.
  const cdp = await page.createCDPSession();
  const softKey = async (key, keyCode) => {
    await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key, code: '', windowsVirtualKeyCode: keyCode });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code: '', windowsVirtualKeyCode: keyCode });
  };
  const edit = (inputType) => page.$eval('#typing', (e, type) => e.dispatchEvent(
    new InputEvent('beforeinput', { inputType: type, bubbles: true, cancelable: true })), inputType);
  for (const c of 'vex') await page.keyboard.sendCharacter(c);
  await softKey('Backspace', 8);
  await page.keyboard.sendCharacter('rq');
  await edit('deleteContentBackward');
  await softKey('Enter', 13);
  let lines = [];
  for (let i = 0; i < 50; ++i) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    lines = await emulatedLines(page);
    if (lines.length > prompt.length + 2) break;
  }
  assert.equal(lines.at(prompt.length - 1), `${prompt.at(-1)}ver`, `the screen: ${lines}`);
  assert.ok(lines.length > prompt.length + 1 && lines.at(-1) === prompt.at(-1), `VER wrote nothing: ${lines}`);
  assert.equal(await page.$eval('#typing', (e) => e.value), '', 'the field keeps what was typed');
  await page.screenshot({ path: join(shotsDir, 'phone-typed-ver.png') });

  // A keyboard that composes words (suggestions over the keys) hands the
  // word over at the end, once.
  for (let i = 1; i <= 5; ++i) {
    await cdp.send('Input.imeSetComposition', { text: 'intro'.slice(0, i), selectionStart: i, selectionEnd: i });
  }
  await cdp.send('Input.insertText', { text: 'intro' });
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal((await emulatedLines(page)).at(-1), `${prompt.at(-1)}intro`, 'the composed word');
  await edit('insertLineBreak');
  await waitForState(page, 'wait1');
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'typing', 'the keyboard stays up over the picture');
  assert.deepEqual(errors, []);
  await page.close();
});

test('Lighthouse on the embed\'s poster: accessibility 100', async () => {
  const { scores } = await lighthouseScores(`${server.url}?embed`);
  assert.equal(scores.accessibility, 100);
});
