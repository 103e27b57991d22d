// A WAV file read in slices, so that an hour of audio is never held whole:
// its header read here, then each block of frames turned into mono floats
// (the mean of the channels). PCM of 8 (unsigned), 16, 24 and 32 bits and
// 32- and 64-bit float, plain or WAVE_FORMAT_EXTENSIBLE. Other files, and
// WAV files of another coding, are left to the browser's decoder.
'use strict';

var Orbilog = window.Orbilog || (window.Orbilog = {});

Orbilog.WavFile = (function () {
  const Pcm = 1, Float = 3, Extensible = 0xfffe;

  async function Read(file, from, to) {
    return new DataView(await file.slice(from, to).arrayBuffer());
  }
  const Tag = (view, at) => String.fromCharCode(view.getUint8(at), view.getUint8(at + 1), view.getUint8(at + 2), view.getUint8(at + 3));

  // {rate, channels, bits, float, dataStart, frames} or null for a file this
  // reader does not take.
  async function Open(file) {
    if (file.size < 12) return null;
    const head = await Read(file, 0, 12);
    if (Tag(head, 0) !== 'RIFF' || Tag(head, 8) !== 'WAVE') return null;
    let format = null;
    for (let at = 12; at + 8 <= file.size;) {
      const chunk = await Read(file, at, at + 8);
      const id = Tag(chunk, 0), size = chunk.getUint32(4, true);
      if (id === 'fmt ') {
        if (size < 16) return null;
        const f = await Read(file, at + 8, at + 8 + Math.min(size, 40));
        let coding = f.getUint16(0, true);
        if (coding === Extensible && size >= 26) coding = f.getUint16(24, true);
        format = { coding, channels: f.getUint16(2, true), rate: f.getUint32(4, true),
                   align: f.getUint16(12, true), bits: f.getUint16(14, true) };
      } else if (id === 'data') {
        if (!format) return null;
        const { coding, channels, rate, align, bits } = format;
        const pcm = coding === Pcm && [8, 16, 24, 32].includes(bits);
        const float = coding === Float && (bits === 32 || bits === 64);
        if ((!pcm && !float) || channels < 1 || rate < 1 || align !== channels * (bits / 8)) return null;
        // A size the writer never filled in (0 or all ones, a stream) or
        // one past the end: the data runs to the end of the file.
        const available = file.size - (at + 8);
        const bytes = size === 0 || size > available ? available : size;
        return { rate, channels, bits, float, dataStart: at + 8, frames: Math.floor(bytes / align) };
      }
      at += 8 + size + (size & 1);
    }
    return null;
  }

  // Frames [from, from + count) as mono floats.
  async function Mono(file, wav, from, count) {
    const bytes = wav.bits / 8, align = bytes * wav.channels;
    const view = await Read(file, wav.dataStart + from * align, wav.dataStart + (from + count) * align);
    const out = new Float32Array(count);
    const channels = wav.channels, scale = 1 / channels;
    const sample = wav.float
      ? (wav.bits === 32 ? (at) => view.getFloat32(at, true) : (at) => view.getFloat64(at, true))
      : wav.bits === 8 ? (at) => (view.getUint8(at) - 128) / 128
      : wav.bits === 16 ? (at) => view.getInt16(at, true) / 32768
      : wav.bits === 24 ? (at) => ((view.getInt8(at + 2) << 16) | view.getUint16(at, true)) / 8388608
      : (at) => view.getInt32(at, true) / 2147483648;
    if (channels === 1 && wav.bits === 16) {
      for (let i = 0; i < count; ++i) out[i] = view.getInt16(2 * i, true) / 32768;
      return out;
    }
    for (let i = 0, at = 0; i < count; ++i) {
      let s = 0;
      for (let c = 0; c < channels; ++c, at += bytes) s += sample(at);
      out[i] = s * scale;
    }
    return out;
  }

  return { Open, Mono };
})();
