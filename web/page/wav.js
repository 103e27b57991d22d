// A WAV file of what Listen heard: 16-bit mono PCM, written here because a
// browser records only into compressed formats. The samples are kept as
// 16-bit blocks while listening, a quarter of the float size.
'use strict';

var Orbilog = window.Orbilog || (window.Orbilog = {});

Orbilog.Wav = (function () {
  function Recorder(sampleRate) {
    const blocks = [];
    let frames = 0;
    return {
      Add(samples) {
        const block = new Int16Array(samples.length);
        for (let i = 0; i < samples.length; ++i) {
          const s = Math.max(-1, Math.min(1, samples[i]));
          block[i] = s < 0 ? Math.round(s * 32768) : Math.round(s * 32767);
        }
        blocks.push(block);
        frames += samples.length;
      },
      Frames: () => frames,
      Blob() {
        const header = new DataView(new ArrayBuffer(44));
        const text = (at, s) => { for (let i = 0; i < s.length; ++i) header.setUint8(at + i, s.charCodeAt(i)); };
        const dataBytes = frames * 2;
        text(0, 'RIFF');
        header.setUint32(4, 36 + dataBytes, true);
        text(8, 'WAVE');
        text(12, 'fmt ');
        header.setUint32(16, 16, true);
        header.setUint16(20, 1, true);            // PCM
        header.setUint16(22, 1, true);            // mono
        header.setUint32(24, sampleRate, true);
        header.setUint32(28, sampleRate * 2, true);
        header.setUint16(32, 2, true);
        header.setUint16(34, 16, true);
        text(36, 'data');
        header.setUint32(40, dataBytes, true);
        return new Blob([header, ...blocks], { type: 'audio/wav' });
      },
    };
  }
  return { Recorder };
})();
