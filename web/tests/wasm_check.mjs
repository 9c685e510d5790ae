// The WebAssembly module, loaded by Node as it is, gives the native library's
// frames: picture preparation on seeded random pictures of many shapes with
// every setting, PNG decoding, and both conversions on random frames and
// bitmaps; pixprep's C header, by the same generator; and pixpack's packed
// animation, by the same encoder, within its memory.
//
//   node wasm_check.mjs    (PIXFOLD_BUILD names the build folder, default build)
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { BUILD, commandSettings, DITHERING, FIT, FRAME_SIZE, nativeFrame, orientedFrame, PNG_SIGNATURE, pngChunk, pngFile, pngHeader, ROTATION, run, scratchFolder, seeded } from './lib.mjs';

const module = new WebAssembly.Module(readFileSync(join(BUILD, 'pixfold.wasm')));
const { exports: core } = new WebAssembly.Instance(module, {});
const memory = () => new Uint8Array(core.memory.buffer);

const text = (at) => {
  let end = at;
  while (memory()[end] !== 0) ++end;
  return new TextDecoder().decode(memory().subarray(at, end));
};

// Each setting's value as the module takes it, in its table's order: the
// setting found by its name, a choice's value by its name.
function moduleValues(settings) {
  const named = commandSettings(settings);
  return Array.from({ length: core.setting_count() }, (_, i) => {
    const value = named[text(core.setting_name(i))];
    if (core.setting_kind(i) !== 1) return value;
    const index = Array.from({ length: core.setting_maximum(i) + 1 }, (_, v) => text(core.setting_value_name(i, v)))
      .indexOf(value);
    assert.notEqual(index, -1, `the module has no value ${value}`);
    return index;
  });
}

function wasmFrame({ width, height, pixels }, s) {
  const at = core.picture_buffer(pixels.length);
  assert.notEqual(at, 0, 'the module found no room for the picture');
  memory().set(pixels, at);
  const values = moduleValues(s);
  new Uint32Array(core.memory.buffer, core.setting_values(), values.length).set(values);
  const status = core.resample(width, height);
  if (status !== 0) return status;
  const frame = core.light();
  return memory().slice(frame, frame + FRAME_SIZE);
}

// Random pixels with runs of one colour and some transparency, so that every
// kind of pixel and edge turns up.
function randomPicture(random, width, height) {
  const pixels = new Uint8Array(4 * width * height);
  let colour = [0, 0, 0, 0];
  for (let i = 0; i < width * height; ++i) {
    if (random() % 4 === 0) colour = [random() & 255, random() & 255, random() & 255, [0, 255, random() & 255][random() % 3]];
    pixels.set(colour, 4 * i);
  }
  return { width, height, pixels };
}

test('the module imports nothing and exports its functions and memory', () => {
  assert.deepEqual(WebAssembly.Module.imports(module), []);
  const names = WebAssembly.Module.exports(module).map((e) => e.name).sort();
  assert.deepEqual(names, ['bitmap_buffer', 'bitmap_of_frame', 'c_array_bytes', 'c_array_fault_text',
    'c_array_finish', 'c_array_frames', 'c_array_part_size', 'c_array_read', 'c_array_start', 'c_header',
    'c_header_size', 'c_header_text', 'c_input_buffer', 'c_names', 'decode_png', 'display_height', 'display_width',
    'frame_buffer', 'frame_of_bitmap', 'frame_size', 'grey_levels', 'light', 'max_picture_file_size',
    'max_picture_pixels', 'max_picture_side', 'memory', 'orient', 'pack', 'pack_input_buffer', 'packed_output',
    'packed_output_size', 'picture_buffer', 'pixel_data_offset', 'png_animated', 'png_detail',
    'png_file_buffer', 'png_height', 'png_pixels', 'png_status_text', 'png_width', 'resample', 'setting_count',
    'setting_default', 'setting_kind', 'setting_label', 'setting_maximum', 'setting_minimum', 'setting_name',
    'setting_resamples', 'setting_value_label', 'setting_value_name', 'setting_values', 'source_block_size',
    'within_limits']);
});

test('the bounds the module states are the ones it and the commands hold', () => {
  // pixprep(1) states them: 32768 pixels a side, 268435456 in all.
  assert.equal(core.max_picture_side(), 32768);
  assert.equal(core.max_picture_pixels(), 2 ** 28);
  // And the frame's geometry and the PNG file limit, which the page takes from here.
  assert.deepEqual([core.display_width(), core.display_height(), core.frame_size(), core.pixel_data_offset()],
    [256, 64, 2048, 62]);
  assert.equal(core.max_picture_file_size(), 2 ** 30);
  const settings = { fit: 'Stretch', dithering: 'None', threshold: 128, invert: false, rotate: false };
  const side = core.max_picture_side();
  assert.notEqual(wasmFrame({ width: side, height: 1, pixels: new Uint8Array(4 * side) }, settings), 2);
  assert.equal(wasmFrame({ width: side + 1, height: 1, pixels: new Uint8Array(4 * (side + 1)) }, settings), 2);
  // The page asks the same check before it decodes a picture: a side, and the pixels in all.
  assert.deepEqual([[side, 1], [side + 1, 1], [1, side + 1], [16384, 16384], [16384, 16385], [0, 0]]
    .map(([w, h]) => core.within_limits(w, h)), [1, 0, 0, 1, 0, 1]);
  // pixfold reads source_block_size bytes of a BMP, and refuses a file one byte shorter.
  const folder = scratchFolder();
  const size = core.source_block_size();
  writeFileSync(join(folder, 'whole.bmp'), Buffer.alloc(size));
  run('pixfold', [join(folder, 'whole.bmp'), join(folder, 'whole.lcd')]);
  writeFileSync(join(folder, 'short.bmp'), Buffer.alloc(size - 1));
  assert.throws(() => run('pixfold', [join(folder, 'short.bmp'), join(folder, 'short.lcd')]), /Error reading file\./);
});

// The module's PNG decoding of a file: its status, and its size and pixels or
// why it is damaged.
function wasmPng(file) {
  const at = core.png_file_buffer(file.length);
  assert.notEqual(at, 0, 'the module found no room for the file');
  memory().set(file, at);
  const status = core.decode_png(file.length);
  const [width, height, pixels] = [core.png_width(), core.png_height(), core.png_pixels()];
  const detail = memory().subarray(core.png_detail(), core.png_detail() + 64);
  return { status, width, height, pixels: status === 0 ? memory().slice(pixels, pixels + 4 * width * height) : null,
    detail: Buffer.from(detail.subarray(0, detail.indexOf(0))).toString('latin1') };
}

test('PNG files decode to the pixels they store, and broken ones are refused in libpng\'s words', () => {
  const random = seeded(17);
  for (const [width, height] of [[1, 1], [256, 64], [300, 7], [3, 500]]) {
    const picture = randomPicture(random, width, height);
    const decoded = wasmPng(pngFile(picture));
    assert.equal(decoded.status, 0, decoded.detail);
    assert.deepEqual([decoded.width, decoded.height], [width, height]);
    assert.deepEqual(decoded.pixels, picture.pixels, `${width} x ${height}`);
  }
  const file = pngFile(randomPicture(random, 40, 30));
  assert.equal(wasmPng(file.subarray(0, file.length - 30)).status, 2, 'a cut file is truncated');
  const broken = Buffer.from(file);
  broken[29] ^= 1;
  assert.deepEqual([wasmPng(broken).status, wasmPng(broken).detail], [3, 'IHDR: CRC error']);
  const wide = Buffer.concat([PNG_SIGNATURE, pngHeader(32769, 1, 8, 6), pngChunk('IDAT', Buffer.alloc(0))]);
  const tooLarge = wasmPng(wide);
  assert.deepEqual([tooLarge.status, tooLarge.width, tooLarge.height], [4, 32769, 1], 'one pixel too wide');
});

test('preparation gives the native frames on seeded random pictures with every setting', () => {
  const random = seeded(20261222);
  const shapes = [[256, 64], [1, 1], [3, 700], [700, 3], [255, 65], [512, 128], [100, 100], [1000, 37], [57, 13]];
  const fits = Object.keys(FIT);
  const ditherings = Object.keys(DITHERING);
  const rotations = Object.keys(ROTATION);
  let cases = 0;
  for (const [width, height] of shapes) {
    const picture = randomPicture(random, width, height);
    for (const fit of fits) {
      for (const dithering of ditherings) {
        const settings = {
          fit, dithering, threshold: random() & 255, invert: random() % 2 === 1, rotate: random() % 2 === 1,
          mirror: random() % 2 === 1, flip: random() % 2 === 1, background: random() % 2 === 1 ? 'Black' : 'White',
          rotation: rotations[random() % 4], anchorX: random() % 101, anchorY: random() % 101,
          autoLevels: random() % 2 === 1, brightness: [100, random() % 401][random() % 2],
          contrast: [100, random() % 401][random() % 2], gamma: [100, 10 + (random() % 491)][random() % 2],
        };
        const native = nativeFrame(picture, settings);
        assert.deepEqual(Buffer.from(wasmFrame(picture, settings)), native,
          `${width} x ${height}, ${JSON.stringify(settings)}`);
        ++cases;
      }
    }
  }
  assert.equal(cases, shapes.length * 12);
});

test('the settings of the first stage are the ones that need resample again', () => {
  const resampling = Array.from({ length: core.setting_count() }, (_, i) => i)
    .filter((i) => core.setting_resamples(i) === 1).map((i) => text(core.setting_name(i)));
  assert.deepEqual(resampling, ['fit', 'anchor-x', 'anchor-y', 'background', 'rotate']);
});

test('an exact frame turns by 180° and refuses a quarter turn, left as it was', () => {
  const random = seeded(19);
  const frame = Uint8Array.from({ length: FRAME_SIZE }, () => random() & 255);
  const orient = (settings) => {
    memory().set(frame, core.frame_buffer());
    const values = moduleValues(settings);
    new Uint32Array(core.memory.buffer, core.setting_values(), values.length).set(values);
    return core.orient();
  };
  const turned = orient({ rotation: '180°' });
  assert.notEqual(turned, 0);
  assert.deepEqual(Buffer.from(memory().slice(turned, turned + FRAME_SIZE)), orientedFrame(frame, { rotate: true }));
  for (const rotation of ['90°', '270°']) {
    assert.equal(orient({ rotation, invert: true }), 0, rotation);
    assert.deepEqual(memory().slice(core.frame_buffer(), core.frame_buffer() + FRAME_SIZE), frame, rotation);
  }
});

test('pictures preparation refuses are refused alike', () => {
  const settings = { fit: 'Stretch', dithering: 'None', threshold: 128, invert: false, rotate: false };
  const empty = { width: 0, height: 5, pixels: new Uint8Array(0) };
  assert.equal(wasmFrame(empty, settings), 1);
  assert.throws(() => nativeFrame(empty, settings), /empty picture/);
  assert.equal(core.resample(30000, 30000), 255, 'a picture larger than the buffer is not read');
  assert.equal(core.picture_buffer(2 ** 30 + 1), 0, 'no room is made beyond the largest picture');
  // 32769 pixels a side is one too many.
  const wide = { width: 32769, height: 1, pixels: new Uint8Array(4 * 32769) };
  assert.equal(wasmFrame(wide, settings), 2);
});

test('both conversions give the commands\' bytes on random frames', () => {
  const random = seeded(7);
  const folder = scratchFolder();
  for (let i = 0; i < 8; ++i) {
    const frame = Uint8Array.from({ length: FRAME_SIZE }, () => random() & 255);
    memory().set(frame, core.frame_buffer());
    const at = core.bitmap_of_frame();
    const bitmap = memory().slice(at, at + 2110);
    writeFileSync(join(folder, 'frame.lcd'), frame);
    run('pixunfold', [join(folder, 'frame.lcd'), join(folder, 'frame.bmp')]);
    assert.deepEqual(Buffer.from(bitmap), readFileSync(join(folder, 'frame.bmp')));

    const source = Uint8Array.from({ length: 2110 }, () => random() & 255);
    memory().set(source, core.bitmap_buffer());
    const frameAt = core.frame_of_bitmap();
    writeFileSync(join(folder, 'source.bmp'), source);
    run('pixfold', [join(folder, 'source.bmp'), join(folder, 'source.lcd')]);
    assert.deepEqual(Buffer.from(memory().slice(frameAt, frameAt + FRAME_SIZE)), readFileSync(join(folder, 'source.lcd')));
  }
});

// The module's C header of parts, as the page passes them: the frames, then
// the name and each picture and stem, NUL-ended.
function wasmHeader(name, pictures, frames) {
  const text = Buffer.concat([name, ...pictures.flat()].map((part) => Buffer.from(`${part}\0`)));
  const at = core.c_input_buffer(FRAME_SIZE * frames.length + text.length);
  assert.notEqual(at, 0, 'the module found no room for the input');
  frames.forEach((frame, i) => memory().set(frame, at + FRAME_SIZE * i));
  memory().set(text, at + FRAME_SIZE * frames.length);
  const status = core.c_header(frames.length, text.length, 0);
  const start = core.c_header_text();
  return { status, text: Buffer.from(memory().slice(start, start + core.c_header_size())).toString() };
}

test('the module\'s C header is pixprep\'s for the same frame, and a refusal in the same words', () => {
  const folder = scratchFolder();
  const picture = join(folder, 'Main-Menu.png');
  writeFileSync(picture, pngFile(randomPicture(seeded(5), 70, 30)));
  run('pixprep', [picture, join(folder, 'screens.h')]);
  run('pixprep', [picture, join(folder, 'screens.lcd')]);
  const header = wasmHeader('screens', [['Main-Menu.png', 'Main-Menu']], [readFileSync(join(folder, 'screens.lcd'))]);
  assert.equal(header.status, 0);
  assert.equal(header.text.replaceAll("pixfold's page", 'pixprep'), readFileSync(join(folder, 'screens.h'), 'utf8'));

  const frame = new Uint8Array(FRAME_SIZE);
  assert.deepEqual(wasmHeader('int', [['a.png', 'a']], [frame]),
    { status: 2, text: '"int" is a C or C++ keyword or names main(); choose another name for the array' });
  assert.deepEqual(wasmHeader('s', [['Logo.png', 'Logo'], ['logo.png', 'logo']], [frame, frame]), { status: 5,
    text: 'rename a picture; two names would be one:\n  logo.png would define S_LOGO, which is already the index of Logo.png' });
  // Parts that are not as many as the frames say are no input.
  assert.equal(wasmHeader('s', [['a.png', 'a']], [frame, frame]).status, 255);
});

// The module's names alone for parts as wasmHeader passes them, without frames.
function wasmNames(name, pictures) {
  const text = Buffer.concat([name, ...pictures.flat()].map((part) => Buffer.from(`${part}\0`)));
  const at = core.c_input_buffer(text.length);
  assert.notEqual(at, 0, 'the module found no room for the input');
  memory().set(text, at);
  const status = core.c_names(pictures.length, text.length);
  const start = core.c_header_text();
  return { status, text: Buffer.from(memory().slice(start, start + core.c_header_size())).toString() };
}

test('the module\'s names before a header are the ones the header defines, or its refusal', () => {
  const pictures = [['a.png', 'a'], ['Main Menu.png', 'Main Menu'], ['a.png', 'a']];
  const frame = new Uint8Array(FRAME_SIZE);
  const header = wasmHeader('screens', pictures, [frame, frame, frame]);
  assert.equal(header.status, 0);
  assert.match(header.text, /#define SCREENS_A 0\n#define SCREENS_MAIN_MENU 1\n#define SCREENS_COUNT 3\n/);
  assert.deepEqual(wasmNames('screens', pictures), { status: 0, text: 'screens\nSCREENS_COUNT\nSCREENS_A\nSCREENS_MAIN_MENU' });
  assert.deepEqual(wasmNames('screens', []), { status: 0, text: 'screens\nSCREENS_COUNT' });
  for (const [name, given] of [['int', [['a.png', 'a']]], ['s', [['Logo.png', 'Logo'], ['logo.png', 'logo']]], ['s', [['日本.png', '日本']]]]) {
    const refused = wasmHeader(name, given, given.map(() => frame));
    assert.notEqual(refused.status, 0);
    assert.deepEqual(wasmNames(name, given), refused);
  }
  // Parts that are not as many as the pictures say are no input.
  assert.equal(wasmNames('s', [['a.png', 'a'], ['b.png']]).status, 255);
});

// The module's packing of frames, each with its delay: the stream, or with a
// name its C header; and the status.
function wasmPack(frames, delays, name = '') {
  const nameBytes = Buffer.from(name);
  const at = core.pack_input_buffer(frames.length, nameBytes.length);
  assert.notEqual(at, 0, 'the module found no room for the frames');
  frames.forEach((frame, i) => memory().set(frame, at + FRAME_SIZE * i));
  const delayAt = at + FRAME_SIZE * frames.length;
  delays.forEach((delay, i) => memory().set([delay & 255, delay >> 8], delayAt + 2 * i));
  memory().set(nameBytes, delayAt + 2 * frames.length);
  const status = core.pack(frames.length, nameBytes.length, name ? 1 : 0);
  const start = core.packed_output();
  return { status, bytes: Buffer.from(memory().slice(start, start + core.packed_output_size())) };
}

// Frames like an animation's: a pattern that moves and changes a little from
// one frame to the next, and now and then a frame of noise or one repeated.
function animationFrames(random, count) {
  const frames = [];
  for (let i = 0; i < count; ++i) {
    const frame = new Uint8Array(FRAME_SIZE);
    for (let at = 0; at < FRAME_SIZE; ++at) frame[at] = ((at + 3 * i) % 37 < 9 ? 0xff : 0) ^ (at % 256 === i % 256 ? 0x81 : 0);
    if (i % 50 === 7) frame.set(Uint8Array.from({ length: FRAME_SIZE }, () => random() & 255));
    frames.push(i % 10 === 9 ? frames[i - 1] : frame);
  }
  return frames;
}

test('the module packs frames as pixpack does, and its C header holds the same stream', () => {
  const folder = scratchFolder();
  const frames = animationFrames(seeded(3), 12);
  writeFileSync(join(folder, 'frames.lcd'), Buffer.concat(frames));
  for (const delay of [0, 125, 65535]) {
    run('pixpack', [`--delay=${delay}`, join(folder, 'frames.lcd'), join(folder, 'frames.pxa')]);
    const packed = wasmPack(frames, frames.map(() => delay));
    assert.equal(packed.status, 0);
    assert.deepEqual(packed.bytes, readFileSync(join(folder, 'frames.pxa')), `delay ${delay}`);
  }
  const stream = readFileSync(join(folder, 'frames.pxa'));
  const header = wasmPack(frames, frames.map(() => 65535), 'intro');
  assert.equal(header.status, 0);
  const text = header.bytes.toString();
  assert.match(text, new RegExp(`^/\\* Made by pixfold's page from 12 frames; do not edit\\. \\*/\n`));
  assert.ok(text.includes(`#define INTRO_SIZE ${stream.length}\n#define INTRO_COUNT 12\n`), text.slice(0, 2000));
  const numbers = [...text.slice(text.indexOf('= {')).matchAll(/0x([0-9a-f]{2})/g)].map((m) => parseInt(m[1], 16));
  assert.deepEqual(Buffer.from(numbers), stream);

  assert.deepEqual(wasmPack(frames, frames.map(() => 1), 'int'),
    { status: 2, bytes: Buffer.from('"int" is a C or C++ keyword or names main(); choose another name for the array') });
  assert.equal(wasmPack([], []).status, 255, 'no frames are no input');
});

// The encoder's memory is handed back frame by frame: packing the most
// frames the page holds needs no more than a few MiB beyond its input.
test('packing a thousand frames stays within its memory', () => {
  const frames = animationFrames(seeded(4), 1000);
  wasmPack(frames.slice(0, 2), [100, 100]);
  const before = core.memory.buffer.byteLength;
  const packed = wasmPack(frames, frames.map(() => 100));
  assert.equal(packed.status, 0);
  const grown = core.memory.buffer.byteLength - before;
  const input = frames.length * (FRAME_SIZE + 2);
  console.log(`packing 1000 frames: ${packed.bytes.length} bytes, memory grown by ${grown} bytes, ` +
    `${input} of them the input`);
  assert.ok(grown <= input + 8 * 2 ** 20, `memory grew by ${grown} bytes`);
});
