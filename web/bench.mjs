// The page's benchmark in headless Chromium (run by scripts/bench-web.sh):
//   node web/bench.mjs PAGE SAMPLE PASS501 REC10MIN REC1HOUR
// Prints one line "name value unit" per figure: time from load to ready, the
// sample log and a 501-frame pass decoded and shown, the demodulation of
// both recordings from choosing the file until it is shown, and the peak
// memory of the page's processes (resident) while the hour is demodulated,
// with the module's memory and the JavaScript heap after it.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const [pagePath, sample, pass501, rec10, rec60] = process.argv.slice(2);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const print = (name, value, unit) => console.log(`${name} ${value} ${unit}`);

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orbilog-bench-web-'));
const browser = await puppeteer.launch({
  executablePath: process.env.ORBILOG_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
         '--user-data-dir=' + profile],
});

async function Load() {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(pagePath).href, { waitUntil: 'load' });
  await page.waitForFunction(() => document.body.dataset.ready === 'true', { timeout: 20000 });
  return page;
}

// Milliseconds from the file's choice (its input's change event) to the
// first frame drawn after the page has dealt with it.
async function OpenTimed(page, file) {
  await page.evaluate(() => {
    window.benchTimes = {};
    const input = document.getElementById('file-input');
    input.addEventListener('change', () => { window.benchTimes.start = performance.now(); }, { capture: true, once: true });
    const before = Number(document.body.dataset.opened || 0);
    const watch = new MutationObserver(() => {
      if (Number(document.body.dataset.opened || 0) > before) {
        watch.disconnect();
        requestAnimationFrame(() => { window.benchTimes.end = performance.now(); });
      }
    });
    watch.observe(document.body, { attributes: true, attributeFilter: ['data-opened'] });
  });
  await (await page.$('#file-input')).uploadFile(file);
  await page.waitForFunction(() => window.benchTimes.end !== undefined, { timeout: 0, polling: 100 });
  return page.evaluate(() => window.benchTimes.end - window.benchTimes.start);
}

// The resident memory of every process of the browser, in MiB.
function BrowserMemory() {
  const pid = browser.process().pid;
  const all = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,rss=']).toString().trim().split('\n')
    .map((line) => line.trim().split(/\s+/).map(Number));
  const family = new Set([pid]);
  for (let grown = true; grown;) {
    grown = false;
    for (const [p, parent] of all) if (family.has(parent) && !family.has(p)) { family.add(p); grown = true; }
  }
  return all.filter(([p]) => family.has(p)).reduce((sum, [, , rss]) => sum + rss, 0) / 1024;
}

const ready = [];
for (let i = 0; i < 5; ++i) {
  const page = await Load();
  ready.push(await page.evaluate(() => performance.getEntriesByName('orbilog-ready')[0].startTime));
  await page.close();
}
print('ready', median(ready).toFixed(0), 'ms');

const page = await Load();
for (const [name, file] of [['sample', sample], ['pass501', pass501]]) {
  const times = [];
  for (let i = 0; i < 7; ++i) times.push(await OpenTimed(page, file));
  print(name, median(times).toFixed(1), 'ms');
}
print('demod10', (await OpenTimed(page, rec10)).toFixed(0), 'ms');
await page.close();

// The hour, on a fresh page, with the memory watched.
const hourPage = await Load();
const idle = BrowserMemory();
let peak = idle;
const watch = setInterval(() => { peak = Math.max(peak, BrowserMemory()); }, 250);
print('demod60', (await OpenTimed(hourPage, rec60)).toFixed(0), 'ms');
clearInterval(watch);
print('memory_idle', idle.toFixed(0), 'MiB');
print('memory_peak', peak.toFixed(0), 'MiB');
const metrics = await hourPage.metrics();
print('js_heap', (metrics.JSHeapUsedSize / 1048576).toFixed(0), 'MiB');
const wasm = await hourPage.evaluate(() => Orbilog.App.Module().MemoryBytes());
print('wasm_memory', (wasm / 1048576).toFixed(0), 'MiB');
await browser.close();
fs.rmSync(profile, { recursive: true, force: true });
