'use strict';
// The page is a thin front end over pixfold's core library, compiled to
// WebAssembly: every frame it shows or saves comes from the module, and the
// preview is drawn from the frame's own bytes through pixunfold's conversion.

// The core's geometry and limits, as the module gives them once it is
// loaded; fixed from then on.
let FRAME_SIZE = 0;
let PIXEL_DATA_OFFSET = 0;
let WIDTH = 0;
let HEIGHT = 0;
let GREY_BYTES = 0;
let MAX_PICTURE_FILE_SIZE = 0;
// The most frames the page holds, from all the files of one choice: each
// prepared frame keeps about 34 KB (its grey picture and the frame; its
// pixels are read again from its file when the first stage changes), and its
// thumbnail 64 KB once it has come into view, whatever the size of the
// picture: some 100 MB for them all.
const MAX_FRAMES = 1000;
const SETTINGS_KEY = 'pixfold.settings';
const LCD_PAPER = [184, 199, 154];
const LCD_INK = [30, 43, 23];

const $ = (id) => document.getElementById(id);

// ---- The module ----------------------------------------------------------

function moduleBytes() {
  const text = atob('@PIXFOLD_WASM@');
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// Status of greyOf when the module could not grow to hold the pixels; the
// others are the module's.
const OUT_OF_MEMORY = -1;

class Core {
  constructor(exports) {
    this.x = exports;
    // The core's own bounds, as the commands hold them: the bytes pixfold
    // reads of a BMP, and the largest picture preparation takes.
    this.bitmapSize = exports.source_block_size();
    this.maxSide = exports.max_picture_side();
    this.maxPixels = exports.max_picture_pixels();
    // The settings' table: each setting's name, label, kind, bounds, default
    // and values, in the order the commands list them.
    this.settings = Array.from({ length: exports.setting_count() }, (_, i) => ({
      name: this.text(exports.setting_name(i)),
      label: this.text(exports.setting_label(i)),
      kind: ['number', 'choice', 'flag'][exports.setting_kind(i)],
      minimum: exports.setting_minimum(i),
      maximum: exports.setting_maximum(i),
      byDefault: exports.setting_default(i),
      resamples: exports.setting_resamples(i) === 1,
      values: exports.setting_kind(i) === 1 ? Array.from({ length: exports.setting_maximum(i) + 1 }, (_, v) => ({
        name: this.text(exports.setting_value_name(i, v)), label: this.text(exports.setting_value_label(i, v)),
      })) : [],
    }));
  }

  // The value of each setting, in the table's order, for resample and light.
  setValues(values) {
    new Uint32Array(this.x.memory.buffer, this.x.setting_values(), values.length).set(values);
  }

  memory() { return new Uint8Array(this.x.memory.buffer); }

  // pixfold's conversion of a BMP file's first bitmapSize bytes.
  frameOfBitmap(bitmap) {
    this.memory().set(bitmap.subarray(0, this.bitmapSize), this.x.bitmap_buffer());
    const at = this.x.frame_of_bitmap();
    return this.memory().slice(at, at + FRAME_SIZE);
  }

  // pixunfold's conversion: the BMP file that shows the frame.
  bitmapOfFrame(frame) {
    this.memory().set(frame, this.x.frame_buffer());
    const at = this.x.bitmap_of_frame();
    return this.memory().slice(at, at + this.bitmapSize);
  }

  // First stage: RGBA pixels to the grey picture that the first stage's
  // settings among `values` give; returns its copy, or the status when
  // preparation refuses the picture (or OUT_OF_MEMORY).
  greyOf(pixels, width, height, values) {
    const at = this.x.picture_buffer(pixels.length);
    if (at === 0) return { status: OUT_OF_MEMORY };
    this.memory().set(pixels, at);
    this.setValues(values);
    const status = this.x.resample(width, height);
    if (status !== 0) return { status };
    const grey = this.x.grey_levels();
    return { status, grey: this.memory().slice(grey, grey + GREY_BYTES) };
  }

  // A PNG file decoded in the module by pixprep's rules: its RGBA pixels,
  // or an UnreadableFile in pixprep's words.
  decodePng(bytes) {
    const at = bytes.length <= MAX_PICTURE_FILE_SIZE ? this.x.png_file_buffer(bytes.length) : 0;
    if (at === 0) throw new UnreadableFile(pngRefusal(bytes.length <= MAX_PICTURE_FILE_SIZE ? 5 : 6));
    this.memory().set(bytes, at);
    const status = this.x.decode_png(bytes.length);
    const width = this.x.png_width();
    const height = this.x.png_height();
    if (status !== 0) throw new UnreadableFile(pngRefusal(status, width, height, this.text(this.x.png_detail())));
    const pixels = this.memory().slice(this.x.png_pixels(), this.x.png_pixels() + 4 * width * height);
    return { pixels, width, height, animated: this.x.png_animated() !== 0 };
  }

  // The C header of `entries` (each a frame, the name the page shows and its
  // stem) with the array `name`, named by the core's rules as pixprep and
  // pixfold_add_frames name theirs: { text } or, where the rules refuse the
  // names, { refusal } in the core's words.
  cHeader(name, entries, progmem) {
    const parts = namesInput(name, entries);
    const textBytes = parts.reduce((sum, part) => sum + part.length + 1, 0);
    const frameBytes = FRAME_SIZE * entries.length;
    const at = this.x.c_input_buffer(frameBytes + textBytes);
    if (at === 0) return { refusal: 'There is not enough memory for the C header here.' };
    const memory = this.memory();
    entries.forEach((entry, i) => memory.set(entry.frame, at + FRAME_SIZE * i));
    putNamesInput(memory, at + frameBytes, parts);
    const status = this.x.c_header(entries.length, textBytes, progmem ? 1 : 0);
    const text = this.cText();
    return status === 0 ? { text } : { refusal: text };
  }

  // The text c_header or c_names made.
  cText() {
    const start = this.x.c_header_text();
    return new TextDecoder().decode(this.memory().subarray(start, start + this.x.c_header_size()));
  }

  // A NUL-terminated UTF-8 string in the module's memory.
  text(at) {
    const memory = this.memory();
    let end = at;
    while (memory[end] !== 0) ++end;
    return new TextDecoder().decode(memory.subarray(at, end));
  }

  // Second stage, from a grey picture resample gave, with every setting's
  // value in the table's order.
  light(grey, values) {
    this.memory().set(grey, this.x.grey_levels());
    this.setValues(values);
    const at = this.x.light();
    return this.memory().slice(at, at + FRAME_SIZE);
  }

  // A frame the page did not prepare, turned, mirrored, flipped and inverted
  // exactly as the settings say.
  // null where the rotation is a quarter turn, which no frame takes exactly.
  orient(frame, values) {
    this.memory().set(frame, this.x.frame_buffer());
    this.setValues(values);
    const at = this.x.orient();
    return at === 0 ? null : this.memory().slice(at, at + FRAME_SIZE);
  }
}

// ---- Files ---------------------------------------------------------------

// PNG files are decoded by the module, by pixprep's rules, and told by their
// signature, whatever their name or type says.
const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

function isPng(b) {
  return b.length >= PNG_SIGNATURE.length && PNG_SIGNATURE.every((byte, i) => b[i] === byte);
}

// Why the module refused a PNG file, in pixprep's words; 5 is memory, 6 a
// file too large to read.
function pngRefusal(status, width, height, detail) {
  switch (status) {
    case 1: case 2: return core.text(core.x.png_status_text(status));
    case 3: return `${core.text(core.x.png_status_text(status))}: ${detail}`;
    case 4: return tooLargeText(width, height);
    case 6: return `file too large: a PNG file the page reads holds at most ${MAX_PICTURE_FILE_SIZE / 2 ** 30} GiB`;
    default: return 'not enough memory for its pixels';
  }
}

const u16 = (b, at) => b[at] | (b[at + 1] << 8);
const u32 = (b, at) => (u16(b, at) | (u16(b, at + 2) << 16)) >>> 0;

const u16be = (b, at) => (b[at] << 8) | b[at + 1];

// The header of the one BMP shape pixfold reads: its frame is pixfold's,
// byte for byte, from a file of at least core.bitmapSize bytes.
function hasPixfoldHeader(b) {
  return b.length >= 34 && b[0] === 0x42 && b[1] === 0x4d && u32(b, 10) === PIXEL_DATA_OFFSET &&
    u32(b, 14) === 40 && u32(b, 18) === WIDTH && u32(b, 22) === HEIGHT && u16(b, 26) === 1 &&
    u16(b, 28) === 1 && u32(b, 30) === 0;
}

// The size a GIF, BMP or JPEG file's header says, read before the browser
// decodes it: a browser asked to decode a picture beyond its own limits only
// fails, as it does for a damaged file. Null for any other file.
function storedSize(b) {
  if (b.length >= 10 && /^GIF8[79]a$/.test(String.fromCharCode(...b.subarray(0, 6)))) {
    return { width: u16(b, 6), height: u16(b, 8) };
  }
  if (b.length >= 26 && b[0] === 0x42 && b[1] === 0x4d) {
    const header = u32(b, 14);  // 12 bytes for the oldest BMP, 40 or more for the others
    if (header === 12) return { width: u16(b, 18), height: u16(b, 20) };
    // Rows run top down where the height is negative.
    if (header >= 40 && header <= 124) return { width: Math.abs(u32(b, 18) | 0), height: Math.abs(u32(b, 22) | 0) };
  }
  if (b.length >= 4 && b[0] === 0xff && b[1] === 0xd8) {
    for (let at = 2; at + 9 <= b.length && b[at] === 0xff;) {
      const marker = b[at + 1];
      if (marker === 0xff) { ++at; continue; }  // fill byte
      // Start of frame, in any of its codings (0xc4, 0xc8 and 0xcc are other markers).
      if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker)) {
        return { width: u16be(b, at + 7), height: u16be(b, at + 5) };
      }
      at += 2 + u16be(b, at + 2);
    }
  }
  return null;
}

// pixfold lights colour 0 whatever the palette says; a palette whose colour 0
// is the lighter one shows the picture inverted on the display.
function paletteInverts(b) {
  const light = (at) => 299 * b[at + 2] + 587 * b[at + 1] + 114 * b[at];
  return light(54) > light(58);
}

// The file name without its last extension, as the core takes a stem: a dot
// that begins the name begins no extension.
function stemOf(name) {
  return name.replace(/(.)\.[^.]*$/, '$1') || 'picture';
}

class UnreadableFile extends Error {}

// Beyond the limits preparation takes, by the module's own check; a side
// beyond 32 bits, which the check cannot be given, is too.
function tooLarge(width, height) {
  return !(width <= 0xffffffff && height <= 0xffffffff) || core.x.within_limits(width, height) === 0;
}

// As pixprep says it.
function tooLargeText(width, height) {
  return `picture too large: ${width} × ${height} pixels, where the page takes at most ${core.maxSide} a side ` +
    `and ${core.maxPixels} in all`;
}

function outOfMemoryText(width, height) {
  return `not enough memory for its ${width} × ${height} pixels in this browser`;
}

// A browser that runs out of memory for an array or image data says so in
// the error's message ("Array buffer allocation failed", "Out of memory at
// ImageData creation", "out of memory"), whatever the error's kind.
const isOutOfMemory = (error) => /memory|allocation failed/i.test(error?.message ?? '');

const withoutStop = (text) => text.replace(/\.$/, '');

function rgbaOf(source, width, height) {
  if (width === 0 || height === 0) throw new UnreadableFile('has no pixels');
  if (tooLarge(width, height)) throw new UnreadableFile(tooLargeText(width, height));
  const canvas = typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(width, height)
    : Object.assign(document.createElement('canvas'), { width, height });
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (!context) throw new UnreadableFile(`is ${width} × ${height} pixels, more than this browser can draw`);
  context.drawImage(source, 0, 0, width, height);
  try {
    return { pixels: context.getImageData(0, 0, width, height).data, width, height };
  } catch (error) {
    if (isOutOfMemory(error)) throw new UnreadableFile(outOfMemoryText(width, height));
    throw error;
  } finally {
    // Its pixels go now, not when the garbage is next collected.
    canvas.width = 0;
  }
}

function loadImageElement(blob) {
  return new Promise((resolve, reject) => {
    const image = new Image();
    const url = URL.createObjectURL(blob);
    image.onload = () => { URL.revokeObjectURL(url); resolve(image); };
    // The caller says why, as for any picture the browser cannot decode.
    image.onerror = () => { URL.revokeObjectURL(url); reject(new Error('not decoded')); };
    image.src = url;
  });
}

// Every frame of an animation, handed to `take` one at a time with its
// duration (microseconds, null where the file gives none), where the
// browser can decode them one by one: no more than one frame's pixels are
// held at once. `take` returns false to stop. Returns null where the file is
// no animation or the browser cannot decode it so; else how many frames the
// file holds, how many were taken, and why no more were when a frame could
// not be decoded.
async function decodeFrames(bytes, type, take) {
  if (typeof ImageDecoder !== 'function' || !/^image\/(gif|webp|png|apng|avif)$/.test(type)) return null;
  let decoder;
  try {
    if (!(await ImageDecoder.isTypeSupported(type))) return null;
    decoder = new ImageDecoder({ data: bytes, type });
    // A file it cannot decode rejects both; the caller then tries the usual way.
    const decoded = Promise.all([decoder.tracks.ready, decoder.completed]);
    decoded.catch(() => {});
    await decoded;
  } catch (error) {
    decoder?.close();
    return { failure: error };
  }
  try {
    const count = decoder.tracks.selectedTrack ? decoder.tracks.selectedTrack.frameCount : 1;
    if (count < 2) return null;
    for (let i = 0; i < count; ++i) {
      let more;
      try {
        const { image } = await decoder.decode({ frameIndex: i });
        try { more = take(rgbaOf(image, image.displayWidth, image.displayHeight), image.duration); } finally { image.close(); }
      } catch (error) {
        // The first frame fails as a file does; a later one keeps the frames before it.
        if (i === 0) {
          if (error instanceof UnreadableFile) throw error;
          return { failure: error };
        }
        return { count, taken: i, why: whyFrameIsLost(i, error) };
      }
      if (!more) return { count, taken: i + 1 };
    }
    return { count, taken: count };
  } finally {
    decoder.close();
  }
}

function whyFrameIsLost(index, error) {
  if (error instanceof UnreadableFile) return `frame ${index}: ${error.message}`;
  if (isOutOfMemory(error)) return `frame ${index}: not enough memory for its pixels in this browser`;
  return `this browser could not decode frame ${index} (${withoutStop(error.message)})`;
}

// The pictures a file holds, handed to `take` one at a time as RGBA pixels
// of the values it stores (no colour management), as the command-line
// recipes read them. Returns what decodeFrames does, or null for one picture.
async function decodePictures(file, bytes, take) {
  const animation = await decodeFrames(bytes, file.type, take);
  if (animation && !animation.failure) return animation;
  const blob = new Blob([bytes], { type: file.type });
  let source;
  try {
    source = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  } catch {
    source = await loadImageElement(blob);  // SVG, where createImageBitmap takes none
  }
  const width = source.width || source.naturalWidth;
  const height = source.height || source.naturalHeight;
  try { take(rgbaOf(source, width, height)); } finally { if (source.close) source.close(); }
  // The usual way gives the first frame alone.
  return animation && { taken: 1, why: `this browser could not decode it frame by frame (${withoutStop(animation.failure.message)})` };
}

// ---- State ---------------------------------------------------------------

// One entry per frame: a picture prepared by the module (with its grey
// picture, and the file it came from: see first_stage.js), or an exact frame from
// a BMP of pixfold's shape or a .lcd file, which the settings only turn,
// mirror, flip and invert; a frame of an animation whose file gives its
// delay keeps it (milliseconds), for Play.
let core = null;
let entries = [];
let current = 0;
let relightRun = 0;
let playTimer = null;
let openedCount = 0;
// The choice of files being read: a later one makes an earlier one's obsolete.
let openRun = 0;

function readSettings() {
  let saved = {};
  try { saved = JSON.parse(localStorage.getItem(SETTINGS_KEY)) || {}; } catch { /* no storage here (file://, private mode) */ }
  return saved;
}

// What the page says of a setting besides its label, where it says more.
const SETTING_HELP = {
  threshold: 'Grey darker than this is lit; dithering takes it as its middle.',
  brightness: 'Percent; 100 keeps the picture.',
  contrast: 'Percent, about mid grey.',
  gamma: 'In hundredths; more lightens.',
  fit: 'Stretch to 256 × 64, fit inside on the paper, or fill and cut off the rest.',
};

// A labelled native control for each setting of the core's table, in its
// order, before the settings' note: a slider for a number, a list for a
// choice, a check box for a flag. Each control's id is the setting's name.
function buildSettings() {
  const element = (tag, properties, ...children) => {
    const made = Object.assign(document.createElement(tag), properties);
    made.append(...children);
    return made;
  };
  for (const setting of core.settings) {
    const label = element('label', { htmlFor: setting.name, textContent: setting.label });
    const help = SETTING_HELP[setting.name]
      ? element('small', { id: `${setting.name}-help`, textContent: SETTING_HELP[setting.name] }) : null;
    let control;
    let box;
    if (setting.kind === 'flag') {
      control = element('input', { type: 'checkbox', id: setting.name, checked: setting.byDefault === 1 });
      box = element('div', { className: 'control check' }, control, label);
    } else if (setting.kind === 'choice') {
      control = element('select', { id: setting.name },
        ...setting.values.map((value, i) => element('option', { value: String(i), textContent: value.label })));
      control.value = String(setting.byDefault);
      box = element('div', { className: 'control' }, label, control);
    } else {
      control = element('input', { type: 'range', id: setting.name, min: setting.minimum, max: setting.maximum });
      control.value = String(setting.byDefault);
      const shown = element('output', { id: `${setting.name}-value`, textContent: String(setting.byDefault) });
      shown.htmlFor = setting.name;
      box = element('div', { className: 'control' }, label, control, shown);
    }
    if (help) {
      control.setAttribute('aria-describedby', help.id);
      box.append(help);
    }
    $('settings-note').before(box);
  }
}

// The value of each setting as its control shows it, in the table's order.
function settingValues() {
  return core.settings.map((setting) => {
    const control = $(setting.name);
    if (setting.kind === 'flag') return control.checked ? 1 : 0;
    return Number(control.value);
  });
}

function saveSettings() {
  const settings = { progmem: $('progmem').checked, rate: $('rate').value, savedAt: new Date().toISOString() };
  core.settings.forEach((setting, i) => {
    const value = settingValues()[i];
    settings[setting.name] = setting.kind === 'choice' ? setting.values[value].name
      : setting.kind === 'flag' ? value === 1 : value;
  });
  try { localStorage.setItem(SETTINGS_KEY, JSON.stringify(settings)); } catch { /* settings are then not remembered */ }
}

// The settings as they were saved, each where it is still one the setting
// takes: a number within its bounds, a choice by its value's name.
function restoreSettings() {
  const s = readSettings();
  for (const setting of core.settings) {
    const saved = s[setting.name];
    const control = $(setting.name);
    if (setting.kind === 'flag') {
      if (typeof saved === 'boolean') control.checked = saved;
    } else if (setting.kind === 'choice') {
      const value = setting.values.findIndex((named) => named.name === saved);
      if (value !== -1) control.value = String(value);
    } else if (Number.isInteger(saved) && saved >= setting.minimum && saved <= setting.maximum) {
      control.value = saved;
      $(`${setting.name}-value`).value = control.value;
    }
  }
  if (typeof s.progmem === 'boolean') $('progmem').checked = s.progmem;
  if (/^\d+$/.test(s.rate || '')) $('rate').value = s.rate;
}

// ---- Drawing -------------------------------------------------------------

function drawFrame(canvas, frame) {
  const bitmap = core.bitmapOfFrame(frame);
  const context = canvas.getContext('2d');
  const image = context.createImageData(WIDTH, HEIGHT);
  const rgba = image.data;
  let lit = 0;
  for (let y = 0; y < HEIGHT; ++y) {
    const row = PIXEL_DATA_OFFSET + (WIDTH / 8) * (HEIGHT - 1 - y);
    for (let x = 0; x < WIDTH; ++x) {
      const on = ((bitmap[row + (x >> 3)] >> (7 - (x & 7))) & 1) === 0;  // colour 0 is lit
      const colour = on ? LCD_INK : LCD_PAPER;
      const at = 4 * (WIDTH * y + x);
      rgba[at] = colour[0]; rgba[at + 1] = colour[1]; rgba[at + 2] = colour[2]; rgba[at + 3] = 255;
      lit += on ? 1 : 0;
    }
  }
  putAsShown(canvas, image);
  return lit;
}

// The largest whole scale at which the preview fits beside the controls, or,
// on a screen narrower than the frame, the width there is.
function scalePreview() {
  const preview = $('preview');
  const room = $('preview-section').clientWidth - 24;
  // A portrait preview (portrait.js) no taller than most of the window; on a
  // screen narrower than the frame, as wide as there is room.
  const tall = preview.height > preview.width ? Math.floor((0.75 * window.innerHeight) / preview.height) : 8;
  const scale = room >= preview.width ? Math.max(1, Math.min(8, tall, Math.floor(room / preview.width)))
    : Math.max(room, 1) / preview.width;
  preview.style.width = `${preview.width * scale}px`;
  preview.style.height = `${preview.height * scale}px`;
}

function showCurrent() {
  const preview = $('preview');
  if (entries.length === 0) {
    preview.getContext('2d').clearRect(0, 0, preview.width, preview.height);
    preview.setAttribute('aria-label', 'Preview of the frame: nothing open yet');
    $('preview-caption').textContent = '';
  } else {
    const entry = entries[current];
    const lit = drawFrame(preview, entry.frame);
    const where = entries.length > 1 ? `, frame ${current} of frames 0–${entries.length - 1}` : '';
    const how = entry.grey ? '' : ', exact';
    $('preview-caption').textContent = `${entry.name}${where}${how}: ${lit} of ${WIDTH * HEIGHT} pixels lit`;
    preview.setAttribute('aria-label', `Preview of ${entry.name}${where}: ${lit} pixels lit`);
    for (const [i, item] of [...$('strip').children].entries()) {
      item.firstChild.setAttribute('aria-current', i === current ? 'true' : 'false');
    }
  }
  document.dispatchEvent(new CustomEvent('pixfold-preview'));
}

function buildStrip() {
  const strip = $('strip');
  strip.replaceChildren();
  for (const [i, entry] of entries.entries()) {
    const button = document.createElement('button');
    button.type = 'button';
    const canvas = Object.assign(document.createElement('canvas'), { width: WIDTH, height: HEIGHT });
    canvas.setAttribute('aria-hidden', 'true');
    button.append(canvas, document.createElement('br'), `${i}. ${entry.name}`);
    button.addEventListener('click', () => { stopPlaying(); current = i; showCurrent(); });
    const item = document.createElement('li');
    item.append(button);
    strip.append(item);
    drawWhenSeen(canvas, i);
  }
  $('animation').hidden = entries.length < 2;
  $('timing').textContent = timingText(entries);
  showCNames();
  $('settings-note').hidden = !entries.some((entry) => !entry.grey);
  for (const id of ['download-lcd', 'download-bmp', 'download-c', 'copy-c']) $(id).disabled = entries.length === 0;
  packedFramesChanged();
}

function thumbnail(i) {
  const item = $('strip').children[i];
  if (item) redrawIfSeen(item.querySelector('canvas'), i);
}

// An entry's frame with the settings `values`: lit from its grey picture,
// or its exact frame oriented; one a quarter turn cannot turn is shown as
// it is, and the downloads refuse it (quarterTurnRefused).
function frameOf(entry, values) {
  return entry.grey ? core.light(entry.grey, values) : core.orient(entry.exact, values) ?? entry.exact;
}

// Whether `chosen` holds an exact frame that Rotate at 90° or 270° would
// have to turn: then the refusal, naming them, is shown among the errors,
// rather than a download of frames that are not turned.
function quarterTurnRefused(chosen) {
  const values = settingValues();
  const refused = chosen.filter((entry) => !entry.grey && core.orient(entry.exact, values) === null);
  if (refused.length === 0) return false;
  showMessages([], $('notes'));
  showMessages([`${refused.map((entry) => entry.name).join(', ')}: exact frames cannot be turned by 90° or 270°; ` +
    'choose Rotate 0° or 180°, or open the pictures they were made from.'], $('errors'));
  return true;
}

// The frame on show first, at once; the others after it, a few at a time,
// so that a slider held down keeps moving.
function relight() {
  const run = ++relightRun;
  const settings = settingValues();
  if (entries.length === 0) return;
  const entry = entries[current];
  entry.frame = frameOf(entry, settings);
  showCurrent();
  thumbnail(current);
  const rest = entries.map((_, i) => i).filter((i) => i !== current);
  const light = (count) => {
    for (const i of rest.splice(0, count)) { entries[i].frame = frameOf(entries[i], settings); thumbnail(i); }
  };
  lightTheRest = () => { if (run === relightRun) light(rest.length); };
  const step = () => {
    if (run !== relightRun) return;
    light(16);
    if (rest.length) setTimeout(step, 0);
    else packedFramesChanged();
  };
  if (rest.length) setTimeout(step, 0);
  else packedFramesChanged();
}

// Lights at once the frames relight() has not reached yet, so that what is
// saved has the settings the controls show.
let lightTheRest = () => {};

// A download's handler, which saves the frames only once all are lit.
const withEveryFrameLit = (save) => () => { lightTheRest(); save(); };

// ---- Opening -------------------------------------------------------------

function statusText(status, width, height) {
  if (status === OUT_OF_MEMORY) return outOfMemoryText(width, height);
  return status === 1 ? 'has no pixels' : tooLargeText(width, height);
}

// Why a file holds more frames than were kept, in a note that names it.
function framesLeftOut(name, kept, count, why) {
  return `${name}: only the first ${kept} of its ${count} frames ${kept === 1 ? 'is' : 'are'} kept: ${why}.`;
}

const FRAME_LIMIT_TEXT = `the page holds at most ${MAX_FRAMES} frames`;

// A file added under the name of a frame already open: the C header takes
// both as one picture given again, as pixfold_add_frames takes a picture
// named twice.
function sameNameNote(name) {
  return `${name}: a picture of this name is already open; the C header takes them as one picture, with the first one's index.`;
}

// The frames of one file of these bytes, at most `room` of them; `wanted`
// says whether its choice is still the latest, and reading stops once it is
// not.
async function entriesOf(file, bytes, room, wanted) {
  const stem = stemOf(file.name);
  const notes = [];
  if (isCText(file.name)) return cTextEntries(file.name, stem, bytes, room);
  if (/\.lcd$/i.test(file.name)) {
    const whole = Math.floor(bytes.length / FRAME_SIZE);
    if (whole === 0) throw new UnreadableFile(`is ${bytes.length} bytes, shorter than one frame of ${FRAME_SIZE} bytes`);
    if (bytes.length % FRAME_SIZE) notes.push(`${file.name}: the last ${bytes.length % FRAME_SIZE} bytes are not a whole frame and are left out.`);
    const count = Math.min(whole, room);
    if (count < whole) notes.push(framesLeftOut(file.name, count, whole, FRAME_LIMIT_TEXT));
    const made = [];
    for (let i = 0; i < count; ++i) {
      made.push({ name: whole > 1 ? `${file.name} #${i}` : file.name, stem: whole > 1 ? `${stem}_${i}` : stem,
        exact: bytes.slice(FRAME_SIZE * i, FRAME_SIZE * (i + 1)) });
    }
    return { made, notes };
  }
  if (hasPixfoldHeader(bytes)) {
    // pixfold reads the first bitmapSize bytes, and refuses a file that ends before.
    if (bytes.length < core.bitmapSize) {
      throw new UnreadableFile(`is ${bytes.length} bytes, shorter than a 256 × 64 1-bit BMP of ${core.bitmapSize} bytes`);
    }
    if (paletteInverts(bytes)) {
      notes.push(`${file.name}: colour 0 of this BMP is white, so the display shows it inverted, as pixfold does: ` +
        'what is white here is lit. Save it with black as colour 0 to see it as drawn.');
    }
    return { made: [{ name: file.name, stem, exact: core.frameOfBitmap(bytes) }], notes };
  }
  const size = storedSize(bytes);
  if (size && tooLarge(size.width, size.height)) throw new UnreadableFile(tooLargeText(size.width, size.height));
  // Each picture leaves only its grey picture here, and its delay; its pixels go.
  const source = { file, entries: [] };
  const take = (rgba, duration = null) => {
    const entry = { source, index: source.entries.length, delay: frameDelay(duration) };
    resampleEntry(entry, rgba);
    source.entries.push(entry);
    return source.entries.length < room && wanted();
  };
  let decoded;
  let animatedPng = false;
  try {
    ({ decoded, animatedPng } = await decodeFile(file, bytes, take));
  } catch (error) {
    if (error instanceof UnreadableFile) throw error;
    if (isOutOfMemory(error) && size) throw new UnreadableFile(outOfMemoryText(size.width, size.height));
    if (isOutOfMemory(error)) throw new UnreadableFile('not enough memory for its pixels in this browser');
    // A browser refuses a picture it lacks the memory for as it does a damaged one.
    if (size) {
      throw new UnreadableFile(`is ${size.width} × ${size.height} pixels, which this browser could not decode: ` +
        'the file is damaged, or needs more memory than the browser gives the page');
    }
    throw new UnreadableFile('is not a picture this browser can read');
  }
  if (animatedPng) {
    notes.push(`${file.name}: an animated PNG; its default image is taken, as pixprep takes it.`);
  }
  if (source.entries.length === 1 && file.type === 'image/gif' && typeof ImageDecoder !== 'function') {
    notes.push(`${file.name}: this browser decodes only the first frame of an animated GIF.`);
  }
  if (decoded?.why) {
    notes.push(decoded.count ? framesLeftOut(file.name, decoded.taken, decoded.count, decoded.why)
      : `${file.name}: only its first frame is kept: ${decoded.why}.`);
  } else if (decoded && decoded.taken < decoded.count && source.entries.length === room) {
    notes.push(framesLeftOut(file.name, decoded.taken, decoded.count, FRAME_LIMIT_TEXT));
  }
  const several = source.entries.length > 1;
  const made = source.entries.map((entry, i) => Object.assign(entry, {
    name: several ? `${file.name} #${i}` : file.name, stem: several ? `${stem}_${i}` : stem,
  }));
  return { made, notes };
}

// Makes the frame of every entry of `list` with the settings as they are now.
function lightAll(list) {
  const settings = settingValues();
  for (const entry of list) entry.frame = frameOf(entry, settings);
}

// While a choice of files is read: its words, in the open section, and
// aria-busy on the preview it will replace; null when none is.
function showBusy(text) {
  $('busy').textContent = text ?? '';
  $('busy').hidden = text === null;
  $('preview-section').setAttribute('aria-busy', String(text !== null));
}

function showMessages(list, element) {
  element.replaceChildren(...list.map((text) => Object.assign(document.createElement('p'), { textContent: text })));
}

const byName = (a, b) => a.name.localeCompare(b.name, undefined, { numeric: true });

// Opens `files` in place of the frames open, or after them when `adding`.
async function openFiles(files, adding = false) {
  files = [...files].sort(byName);
  if (files.length === 0) return;
  const run = ++openRun;
  const wanted = () => run === openRun;
  stopPlaying();
  const errors = [];
  const notes = [];
  const opened = [];
  // What stays open: the frames already open when adding, else none.
  const kept = adding ? entries : [];
  let firstName = null;
  const reading = new ReadAhead(files);
  let finished = false;
  const sayReading = sayOncePerFrame(() => wanted() && !finished);
  for (const [i, file] of files.entries()) {
    if (!wanted()) break;
    sayReading(`Reading ${file.name}${files.length > 1 ? ` (${i + 1} of ${files.length})` : ''}…`);
    if (kept.length + opened.length === MAX_FRAMES) {
      errors.push(`${file.name}: not opened: ${FRAME_LIMIT_TEXT}.`);
      reading.skip(i);
      continue;
    }
    try {
      const result = await entriesOf(file, await reading.take(i), MAX_FRAMES - kept.length - opened.length, wanted);
      firstName ??= file.name;
      if (result.made.some((made) => kept.some((entry) => entry.name === made.name))) notes.push(sameNameNote(file.name));
      opened.push(...result.made);
      notes.push(...result.notes);
    } catch (error) {
      const reason = error instanceof UnreadableFile ? error.message : `could not be read (${error.message})`;
      errors.push(`${file.name}: ${reason}.`);
    }
  }
  finished = true;
  // A later choice has taken its place: what this one read is let go.
  if (wanted()) {
    // A batch that holds nothing readable leaves the frames already open.
    if (opened.length) {
      lightAll(opened);
      // Added frames show the first of them; a first choice names the files.
      current = kept.length;
      forgetPlaced();
      if (kept.length === 0) $('c-name').value = stemOf(firstName).toLowerCase();
      entries = [...kept, ...opened];
      buildStrip();
      showCurrent();
      // Settings of the first stage changed while the files were read.
      redoFirstStage();
    }
    showMessages(errors, $('errors'));
    showMessages(notes, $('notes'));
    showBusy(null);
  }
  document.body.dataset.opened = String(++openedCount);
}

// ---- Saving --------------------------------------------------------------

// The C header of the frames, by the core: { text } or { refusal }. The
// frames of an animated picture are named <stem>_<i>, i from 0, as their
// BMPs are.
function cHeader() {
  return core.cHeader($('c-name').value, entries, $('progmem').checked);
}

function offer(data, fileName, type) {
  const url = URL.createObjectURL(new Blob([data], { type }));
  const link = Object.assign(document.createElement('a'), { href: url, download: fileName });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function cName() {
  return $('c-name').value || 'frames';
}

function downloadLcd() {
  if (quarterTurnRefused(entries)) return;
  const all = new Uint8Array(FRAME_SIZE * entries.length);
  entries.forEach((entry, i) => all.set(entry.frame, FRAME_SIZE * i));
  offer(all, `${cName()}.lcd`, 'application/octet-stream');
}

function downloadBmp() {
  const entry = entries[current];
  if (quarterTurnRefused([entry])) return;
  offer(core.bitmapOfFrame(entry.frame), `${entry.stem}.bmp`, 'image/bmp');
}

// The header, or the core's refusal of its names shown among the errors.
function headerOrRefusal() {
  if (quarterTurnRefused(entries)) return null;
  const header = cHeader();
  if (header.refusal !== undefined) {
    showMessages([], $('notes'));
    showMessages([header.refusal], $('errors'));
    return null;
  }
  showMessages([], $('errors'));
  return header.text;
}

function downloadC() {
  const text = headerOrRefusal();
  if (text !== null) offer(text, `${cName()}.h`, 'text/x-c');
}

async function copyC() {
  const text = headerOrRefusal();
  if (text === null) return;
  try {
    await navigator.clipboard.writeText(text);
    showMessages([`Copied the C header of ${entries.length} frame${entries.length === 1 ? '' : 's'}.`], $('notes'));
  } catch {
    showMessages(['This browser did not allow copying to the clipboard here; Download C saves the same header.'], $('errors'));
  }
}

// ---- Animation -----------------------------------------------------------

function stopPlaying() {
  if (playTimer !== null) clearTimeout(playTimer);
  playTimer = null;
  $('play').textContent = 'Play';
  $('play').setAttribute('aria-pressed', 'false');
}

// Frames a second, as the page plays them.
function playRate() {
  return Math.min(60, Math.max(1, Number($('rate').value) || 8));
}

// Each frame stays for its own delay, or, without one, as long as the frames
// per second say.
function startPlaying() {
  const rate = playRate();
  const next = () => {
    playTimer = setTimeout(() => { current = (current + 1) % entries.length; showCurrent(); next(); },
      entries[current].delay ?? 1000 / rate);
  };
  next();
  $('play').textContent = 'Pause';
  $('play').setAttribute('aria-pressed', 'true');
}

// ---- Wiring --------------------------------------------------------------

function wire() {
  buildCArrayPaste(openFiles);
  $('files').addEventListener('change', (event) => { openFiles(event.target.files); event.target.value = ''; });
  $('add-files').addEventListener('change', (event) => { openFiles(event.target.files, true); event.target.value = ''; });
  for (const setting of core.settings) {
    const control = $(setting.name);
    if (setting.kind === 'number') {
      control.addEventListener('input', () => {
        $(`${setting.name}-value`).value = control.value;
        if (setting.resamples) redoFirstStage({ shownOnly: true }); else relight();
      });
    }
    // Exact frames, and the second stage of the others, take the change at once.
    control.addEventListener('change', () => {
      if (setting.resamples) redoFirstStage();
      relight();
      saveSettings();
      noteRemembered();
    });
  }
  $('progmem').addEventListener('change', () => { saveSettings(); noteRemembered(); });
  $('rate').addEventListener('change', () => { saveSettings(); noteRemembered(); packedFramesChanged(); restartPlaying(); });
  $('reset-settings').addEventListener('click', resetSettings);
  $('play').addEventListener('click', () => (playTimer === null ? startPlaying() : stopPlaying()));
  $('clear').addEventListener('click', () => {
    ++openRun; showBusy(null);
    stopPlaying(); entries = []; current = 0; forgetPlaced(); buildStrip(); showCurrent();
    showMessages([], $('errors')); showMessages([], $('notes'));
  });
  $('download-lcd').addEventListener('click', withEveryFrameLit(downloadLcd));
  $('download-bmp').addEventListener('click', withEveryFrameLit(downloadBmp));
  $('download-c').addEventListener('click', withEveryFrameLit(downloadC));
  $('copy-c').addEventListener('click', withEveryFrameLit(copyC));
  wirePacked();

  document.addEventListener('dragover', (event) => { event.preventDefault(); document.body.classList.add('dragging'); });
  document.addEventListener('dragleave', (event) => { if (!event.relatedTarget) document.body.classList.remove('dragging'); });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    openFiles(event.dataTransfer.files);
  });
  document.addEventListener('paste', (event) => {
    const files = event.clipboardData ? [...event.clipboardData.files] : [];
    if (files.length) { event.preventDefault(); openFiles(files); }
  });
  $('c-name').addEventListener('input', showCNames);
  window.addEventListener('resize', scalePreview);
  wireAnchorDrag();
}

async function start() {
  try {
    const { instance } = await WebAssembly.instantiate(moduleBytes(), {});
    core = new Core(instance.exports);
  } catch (error) {
    showMessages([`This browser cannot run the page's WebAssembly module (${error.message}).`], $('errors'));
    return;
  }
  FRAME_SIZE = core.x.frame_size();
  PIXEL_DATA_OFFSET = core.x.pixel_data_offset();
  WIDTH = core.x.display_width();
  HEIGHT = core.x.display_height();
  GREY_BYTES = WIDTH * HEIGHT * 2;
  MAX_PICTURE_FILE_SIZE = core.x.max_picture_file_size();
  buildSettings();
  restoreSettings();
  noteRemembered(readSettings().savedAt ?? null);
  scalePreview();
  wire();
  showCurrent();
  showCNames();
  document.body.dataset.ready = 'true';
}

start();
