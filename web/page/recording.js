// A recording opened. A WAV file is read in slices of ten seconds, made mono
// by the module as orbilog-demod makes it, and resampled here, so that an hour never sits in memory
// whole and no browser decoder or OfflineAudioContext runs over it. Other
// files (FLAC, Ogg, MP3, whatever the browser can read) are decoded whole by
// the browser straight at the demodulator's rate, because their pieces
// cannot be cut apart soundly here. Either way the demodulator takes blocks,
// and Cancel is heard between them.
'use strict';

var Orbilog = window.Orbilog || (window.Orbilog = {});

Orbilog.Recording = (function () {
  const BlockSeconds = 10;

  // Bytes gathered in pieces, joined once.
  function ByteLog() {
    const pieces = [];
    let size = 0;
    return {
      Add(bytes) { if (bytes.length) { pieces.push(bytes); size += bytes.length; } },
      Bytes() {
        const all = new Uint8Array(size);
        let at = 0;
        for (const piece of pieces) { all.set(piece, at); at += piece.length; }
        return all;
      },
      Size: () => size,
    };
  }

  // Decoding a file into samples at `rate`; a decoder the browser lacks or
  // bytes it cannot read reject.
  async function DecodeAt(fileBytes, rate) {
    const context = new OfflineAudioContext(1, 1, rate);
    return await context.decodeAudioData(fileBytes);
  }

  // One block of mono samples: the mean of the channels.
  function MonoBlock(audio, from, length, into) {
    const block = into.length === length ? into : new Float32Array(length);
    block.fill(0);
    const channels = audio.numberOfChannels;
    const scratch = channels > 1 ? new Float32Array(length) : block;
    for (let c = 0; c < channels; ++c) {
      audio.copyFromChannel(scratch, c, from);
      if (channels > 1) for (let i = 0; i < length; ++i) block[i] += scratch[i] / channels;
    }
    return block;
  }

  function Yield() { return new Promise((resolve) => setTimeout(resolve, 0)); }

  // Demodulates the file (a File or Blob). progress(fraction) between
  // blocks; cancelled() is asked between blocks too. Resolves to
  // {log: Uint8Array, cancelled, seconds}.
  async function Demodulate(module, file, progress, cancelled) {
    const rate = module.DemodRate();
    const wav = await Orbilog.WavFile.Open(file);
    if (!wav) return DemodulateDecoded(module, await file.arrayBuffer(), progress, cancelled);
    if (!module.DemodStart(rate)) throw new Error('the demodulator does not take ' + rate + ' Hz');
    if (!module.MonoStart(wav.channels, wav.rate)) throw new Error('it has ' + wav.channels + ' channels');
    const resample = wav.rate === rate ? null : Orbilog.Resampler(wav.rate, rate);
    const log = ByteLog();
    const blockLength = BlockSeconds * wav.rate;
    let stopped = false;
    // The next block is read while this one is demodulated: reading a
    // slice of a File waits on the browser, not on this thread.
    const Read = (from) => (from < wav.frames ? Orbilog.WavFile.Frames(file, wav, from, Math.min(blockLength, wav.frames - from)) : null);
    let next = Read(0);
    for (let from = 0; from < wav.frames; from += blockLength) {
      if (cancelled()) { stopped = true; break; }
      const length = Math.min(blockLength, wav.frames - from);
      const frames = await next;
      next = Read(from + blockLength);
      const block = wav.channels === 1 ? frames : module.MonoPush(frames, from + length >= wav.frames);
      log.Add(module.DemodPush(resample ? resample(block) : block));
      progress((from + length) / wav.frames);
      await Yield();
    }
    if (resample && !stopped) log.Add(module.DemodPush(resample.Flush()));
    log.Add(module.DemodFinish());
    return { log: log.Bytes(), cancelled: stopped, seconds: wav.frames / wav.rate };
  }

  async function DemodulateDecoded(module, fileBytes, progress, cancelled) {
    const rate = module.DemodRate();
    const audio = await DecodeAt(fileBytes, rate);
    if (!module.DemodStart(rate)) throw new Error('the demodulator does not take ' + rate + ' Hz');
    const log = ByteLog();
    const blockLength = BlockSeconds * rate;
    let block = new Float32Array(0);
    let stopped = false;
    for (let from = 0; from < audio.length; from += blockLength) {
      if (cancelled()) { stopped = true; break; }
      const length = Math.min(blockLength, audio.length - from);
      block = MonoBlock(audio, from, length, block);
      log.Add(module.DemodPush(block));
      progress((from + length) / audio.length);
      await Yield();
    }
    log.Add(module.DemodFinish());
    return { log: log.Bytes(), cancelled: stopped, seconds: audio.duration };
  }

  return { Demodulate, ByteLog };
})();
