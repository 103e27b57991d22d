// Checks the web module against the native programs, as a developer's tool:
//   node web/bindings/check-module.mjs build/web/web/orbilog.wasm build/ci/cli LOG... [--samples F32-9600-FILE]
// For each LOG: orbilog_decode's JSON and CSV must equal orbilog-decode's
// and orbilog-decode --csv's bytes, and its status the program's. For raw
// float samples at the module's rate: the module's log must equal
// orbilog-demod --rate 9600 --format f32's. Prints one line per check; exits 1
// on any difference.
import { readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { loadModule } from './node-module.mjs';

const [wasmPath, cliDir, ...rest] = process.argv.slice(2);
const logs = [];
const samples = [];
for (let i = 0; i < rest.length; ++i) {
  if (rest[i] === '--samples') samples.push(rest[++i]);
  else logs.push(rest[i]);
}
const m = await loadModule(readFileSync(wasmPath));
let failed = false;

function native(args, input) {
  try {
    return { status: 0, out: execFileSync(`${cliDir}/${args[0]}`, args.slice(1), { input, maxBuffer: 1 << 28 }) };
  } catch (e) {
    return { status: e.status, out: e.stdout };
  }
}

function report(ok, what) {
  console.log(`${ok ? 'same' : 'DIFFERENT'}  ${what}`);
  if (!ok) failed = true;
}

for (const log of logs) {
  const bytes = readFileSync(log);
  for (const [format, args] of [[0, ['orbilog-decode', log]], [1, ['orbilog-decode', '--csv', log]]]) {
    const web = m.decode(log, bytes, format);
    const cli = native(args);
    const webStatus = web.status === 3 ? 0 : web.status;  // cut: the program prints and warns, status 0
    const sameBytes = webStatus !== 0 || Buffer.compare(Buffer.from(web.output), cli.out) === 0;
    report(sameBytes && webStatus === cli.status,
      `${format ? 'CSV ' : 'JSON'} ${log} (module ${web.status}, program ${cli.status}, ${web.output.length} bytes)` +
      (web.message ? `: ${web.message}` : ''));
  }
}

for (const file of samples) {
  const raw = readFileSync(file);
  const floats = new Float32Array(raw.buffer, raw.byteOffset, raw.byteLength / 4);
  const start = performance.now();
  const text = m.demodulate(floats, 48000);
  const ms = performance.now() - start;
  const cli = native(['orbilog-demod', '--rate', String(m.rate()), '--format', 'f32', '-'], raw);
  report(Buffer.compare(Buffer.from(text), cli.out) === 0,
    `demodulated ${file} (${text.length} bytes, ${(floats.length / m.rate() / (ms / 1000)).toFixed(0)} x real time) ${m.stats()}`);
}
process.exit(failed ? 1 : 0);
