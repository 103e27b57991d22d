// Files the page refuses, and a microphone it may not use: each gets its own
// message, and the page opens the next log as if nothing had happened.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { DismissMessage, Launch, OpenFile, OpenPage, Scratch, Shown, env } from './harness.mjs';

const dir = Scratch('refusals');
let browser, view;

// Random bytes, fixed: the same file on every run.
function NoiseBytes(size) {
  const bytes = Buffer.alloc(size);
  let state = 12345;
  for (let i = 0; i < size; ++i) {
    state = (state * 1103515245 + 12345) >>> 0;
    bytes[i] = state >>> 24;
  }
  return bytes;
}

const refusals = [
  { name: 'notes.txt', bytes: Buffer.from('Pass notes: the beacon was weak, try again tomorrow.\n'),
    message: 'No frame header was found in notes.txt.' },
  { name: 'empty.raw', bytes: Buffer.alloc(0), message: 'The file is empty: empty.raw' },
  { name: 'noise.wav', bytes: NoiseBytes(4096), message: 'noise.wav is neither a log nor a recording.' },
  // The rows of the sample log without its frame headers.
  { name: 'headless.raw', bytes: null, message: 'No frame header was found in headless.raw.' },
];

before(async () => {
  refusals[3].bytes = Buffer.from(fs.readFileSync(env.sample, 'latin1').split('\n')
    .filter((line) => !line.startsWith('UOSAT-2')).join('\n'), 'latin1');
  // A microphone there, but no permission given (no fake prompt to accept it).
  browser = await Launch(['--use-fake-device-for-media-stream']);
  view = await OpenPage(browser);
});

after(async () => {
  await browser?.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

async function OpensTheSample(page) {
  await OpenFile(page, env.sample);
  const opened = await Shown(page);
  assert.equal(opened.message, null);
  assert.match(opened.fields['Text2'], /^\d+ records$/);
}

for (const refusal of refusals) {
  test(`${refusal.name} is refused with its message, and the page goes on`, async () => {
    const { page } = view;
    const file = path.join(dir, refusal.name);
    fs.writeFileSync(file, refusal.bytes);
    await OpenFile(page, file);
    const refused = await Shown(page);
    assert.equal(refused.message, refusal.message);
    assert.notEqual(await page.$eval('#message-hint', (e) => e.textContent), '', 'says what to do');
    assert.equal(refused.fields['Text2'], '', 'nothing of a log shown');
    assert.equal(fs.readFileSync(file).equals(refusal.bytes), true, 'the file as it was');
    await DismissMessage(page);
    await OpensTheSample(page);
  });
}

test('Listen without the microphone\'s permission says so, and the page goes on', async () => {
  const { page } = view;
  await page.click('#listen-button');
  await page.waitForFunction(() => !document.getElementById('message').hidden, { timeout: 20000 });
  assert.match((await Shown(page)).message, /^Listen may not use the microphone/);
  assert.equal(await page.$eval('#listen', (e) => e.hidden), true, 'no Listen panel left behind');
  await DismissMessage(page);
  assert.equal(await page.$eval('#listen-button', (e) => e.disabled), false, 'Listen can be chosen again');
  await OpensTheSample(page);
});
