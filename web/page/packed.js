'use strict';
// Packed animations on the page: the core's encoder, in the module, packs
// the frames as pixpack and pixprep pack them, each shown for as long as the
// page shows it when it plays, into the .pxa file pixfold's player plays and
// into a C header that holds that stream. The raw and packed sizes stand
// beside Play. page.js calls packedFramesChanged() whenever the frames or
// the rate change, and wirePacked() once.

// How long the encoder waits for the frames to settle (a slider held down)
// before it packs them again for the sizes.
const PACKED_SIZES_WAIT_MS = 300;
let packedSizesTimer = null;
// The sizes are packed by a worker with its own instance of the module:
// packing takes about a millisecond a frame (some 2 s for the most frames the
// page holds), which would stop the page. A worker still packing frames that
// have changed since is ended and another started. Where no worker can be
// made, the page packs for the sizes itself.
let packedModule = null;
let packedWorkerUrl = null;
let packedSizesWorker = null;

// Each frame's delay in milliseconds: the time the page shows it for, its
// own where it has one (a GIF's), else by the frames per second.
function packedDelays() {
  const delay = Math.round(1000 / playRate());
  return entries.map((entry) => Math.min(entry.delay ?? delay, 65535));
}

// The packed animation of the page's frames, by the module: { bytes }, the
// stream, or with a name its C header, { text }; or, where the core's rules
// refuse the name, { refusal } in the core's words.
function packFrames(name = null) {
  const nameBytes = new TextEncoder().encode(name ?? '');
  const delays = packedDelays();
  const at = core.x.pack_input_buffer(entries.length, nameBytes.length);
  if (at === 0) return { refusal: 'There is not enough memory to pack the frames here.' };
  const memory = core.memory();
  entries.forEach((entry, i) => memory.set(entry.frame, at + FRAME_SIZE * i));
  const delayAt = at + FRAME_SIZE * entries.length;
  delays.forEach((delay, i) => { memory[delayAt + 2 * i] = delay & 255; memory[delayAt + 2 * i + 1] = delay >> 8; });
  memory.set(nameBytes, delayAt + 2 * entries.length);
  const status = core.x.pack(entries.length, nameBytes.length, name === null ? 0 : 1);
  const start = core.x.packed_output();
  const bytes = core.memory().slice(start, start + core.x.packed_output_size());
  if (status !== 0 && name !== null) return { refusal: new TextDecoder().decode(bytes) };
  if (status !== 0) return { refusal: 'The frames could not be packed.' };
  return name === null ? { bytes } : { text: new TextDecoder().decode(bytes) };
}

// The worker's whole script: it packs the frames it is sent, each with its
// delay, with the module it is sent first, and answers the stream's size
// (0 where it could not pack them).
function packingWorker() {
  let instance = null;
  self.onmessage = async ({ data }) => {
    if (data.module) {
      instance = WebAssembly.instantiate(data.module, {});
      return;
    }
    const { exports } = await instance;
    const count = data.delays.length;
    const at = exports.pack_input_buffer(count, 0);
    if (at === 0) { self.postMessage(0); return; }
    const memory = new Uint8Array(exports.memory.buffer);
    memory.set(data.frames, at);
    const delayAt = at + data.frames.length;
    data.delays.forEach((delay, i) => { memory[delayAt + 2 * i] = delay & 255; memory[delayAt + 2 * i + 1] = delay >> 8; });
    self.postMessage(exports.pack(count, 0, 0) === 0 ? exports.packed_output_size() : 0);
  };
}

function showPackedSizes(size) {
  const raw = FRAME_SIZE * entries.length;
  $('packed-sizes').textContent = size === 0 ? '' : `${raw} bytes raw, ${size} packed (${(raw / size).toFixed(1)} times fewer)`;
  $('packed-sizes').classList.remove('stale');
}

// The sizes packed here, where no worker does it.
function packSizesHere() {
  showPackedSizes(packFrames().bytes?.length ?? 0);
}

// Packs the frames as they are now for the sizes, ending any packing of
// frames that have changed since.
function packForSizes() {
  packedSizesWorker?.terminate();
  packedSizesWorker = null;
  const frames = new Uint8Array(FRAME_SIZE * entries.length);
  entries.forEach((entry, i) => frames.set(entry.frame, FRAME_SIZE * i));
  const delays = packedDelays();
  try {
    packedModule ??= new WebAssembly.Module(moduleBytes());
    packedWorkerUrl ??= URL.createObjectURL(new Blob([`'use strict';(${packingWorker})();`], { type: 'text/javascript' }));
    const worker = new Worker(packedWorkerUrl);
    const answered = (size) => {
      if (worker !== packedSizesWorker) return;
      worker.terminate();
      packedSizesWorker = null;
      if (size === null) packSizesHere(); else showPackedSizes(size);
    };
    worker.onmessage = ({ data }) => answered(data);
    worker.onerror = (event) => { event.preventDefault(); answered(null); };
    worker.postMessage({ module: packedModule });
    worker.postMessage({ frames, delays }, [frames.buffer]);
    packedSizesWorker = worker;
  } catch {
    packSizesHere();
  }
}

// The sizes beside Play, once the frames have settled; the buttons follow
// whether there are frames.
function packedFramesChanged() {
  for (const id of ['download-pxa', 'download-packed-c']) $(id).disabled = entries.length === 0;
  clearTimeout(packedSizesTimer);
  packedSizesWorker?.terminate();
  packedSizesWorker = null;
  $('packed-sizes').classList.add('stale');
  if (entries.length === 0) {
    $('packed-sizes').textContent = '';
    return;
  }
  packedSizesTimer = setTimeout(packForSizes, PACKED_SIZES_WAIT_MS);
}

function downloadPxa() {
  const packed = packFrames();
  if (packed.refusal !== undefined) {
    showMessages([packed.refusal], $('errors'));
    return;
  }
  offer(packed.bytes, `${cName()}.pxa`, 'application/octet-stream');
}

function downloadPackedC() {
  const packed = packFrames($('c-name').value);
  if (packed.refusal !== undefined) {
    showMessages([], $('notes'));
    showMessages([packed.refusal], $('errors'));
    return;
  }
  showMessages([], $('errors'));
  offer(packed.text, `${cName()}.h`, 'text/x-c');
}

function wirePacked() {
  $('download-pxa').addEventListener('click', withEveryFrameLit(downloadPxa));
  $('download-packed-c').addEventListener('click', withEveryFrameLit(downloadPackedC));
}
