// The page against the native programs, file by file: what it shows, what it
// downloads and, for a recording, the log it demodulates. Also: no request
// leaves the page, and the two screenshots of the README.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { DownloadBytes, Launch, OpenFile, OpenPage, Run, Score, Scratch, Shown, env } from './harness.mjs';

const dir = Scratch('files');
const files = {
  sample: path.join(dir, 'uo11-sample.raw'),
  pass: path.join(dir, 'pass-501.raw'),
  damaged: path.join(dir, 'damaged.raw'),
  // No status word ever arrives: every point says "no data".
  unheard: path.join(dir, 'no-status.raw'),
  recording: path.join(dir, 'pass.wav'),
};
let browser, view;

before(async () => {
  fs.copyFileSync(env.sample, files.sample);
  Run(env.genlog, ['--pass', '--seed', '11', files.pass]);
  Run(env.genlog, ['--frames', '12', '--size', '0.05', '--damage', '25', '--seed', '5', files.damaged]);
  Run(env.modsim, ['--rate', '48000', files.sample, files.recording]);
  fs.writeFileSync(files.unheard, fs.readFileSync(env.sample, 'latin1').split('\n')
    .filter((line) => !/^6\d/.test(line)).join('\n'), 'latin1');
  browser = await Launch();
  view = await OpenPage(browser);
});

after(async () => {
  await browser?.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

// orbilog-decode run where the file is, on its bare name: the path it
// reports is then the name the page reports.
function Native(file, csv) {
  return Run(env.decode, [...(csv ? ['--csv'] : []), path.basename(file)], { cwd: path.dirname(file) });
}

describe('a file opened in the page', () => {
  for (const [kind, file] of Object.entries(files)) {
    test(kind, async () => {
      const { page, downloads } = view;
      await OpenFile(page, file);
      const name = path.basename(file);
      const base = name.replace(/\.[^.]*$/, '');
      const shown = await Shown(page);
      assert.equal(shown.message, null, 'no message');

      // A recording's log is the page's own demodulation: it is compared
      // with orbilog-demod's, and its JSON and CSV with orbilog-decode's of
      // that log under the recording's name.
      let decodedFrom = file;
      if (kind === 'recording') {
        const decoded = await DownloadBytes(page, downloads, 'decoded-button', base + '.raw');
        const native = Run(env.demod, [file]);
        if (!decoded.equals(native)) {
          const nativeLog = path.join(dir, 'native.raw');
          const pageLog = path.join(dir, 'page.raw');
          fs.writeFileSync(nativeLog, native);
          fs.writeFileSync(pageLog, decoded);
          const ours = Score(files.sample, pageLog), theirs = Score(files.sample, nativeLog);
          assert.ok(ours.right >= theirs.right && ours.wrongPassing <= theirs.wrongPassing,
                    `fields right ${ours.right} (native ${theirs.right}), wrong yet passing ${ours.wrongPassing} (native ${theirs.wrongPassing})`);
        }
        decodedFrom = path.join(Scratch('decoded'), name);
        fs.writeFileSync(decodedFrom, decoded);
      }

      const json = Native(decodedFrom, false);
      const csv = Native(decodedFrom, true);
      assert.ok(json.equals(await DownloadBytes(page, downloads, 'json-button', base + '.json')), 'JSON as orbilog-decode');
      assert.ok(csv.equals(await DownloadBytes(page, downloads, 'csv-button', base + '.csv')), 'CSV as orbilog-decode');

      const expected = JSON.parse(json);
      for (const [key, text] of Object.entries(shown.fields)) {
        if (key === 'Text4') assert.equal(text, name, 'the path');
        else assert.equal(text, expected.fields[key] ?? '', key);
      }
      assert.equal(shown.status.length, 96);
      // A point whose word never came is null in the JSON; the window names
      // the point and says "no data" in place of its state.
      expected.status_points.forEach((line, i) => {
        if (line === null) assert.match(shown.status[i], /^Ch +#\d+ : \S.* no data$/, `status point ${i}`);
        else assert.equal(shown.status[i], line, `status point ${i}`);
      });
      if (expected.status_points[0] === null) assert.equal(shown.status[0], 'Ch  #0 : 145 MHz Power no data');
    });
  }
});

test('the chart follows a chosen channel and its marker reads out', async () => {
  const { page } = view;
  await OpenFile(page, files.sample);
  await page.click('label[for="channel-0"]');
  const caption = await page.$eval('#chart-caption', (e) => e.textContent);
  assert.match(caption, /^Channel #0 {3}\S/);
  // The chart has the keyboard now: the marker walks the frames.
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  // Frame 1's time and channel 0's value as orbilog-decode --csv writes them.
  const [, time, value] = Native(files.sample, true).toString().split('\n')[2].split(',');
  const readout = await page.$eval('#chart-readout', (e) => e.textContent);
  assert.equal(readout, `${time}   ${value || 'no value'}`);
  await page.keyboard.press('+');
  assert.equal(await page.$eval('#chart-reset', (e) => e.disabled), false, 'zoomed');
  await page.keyboard.press('Home');
  assert.equal(await page.$eval('#chart-reset', (e) => e.disabled), true, 'everything again');
  const png = await DownloadBytes(page, view.downloads, 'chart-png', 'uo11-sample-channel-0.png');
  assert.equal(png.subarray(1, 4).toString(), 'PNG');
  assert.ok(png.readUInt32BE(16) >= 640 && png.readUInt32BE(20) >= 320, 'the chart at least 640 x 320');
});

// The page reads a WAV file in slices and resamples it itself, and leaves
// other codings to the browser's decoder: through either path its log has
// as many fields right as orbilog-demod's on the same noisy file, and no
// more wrong yet passing.
describe('a noisy recording demodulated', () => {
  const rows = [
    { name: 'stereo-44100.wav', args: ['--rate', '44100', '--stereo', 'same', '--ebn0', '10'] },
    { name: 'mono-48000.wav', args: ['--rate', '48000', '--ebn0', '9'] },
    { name: 'float-noisy-11025.wav', args: ['--rate', '11025', '--form', 'wavf', '--stereo', 'noisy', '--ebn0', '14'] },
    { name: 'eight-bit-8000.wav', args: ['--rate', '8000', '--form', 'wav8', '--ebn0', '11'] },
    { name: 'decoded-by-browser.flac', args: ['--rate', '44100', '--form', 'flac', '--ebn0', '10'] },
  ];
  const sent = path.join(dir, 'forty.raw');
  before(() => {
    const lines = fs.readFileSync(files.pass, 'latin1').split('\n');
    const headerAt = lines.map((line, i) => (line.startsWith('UOSAT-2') ? i : -1)).filter((i) => i >= 0);
    fs.writeFileSync(sent, lines.slice(0, headerAt[40]).join('\n') + '\n', 'latin1');
  });
  for (const { name, args } of rows) {
    test(name, async () => {
      const { page, downloads } = view;
      const recording = path.join(dir, name);
      Run(env.modsim, [...args, '--seed', '3', sent, recording]);
      await OpenFile(page, recording);
      assert.equal((await Shown(page)).message, null, 'no message');
      const pageLog = path.join(dir, 'page-' + name + '.raw');
      const nativeLog = path.join(dir, 'native-' + name + '.raw');
      fs.writeFileSync(pageLog, await DownloadBytes(page, downloads, 'decoded-button', name.replace(/\.[^.]*$/, '.raw')));
      fs.writeFileSync(nativeLog, Run(env.demod, [recording]));
      const ours = Score(sent, pageLog), theirs = Score(sent, nativeLog);
      assert.ok(theirs.right > 0.5 * theirs.fields, `native fields right ${theirs.right} of ${theirs.fields}: too noisy to compare`);
      assert.ok(ours.right >= theirs.right && ours.wrongPassing <= theirs.wrongPassing,
                `fields right ${ours.right} (native ${theirs.right}) of ${ours.fields}, wrong yet passing ${ours.wrongPassing} (native ${theirs.wrongPassing})`);
      fs.rmSync(recording);
    });
  }
});

describe('a drop anywhere on the page', () => {
  // What a file manager hands over: File objects in a drop event's DataTransfer.
  async function Drop(page, count) {
    const text = fs.readFileSync(files.sample, 'latin1');
    const before = await page.evaluate(() => Number(document.body.dataset.opened || 0));
    await page.evaluate((content, n) => {
      const transfer = new DataTransfer();
      for (let i = 0; i < n; ++i) transfer.items.add(new File([content], 'dropped.raw'));
      document.querySelector('.chart-help').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
    }, text, count);
    return before;
  }
  test('one file opens', async () => {
    const { page } = view;
    const before = await Drop(page, 1);
    await page.waitForFunction((n) => Number(document.body.dataset.opened || 0) > n, {}, before);
    const shown = await Shown(page);
    assert.equal(shown.fields['Text4'], 'dropped.raw');
    assert.equal(shown.fields['Text2'], JSON.parse(Native(files.sample, false)).fields['Text2']);
  });
  test('two files are refused', async () => {
    const { page } = view;
    await Drop(page, 2);
    assert.equal((await Shown(page)).message, 'Drop one log file at a time.');
    await page.click('#message-close');
  });
});

test('Cancel keeps what was demodulated before it, and nothing else', async () => {
  const { page, downloads } = view;
  // Nine minutes of a pass at the demodulator's own rate: no resampling, so
  // the page's log is orbilog-demod's, cut where Cancel came.
  const sent = path.join(dir, 'long.raw');
  const recording = path.join(dir, 'long.wav');
  const lines = fs.readFileSync(files.pass, 'latin1').split('\n');
  const headerAt = lines.map((line, i) => (line.startsWith('UOSAT-2') ? i : -1)).filter((i) => i >= 0);
  fs.writeFileSync(sent, lines.slice(0, headerAt[120]).join('\n') + '\n', 'latin1');
  Run(env.modsim, ['--rate', '9600', sent, recording]);
  const native = Run(env.demod, [recording]);

  const input = await page.$('#file-input');
  await input.uploadFile(recording);
  // A fifth in: some frames are whole by then.
  await page.waitForFunction(() => !document.getElementById('progress').hidden &&
                                   document.getElementById('progress-bar').value >= 200, { timeout: 30000 });
  assert.equal(await page.$eval('#progress-text', (e) => e.textContent), 'Demodulating long.wav\u2026');
  await page.click('#progress-cancel');
  await page.waitForFunction(() => document.getElementById('progress').hidden, { timeout: 30000 });

  const shown = await Shown(page);
  assert.equal(shown.message, null, 'no warning after Cancel');
  const records = Number(/^(\d+) records$/.exec(shown.fields['Text2'])?.[1]);
  assert.ok(records > 0 && records < 120, `${shown.fields['Text2']} of 120`);
  const decoded = (await DownloadBytes(page, downloads, 'decoded-button', 'long.raw')).toString('latin1');
  // Whole lines as orbilog-demod wrote them; the last one may be cut short.
  const whole = decoded.slice(0, decoded.lastIndexOf('\n') + 1);
  assert.ok(whole.length > 0 && native.toString('latin1').startsWith(whole), 'a beginning of orbilog-demod\'s log');
});

test('the page asks nothing of the network', () => {
  const outside = view.requests.filter((url) => !/^(file|data|blob):/.test(url));
  assert.deepEqual(outside, []);
  assert.deepEqual(view.errors, []);
});

test('screenshots at phone and desktop width', async () => {
  fs.mkdirSync(env.screenshots, { recursive: true });
  for (const [name, viewport] of [['phone', { width: 390, height: 844 }], ['desktop', { width: 1280, height: 800 }]]) {
    const { page } = await OpenPage(browser, viewport);
    await OpenFile(page, files.sample);
    await page.click('label[for="channel-0"]');
    await page.keyboard.press('ArrowRight');  // the marker on the first frame
    await page.evaluate(() => window.scrollTo(0, 0));
    await new Promise((resolve) => setTimeout(resolve, 200));  // the chart's next frame
    // A phone shows its first screen; the desktop, the page whole.
    await page.screenshot({ path: path.join(env.screenshots, `page-${name}.png`), fullPage: name === 'desktop' });
    await page.close();
  }
});
