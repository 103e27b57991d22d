// Listen: an audio input (getUserMedia) through an AudioWorklet into the
// demodulator, live. The context runs at the demodulator's rate, so that the
// browser resamples the input; the log grows as the demodulator completes
// characters, and the page shows it again as rows arrive.
'use strict';

var Orbilog = window.Orbilog || (window.Orbilog = {});

Orbilog.Listen = (function () {
  const MeterFloor = -60;
  const TickMilliseconds = 100;
  const TicksPerRate = 10;  // the characters per second over the last second

  function LevelText(dbfs) {
    return Number.isFinite(dbfs) ? Math.round(dbfs).toFixed(0) + ' dBFS' : 'silent';
  }
  function StatisticsText(charactersPerSecond, passingShare) {
    return charactersPerSecond.toFixed(1) + ' characters/s, ' + (100 * passingShare).toFixed(0) + ' % of fields passing';
  }

  // The worklet's text as a module the audio thread can load: from the
  // bundle, or beside the page. A page opened from a disk has no origin, and
  // a blob: module of it counts as cross-origin there; a data: URL loads.
  function WorkletUrl() {
    const inlined = document.getElementById('orbilog-worklet');
    if (!inlined) return 'worklet.js';
    return 'data:text/javascript;charset=utf-8,' + encodeURIComponent(inlined.textContent);
  }

  // Starts listening. hooks: onLog(bytesSoFar) as text arrives, onLevel(dbfs),
  // onStats(text), onStopped(reason or ''). Rejects with the getUserMedia
  // error when there is no input or no permission.
  async function Start(module, hooks) {
    const rate = module.DemodRate();
    const stream = await navigator.mediaDevices.getUserMedia({
      audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false, channelCount: 1 },
    });
    // At the demodulator's rate the browser resamples the input itself;
    // one that cannot joins a microphone only to a context at its own rate,
    // and the page resamples.
    let context = null, source = null, tap = null, resample = null;
    try {
      try {
        context = new AudioContext({ sampleRate: rate });
        source = context.createMediaStreamSource(stream);
      } catch (error) {
        if (context) context.close();
        context = new AudioContext();
        source = context.createMediaStreamSource(stream);
        resample = Orbilog.Resampler(context.sampleRate, rate);
      }
      await context.audioWorklet.addModule(WorkletUrl()).catch(() => {
        throw new Error('its audio worklet could not be loaded');
      });
      tap = new AudioWorkletNode(context, 'orbilog-tap');
    } catch (error) {
      stream.getTracks().forEach((track) => track.stop());
      if (context) context.close();
      throw error;
    }
    // Joined to the output, silenced, so that every browser runs it.
    const silence = context.createGain();
    silence.gain.value = 0;
    source.connect(tap).connect(silence).connect(context.destination);
    // A browser without a sound device to run its audio on never starts it:
    // said after a while, rather than waited for for ever.
    const started = await Promise.race([context.resume().then(() => true),
                                        new Promise((resolve) => setTimeout(() => resolve(false), 5000))]);
    if (!started) {
      stream.getTracks().forEach((track) => track.stop());
      context.close();
      throw new Error('the browser did not start its audio (is there a sound device?)');
    }
    if (!module.DemodStart(rate)) throw new Error('the demodulator does not take ' + rate + ' Hz');

    const log = Orbilog.Recording.ByteLog();
    const audio = Orbilog.Wav.Recorder(rate);
    let sumSquares = 0, samples = 0, ticks = 0;
    let lastSeconds = 0, lastCharacters = 0;
    let stopped = false;

    tap.port.onmessage = (event) => {
      if (stopped) return;
      const block = resample ? resample(event.data) : event.data;
      audio.Add(block);
      for (let i = 0; i < block.length; ++i) sumSquares += block[i] * block[i];
      samples += block.length;
      const text = module.DemodPush(block);
      if (text.length) {
        log.Add(text);
        // Shown again when a row is complete, not at every character.
        if (text.includes(10)) hooks.onLog(log.Bytes());
      }
    };
    const timer = setInterval(() => {
      if (samples > 0) {
        const dbfs = sumSquares > 0 ? 10 * Math.log10(sumSquares / samples) : -Infinity;
        hooks.onLevel(Number.isFinite(dbfs) ? Math.max(MeterFloor, Math.min(0, dbfs)) : MeterFloor, LevelText(dbfs));
        sumSquares = 0;
        samples = 0;
      }
      if (++ticks % TicksPerRate !== 0) return;
      const stats = module.DemodStats();
      const seconds = stats.seconds !== undefined ? stats.seconds - lastSeconds : TicksPerRate * TickMilliseconds / 1000;
      // The count may start afresh when the demodulator settles on a polarity.
      const rateNow = seconds > 0 && stats.characters >= lastCharacters ? (stats.characters - lastCharacters) / seconds : 0;
      if (stats.seconds !== undefined) lastSeconds = stats.seconds;
      lastCharacters = stats.characters;
      hooks.onStats(StatisticsText(rateNow, stats.fields > 0 ? stats.fields_passing / stats.fields : 0));
    }, TickMilliseconds);
    // An input that goes away (unplugged, permission taken back) ends it.
    stream.getTracks().forEach((track) => track.addEventListener('ended', () => Stop('the input ended')));

    function Stop(reason) {
      if (stopped) return;
      stopped = true;
      clearInterval(timer);
      tap.port.postMessage('stop');
      source.disconnect();
      tap.disconnect();
      stream.getTracks().forEach((track) => track.stop());
      context.close();
      const rest = module.DemodFinish();
      if (rest.length) log.Add(rest);
      hooks.onLog(log.Bytes());
      hooks.onLevel(MeterFloor, '');
      hooks.onStopped(reason || '');
    }

    return {
      Stop: () => Stop(''),
      LogBytes: () => log.Bytes(),
      Audio: () => audio.Blob(),
      Listening: () => !stopped,
    };
  }

  return { Start, MeterFloor, StatisticsText };
})();
