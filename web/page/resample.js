// Samples at one rate brought to another, block by block with the state kept
// between blocks: a recording read in slices, or a live input at the audio
// card's rate. Rational polyphase: the rates' ratio L/M in lowest terms, a
// windowed-sinc low-pass below the lower Nyquist frequency designed at L
// times the input rate, of which each output sample needs only one phase
// (K taps). K grows with the decimation so that the transition band stays
// as narrow at 48 kHz as at 9600 Hz: what folds back must stay clear of the
// 1200 and 2400 Hz tones.
'use strict';

var Orbilog = window.Orbilog || (window.Orbilog = {});

Orbilog.Resampler = function (fromRate, toRate) {
  const gcd = (a, b) => (b ? gcd(b, a % b) : a);
  const g = gcd(fromRate, toRate);
  const L = toRate / g, M = fromRate / g;
  const K = 2 * Math.ceil(10 * Math.max(1, fromRate / toRate));  // taps per phase, even
  const N = L * K;
  const cutoff = (0.45 * Math.min(fromRate, toRate)) / (L * fromRate);  // cycles per high-rate sample
  const prototype = new Float64Array(N);
  let sum = 0;
  for (let j = 0; j < N; ++j) {
    const t = j - (N - 1) / 2;
    const sinc = t === 0 ? 2 * cutoff : Math.sin(2 * Math.PI * cutoff * t) / (Math.PI * t);
    const window = 0.42 - 0.5 * Math.cos((2 * Math.PI * (j + 0.5)) / N) + 0.08 * Math.cos((4 * Math.PI * (j + 0.5)) / N);
    prototype[j] = sinc * window;
    sum += prototype[j];
  }
  // Phase p, tap k: prototype[p + k L], each phase summing to about 1,
  // stored oldest input first so that both indices run forward.
  const phases = new Float32Array(N);
  for (let p = 0; p < L; ++p)
    for (let k = 0; k < K; ++k) phases[p * K + (K - 1 - k)] = (prototype[p + k * L] * L) / sum;

  let history = new Float32Array(K - 1);  // the last inputs, newest last
  let position = 0;  // the next output's instant, in high-rate samples from the next block's first input

  function Process(input) {
    const buffer = new Float32Array(K - 1 + input.length);
    buffer.set(history);
    buffer.set(input, K - 1);
    const end = input.length * L;
    const out = new Float32Array(Math.max(0, Math.ceil((end - position) / M)));
    let n = 0;
    for (; position < end; position += M) {
      const i = Math.floor(position / L);
      const base = (position - i * L) * K;
      // The K inputs up to input i: buffer[i] .. buffer[i + K - 1].
      // Four sums at once (K is even and at least 20), a pair left over.
      let y0 = 0, y1 = 0, y2 = 0, y3 = 0, k = 0;
      for (; k + 4 <= K; k += 4) {
        y0 += buffer[i + k] * phases[base + k];
        y1 += buffer[i + k + 1] * phases[base + k + 1];
        y2 += buffer[i + k + 2] * phases[base + k + 2];
        y3 += buffer[i + k + 3] * phases[base + k + 3];
      }
      for (; k < K; ++k) y0 += buffer[i + k] * phases[base + k];
      out[n++] = y0 + y1 + y2 + y3;
    }
    position -= end;
    history = buffer.slice(buffer.length - (K - 1));
    return n === out.length ? out : out.subarray(0, n);
  }

  // Blocks in, blocks out; Flush() gives the filter's tail once the input ends.
  const resample = (input) => Process(input);
  resample.Flush = () => Process(new Float32Array(K / 2 + 1));
  return resample;
};
