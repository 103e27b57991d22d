// Listen end to end: a recording of the sample log played as the microphone
// (chromium's fake capture device), demodulated live by the page, stopped,
// and its log downloaded: every field of the log sent is right.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { DownloadBytes, Launch, OpenPage, Run, Score, Scratch, Shown, env } from './harness.mjs';

const dir = Scratch('listen');
const recording = path.join(dir, 'pass.wav');
let browser, view;

before(async () => {
  // A second of quiet before the beacon, for the capture to settle.
  Run(env.modsim, ['--rate', '48000', '--lead', '1', env.sample, recording]);
  browser = await Launch(['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
                          `--use-file-for-fake-audio-capture=${recording}%noloop`]);
  view = await OpenPage(browser);
});

after(async () => {
  await browser?.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

test('the live log of a pass played to the microphone has every field right', async () => {
  const { page, downloads } = view;
  const header = fs.readFileSync(recording).subarray(0, 44);
  const seconds = header.readUInt32LE(40) / header.readUInt32LE(28);
  const sent = JSON.parse(Run(env.decode, [env.sample]));

  await page.click('#listen-button');
  await page.waitForFunction(() => document.body.dataset.listening === 'on' || !document.getElementById('message').hidden,
                             { timeout: 20000 });
  assert.equal((await Shown(page)).message, null, 'Listen started');
  // The values move as rows arrive: the frame count is seen to grow while
  // the pass plays, to every frame sent; a little after the sound ends the
  // last row is in.
  const seen = new Set();
  const end = Date.now() + (seconds + 3) * 1000;
  while (Date.now() < end) {
    seen.add(await page.$eval('[data-key="Text2"]', (e) => e.textContent));
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  seen.delete('');
  assert.ok(seen.size >= 2, 'counts seen while listening: ' + [...seen].join(', '));
  assert.ok(seen.has(sent.fields['Text2']), 'every frame counted');
  await page.click('#listen-stop');
  await page.waitForFunction(() => document.body.dataset.listening === 'stopped');

  const name = await page.$eval('[data-key="Text4"]', (e) => e.textContent);
  assert.match(name, /^uo11-\d{8}-\d{6}\.raw$/);
  const live = path.join(dir, name);
  fs.writeFileSync(live, await DownloadBytes(page, downloads, 'listen-log', name));
  const all = Score(env.sample, env.sample);
  assert.deepEqual(Score(env.sample, live), all);
  // Stop keeps everything: the values stay, and the audio heard can be saved.
  assert.equal((await Shown(page)).fields['Text2'], sent.fields['Text2']);
  const wav = await DownloadBytes(page, downloads, 'listen-audio', name.replace(/\.raw$/, '.wav'));
  assert.equal(wav.subarray(0, 4).toString(), 'RIFF');
  assert.ok(wav.length > 44 + 2 * 9600 * seconds * 0.9, 'the audio heard, whole');
});
