// The web page's speed and size goals, measured in Debian's chromium: the
// time from navigation start to the first frame, the median of 10 loads in
// a fresh browser each (goal: within 40 ms), beside a blank page that draws
// one canvas pixel; what the page transfers over HTTP with gzip (goal
// < 75 KB); the CPU time of the browser's renderer during a 10-second key
// wait at the picture (goal: next to nothing); the curtain wipe's length
// read off the canvas frame by frame (goal: its length on intro-capture's
// simulated clock); and the size of the page's files.
// Usage: node bench/bench_web.mjs PAGE_DIR INTRO_CAPTURE (bench/bench_web.sh
// builds the page).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import {
  PAGE_FILES, VIEWPORT, launchChromium, servePage, waitForState,
} from '../tests/web/page_driver.mjs';

const [pageDir, capture] = process.argv.slice(2);
const ticksPerSecond = 100;  // /proc's clock ticks (USER_HZ) on Linux

// The CPU time (ms) of the browser's renderer processes: the descendants
// of `pid` started with --type=renderer.
function rendererCpuMs(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push({ pid: Number(entry), cpu: Number(fields[11]) + Number(fields[12]) });
    } catch { /* gone meanwhile */ }
  }
  let total = 0;
  const walk = (p) => {
    for (const child of children.get(p) ?? []) {
      let command = '';
      try { command = readFileSync(`/proc/${child.pid}/cmdline`, 'utf8'); } catch { /* gone */ }
      if (command.includes('--type=renderer')) total += child.cpu;
      walk(child.pid);
    }
  };
  walk(pid);
  return total * 1000 / ticksPerSecond;
}

// The wipe on intro-capture's simulated clock: from the first store after
// the first key wait that changes a pixel to the one that leaves the frame
// all black (the last steps store into columns already black).
function simulatedWipeMs(intro) {
  const dir = mkdtempSync(join(tmpdir(), 'intro-web-bench-'));
  try {
    execFileSync(intro, ['--trace', join(dir, 'trace.txt')]);
    const frame = new Uint8Array(64000);
    let lit = 0;
    let waits = 0;
    let start = null;
    for (const line of readFileSync(join(dir, 'trace.txt'), 'utf8').split('\n')) {
      const [time, event, a, b] = line.split(' ');
      if (event === 'wait-key' && ++waits === 2) break;
      if (event !== 'store') continue;
      const offset = parseInt(a, 16);
      const value = parseInt(b, 16);
      if (frame[offset] === value) continue;
      lit += (value !== 0) - (frame[offset] !== 0);
      frame[offset] = value;
      if (waits === 1) {
        start ??= Number(time);
        if (lit === 0) return Number(time) - start;
      }
    }
    throw new Error('the trace has no wipe to black');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// A page that draws one canvas pixel as soon as it can: the least time a
// page takes to show anything here.
const BLANK = '<!doctype html><html lang="en"><title>blank</title><canvas id="c" width="1" height="1"></canvas>' +
  '<script>document.getElementById("c").getContext("2d").fillRect(0, 0, 1, 1);' +
  'document.documentElement.dataset.firstFrameMs = performance.now().toFixed(1);</script></html>';

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// The first frame of `url` after navigation start, in `runs` fresh
// browsers; with what it fetched (name and bytes on the wire, gzipped).
async function firstFrames(url, runs) {
  const times = [];
  let transfers = [];
  for (let i = 0; i < runs; ++i) {
    const chromium = await launchChromium();
    try {
      const page = await chromium.browser.newPage();
      await page.setViewport(VIEWPORT);
      await page.goto(url);
      await page.waitForFunction(() => document.documentElement.dataset.firstFrameMs !== undefined);
      times.push(Number(await page.evaluate(() => document.documentElement.dataset.firstFrameMs)));
      transfers = await page.evaluate(() => performance.getEntriesByType('navigation')
        .concat(performance.getEntriesByType('resource'))
        .map((e) => [new URL(e.name).pathname.slice(1) || 'index.html', e.encodedBodySize]));
    } finally {
      await chromium.close();
    }
  }
  return { times, transfers };
}

const bytes = Object.keys(PAGE_FILES).map((name) => [name.slice(1), statSync(join(pageDir, name)).size]);
const server = await servePage(pageDir, { '/blank.html': ['text/html; charset=utf-8', Buffer.from(BLANK)] });
const chromium = await launchChromium();
try {
  const runs = 10;
  const intro = await firstFrames(server.url, runs);
  const blank = await firstFrames(server.url.replace('index.html', 'blank.html'), runs);
  const range = (times) => `${Math.min(...times).toFixed(1)}-${Math.max(...times).toFixed(1)}`;
  console.log(`first frame: ${median(intro.times).toFixed(1)} ms after navigation start (median of ${runs}, ` +
    `${range(intro.times)}; a fresh chromium each); blank page ${median(blank.times).toFixed(1)} ms ` +
    `(${range(blank.times)}); goal: within 40 ms`);
  const wire = intro.transfers.reduce((sum, [, size]) => sum + size, 0);
  console.log(`transferred over HTTP with gzip: ${intro.transfers.map(([name, size]) => `${name} ${size}`).join(', ')} ` +
    `bytes; ${(wire / 1024).toFixed(1)} KB in all (goal < 75 KB)`);

  const page = await chromium.browser.newPage();
  await page.setViewport(VIEWPORT);
  await page.goto(server.url);
  await waitForState(page, 'wait1');
  const browserPid = chromium.browser.process().pid;
  const before = rendererCpuMs(browserPid);
  await new Promise((resolve) => setTimeout(resolve, 10000));
  const cpu = rendererCpuMs(browserPid) - before;
  console.log(`renderer CPU during a 10 s key wait: ${cpu.toFixed(0)} ms (${(cpu / 100).toFixed(2)}%)`);

  // The wipe: from the first frame that differs from the picture to the
  // first that is all black, grabbed from the canvas in every frame.
  await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const context = canvas.getContext('2d', { willReadFrequently: true });
    const grab = () => context.getImageData(0, 0, canvas.width, canvas.height).data;
    const picture = grab();
    window.wipe = { start: 0, end: 0 };
    const look = (time) => {
      const now = grab();
      if (window.wipe.start === 0) {
        for (let i = 0; i < now.length; ++i) {
          if (now[i] !== picture[i]) { window.wipe.start = time; break; }
        }
      }
      if (window.wipe.start !== 0 && now.every((v, i) => i % 4 === 3 || v === 0)) {
        window.wipe.end = time;
        return;
      }
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.wipe.end !== 0, { timeout: 10000 });
  const wipe = await page.evaluate(() => window.wipe.end - window.wipe.start);
  const goal = simulatedWipeMs(capture);
  console.log(`curtain wipe: ${wipe.toFixed(0)} ms from its first frame to black (goal: ${goal.toFixed(0)} ms, ` +
    'as on the simulated clock, within a frame)');
  await page.close();
} finally {
  await chromium.close();
  await server.close();
}
const total = bytes.reduce((sum, [, size]) => sum + size, 0);
console.log(`page files: ${bytes.map(([name, size]) => `${name} ${size}`).join(', ')} bytes; ` +
  `${(total / 1024).toFixed(1)} KB in all, intro-wasm.js only for the page opened from disk (goal < 400 KB)`);
