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

// Each frame's delay in milliseconds: the time the page shows it for.
function packedDelays() {
  const delay = Math.round(1000 / playRate());
  return entries.map(() => delay);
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

// The sizes beside Play, once the frames have settled; the buttons follow
// whether there are frames.
function packedFramesChanged() {
  for (const id of ['download-pxa', 'download-packed-c']) $(id).disabled = entries.length === 0;
  clearTimeout(packedSizesTimer);
  $('packed-sizes').textContent = '';
  if (entries.length === 0) return;
  packedSizesTimer = setTimeout(() => {
    const packed = packFrames();
    if (packed.bytes === undefined) return;
    const raw = FRAME_SIZE * entries.length;
    const times = (raw / packed.bytes.length).toFixed(1);
    $('packed-sizes').textContent = `${raw} bytes raw, ${packed.bytes.length} packed (${times} times fewer)`;
  }, PACKED_SIZES_WAIT_MS);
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
  $('download-pxa').addEventListener('click', downloadPxa);
  $('download-packed-c').addEventListener('click', downloadPackedC);
}
