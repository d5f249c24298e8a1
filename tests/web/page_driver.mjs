// What the page's browser test and its benchmark share: a static server for
// the page on 127.0.0.1, Debian's chromium driven through puppeteer-core
// (never a browser of its own), the canvas's pixels, a screenshot of the
// canvas shrunk back to the adapter's pixels, axe-core's findings and
// Lighthouse's scores.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { AxePuppeteer } from '@axe-core/puppeteer';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

// The page's files; the server gives nothing else. intro-wasm.js is only
// for the page opened from disk.
export const PAGE_FILES = {
  '/index.html': 'text/html; charset=utf-8',
  '/intro.wasm': 'application/wasm',
  '/intro-wasm.js': 'text/javascript',
  '/intro.svg': 'image/svg+xml',
};
// Beside the page, fetched only by whoever asks for them: the picture a
// link preview shows and the DOS original to download.
export const PAGE_EXTRAS = {
  '/intro-card.png': 'image/png',
  '/intro-dos.zip': 'application/zip',
};

// A made intro's page (intro-make's web/ folder) has one file more: the
// intro it plays.
const MADE_INTRO_FILE = '/made-intro.js';

// Serves `dir`'s page files (and `extra`: name to [type, bytes]) on an
// ephemeral port of 127.0.0.1, gzipped for a client that takes it, as a
// static web host would.
export async function servePage(dir, extra = {}) {
  const gzipped = new Map();  // compressed once, as a static host keeps its .gz files
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    const name = path === '/' ? '/index.html' : path;
    let type = null;
    let body = null;
    if (Object.hasOwn(extra, name)) {
      [type, body] = extra[name];
    } else if (Object.hasOwn(PAGE_FILES, name) || Object.hasOwn(PAGE_EXTRAS, name)) {
      type = PAGE_FILES[name] ?? PAGE_EXTRAS[name];
      body = readFileSync(join(dir, name));
    } else if (name === MADE_INTRO_FILE && existsSync(join(dir, name))) {
      type = 'text/javascript';
      body = readFileSync(join(dir, name));
    }
    if (request.method !== 'GET' || type === null) {
      response.writeHead(404).end();
      return;
    }
    const headers = { 'Content-Type': type, 'Cache-Control': 'no-store' };
    if (/\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
      headers['Content-Encoding'] = 'gzip';
      if (!gzipped.has(name)) gzipped.set(name, gzipSync(body, { level: 9 }));
      body = gzipped.get(name);
    }
    response.writeHead(200, headers);
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/index.html`,
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

const chromiumPath = () => execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();

// Debian's chromium from PATH, headless, with a new empty profile.
export async function launchChromium() {
  const executablePath = chromiumPath();
  const profile = mkdtempSync(join(tmpdir(), 'intro-web-profile-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, '--hide-scrollbars', '--mute-audio',
    // Screenshots in the canvas's own sRGB values, whatever the machine's display profile.
    '--force-color-profile=srgb',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath, ignoreDefaultArgs: true, args, pipe: true,
    defaultViewport: null, protocolTimeout: 60000,
  });
  const close = async () => {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// A 4:3 screen of 1280x960 CSS pixels above the page's 48-pixel bar, at one
// device pixel each: the canvas is blown up 4 x 4.8 (picture) or
// 1.78 x 2.4 (text).
export const VIEWPORT = { width: 1280, height: 1008, deviceScaleFactor: 1 };

export async function waitForState(page, state, timeout = 30000) {
  await page.waitForFunction((s) => document.documentElement.dataset.state === s, { timeout }, state);
}

// Does `act` (a key, a click, a tap) and waits for the fullscreenchange it
// causes; returns the id of the element then in fullscreen, null when it
// left. The browser sets document.fullscreenElement as soon as fullscreen
// is granted but fires the event at the next animation frame, and the page
// shows the new state (the button's label) only on the event: so the
// listener is armed before `act`, and it runs after the page's own, which
// was added at load.
export async function fullscreenChange(page, act, timeout = 5000) {
  const seen = await page.evaluate(() => {
    if (window.fullscreenChanges === undefined) {
      window.fullscreenChanges = [];
      document.addEventListener('fullscreenchange',
        () => window.fullscreenChanges.push(document.fullscreenElement?.id ?? null));
    }
    return window.fullscreenChanges.length;
  });
  await act();
  await page.waitForFunction((n) => window.fullscreenChanges.length > n, { timeout }, seen);
  return page.evaluate((n) => window.fullscreenChanges[n], seen);
}

// The canvas as drawn: width, height and RGB bytes.
export async function canvasPixels(page) {
  const { width, height, data } = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 4) {
      text += String.fromCharCode(pixels[i], pixels[i + 1], pixels[i + 2]);
    }
    return { width: canvas.width, height: canvas.height, data: btoa(text) };
  });
  return { width, height, rgb: Buffer.from(data, 'base64') };
}

// A screenshot of the canvas on the page, shrunk back to the canvas's own
// pixels by reading the middle of each one's area: with the page's sharp
// scaling each screen pixel shows the canvas pixel under its centre, so
// the middle of a canvas pixel's area is that pixel at any factor >= 1.
export async function screenshotPixels(page, savePath) {
  const box = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const r = canvas.getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height, width: canvas.width, height: canvas.height };
  });
  // The focus ring drawn over the screen's edge is not the screen.
  await page.evaluate(() => { document.getElementById('canvas').style.outline = 'none'; });
  const shot = PNG.sync.read(Buffer.from(await page.screenshot({ path: savePath, type: 'png' })));
  await page.evaluate(() => { document.getElementById('canvas').style.outline = ''; });
  const rgb = Buffer.alloc(box.width * box.height * 3);
  for (let y = 0; y < box.height; ++y) {
    const sy = Math.floor(box.y + (y + 0.5) * box.h / box.height);
    for (let x = 0; x < box.width; ++x) {
      const sx = Math.floor(box.x + (x + 0.5) * box.w / box.width);
      const from = (sy * shot.width + sx) * 4;
      const to = (y * box.width + x) * 3;
      rgb[to] = shot.data[from];
      rgb[to + 1] = shot.data[from + 1];
      rgb[to + 2] = shot.data[from + 2];
    }
  }
  return { width: box.width, height: box.height, rgb };
}

export function readPngRgb(path) {
  const png = PNG.sync.read(readFileSync(path));
  const rgb = Buffer.alloc(png.width * png.height * 3);
  for (let i = 0; i < png.width * png.height; ++i) {
    rgb[3 * i] = png.data[4 * i];
    rgb[3 * i + 1] = png.data[4 * i + 1];
    rgb[3 * i + 2] = png.data[4 * i + 2];
  }
  return { width: png.width, height: png.height, rgb };
}

// Empty when `got` is `want` pixel for pixel, else what differs.
export function differences(got, want) {
  if (got.width !== want.width || got.height !== want.height) {
    return `${got.width}x${got.height}, want ${want.width}x${want.height}`;
  }
  let count = 0;
  let first = '';
  for (let i = 0; i < want.width * want.height; ++i) {
    const g = got.rgb.subarray(3 * i, 3 * i + 3);
    const w = want.rgb.subarray(3 * i, 3 * i + 3);
    if (g[0] !== w[0] || g[1] !== w[1] || g[2] !== w[2]) {
      if (count === 0) first = ` first at ${i % want.width},${Math.floor(i / want.width)}: ${[...g]} want ${[...w]}`;
      ++count;
    }
  }
  return count === 0 ? '' : `${count} pixels differ;${first}`;
}

// axe-core's violations on the page as it is now, one line each.
export async function axeViolations(page) {
  const results = await new AxePuppeteer(page).analyze();
  return results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`);
}

// Lighthouse's scores (0-100) for `url`, with its default (mobile)
// settings, in a chromium of its own.
export async function lighthouseScores(url) {
  const chrome = await chromeLauncher.launch({
    chromePath: chromiumPath(),
    chromeFlags: ['--headless', '--disable-gpu', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  });
  try {
    const { lhr } = await lighthouse(url, {
      port: chrome.port, logLevel: 'error', output: 'json',
      onlyCategories: ['performance', 'accessibility', 'best-practices'],
    });
    const scores = Object.fromEntries(Object.values(lhr.categories).map((c) => [c.id, Math.round(c.score * 100)]));
    return { version: lhr.lighthouseVersion, scores };
  } finally {
    await chrome.kill();
  }
}
