// Bundles the page: from web/page/ and the module, writes
//   OUT/orbilog.html  one self-contained file that works from file://: the
//                     style sheets and scripts in their tags, the module as
//                     base64 and the audio worklet as text in tags of their
//                     own (the page looks for them by id), and
//   OUT/site/         the same files unbundled, for a web host.
// Both carry a Content-Security-Policy that allows no network connection
// (the hosted page fetches its own module and nothing else).
//   node web/bundle.mjs PAGE-DIR ORBILOG.WASM OUT-DIR
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [pageDir, wasmPath, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error('usage: node web/bundle.mjs PAGE-DIR ORBILOG.WASM OUT-DIR');
  process.exit(2);
}

const html = readFileSync(join(pageDir, 'index.html'), 'utf8');
const read = (name) => readFileSync(join(pageDir, name), 'utf8');
const sha256 = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
// A text inside <script> or <style> must not close its tag early.
const inTag = (text, tag) => text.replace(new RegExp(`</(${tag})`, 'gi'), '<\\/$1');

// Fixed parts of the policy: nothing is fetched or sent anywhere; images are
// the chart's own (data: and blob: URLs of downloads and the PNG); sound is
// the microphone's and the page's own blobs.
function policy(scriptSources, styleSources, connect) {
  return [
    "default-src 'none'",
    `script-src ${scriptSources.join(' ')} 'wasm-unsafe-eval'`,
    `style-src ${styleSources.join(' ')}`,
    'img-src data: blob:',
    'media-src blob:',
    `connect-src ${connect}`,
    "base-uri 'none'",
    "form-action 'none'",
  ].join('; ');
}

function withPolicy(page, csp) {
  const meta = `<meta http-equiv="Content-Security-Policy" content="${csp}">`;
  if (!/<meta charset="utf-8">/i.test(page)) throw new Error('index.html has no <meta charset="utf-8">');
  return page.replace(/<meta charset="utf-8">/i, (m) => `${m}\n${meta}`);
}

// One file.
const scriptHashes = [];
let single = html.replace(/<link rel="stylesheet" href="([^"]+)">/g,
  (_, name) => `<style>\n${inTag(read(name), 'style')}</style>`);
single = single.replace(/<script src="([^"]+)"><\/script>/g, (_, name) => {
  const text = `\n${inTag(read(name), 'script')}`;
  scriptHashes.push(sha256(text));
  return `<script>${text}</script>`;
});
// Inline scripts index.html holds itself run too: they are hashed alike.
for (const [, text] of html.matchAll(/<script>([\s\S]*?)<\/script>/g)) scriptHashes.push(sha256(text));
const wasm = readFileSync(wasmPath).toString('base64');
const data = `<script id="orbilog-wasm" type="application/octet-stream">${wasm}</script>\n` +
  `<script id="orbilog-worklet" type="text/plain">${inTag(read('worklet.js'), 'script')}</script>\n`;
const firstScript = single.search(/<script>/);
if (firstScript < 0) throw new Error('index.html loads no script');
single = single.slice(0, firstScript) + data + single.slice(firstScript);
// The worklet is loaded from a data: URL of the text above: a page opened
// from a disk has no origin, and Chromium takes a blob: module of it for a
// cross-origin one.
single = withPolicy(single, policy([...scriptHashes, 'data:'], ["'unsafe-inline'"], "'none'"));
mkdirSync(outDir, { recursive: true });
writeFileSync(join(outDir, 'orbilog.html'), single);

// The folder for a host.
const site = join(outDir, 'site');
rmSync(site, { recursive: true, force: true });
mkdirSync(site);
for (const name of readdirSync(pageDir)) {
  if (/\.(js|css|png|svg|ico)$/.test(name)) copyFileSync(join(pageDir, name), join(site, name));
}
copyFileSync(wasmPath, join(site, 'orbilog.wasm'));
writeFileSync(join(site, 'index.html'), withPolicy(html, policy(["'self'"], ["'self'", "'unsafe-inline'"], "'self'")));
console.log(join(outDir, 'orbilog.html'));
