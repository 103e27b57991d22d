// The module alone in Node (the V8 of Chromium), without the browser's audio
// decoding and resampling: seconds of CPU to demodulate raw float samples at
// the module's rate, fed in blocks of 10 s as the page feeds them.
//   node web/bench-module.mjs ORBILOG.WASM SAMPLES.f32
import { readFileSync } from 'node:fs';
import { loadModule } from './bindings/node-module.mjs';

const [wasmPath, samplesPath] = process.argv.slice(2);
const m = await loadModule(readFileSync(wasmPath));
const raw = readFileSync(samplesPath);
const samples = new Float32Array(raw.buffer.slice(raw.byteOffset, raw.byteOffset + raw.byteLength));
const runs = [];
for (let i = 0; i < 3; ++i) {
  const before = process.cpuUsage();
  m.demodulate(samples, 10 * m.rate());
  const used = process.cpuUsage(before);
  runs.push((used.user + used.system) / 1e6);
}
console.log(runs.sort((a, b) => a - b)[1].toFixed(3));
