// A WAV file read in slices, so that an hour of audio is never held whole:
// its header read here, then each block of frames turned into floats. PCM of 8 (unsigned), 16, 24 and 32 bits and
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

  // Frames [from, from + count) as interleaved floats (-1..1).
  async function Frames(file, wav, from, count) {
    const bytes = wav.bits / 8, align = bytes * wav.channels;
    const view = await Read(file, wav.dataStart + from * align, wav.dataStart + (from + count) * align);
    const n = count * wav.channels;
    const out = new Float32Array(n);
    // The common case without a call per sample: a slice's buffer starts
    // aligned, and every browser runs little-endian.
    if (!wav.float && wav.bits === 16) {
      const s16 = new Int16Array(view.buffer, 0, n);
      for (let i = 0; i < n; ++i) out[i] = s16[i] / 32768;
      return out;
    }
    if (wav.float && wav.bits === 32) for (let i = 0; i < n; ++i) out[i] = view.getFloat32(4 * i, true);
    else if (wav.float) for (let i = 0; i < n; ++i) out[i] = view.getFloat64(8 * i, true);
    else if (wav.bits === 8) for (let i = 0; i < n; ++i) out[i] = (view.getUint8(i) - 128) / 128;
    else if (wav.bits === 16) for (let i = 0; i < n; ++i) out[i] = view.getInt16(2 * i, true) / 32768;
    else if (wav.bits === 24) for (let i = 0; i < n; ++i) out[i] = ((view.getInt8(3 * i + 2) << 16) | view.getUint16(3 * i, true)) / 8388608;
    else for (let i = 0; i < n; ++i) out[i] = view.getInt32(4 * i, true) / 2147483648;
    return out;
  }

  return { Open, Frames };
})();
