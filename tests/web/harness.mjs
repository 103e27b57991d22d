// What the browser tests share: Debian's chromium under puppeteer-core, the
// page opened from file://, a folder for its downloads, the native programs
// they compare with, and the few ways a test works the page.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

// Given by CMake (tests/web/CMakeLists.txt); a run by hand sets them too.
export const env = {
  page: process.env.ORBILOG_PAGE,
  decode: process.env.ORBILOG_DECODE,
  demod: process.env.ORBILOG_DEMOD,
  genlog: process.env.ORBILOG_GENLOG,
  modsim: process.env.ORBILOG_MODSIM,
  sample: process.env.ORBILOG_SAMPLE,
  screenshots: process.env.ORBILOG_SCREENSHOTS,
  chromium: process.env.ORBILOG_CHROMIUM || '/usr/bin/chromium',
};

export function Scratch(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'orbilog-web-' + name + '-'));
}

// One browser for a test file. extraArgs: e.g. the fake microphone's.
export async function Launch(extraArgs = []) {
  const profile = Scratch('profile');
  const browser = await puppeteer.launch({
    executablePath: env.chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile, ...extraArgs],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// The page, loaded and ready to open a file; every request it makes is kept
// (requests), and anything but file:, data: and blob: is refused.
export async function OpenPage(browser, viewport = { width: 1280, height: 800 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const requests = [];
  const errors = [];
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    requests.push(request.url());
    if (/^(file|data|blob):/.test(request.url())) request.continue();
    else request.abort();
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  const downloads = Scratch('downloads');
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.goto(pathToFileURL(env.page).href, { waitUntil: 'load' });
  await page.waitForFunction(() => document.body.dataset.ready === 'true', { timeout: 20000 });
  return { page, requests, errors, downloads };
}

// Opens a file through the picker and waits until the page has dealt with it.
export async function OpenFile(page, file) {
  const before = await page.evaluate(() => Number(document.body.dataset.opened || 0));
  const input = await page.$('#file-input');
  await input.uploadFile(file);
  await page.waitForFunction((n) => Number(document.body.dataset.opened || 0) > n, { timeout: 60000 }, before);
}

// What the page shows: every field box by its key, the status lines, the
// message.
export async function Shown(page) {
  return page.evaluate(() => {
    const fields = {};
    for (const box of document.querySelectorAll('[data-key]')) fields[box.dataset.key] = box.textContent;
    const status = [...document.querySelectorAll('#status-points li')].map((li) => li.textContent);
    const message = document.getElementById('message').hidden ? null : document.getElementById('message-text').textContent;
    return { fields, status, message };
  });
}

export async function DismissMessage(page) {
  await page.click('#message-close');
}

// Clicks a download button and returns the bytes of the file it saved.
export async function DownloadBytes(page, downloads, buttonId, expectedName) {
  const target = path.join(downloads, expectedName);
  fs.rmSync(target, { force: true });
  await page.click('#' + buttonId);
  const until = Date.now() + 20000;
  while (Date.now() < until) {
    if (fs.existsSync(target)) {
      const bytes = fs.readFileSync(target);
      // A download is written beside and renamed when whole.
      if (!fs.existsSync(target + '.crdownload')) return bytes;
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(expectedName + ' was not downloaded from #' + buttonId);
}

export function Run(program, args, options = {}) {
  return execFileSync(program, args, { maxBuffer: 1 << 28, ...options });
}

// A demodulated log against the log sent: the fields sent, those right,
// those wrong yet passing their check, the frame headers sent and found.
export function Score(sent, received) {
  const [fields, right, wrongPassing, headers, headersFound] =
    Run(env.modsim, ['--score', sent, received]).toString().trim().split(/\s+/).map(Number);
  return { fields, right, wrongPassing, headers, headersFound };
}
