// The WebAssembly module: the same decoder and demodulator as the programs,
// behind a few calls. The WASI imports are written here by hand: the module
// only writes standard error, asks the clock and random bytes, and has no
// files, arguments or environment.
'use strict';

var Orbilog = window.Orbilog || (window.Orbilog = {});

Orbilog.Module = (function () {
  const utf8 = new TextEncoder();
  const fromUtf8 = new TextDecoder('utf-8');
  const SniffBytes = 4096;

  // The bundle carries the module in the page; a hosted folder has it beside.
  async function ModuleBytes() {
    const inlined = document.getElementById('orbilog-wasm');
    if (inlined) {
      const text = inlined.textContent.replace(/\s+/g, '');
      const binary = atob(text);
      const bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
      return bytes;
    }
    const response = await fetch('orbilog.wasm');
    if (!response.ok) throw new Error('orbilog.wasm could not be loaded');
    return new Uint8Array(await response.arrayBuffer());
  }

  function WasiImports(memoryOf) {
    const ENOSYS = 52, EBADF = 8;
    let stderrLine = '';
    const view = () => new DataView(memoryOf().buffer);
    return {
      fd_write(fd, iovs, iovsLength, written) {
        const data = view();
        let total = 0;
        for (let i = 0; i < iovsLength; ++i) {
          const at = data.getUint32(iovs + 8 * i, true);
          const length = data.getUint32(iovs + 8 * i + 4, true);
          if (fd === 1 || fd === 2) stderrLine += fromUtf8.decode(new Uint8Array(memoryOf().buffer, at, length));
          total += length;
        }
        const lines = stderrLine.split('\n');
        stderrLine = lines.pop();
        for (const line of lines) console.warn('orbilog:', line);
        data.setUint32(written, total, true);
        return fd === 1 || fd === 2 ? 0 : EBADF;
      },
      fd_close: () => EBADF,
      fd_seek: () => EBADF,
      fd_read: () => EBADF,
      fd_fdstat_get: () => EBADF,
      fd_prestat_get: () => EBADF,
      fd_prestat_dir_name: () => EBADF,
      clock_time_get(id, precision, at) {
        const nanoseconds = BigInt(Math.round((id === 0 ? Date.now() : performance.now()) * 1e6));
        view().setBigUint64(at, nanoseconds, true);
        return 0;
      },
      clock_res_get(id, at) {
        view().setBigUint64(at, 1000n, true);
        return 0;
      },
      random_get(at, length) {
        const bytes = new Uint8Array(memoryOf().buffer, at, length);
        for (let i = 0; i < length; i += 65536) crypto.getRandomValues(bytes.subarray(i, Math.min(length, i + 65536)));
        return 0;
      },
      environ_sizes_get(count, size) {
        view().setUint32(count, 0, true);
        view().setUint32(size, 0, true);
        return 0;
      },
      environ_get: () => 0,
      args_sizes_get(count, size) {
        view().setUint32(count, 0, true);
        view().setUint32(size, 0, true);
        return 0;
      },
      args_get: () => 0,
      proc_exit(code) {
        throw new Error('the module ended with status ' + code);
      },
      sched_yield: () => 0,
      poll_oneoff: () => ENOSYS,
    };
  }

  async function Load() {
    let memory = null;
    const wasi = WasiImports(() => memory);
    // Whatever else the link asks for is refused rather than left unresolved.
    const imports = { wasi_snapshot_preview1: new Proxy(wasi, { get: (t, name) => t[name] || (() => 52) }) };
    const { instance } = await WebAssembly.instantiate(await ModuleBytes(), imports);
    const e = instance.exports;
    memory = e.memory;
    if (e._initialize) e._initialize();

    function Put(bytes) {
      const at = e.orbilog_input(bytes.length);
      new Uint8Array(e.memory.buffer, at, bytes.length).set(bytes);
    }
    function OutputBytes() {
      return new Uint8Array(e.memory.buffer, e.orbilog_output(), e.orbilog_output_size()).slice();
    }
    const OutputText = () => fromUtf8.decode(OutputBytes());
    function MessageText() {
      if (!e.orbilog_message) return OutputText();
      const size = e.orbilog_message_size ? e.orbilog_message_size() : 0;
      return fromUtf8.decode(new Uint8Array(e.memory.buffer, e.orbilog_message(), size));
    }

    return {
      // The kind of a file by its first bytes: 'log', 'recording', 'neither',
      // 'empty'. A few kilobytes tell random bytes from a log surely.
      Sniff(head) {
        const size = Math.min(SniffBytes, head.length);
        Put(head.subarray(0, size));
        return ['log', 'recording', 'neither', 'empty'][e.orbilog_sniff(size)] || 'neither';
      },
      // status 0 read, 3 cut after 501 frames, 1 refused; bytes: the
      // document (JSON or CSV) as orbilog-decode writes it; message: the
      // desktop's words for 1 and 3.
      Decode(name, logBytes, format) {
        const path = utf8.encode(name);
        const both = new Uint8Array(path.length + logBytes.length);
        both.set(path, 0);
        both.set(logBytes, path.length);
        Put(both);
        const status = e.orbilog_decode(path.length, logBytes.length, format === 'csv' ? 1 : 0);
        const bytes = OutputBytes();
        return { status, bytes, message: status === 0 ? '' : MessageText() };
      },
      // A recording's interleaved frames made mono as orbilog-demod makes
      // them; the first second is held back while the channels are told apart.
      MonoStart: (channels, rate) => e.orbilog_mono_start(channels, rate) === 0,
      MonoPush(frames, final) {
        const at = e.orbilog_input(frames.length * 4);
        new Float32Array(e.memory.buffer, at, frames.length).set(frames);
        e.orbilog_mono_push(frames.length, final ? 1 : 0);
        return new Float32Array(OutputBytes().buffer);
      },
      DemodRate: () => e.orbilog_demod_rate(),
      DemodStart: (rate) => e.orbilog_demod_start(rate) === 0,
      DemodPush(samples) {
        const at = e.orbilog_input(samples.length * 4);
        new Float32Array(e.memory.buffer, at, samples.length).set(samples);
        e.orbilog_demod_push(samples.length);
        return OutputBytes();
      },
      DemodFinish() {
        e.orbilog_demod_finish();
        return OutputBytes();
      },
      DemodStats() {
        e.orbilog_demod_stats();
        return JSON.parse(OutputText());
      },
      // The core's channel names and units, and each status point's text
      // when its word never arrived.
      Names() {
        e.orbilog_names();
        return JSON.parse(OutputText());
      },
      MemoryBytes: () => e.memory.buffer.byteLength,
    };
  }

  return { Load };
})();
