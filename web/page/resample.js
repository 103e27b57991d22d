// A live input at the audio card's rate brought to the demodulator's, for
// browsers that will not run an AudioContext at another rate than their
// microphone's: a windowed-sinc low-pass below the new Nyquist frequency,
// then the filtered signal read at the new sampling instants. Blocks in,
// blocks out, state kept between them.
'use strict';

var Orbilog = window.Orbilog || (window.Orbilog = {});

Orbilog.Resampler = function (fromRate, toRate) {
  const taps = 64;
  const cutoff = (0.45 * toRate) / fromRate;  // cycles per input sample
  const kernel = new Float32Array(taps);
  let sum = 0;
  for (let i = 0; i < taps; ++i) {
    const t = i - (taps - 1) / 2;
    const sinc = t === 0 ? 2 * cutoff : Math.sin(2 * Math.PI * cutoff * t) / (Math.PI * t);
    const window = 0.42 - 0.5 * Math.cos((2 * Math.PI * i) / (taps - 1)) + 0.08 * Math.cos((4 * Math.PI * i) / (taps - 1));
    kernel[i] = sinc * window;
    sum += kernel[i];
  }
  for (let i = 0; i < taps; ++i) kernel[i] /= sum;

  const history = new Float32Array(taps);  // the last inputs, newest last
  let previous = 0;      // the filtered sample before the current one
  let position = 0;      // the next output instant, in input samples from the current one
  const step = fromRate / toRate;

  return function (input) {
    const out = [];
    for (let n = 0; n < input.length; ++n) {
      history.copyWithin(0, 1);
      history[taps - 1] = input[n];
      let y = 0;
      for (let k = 0; k < taps; ++k) y += kernel[k] * history[k];
      // Output instants between the previous filtered sample and this one.
      while (position <= 1) {
        out.push(previous + (y - previous) * position);
        position += step;
      }
      position -= 1;
      previous = y;
    }
    return Float32Array.from(out);
  };
};
