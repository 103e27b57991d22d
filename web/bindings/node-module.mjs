// The web module in Node, with the same few hand-written WASI imports the
// page gives it: for the module's checks and benchmark outside a browser.
const encoder = new TextEncoder();
const decoder = new TextDecoder();

export async function loadModule(wasmBytes) {
  let memory;
  const wasi = {
    fd_write(fd, iovs, count, written) {
      const view = new DataView(memory.buffer);
      let total = 0;
      let text = '';
      for (let i = 0; i < count; ++i) {
        const ptr = view.getUint32(iovs + 8 * i, true);
        const len = view.getUint32(iovs + 8 * i + 4, true);
        text += decoder.decode(new Uint8Array(memory.buffer, ptr, len));
        total += len;
      }
      if (text) process.stderr.write(text);
      view.setUint32(written, total, true);
      return 0;
    },
    fd_close: () => 0,
    fd_seek: () => 70,  // ESPIPE: nothing to seek
  };
  const { instance } = await WebAssembly.instantiate(wasmBytes, { wasi_snapshot_preview1: wasi });
  const x = instance.exports;
  memory = x.memory;
  x._initialize();

  // The pointer first: a call may grow the memory, which detaches the old buffer.
  const put = (bytes) => {
    const at = x.orbilog_input(bytes.length);
    new Uint8Array(memory.buffer, at, bytes.length).set(bytes);
  };
  const output = () => {
    const at = x.orbilog_output();
    return new Uint8Array(memory.buffer, at, x.orbilog_output_size()).slice();
  };
  return {
    exports: x,
    decode(name, logBytes, format) {
      const path = encoder.encode(name);
      const all = new Uint8Array(path.length + logBytes.length);
      all.set(path);
      all.set(logBytes, path.length);
      put(all);
      const status = x.orbilog_decode(path.length, logBytes.length, format);
      const at = x.orbilog_message();
      const message = decoder.decode(new Uint8Array(memory.buffer, at, x.orbilog_message_size()));
      return { status, output: output(), message };
    },
    sniff(bytes) {
      put(bytes);
      return x.orbilog_sniff(bytes.length);
    },
    rate: () => x.orbilog_demod_rate(),
    // Samples at the module's rate, in blocks as the page feeds them.
    demodulate(samples, block) {
      if (x.orbilog_demod_start(x.orbilog_demod_rate()) !== 0) throw new Error('rate refused');
      let text = '';
      for (let at = 0; at < samples.length; at += block) {
        const part = samples.subarray(at, Math.min(at + block, samples.length));
        const ptr = x.orbilog_input(part.length * 4);
        new Float32Array(memory.buffer, ptr, part.length).set(part);
        x.orbilog_demod_push(part.length);
        text += decoder.decode(output());
      }
      x.orbilog_demod_finish();
      return text + decoder.decode(output());
    },
    stats() {
      x.orbilog_demod_stats();
      return decoder.decode(output());
    },
  };
}
