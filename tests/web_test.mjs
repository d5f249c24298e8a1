// The intro's web page in Debian's chromium, as a person would use it: the
// page served from 127.0.0.1, the first key wait's screen (the canvas, and a
// screenshot of the page shrunk back to the adapter's pixels) held against
// intro-capture's scan-out at wait1 (and so is the Screenshot button's PNG),
// a key, every step of the credits' fade-in painted, the credits against
// wait2, a key, the DOS prompt with its blinking cursor and exit code 0; then "Play
// again" and Ctrl+Pause at the first wait: 255. INTRO typed at the prompt
// plays again, EXIT starts the PC over. Opened from disk: a click
// is the space bar, a double-click toggles fullscreen and types nothing, a
// tap is a space. Keys the PC does not take stay the browser's.
// Usage: node web_test.mjs PAGE_DIR REFERENCE_DIR SHOTS_DIR
// (REFERENCE_DIR holds wait1/ and wait2/ from intro-capture --dump-at).
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';

import {
  PAGE_FILES, VIEWPORT, canvasPixels, differences, launchChromium, readPngRgb, screenshotPixels,
  servePage, waitForState,
} from './web/page_driver.mjs';

const [pageDir, referenceDir, shotsDir] = process.argv.slice(2);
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

async function openPage(url) {
  const page = await chromium.browser.newPage();
  await page.setViewport(VIEWPORT);
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  await page.goto(url);
  return { page, errors };
}

const dataset = (page) => page.evaluate(() => ({ ...document.documentElement.dataset }));

// Every `sx` x `sy` block's top left pixel.
function shrink(image, sx, sy) {
  const width = image.width / sx;
  const height = image.height / sy;
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      image.rgb.copy(rgb, (y * width + x) * 3, ((y * sy) * image.width + x * sx) * 3, ((y * sy) * image.width + x * sx) * 3 + 3);
    }
  }
  return { width, height, rgb };
}

async function expectScreen(page, want, shot) {
  assert.equal(differences(await canvasPixels(page), want), '', 'the canvas');
  assert.equal(differences(await screenshotPixels(page, join(shotsDir, shot)), want), '', `the screenshot ${shot}`);
}

test('the page is small: its files under 400 KB in all', () => {
  const bytes = Object.keys(PAGE_FILES).reduce((sum, name) => sum + statSync(join(pageDir, name)).size, 0);
  assert.ok(bytes < 400 * 1024, `${bytes} bytes`);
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
  const downloads = mkdtempSync(join(shotsDir, 'downloads-'));
  const session = await chromium.browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.click('#screenshot');
  let saved = [];
  for (let i = 0; i < 100 && saved.length === 0; ++i) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    saved = readdirSync(downloads).filter((name) => /^intro-\d{8}-\d{6}\.png$/.test(name));
  }
  assert.equal(saved.length, 1, `downloads: ${readdirSync(downloads)}`);
  const shot = readPngRgb(join(downloads, saved[0]));
  assert.deepEqual([shot.width, shot.height], [1600, 1200]);
  assert.equal(differences(shrink(shot, 5, 6), wait1), '', 'the saved screenshot');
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

test('opened from disk: a click is a space, a double-click is fullscreen only, a tap a space', async () => {
  const { page, errors } = await openPage(pathToFileURL(join(pageDir, 'index.html')).href);
  await waitForState(page, 'wait1');
  await page.click('#canvas');
  await waitForState(page, 'wait2');
  await expectScreen(page, wait2, 'page-credits-file.png');

  await page.click('#canvas', { count: 2 });
  await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
  await new Promise((resolve) => setTimeout(resolve, 600));  // past the click's delay
  assert.equal((await dataset(page)).state, 'wait2', 'the double-click typed a key');
  await page.keyboard.press('F11');
  await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 });

  await page.touchscreen.tap(640, 480);
  await waitForState(page, 'ended');
  assert.equal((await dataset(page)).exitCode, '0');
  assert.deepEqual(errors, []);
  await page.close();
});
